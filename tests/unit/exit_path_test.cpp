// The exit undos: each runs once, newest first, whichever ending comes, also
// when one fails or a fatal failure starts inside one; and the endings' statuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "exit_path.hpp"
#include "fatal.hpp"
#include "tray.hpp"

namespace tessivar {
namespace {

// Each undo writes its name, so the death tests read the order on stderr.
auto say(const char* name) {
    return [name] { std::fprintf(stderr, "%s\n", name); };
}

TEST(ExitUndos, RunNewestFirstEachOnce) {
    std::string ran;
    ExitUndo a = undo_at_exit([&ran] { ran += "a"; });
    ExitUndo b = undo_at_exit([&ran] { ran += "b"; });
    ExitUndo c = undo_at_exit([&ran] { ran += "c"; });
    run_exit_undos();
    run_exit_undos();
    EXPECT_EQ(ran, "cba");
    // Dropping the holds after an ending runs nothing again.
    a = {};
    b = {};
    c = {};
    EXPECT_EQ(ran, "cba");
}

TEST(ExitUndos, DroppingAHoldRunsItsUndoNowAndNotAtTheEnding) {
    std::string ran;
    ExitUndo a = undo_at_exit([&ran] { ran += "a"; });
    {
        ExitUndo b = undo_at_exit([&ran] { ran += "b"; });
        ExitUndo moved = std::move(b);
        EXPECT_EQ(ran, "");
    }
    EXPECT_EQ(ran, "b");
    run_exit_undos();
    EXPECT_EQ(ran, "ba");
}

TEST(ExitUndos, OneThatFailsLeavesTheOthersToRun) {
    std::string ran;
    ExitUndo a = undo_at_exit([&ran] { ran += "a"; });
    ExitUndo b = undo_at_exit([] { throw std::runtime_error("the bus is gone"); });
    ExitUndo c = undo_at_exit([&ran] { ran += "c"; });
    run_exit_undos();
    EXPECT_EQ(ran, "ca");
}

TEST(ExitUndos, WithTheDisplayLostThoseThatNeedItAreDroppedUnrun) {
    std::string ran;
    ExitUndo files = undo_at_exit([&ran] { ran += "files "; });
    ExitUndo icon = undo_at_exit([&ran] { ran += "icon "; }, UndoNeeds::display);
    ExitUndo bindings = undo_at_exit([&ran] { ran += "bindings "; });
    run_exit_undos(true);
    icon = {};
    EXPECT_EQ(ran, "bindings files ");
}

TEST(ExitPathDeathTest, FatalWritesTheMessageThenRunsTheUndosAndEndsWith101) {
    EXPECT_EXIT(
        {
            static ExitUndo first = undo_at_exit(say("first"));
            static ExitUndo second = undo_at_exit(say("second"));
            fatal("Couldn't capture display.: gone");
        },
        testing::ExitedWithCode(fatal_exit_status), "^Couldn't capture display\\.: gone\nsecond\nfirst\n$");
}

TEST(ExitPathDeathTest, WithoutUndosFatalWritesOnlyTheMessage) {
    EXPECT_EXIT(fatal("the shell application failed to run"), testing::ExitedWithCode(fatal_exit_status),
                "^the shell application failed to run\n$");
}

TEST(ExitPathDeathTest, AFatalFailureInsideAnUndoGoesOnWithTheOthersOnce) {
    EXPECT_EXIT(
        {
            static ExitUndo first = undo_at_exit(say("first"));
            static ExitUndo failing = undo_at_exit([] { fatal("the tray's bus is gone"); });
            static ExitUndo last = undo_at_exit(say("last"));
            exit_application(0);
        },
        testing::ExitedWithCode(fatal_exit_status), "^last\nthe tray's bus is gone\nfirst\n$");
}

TEST(ExitPathDeathTest, EachEndingEndsWithItsStatus) {
    EXPECT_EXIT(
        {
            static ExitUndo undo = undo_at_exit(say("undone"));
            exit_application(0);
        },
        testing::ExitedWithCode(0), "^undone\n$");
    EXPECT_EXIT(
        {
            static ExitUndo undo = undo_at_exit(say("undone"));
            on_tray_event(TrayEvent{TrayEvent::Kind::menu_item_click, "quit"});
            std::_Exit(3);  // not reached
        },
        testing::ExitedWithCode(0), "^undone\n$");
    EXPECT_EXIT(
        {
            static ExitUndo undo = undo_at_exit(say("needs the display"), UndoNeeds::display);
            exit_without_display(1);
        },
        testing::ExitedWithCode(1), "^$");
}

}  // namespace
}  // namespace tessivar
