#include "pointer_question.hpp"

#include "wayland_config.hpp"

namespace tessivar::wayland {

PointerQuestion::PointerQuestion(WaylandDisplay& display, PointerCatchers& catchers, std::function<bool()> lens_shown,
                                 Guess guess, Nudge nudge, unsigned wait_ms)
    : display_(display),
      catchers_(catchers),
      lens_shown_(std::move(lens_shown)),
      guess_(std::move(guess)),
      nudge_(std::move(nudge)),
      wait_ms_(wait_ms) {}

PointerQuestion::~PointerQuestion() {
    if (wait_source_) g_source_remove(wait_source_);
    if (unclaimed_source_) g_source_remove(unclaimed_source_);
}

void PointerQuestion::ask(std::function<void()> then) {
    if (waiting_.empty() && (lens_shown_() || (catchers_.shown() && heard_))) return then();
    waiting_.push_back(std::move(then));
    if (wait_source_) return;
    if (!catchers_.shown()) {
        heard_ = false;
        catchers_.show([this] {
            if (!heard_ && nudge_) nudge_();
        });
    }
    wait_source_ = g_timeout_add(wait_ms_, on_wait_over, this);
}

void PointerQuestion::seen() {
    heard_ = true;
    if (wait_source_) answer();
}

gboolean PointerQuestion::on_wait_over(gpointer self) {
    auto* question = static_cast<PointerQuestion*>(self);
    question->wait_source_ = 0;
    if (question->guess_ && !question->heard_)
        if (const auto point = question->guess_()) question->display_.pointer_seen(point->first, point->second);
    question->answer();
    return G_SOURCE_REMOVE;
}

gboolean PointerQuestion::on_unclaimed(gpointer self) {
    auto* question = static_cast<PointerQuestion*>(self);
    question->unclaimed_source_ = 0;
    // The toggle did not show the lens (a failed capture): the catchers
    // would keep every click from the desktop.
    if (!question->lens_shown_() && question->waiting_.empty()) question->catchers_.hide();
    return G_SOURCE_REMOVE;
}

void PointerQuestion::answer() {
    if (wait_source_) g_source_remove(std::exchange(wait_source_, 0));
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& then : waiting) then();
    if (!unclaimed_source_) unclaimed_source_ = g_timeout_add(pointer_catchers_unclaimed_ms, on_unclaimed, this);
}

}  // namespace tessivar::wayland
