#pragma once
// System-wide hotkeys, one vocabulary on every platform: a grab holds a
// combination for this process, a release gives it back.
#include <cstdint>

#include "hotkey.hpp"
#include "result.hpp"

namespace tessivar {

class GlobalHotkeys {
public:
    virtual ~GlobalHotkeys() = default;
    virtual Result<void> grab(uint32_t id, const Hotkey& hotkey) = 0;
    virtual void release(uint32_t id) = 0;
};

}  // namespace tessivar
