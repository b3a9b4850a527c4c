#pragma once
// One output's picture through KWin's screenshot service on the session bus
// (org.kde.KWin.ScreenShot2): KWin writes the raw pixels into a pipe we hand
// it. KWin serves only programs that an installed .desktop file, whose Exec
// is this executable's path, grants that interface; the package installs one.
#include <gio/gio.h>

#include <cstddef>
#include <vector>

#include "output_capture.hpp"

namespace tessivar::wayland {

class KwinScreenshot final : public OutputCapture {
public:
    // Whether KWin's screenshot service is on the session bus.
    static bool offered();

    KwinScreenshot() = default;
    ~KwinScreenshot() override;
    KwinScreenshot(const KwinScreenshot&) = delete;
    KwinScreenshot& operator=(const KwinScreenshot&) = delete;

    Result<FrameView> capture(const Output& output) override;

private:
    GDBusConnection* bus_ = nullptr;
    std::vector<std::byte> pixels_;  // kept for the next capture of the same size
};

}  // namespace tessivar::wayland
