#pragma once
// Keeps a scrolling view at its end while new lines arrive, unless the reader has scrolled away
// from the end. Only the reader's own scrolling (wheel, keys, the scroll bar) changes that; a
// change of the range, from new lines or from a resize or relayout, never does.

#include <QObject>

class QScrollBar;

namespace tessvane::ui {

class LogFollower : public QObject {
    Q_OBJECT
public:
    explicit LogFollower(QScrollBar* bar);

    bool following() const { return following_; }
    // Follows the end again, and goes there.
    void follow();
    // Goes to the end when following (after lines were added).
    void keep_up();

private:
    QScrollBar* bar_;
    bool following_ = true;
};

} // namespace tessvane::ui
