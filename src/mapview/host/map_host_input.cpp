#include "mapview/host/map_host.h"

#include <QKeyEvent>
#include <QToolTip>

#include "core/profile/app_profile.h"
#include "core/ui/message_box.h"
#include "core/ui/tool_cursors.h"
#include "mapview/map_view.h"

using namespace std::chrono_literals;

namespace {

constexpr auto HoverTime = 1s;
/// How far the pointer may tremble while it rests, and stray during a click.
constexpr int RestPixels = 2;
constexpr int ClickPixels = 10;

struct TArrowKey {
    Qt::Key Key;
    TPanDirection Direction;
    QPoint PointerStep;
};

constexpr TArrowKey ArrowKeys[] = {
    {Qt::Key_Left, TPanDirection::West, {-1, 0}},
    {Qt::Key_Right, TPanDirection::East, {1, 0}},
    {Qt::Key_Up, TPanDirection::North, {0, -1}},
    {Qt::Key_Down, TPanDirection::South, {0, 1}},
};

bool HandleArrowKey(TMapHost& host, const TArrowKey& arrow, Qt::KeyboardModifiers modifiers) {
    switch (modifiers) {
        case Qt::NoModifier: host.Pan(arrow.Direction, TPanStep::Step); return true;
        case Qt::ShiftModifier: host.Pan(arrow.Direction, TPanStep::Page); return true;
        case Qt::ControlModifier: host.Pan(arrow.Direction, TPanStep::HalfPage); return true;
        case Qt::AltModifier: QCursor::setPos(QCursor::pos() + arrow.PointerStep); return true;
        default: return false;
    }
}

bool HandleKey(TMapHost& host, int key, Qt::KeyboardModifiers modifiers) {
    if (const auto* arrow = std::ranges::find(ArrowKeys, key, &TArrowKey::Key); arrow != std::end(ArrowKeys)) {
        return HandleArrowKey(host, *arrow, modifiers);
    }
    if (key == Qt::Key_Plus || key == Qt::Key_Equal) {
        host.ScaleUp();
    } else if (key == Qt::Key_Minus || key == Qt::Key_Underscore) {
        host.ScaleDown();
    } else if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && !modifiers) {
        host.Pan(key == Qt::Key_PageUp ? TPanDirection::North : TPanDirection::South, TPanStep::Page);
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool TMapHost::event(QEvent* event) {
    if (event->type() == QEvent::Leave) {
        hoverTimer_.Stop();
        if (view_) view_->NotePointer(std::nullopt);
    }
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    ShowHint(static_cast<QHelpEvent*>(event)->pos());
    return true;
}

void TMapHost::ShowHint(const QPoint& point) {
    for (TMapLayer* layer : LayersFromTop()) {
        const QString hint = layer->HintAt(point, Projection());
        if (hint.isEmpty()) continue;
        // Names come from outside, and must not be taken for markup.
        const QString text = Qt::mightBeRichText(hint) ? Qt::convertFromPlainText(hint) : hint;
        const QPoint reach(ClickPixels, ClickPixels);
        return QToolTip::showText(mapToGlobal(point), text, this, QRect(point - reach, point + reach));
    }
    QToolTip::hideText();
}

std::vector<TMapLayer*> TMapHost::LayersFromTop() const {
    return layers_ ? layers_->FromTop() : std::vector<TMapLayer*>();
}

TMapMouseEvent TMapHost::Describe(const QMouseEvent& event) const {
    TMapMouseEvent described{event.button(), event.buttons(), event.modifiers(), event.position().toPoint()};
    if (const auto position = Projection().ToLatLon(described.Point)) {
        described.Position = *position;
        described.OnMap = IsOnMap(*position);
    }
    return described;
}

void TMapHost::mousePressEvent(QMouseEvent* event) {
    doubleClicked_ = false;
    ReportErrors([&] { Press(Describe(*event)); });
    NotePointer(*event);
}

void TMapHost::mouseMoveEvent(QMouseEvent* event) {
    ReportErrors([&] { Move(Describe(*event)); });
    NotePointer(*event);
}

void TMapHost::mouseReleaseEvent(QMouseEvent* event) {
    const QPointer<TMapHost> self(this);
    ReportErrors([&] { Release(Describe(*event)); });
    if (self) NotePointer(*event);
}

/// After the event has been told of: what it moved under the pointer is told of anew.
void TMapHost::NotePointer(const QMouseEvent& event) const {
    if (view_)
        view_->NotePointer(TMapMouseEvent{
            .Buttons = event.buttons(), .Modifiers = event.modifiers(), .Point = event.position().toPoint()});
}

void TMapHost::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return mousePressEvent(event);
    doubleClicked_ = true;
    ReportErrors([&] {
        const TMapMouseEvent click = Describe(*event);
        if (!Projection().IsOverPicture(click.Point)) return;
        for (TMapLayer* layer : LayersFromTop()) {
            if (layer->DblClick(click, Projection())) return;
        }
        Press(click);
        Tell(&TCvnMap::OnDblClick, click);
    });
}

void TMapHost::Press(const TMapMouseEvent& event) {
    hoverTimer_.Stop();
    if (event.Buttons == event.Button) EndPress();
    // Beside the picture of a scanned map lies no map, and a press there does nothing.
    if (pressedLayer_ || !Projection().IsOverPicture(event.Point)) return;
    // A second button that goes down during a drag of the map belongs to the map.
    for (TMapLayer* layer : pressPoint_ ? std::vector<TMapLayer*>() : LayersFromTop()) {
        const QPointer<TMapLayer> asked = layer;
        if (!layer->MouseDown(event, Projection())) continue;
        pressedLayer_ = asked;
        layerButton_ = event.Button;
        return;
    }
    if (event.Button == Qt::LeftButton) {
        pressPoint_ = event.Point;
        if (tool_.Tool == TMouseTool::Grab) {
            BeginDragPan(event.Point);
            setCursor(ToolCursor(MapCursor::GrabClose));
        } else if (tool_.Tool == TMouseTool::Path ? IsValidLatLong(event.Position) : event.Position != InvalidLatLong) {
            gesture_.emplace(tool_, event.Position);
        }
    }
    Tell(&TCvnMap::OnMouseDown, event);
}

/// Forgets the press in progress. A modal window may have taken its release.
void TMapHost::EndPress() {
    if (pressedLayer_) std::exchange(pressedLayer_, nullptr)->MouseCancel();
    if (!std::exchange(pressPoint_, std::nullopt)) return;
    gesture_.reset();
    unsetCursor();
    EndDragPan();
}

void TMapHost::Move(const TMapMouseEvent& event) {
    WatchHover(event);
    if (!event.Buttons) EndPress();
    // Beside the picture of a scanned map a tool stands still, and nobody hears of the pointer; a drag goes on.
    const bool overPicture = Projection().IsOverPicture(event.Point);
    if (pressedLayer_) {
        pressedLayer_->MouseDrag(event, Projection());
    } else if (gesture_ && gesture_->Tool() != TMouseTool::None && overPicture && event.Position != InvalidLatLong) {
        gesture_->MoveTo(event.Position);
        update();
    } else if (pressPoint_ && dragPan_ && tool_.Tool == TMouseTool::Grab) {
        DragPan(*pressPoint_ - event.Point);
        TMapMouseEvent carried = event;
        carried.Position = Projection().ToLatLon(event.Point).value_or(InvalidLatLong);
        carried.OnMap = IsOnMap(carried.Position);
        if (overPicture) Tell(&TCvnMap::OnMouseMove, carried);
        return;
    }
    if (overPicture) Tell(&TCvnMap::OnMouseMove, event);
}

void TMapHost::Release(TMapMouseEvent event) {
    if (pressedLayer_) {
        if (event.Button == layerButton_) std::exchange(pressedLayer_, nullptr)->MouseUp(event, Projection());
        return;
    }
    // A release beside the picture of a scanned map ends what the press began, at no position.
    const bool overPicture = Projection().IsOverPicture(event.Point);
    if (event.Button != Qt::LeftButton) {
        if (overPicture) Tell(&TCvnMap::OnMouseUp, event);
        return;
    }
    if (!pressPoint_) return;

    const bool clicked = !doubleClicked_ && (event.Point - *pressPoint_).manhattanLength() <= ClickPixels;
    std::optional<TToolGesture> gesture = gesture_;
    EndPress();
    // A handler may run a dialog, and a map that takes this one's place meanwhile deletes this host in its loop.
    const QPointer<TMapHost> self(this);
    if (gesture && overPicture && event.Position != InvalidLatLong) {
        gesture->MoveTo(event.Position);
        if (gesture->Tool() == TMouseTool::RangeCircle) event.Position = gesture->Points().back();
    }
    if (gesture && gesture->Tool() == TMouseTool::Path) emit OnPathDrawn(gesture->Points());
    if (!self) return;
    if (!overPicture && gesture && gesture->Tool() == TMouseTool::RubberRect && !gesture->Points().empty()) {
        // A box ends at the last corner that it was drawn to over the picture, and zooms or selects as such.
        event.Position = gesture->Points().back();
        event.OnMap = IsOnMap(event.Position);
        return Tell(&TCvnMap::OnMouseUp, event);
    }
    if (!overPicture) {
        // Whoever heard of the press, as the distance readout has, hears that it is over.
        event.Position = InvalidLatLong;
        event.OnMap = false;
        return Tell(&TCvnMap::OnMouseUp, event);
    }
    Tell(&TCvnMap::OnMouseUp, event);
    if (clicked && self) Tell(&TCvnMap::OnClick, event);
}

void TMapHost::WatchHover(const TMapMouseEvent& event) {
    const QPoint moved = event.Point - restPoint_;
    if (std::abs(moved.x()) <= RestPixels && std::abs(moved.y()) <= RestPixels) return;
    restPoint_ = event.Point;
    HoverEnded();
    if (!event.Buttons) hoverTimer_.StartOnce(HoverTime);
}

void TMapHost::wheelEvent(QWheelEvent* event) {
    // A touch pad sends a notch in many small parts.
    wheelAngle_ += event->angleDelta().y();
    const int notches = wheelAngle_ / QWheelEvent::DefaultDeltasPerStep;
    wheelAngle_ %= QWheelEvent::DefaultDeltasPerStep;
    ReportErrors([&] {
        for (int i = 0; i < std::abs(notches); ++i) TurnWheel(event->position(), notches > 0);
    });
}

void TMapHost::TurnWheel(const QPointF& point, bool forward) {
    KeepMoving();
    if (!GetAppProfile().MouseWheelZoom)
        return Pan(forward ? TPanDirection::North : TPanDirection::South, TPanStep::Step);
    const TMapProjection before = Projection();
    if (forward) {
        ZoomIn();
    } else {
        ZoomOut();
    }
    Carry(before, point, point);
}

void TMapHost::keyPressEvent(QKeyEvent* event) {
    // Any key puts the hover window away, and one that was coming does not come.
    hoverTimer_.Stop();
    HoverEnded();
    if (event->isAutoRepeat()) KeepMoving();
    ReportErrors([&] { event->setAccepted(HandleKey(*this, event->key(), event->modifiers() & ~Qt::KeypadModifier)); });
}

void TMapHost::SetView(TCvnMap* view) {
    view_ = view;
}

void TMapHost::Tell(void (TCvnMap::*signal)(const TMapMouseEvent&), const TMapMouseEvent& event) const {
    if (view_) (view_.data()->*signal)(event);
}
