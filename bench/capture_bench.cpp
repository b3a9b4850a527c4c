// Answers each "capture" line on stdin with one update_screenshot call and a
// line "<microseconds> <path>", so a driver can interleave it with other tools.
#include <chrono>
#include <iostream>
#include <string>

#include "screenshot.hpp"

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line != "capture") continue;
        const auto start = std::chrono::steady_clock::now();
        const std::string path = tessivar::update_screenshot();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        std::cout << std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() << ' ' << path << std::endl;
    }
    return 0;
}
