#include "page_loss.hpp"

#include <string>

#include "notices.hpp"

namespace tessivar {

void page_lost(Bridge& bridge, ShellPlatform& shell, std::string_view what_happened) {
    bridge.forget_page();
    (void)shell.hide();  // a window that cannot be hidden stays as it was; the page goes on regardless
    notice("the page's " + std::string(what_happened) + "; loading the page again");
}

}  // namespace tessivar
