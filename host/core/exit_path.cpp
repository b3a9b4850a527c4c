#include "exit_path.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace tessivar {
namespace {

struct Entry {
    uint64_t id;
    std::function<void()> undo;
    UndoNeeds needs;
};

struct Registry {
    std::vector<Entry> entries;  // oldest first
    uint64_t last_id = 0;
};

Registry& registry() {
    static Registry state;
    return state;
}

// Taken out of the registry before it runs, so no ending runs it twice.
void run(Entry entry) noexcept {
    try {
        entry.undo();
    } catch (...) {
        // An undo that failed leaves its thing as it was; the others still go.
    }
}

}  // namespace

ExitUndo undo_at_exit(std::function<void()> undo, UndoNeeds needs) {
    Registry& state = registry();
    state.entries.push_back({++state.last_id, std::move(undo), needs});
    return ExitUndo(state.last_id);
}

ExitUndo::ExitUndo(ExitUndo&& other) noexcept : id_(std::exchange(other.id_, 0)) {}

ExitUndo& ExitUndo::operator=(ExitUndo&& other) noexcept {
    if (this != &other) {
        ExitUndo dropped(std::move(*this));
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

ExitUndo::~ExitUndo() {
    if (!id_) return;
    auto& entries = registry().entries;
    const auto found = std::ranges::find(entries, id_, &Entry::id);
    if (found == entries.end()) return;
    Entry entry = std::move(*found);
    entries.erase(found);
    run(std::move(entry));
}

void run_exit_undos(bool display_lost) noexcept {
    auto& entries = registry().entries;
    while (!entries.empty()) {
        Entry entry = std::move(entries.back());
        entries.pop_back();
        if (display_lost && entry.needs == UndoNeeds::display) continue;
        run(std::move(entry));
    }
}

void exit_application(int status) {
    run_exit_undos();
    std::fflush(nullptr);
    std::_Exit(status);
}

void exit_without_display(int status) {
    run_exit_undos(true);
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace tessivar
