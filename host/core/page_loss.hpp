#pragma once
// The page's document went away (its web process ended or stopped answering)
// and the shell is about to load it again. What the lost page registered goes
// with it, so that the next one can register the same hotkey; the window it
// may have shown is hidden, as the next page expects at its start; and the
// user hears of it once, on stderr and in the log.
#include <string_view>

#include "bridge.hpp"
#include "shell_platform.hpp"

namespace tessivar {

// `what_happened` completes "the page's ...", e.g. "web process crashed".
void page_lost(Bridge& bridge, ShellPlatform& shell, std::string_view what_happened);

}  // namespace tessivar
