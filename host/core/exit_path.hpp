#pragma once
// The one way the process ends on purpose: "Quit", an ending signal, a fatal
// failure and the loss of the display all undo what the program did to the
// desktop (tray icons, key bindings, their files), then end at once without
// unwinding. Each part adds its own undo when it does the thing to undo.
#include <cstdint>
#include <functional>

namespace tessivar {

// Whether an undo talks to the display server, which a lost display forbids.
enum class UndoNeeds { nothing, display };

// The owner's hold on one undo. Dropping it runs the undo at once, unless an
// ending ran it already: each undo runs once, whichever comes first.
class ExitUndo {
public:
    ExitUndo() = default;
    ExitUndo(ExitUndo&& other) noexcept;
    ExitUndo& operator=(ExitUndo&& other) noexcept;
    ~ExitUndo();

private:
    friend ExitUndo undo_at_exit(std::function<void()> undo, UndoNeeds needs);
    explicit ExitUndo(uint64_t id) : id_(id) {}
    uint64_t id_ = 0;
};

// Adds an undo; endings run the undos newest first. One that throws is passed
// over and the rest still run. Not for use from other threads or signal
// handlers.
[[nodiscard]] ExitUndo undo_at_exit(std::function<void()> undo, UndoNeeds needs = UndoNeeds::nothing);

// Runs every undo not yet run, each once; an ending that starts inside an undo
// (a fatal failure) goes on with the ones left. With the display lost, those
// that need it are dropped unrun.
void run_exit_undos(bool display_lost = false) noexcept;

// Runs the undos, flushes the streams and ends the process with `status`.
[[noreturn]] void exit_application(int status);

// The same after the display server went away.
[[noreturn]] void exit_without_display(int status);

}  // namespace tessivar
