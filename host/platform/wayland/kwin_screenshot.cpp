#include "kwin_screenshot.hpp"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>

#include "file_descriptor.hpp"
#include "glib_handle.hpp"
#include "host_config.hpp"
#include "kde_config.hpp"
#include "session_bus.hpp"
#include "this_executable.hpp"

namespace tessivar::wayland {
namespace {

using glib::GCharPtr;
using glib::GErrorPtr;
using glib::GObjectPtr;

constexpr const char* service = "org.kde.KWin.ScreenShot2";
constexpr const char* object_path = "/org/kde/KWin/ScreenShot2";
constexpr const char* not_authorised = "org.kde.KWin.ScreenShot2.Error.NoAuthorized";

// QImage's formats of 32-bit pixels: 0xAARRGGBB words (bytes blue, green,
// red, alpha here), or red, green, blue, alpha bytes.
enum QImageFormat : uint32_t {
    rgb32 = 4,
    argb32 = 5,
    argb32_premultiplied = 6,
    rgbx8888 = 16,
    rgba8888 = 17,
    rgba8888_premultiplied = 18,
};

struct Description {
    uint32_t width = 0, height = 0, stride = 0, format = 0;
    std::string type;
};

Description describe(GVariant* results) {
    Description description;
    GVariant* map = g_variant_get_child_value(results, 0);
    g_variant_lookup(map, "width", "u", &description.width);
    g_variant_lookup(map, "height", "u", &description.height);
    g_variant_lookup(map, "stride", "u", &description.stride);
    g_variant_lookup(map, "format", "u", &description.format);
    const gchar* type = nullptr;
    if (g_variant_lookup(map, "type", "&s", &type)) description.type = type;
    g_variant_unref(map);
    return description;
}

// Reads exactly `size` bytes before `deadline`; KWin writes them from a
// thread of its own and then closes its end.
Result<void> read_pixels(int fd, std::byte* into, size_t size, std::chrono::steady_clock::time_point deadline) {
    while (size > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return fail("KWin sent the picture too slowly");
        pollfd waiting{fd, POLLIN, 0};
        const int ready = poll(&waiting, 1, int(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return fail(std::string("poll: ") + std::strerror(errno));
        if (ready == 0) continue;
        const ssize_t got = ::read(fd, into, size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(std::string("reading KWin's picture: ") + std::strerror(errno));
        if (got == 0) return fail("KWin sent a picture shorter than it described");
        into += got, size -= size_t(got);
    }
    return {};
}

// What KWin wants before it serves this program, in the user's words.
std::string refusal() {
    const std::string executable = this_executable().value_or("this program's path");
    const std::string entry = "Exec=" + executable + " and X-KDE-DBUS-Restricted-Interfaces=" + service;
    return "KWin refused to capture the screen: it serves only programs that an installed .desktop file names, "
           "with " +
           entry + " (the package installs one for /usr/bin/tessivar)";
}

}  // namespace

bool KwinScreenshot::offered() { return gio::name_has_owner(service); }

KwinScreenshot::~KwinScreenshot() {
    if (bus_) g_object_unref(bus_);
}

Result<FrameView> KwinScreenshot::capture(const Output& output) {
    if (!bus_) {
        GError* error = nullptr;
        bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!bus_)
            return fail(std::string("cannot reach the session bus for KWin's screenshot: ") +
                        glib::GErrorPtr(error)->message);
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
    const platform::FileDescriptor reading{ends[0]};
    platform::FileDescriptor writing{ends[1]};
    glib::GObjectPtr<GUnixFDList> fds{g_unix_fd_list_new()};
    GError* error = nullptr;
    const gint handle = g_unix_fd_list_append(fds.get(), writing.get(), &error);
    if (handle < 0) return fail(std::string("passing a pipe to KWin: ") + glib::GErrorPtr(error)->message);
    writing.close();

    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "include-cursor", g_variant_new_boolean(FALSE));
    g_variant_builder_add(&options, "{sv}", "native-resolution", g_variant_new_boolean(TRUE));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kwin_screenshot_timeout_ms);
    GVariant* results = g_dbus_connection_call_with_unix_fd_list_sync(
        bus_, service, object_path, service, "CaptureScreen",
        g_variant_new("(sa{sv}h)", output.name.c_str(), &options, handle), G_VARIANT_TYPE("(a{sv})"),
        G_DBUS_CALL_FLAGS_NONE, kwin_screenshot_timeout_ms, fds.get(), nullptr, nullptr, &error);
    fds.reset();  // the last copy of the pipe's end but KWin's, so a short picture ends our read
    if (!results) {
        const glib::GErrorPtr owned(error);
        glib::GCharPtr remote{g_dbus_error_get_remote_error(error)};
        if (remote && std::strcmp(remote.get(), not_authorised) == 0) return fail(refusal());
        return fail("KWin failed to capture " + output.name + ": " + owned->message);
    }
    const Description picture = describe(results);
    g_variant_unref(results);
    if (picture.type != "raw") return fail("KWin sent a picture of an unknown kind \"" + picture.type + "\"");
    if (picture.width == 0 || picture.height == 0) return fail("KWin sent an empty picture of " + output.name);
    const bool red_first =
        picture.format == rgbx8888 || picture.format == rgba8888 || picture.format == rgba8888_premultiplied;
    if (!(red_first || picture.format == rgb32 || picture.format == argb32 || picture.format == argb32_premultiplied) ||
        picture.stride / 4 < picture.width)
        return fail("KWin sent a picture in an unknown pixel format (" + std::to_string(picture.format) + ")");
    pixels_.resize(size_t(picture.stride) * picture.height);
    TRY(read_pixels(reading.get(), pixels_.data(), pixels_.size(), deadline));
    if (red_first) swap_red_and_blue(pixels_.data(), picture.width, picture.height, picture.stride);
    return FrameView{pixels_.data(), picture.width, picture.height, picture.stride};
}

}  // namespace tessivar::wayland
