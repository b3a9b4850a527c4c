#include "lens_shell.hpp"

#include <gdk/gdkwayland.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "bridge.hpp"
#include "desktop_checks.hpp"
#include "display_choice.hpp"
#include "event_loop.hpp"
#include "exit_path.hpp"
#include "fatal.hpp"
#include "host_config.hpp"
#include "kde_shortcuts.hpp"
#include "kwin_screenshot.hpp"
#include "layer_shell_probe.hpp"
#include "no_desktop_hotkeys.hpp"
#include "notices.hpp"
#include "page_confinement.hpp"
#include "page_loss.hpp"
#include "page_view.hpp"
#include "pointer_question.hpp"
#include "screencopy.hpp"
#include "screenshot.hpp"
#include "session_bus.hpp"
#include "session_check.hpp"
#include "shell_startup.hpp"
#include "sway_bindings.hpp"
#include "sway_ipc.hpp"
#include "toggle_service.hpp"
#include "tray_indicator.hpp"
#include "wayland_config.hpp"
#include "wayland_shell.hpp"
#include "x11_hotkeys.hpp"
#include "x11_lens_window.hpp"
#include "x11_shell.hpp"
#include "x_connection_loss.hpp"

namespace tessivar::gtk {
namespace {

// What both shells do once their window and services exist: the toggle
// service (`on_toggle` answers whether the toggle was taken), the page in the
// window with its crash recovery, then the loop.
template <class Window>
[[noreturn]] void run_page(EventLoop& loop, const HostConfig& config, Bridge& bridge, ShellPlatform& shell,
                           Window& window, const PageViewHook& on_page_view, std::function<bool()> on_toggle) {
    gio::ToggleService toggle_service(std::move(on_toggle));
    GtkWidget* view = built(create_page_view(config, bridge));
    window.set_content(view);
    reload_after_crash(WEBKIT_WEB_VIEW(view),
                       [&bridge, &shell](std::string_view what_happened) { page_lost(bridge, shell, what_happened); });
    if (on_page_view) on_page_view(WEBKIT_WEB_VIEW(view));
    shell_failed(loop.run());
}

[[noreturn]] void run_x11_shell(const HostConfig& config, const PageViewHook& on_page_view) {
    auto loop = built(EventLoop::create(config, DisplaySystem::x11));
    // GDK itself ends the process when it loses a Wayland display.
    x11::end_on_x_connection_loss();
    auto tray = built(TrayIndicator::add(config));
    x11::report_missing_tray_host(gdk_screen_get_default());
    x11::report_missing_compositor(gdk_screen_get_default());
    x11::X11LensWindow window(config.window);
    x11::X11Hotkeys hotkeys(gdk_display_get_default());
    x11::X11Shell shell(window, hotkeys);
    Bridge bridge(shell, config);
    hotkeys.on_press([&bridge](uint32_t id) { bridge.on_hotkey(id); });
    run_page(loop, config, bridge, shell, window, on_page_view, [&bridge] { return bridge.on_toggle_request(); });
}

// The compositor's own way to capture: wlr screencopy where offered, else
// KWin's screenshot service; the first capture says what is missing.
std::unique_ptr<wayland::OutputCapture> output_capture(wayland::Outputs& outputs) {
    if (outputs.screencopy() || !wayland::KwinScreenshot::offered())
        return std::make_unique<wayland::Screencopy>(outputs);
    return std::make_unique<wayland::KwinScreenshot>();
}

// sway's bindings inside sway, KDE's global shortcuts where KWin serves them;
// elsewhere none, which says once how to bind a key to "tessivar --toggle".
std::unique_ptr<wayland::DesktopHotkeys> desktop_hotkeys() {
    if (const auto sway = wayland::sway_socket()) return std::make_unique<wayland::SwayBindings>(*sway);
    if (wayland::KdeShortcuts::offered()) return std::make_unique<wayland::KdeShortcuts>();
    return std::make_unique<wayland::NoDesktopHotkeys>();
}

// Where the pointer may be when no pointer event says it: on sway, the centre
// of the output that has the focus; elsewhere nothing.
wayland::PointerQuestion::Guess pointer_guess() {
    const auto sway = wayland::sway_socket();
    if (!sway) return {};
    return [ipc = wayland::SwayIpc(*sway)]() -> std::optional<std::pair<double, double>> {
        const auto centre = ipc.focused_output_centre();
        return centre ? *centre : std::nullopt;
    };
}

// On sway, a pointer motion of no distance, so that sway sends the enter to
// the catchers it placed under a resting pointer; elsewhere nothing.
wayland::PointerQuestion::Nudge pointer_nudge() {
    const auto sway = wayland::sway_socket();
    if (!sway) return {};
    return [ipc = wayland::SwayIpc(*sway), said = false]() mutable {
        const auto done = ipc.run(wayland::sway_pointer_nudge);
        // Once: without it the toggle still goes on, from sway's focused output.
        if (!done && !std::exchange(said, true))
            notice("sway did not look for the pointer again: " + done.error().description);
    };
}

[[noreturn]] void run_wayland_shell(const HostConfig& config, const PageViewHook& on_page_view) {
    auto loop = built(EventLoop::create(config, DisplaySystem::wayland));
    auto outputs = built(wayland::Outputs::connect(gdk_wayland_display_get_wl_display(gdk_display_get_default())));
    const auto capture = output_capture(*outputs);
    wayland::WaylandDisplay display(*outputs, *capture);
    platform::use_display_services(display);
    // The page's first request finds this picture; a failure here is fatal
    // before any part of the shell is shown.
    update_screenshot();
    TrayIndicator::without_status_icon_fallback();
    auto tray = built(TrayIndicator::add(config));
    report_missing_tray_host_later();
    std::optional<wayland::PointerQuestion> question;
    const auto pointer_seen = [&display, &question](double x, double y) {
        display.pointer_seen(x, y);
        if (question) question->seen();
    };
    wayland::LayerLensWindow window(config.window, display, pointer_seen);
    wayland::PointerCatchers catchers(pointer_seen, window, display);
    auto guess = pointer_guess();
    const unsigned wait_ms = guess ? wayland::wayland_pointer_wait_ms : wayland::wayland_pointer_wait_without_guess_ms;
    question.emplace(
        display, catchers, [&window] { return window.state().visible; }, std::move(guess), pointer_nudge(), wait_ms);
    static const auto hotkeys = desktop_hotkeys();
    // The bindings live in the compositor or KDE's daemon, beyond the process.
    static const ExitUndo unbind = undo_at_exit([] { hotkeys->release_all(); });
    wayland::WaylandShell shell(window, catchers, display, *hotkeys);
    Bridge bridge(shell, config);
    // Every toggle learns where the pointer is before the page captures.
    hotkeys->on_press([&bridge, &question](uint32_t id) { question->ask([&bridge, id] { bridge.on_hotkey(id); }); });
    run_page(loop, config, bridge, shell, window, on_page_view, [&bridge, &question] {
        if (!bridge.accepts_toggle()) return false;
        question->ask([&bridge] { bridge.on_toggle_request(); });
        return true;
    });
}

}  // namespace

void run_lens_shell(const PageViewHook& on_page_view) {
    set_web_engine_environment();
    // Chosen before touching any display: the X11 shell would only see Xwayland's windows.
    const auto environment = [](const char* name) -> const char* { return std::getenv(name); };
    const auto display_system = choose_display_system(environment, wayland::probe_layer_shell);
    if (!display_system) fatal(display_system.error());
    const HostConfig config;
    if (*display_system == DisplaySystem::wayland) run_wayland_shell(config, on_page_view);
    // The page's first request finds this picture; a failure here is fatal
    // before any part of the shell exists.
    update_screenshot();
    run_x11_shell(config, on_page_view);
}

}  // namespace tessivar::gtk
