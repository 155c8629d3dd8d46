#include "core/ui/edge_snap.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cstdlib>

namespace {

constexpr int DefaultSnapDistance = 10;

/// One axis: `low` and `high` are the proposed edges, `stored` the unsnapped ones, `far` the far edge of the screen.
void SnapAxis(int& low, int& high, int& storedLow, int& storedHigh, bool& snapped, int far, int distance,
              bool farFirst) {
    // Holds the window on the edge at `edge`: `offset` is how far the proposed edge lies from it.
    const auto holdAt = [&](int proposedEdge, int edge, bool isFar) {
        const int offset = proposedEdge - edge;
        if (!snapped) {
            storedLow = low;
            storedHigh = high;
            snapped = true;
        } else {
            storedLow += offset;
            storedHigh += offset;
            const int storedEdge = isFar ? storedHigh : storedLow;
            if (std::abs(storedEdge - edge) >= distance) {
                snapped = false;
                low = storedLow;
                high = storedHigh;
                return;
            }
        }
        low -= offset;
        high -= offset;
    };
    const bool nearFar = std::abs(high - far) < distance;
    const bool nearZero = std::abs(low) < distance;
    if (farFirst && nearFar) {
        holdAt(high, far, true);
    } else if (nearZero) {
        holdAt(low, 0, false);
    } else if (!farFirst && nearFar) {
        holdAt(high, far, true);
    } else {
        snapped = false;
    }
}

/// Watches the moves of one window; its own moves come back as proposals that have gone nowhere, and change nothing.
class TEdgeSnapper : public QObject {
public:
    explicit TEdgeSnapper(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_ || event->type() != QEvent::Move || !window_.isVisible()) return false;
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return false;
        QRect frame = window_.frameGeometry();
        const QPoint before = frame.topLeft();
        SnapFormToScreenEdges(frame, state_, screen->geometry().size());
        if (frame.topLeft() != before) window_.move(frame.topLeft());
        return false;
    }

private:
    QWidget& window_;
    TSnapState state_;
};

}  // namespace

void SnapFormToScreenEdges(QRect& proposed, TSnapState& state, QSize screen) {
    const int distance = state.Distance > 0 ? state.Distance : DefaultSnapDistance;
    // Right and bottom in the sense of the stored rectangle: one past the last pixel.
    int left = proposed.left();
    int right = proposed.left() + proposed.width();
    int top = proposed.top();
    int bottom = proposed.top() + proposed.height();
    SnapAxis(left, right, state.Left, state.Right, state.SnappedHorizontally, screen.width(), distance, true);
    SnapAxis(top, bottom, state.Top, state.Bottom, state.SnappedVertically, screen.height(), distance, false);
    proposed.moveTo(left, top);
}

void SnapToScreenEdges(QWidget& window) {
    if (QGuiApplication::platformName().startsWith("wayland")) return;
    new TEdgeSnapper(window);
}
