#pragma once
// The lens shell's start-up after the command line, one function for the
// program and for the test drivers that reach into its web view, so that the
// tests run what users run: which desktop to run on, the start-up screenshot,
// then the event loop, tray, lens window and web view until the process ends
// from inside the loop.
#include <webkit2/webkit2.h>

#include <functional>

namespace tessivar::gtk {

// Runs once with the web view, after it has started loading the page and
// before the event loop runs.
using PageViewHook = std::function<void(WebKitWebView*)>;

// The first thing after the command line, before anything starts a thread:
// it sets the environment the web engine reads. Never returns: the process
// ends by "Quit", a signal or a fatal failure.
[[noreturn]] void run_lens_shell(const PageViewHook& on_page_view = {});

}  // namespace tessivar::gtk
