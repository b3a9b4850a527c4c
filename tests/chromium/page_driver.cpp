// The Windows host's answers to the page, for a Chromium the tests drive: the
// same asset server, policy, local-file rules and bridge the WebView2 glue
// plugs in, over a recording platform. One JSON request a line on stdin, one
// JSON answer a line on stdout, each answer carrying the page events and the
// platform calls that the request caused.
//
// Requests:
//   {"op": "serve", "url": U}            -> {"status", "headers": [[name, value]], "body": base64}
//   {"op": "message", "source": URI, "json": TEXT}
//                                        -> {"reply": TEXT or null}
//   {"op": "hotkey", "id": N}            -> {}
//   {"op": "cursor", "x": X, "y": Y}     -> {}
//   {"op": "monitor", "width", "height", "scale"}   the one monitor, at (0, 0)
//   {"op": "picture", "rgb": FILE, "width", "height", "png": FILE[, "filter": "up"]}
//       encodes the RGB file with the host's encoder (at filter None, or at
//       the one named: the Windows host's is Up) into FILE, which the next
//       captures answer with
//                                            -> {"bytes": N, "encode_ms": T}
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "asset_server.hpp"
#include "bridge.hpp"
#include "host_config.hpp"
#include "message_envelope.hpp"
#include "page_event.hpp"
#include "png_encoder.hpp"
#include "recording_platform.hpp"
#include "url_path.hpp"

namespace {

using namespace tessivar;
using nlohmann::json;

std::string base64(std::string_view bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t n =
            uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0}) out += alphabet[(n >> shift) & 63];
    }
    if (const size_t rest = bytes.size() - i; rest > 0) {
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += rest == 2 ? alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// As the WebView2 glue answers a request it intercepts: either origin through
// its handler, anything else 404.
json serve(std::string_view url, const WebOrigins& origins) {
    HttpResponse response{404, "", "", {}};
    if (url_path_of(url, origins.page_origin))
        response = serve_packaged_asset(url, origins);
    else if (url_path_of(url, origins.local_file_origin))
        response = serve_local_file(url, origins);
    json headers = json::array();
    if (!response.media_type.empty()) headers.push_back({"Content-Type", response.media_type});
    for (const auto& [name, value] : response.headers) headers.push_back({name, value});
    return {{"status", response.status}, {"headers", headers}, {"body", base64(response.body)}};
}

// RGB rows from the test, as the capture hands them over (BGRX), through the
// host's encoder.
json encode_picture(const json& request, PngEncoder& encoder, PngEncoder& up_encoder) {
    std::ifstream in(request.at("rgb").get<std::string>(), std::ios::binary);
    const std::string rgb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint32_t width = request.at("width");
    const uint32_t height = request.at("height");
    if (rgb.size() != size_t(width) * height * 3) return {{"error", "the RGB file has the wrong size"}};
    std::vector<std::byte> bgrx(size_t(width) * height * 4);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        bgrx[i * 4] = std::byte(rgb[i * 3 + 2]);
        bgrx[i * 4 + 1] = std::byte(rgb[i * 3 + 1]);
        bgrx[i * 4 + 2] = std::byte(rgb[i * 3]);
    }
    const auto started = std::chrono::steady_clock::now();
    PngEncoder& chosen = request.value("filter", "") == "up" ? up_encoder : encoder;
    auto png = chosen.encode({bgrx.data(), width, height, size_t(width) * 4});
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
    if (!png) return {{"error", png.error().description}};
    std::ofstream out(request.at("png").get<std::string>(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    if (!out.flush()) return {{"error", "the PNG could not be written"}};
    return {{"bytes", png->size()}, {"encode_ms", took.count()}};
}

}  // namespace

int main() {
    HostConfig config;
    config.origins = windows_origins;
    RecordingPlatform platform;
    platform.window_state.visible = false;
    platform.all_monitors = {{"DISPLAY1", {0, 0}, {1920, 1080}, 1.0, true}};
    ScreenPoint cursor{0, 0};
    std::string picture_path;
    const CommandHost commands{
        .update_screenshot = [&] { return picture_path; },
        .last_screenshot_path = [&] { return picture_path; },
        .cursor_position = [&] { return cursor; },
    };
    Bridge bridge(platform, config, commands);
    std::vector<std::string> events;
    bridge.connect_page(
        [&events](std::string_view name, const json& payload) { events.push_back(page_event_json(name, payload)); });
    PngEncoder encoder;
    PngEncoder up_encoder(0, PngRowFilter::up);

    std::string line;
    while (std::getline(std::cin, line)) {
        const size_t calls_before = platform.calls.size();
        json answer = json::object();
        try {
            const json request = json::parse(line);
            const std::string op = request.at("op");
            if (op == "serve") {
                answer = serve(request.at("url").get<std::string>(), config.origins);
            } else if (op == "message") {
                const std::string source = request.at("source");
                const std::string origin(origin_of(source));
                auto reply = answer_enveloped(request.at("json").get<std::string>(),
                                              [&](std::string_view text) { return bridge.handle(origin, text); });
                answer["reply"] = reply ? json(*reply) : json(nullptr);
                if (!reply) answer["error"] = reply.error().description;
            } else if (op == "hotkey") {
                bridge.on_hotkey(request.at("id").get<uint32_t>());
            } else if (op == "cursor") {
                cursor = {request.at("x"), request.at("y")};
            } else if (op == "monitor") {
                const double scale = request.at("scale");
                platform.factor = scale;
                platform.all_monitors = {
                    {"DISPLAY1", {0, 0}, {request.at("width"), request.at("height")}, scale, true}};
            } else if (op == "picture") {
                answer = encode_picture(request, encoder, up_encoder);
                if (!answer.contains("error")) picture_path = request.at("png");
            } else {
                answer["error"] = "unknown op " + op;
            }
        } catch (const json::exception& error) {
            answer["error"] = error.what();
        }
        json calls = json::array();
        for (size_t i = calls_before; i < platform.calls.size(); ++i) {
            const std::string& call = platform.calls[i];
            if (call == "show") platform.window_state.visible = true;
            if (call == "hide") platform.window_state.visible = false;
            calls.push_back(call);
        }
        answer["calls"] = calls;
        answer["events"] = events;
        events.clear();
        std::cout << answer.dump() << '\n' << std::flush;
    }
}
