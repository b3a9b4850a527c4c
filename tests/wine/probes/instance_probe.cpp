// Holds the program's single-instance claim for the Wine tests: prints
// "claimed" and keeps it until killed, or "taken" when a copy holds it.
#include <windows.h>

#include <cstdio>

#include "single_instance.hpp"

int main() {
    auto claim = tessivar::platform::claim_single_instance();
    if (!claim) {
        std::fprintf(stderr, "%s\n", claim.error().description.c_str());
        return 1;
    }
    std::puts(*claim ? "claimed" : "taken");
    std::fflush(stdout);
    if (*claim) Sleep(INFINITE);
    return 0;
}
