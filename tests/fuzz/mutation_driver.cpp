// A small mutation fuzzer for targets that the available clang cannot build
// (it lacks the C++ features std::expected needs): runs every seed, then
// mutates seeds (byte changes, dictionary words, line splices) for a bounded
// time, calling LLVMFuzzerTestOneInput as libFuzzer would. Built with the
// address and undefined-behaviour sanitizers; a broken invariant aborts and
// the input is written to the artifact path first.
//
// Usage: DRIVER SECONDS SEED_DIR DICT ARTIFACT
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::string artifact_path;
std::string current;

std::string read(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Dictionary lines as libFuzzer writes them: "word" with \" and \\ escapes.
std::vector<std::string> dictionary(const std::string& path) {
    std::vector<std::string> words;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
        std::string word;
        for (size_t i = 1; i + 1 < line.size(); ++i) {
            if (line[i] == '\\' && i + 2 < line.size()) ++i;
            word += line[i];
        }
        words.push_back(word);
    }
    return words;
}

void run(const std::string& input) {
    current = input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

void save_artifact(int) {
    std::ofstream(artifact_path, std::ios::binary) << current;
    std::fprintf(stderr, "input written to %s\n", artifact_path.c_str());
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s SECONDS SEED_DIR DICT ARTIFACT\n", argv[0]);
        return 2;
    }
    const auto budget = std::chrono::seconds(std::atoi(argv[1]));
    artifact_path = argv[4];
    std::signal(SIGABRT, save_artifact);

    std::vector<std::string> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(argv[2])) seeds.push_back(read(entry.path()));
    if (seeds.empty()) seeds.emplace_back();
    const std::vector<std::string> words = dictionary(argv[3]);
    for (const std::string& seed : seeds) run(seed);

    std::mt19937_64 random(std::random_device{}());
    const auto pick = [&](size_t n) { return n == 0 ? 0 : size_t(random() % n); };
    const auto start = std::chrono::steady_clock::now();
    uint64_t runs = 0;
    while (std::chrono::steady_clock::now() - start < budget) {
        std::string input = seeds[pick(seeds.size())];
        for (int edits = 1 + int(pick(4)); edits > 0; --edits) {
            const size_t at = pick(input.size() + 1);
            switch (pick(5)) {
                case 0:  // change a byte
                    if (!input.empty()) input[pick(input.size())] = char(random());
                    break;
                case 1:  // insert a dictionary word
                    if (!words.empty()) input.insert(at, words[pick(words.size())]);
                    break;
                case 2:  // cut a piece
                    input.erase(at, pick(16));
                    break;
                case 3:  // splice in a piece of another seed
                {
                    const std::string& other = seeds[pick(seeds.size())];
                    const size_t from = pick(other.size() + 1);
                    input.insert(at, other.substr(from, pick(64)));
                    break;
                }
                default:  // a new request line
                    input.insert(at, "\n");
                    break;
            }
        }
        run(input);
        if (++runs % 4096 == 0 && seeds.size() < 4096) seeds.push_back(input);
    }
    std::printf("%llu runs in %d seconds, no failure\n", static_cast<unsigned long long>(runs), std::atoi(argv[1]));
    return 0;
}
