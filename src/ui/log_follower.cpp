#include "ui/log_follower.h"

#include <QScrollBar>

namespace tessvane::ui {
namespace {

// How close to the end the reader may stop and still be following (pixels).
constexpr int end_tolerance = 4;

} // namespace

LogFollower::LogFollower(QScrollBar* bar) : QObject(bar), bar_(bar) {
    // When the reader acts, the slider position already holds where the action leads.
    connect(bar_, &QScrollBar::actionTriggered, this, [this](int) {
        following_ = bar_->sliderPosition() >= bar_->maximum() - end_tolerance;
    });
    connect(bar_, &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (following_) {
            bar_->setValue(maximum);
        }
    });
}

void LogFollower::follow() {
    following_ = true;
    bar_->setValue(bar_->maximum());
}

void LogFollower::keep_up() {
    if (following_) {
        bar_->setValue(bar_->maximum());
    }
}

} // namespace tessvane::ui
