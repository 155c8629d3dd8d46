/*
 * Keeps a small picture of the map beside the view, with a box that shows where the view is and
 * can be dragged to move it. Each change of the view calls FollowView, which places the box at
 * once and tells whether the picture still suits; if not, a timer leads to Rebuild. The raster
 * window shows the whole map and caches the reader's picture, while the vector window renders the
 * view's surroundings anew. Both measure by the panel's size and by what the last build recorded,
 * so a build must come before the box is placed. TMapOverview shows the window that fits the kind
 * of map.
 */
#include "mapview/ui/overview_windows.h"

#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QToolBar>

#include "core/graphics/display_mode.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "mapview/raster/map_scroll_box.h"
#include "mapview/ui/overview_panel.h"
#include "mapview/vector/vector_map.h"
#include "platform/numbers.h"

namespace {

constexpr std::chrono::milliseconds SettleTime(200);
constexpr QSize FirstSize(320, 240);
constexpr QSize ToolIconSize(16, 16);
/// The view and three more of its size on each side.
constexpr double ViewsAcross = 7;
/// Panel pixels by which rounding may leave a size or a place off.
constexpr double Slack = 1.5;

/// A span of `length` around `middle`, moved to lie inside the limits or, if it is the longer, evenly over them.
double StartWithin(double middle, double length, double least, double most) {
    // Within 0 to 400, a span of 100 around 380 starts at 300 instead of 330. A span of 500 starts
    // at -50, with 50 over at each end.
    const double lastStart = most - length;
    return lastStart < least ? (least + lastStart) / 2 : std::clamp(middle - length / 2, least, lastStart);
}

QImage NewPicture(const QWidget& panel) {
    // The size is in device pixels, so a panel 320 wide at a ratio of 2 gets 640. With the ratio
    // set on the image, painters still work in the panel's units.
    QImage picture(panel.size() * panel.devicePixelRatio(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(panel.devicePixelRatio());
    picture.fill(Qt::black);
    return picture;
}

}  // namespace

TOverviewWindow::TOverviewWindow(TCvnMap& view, QWidget* parent, const QString& objectName)
    : TToolWindow(parent, objectName, Translate("F0101210", "Overview")),
      View(view),
      Panel(Make<TOverviewPanel>(this, "OverviewPanel")) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(Panel);
    resize(FirstSize);

    connect(&view, &TCvnMap::OnViewChanged, this, [this] {
        // FollowView comes before the timer in the test so that the box keeps moving while a
        // rebuild is pending. That rebuild will use the view as it is then, so no other is asked
        // for.
        if (isVisible() && !FollowView() && !rebuildTimer_.IsActive()) Outdate();
    });
    connect(&view, &TCvnMap::OnMapChange, this, &TOverviewWindow::Outdate);
    connect(&DisplayModeEvents(), &TDisplayModeEvents::OnDisplayModeChange, this, &TOverviewWindow::Outdate);
    connect(Panel, &TOverviewPanel::OnViewMoved, this, [this](QPoint topLeft) {
        MoveView(topLeft);
        // Puts the box where the view has really gone, which may not be where the user dropped it.
        FollowView();
    });
}

void TOverviewWindow::Outdate() {
    // Changes while hidden can be dropped, because showEvent rebuilds without waiting.
    if (isVisible()) rebuildTimer_.StartOnce(SettleTime);
}

void TOverviewWindow::showEvent(QShowEvent* event) {
    TToolWindow::showEvent(event);
    Rebuild();
}

void TOverviewWindow::resizeEvent(QResizeEvent*) {
    Outdate();
}

void TOverviewWindow::Rebuild() {
    try {
        BuildPicture();
    } catch (const ECorvane&) {
        // The view itself tells of a map that cannot be drawn.
        Panel->SetPicture({});
    }
    // Comes after the build, which may change the panel's size and the rotation or projection that
    // the box is placed by.
    FollowView();
}

TCorvaneOVForm::TCorvaneOVForm(TCvnMap& view, QWidget* parent) : TOverviewWindow(view, parent, "Overview") {
    const auto watchMap = [this] {
        ForgetSource();
        if (auto* map = View.HostAs<TMapScrollBox>()) {
            // This runs again at each change of map, and the same host may still be there; the
            // unique connection keeps the slot from being called twice.
            connect(map, &TMapScrollBox::OnOverviewChange, this, &TCorvaneOVForm::ForgetSource, Qt::UniqueConnection);
        }
    };
    watchMap();
    connect(&view, &TCvnMap::OnMapChange, this, watchMap);
    connect(&DisplayModeEvents(), &TDisplayModeEvents::OnDisplayModeChange, this, &TCorvaneOVForm::ForgetSource);
}

void TCorvaneOVForm::ForgetSource() {
    // A picture's side is greater than 0, so the next build asks the reader again.
    sourceSide_ = 0;
    Outdate();
}

/// Keeps the window's area.
void TCorvaneOVForm::FitToMap(const QSize& turnedSize) {
    const QSizeF turned = turnedSize;
    // Scales the map's shape to the window's present area: a map of 4000 by 1000 in a window of
    // 320 by 240 gives about 554 by 139. The limits of the screen and the panel come after, and
    // win over the shape.
    const QSizeF fitted = turned * std::sqrt(1.0 * width() * height() / (turned.width() * turned.height()));
    const QSize wanted = fitted.toSize().boundedTo(screen()->availableSize()).expandedTo(Panel->minimumSize());
    // The resize leads to another rebuild through resizeEvent. Without the slack, rounding could
    // make that one resize again.
    if (std::abs(wanted.width() - width()) > Slack || std::abs(wanted.height() - height()) > Slack) {
        const QScopedValueRollback fitting(fitting_, true);
        resize(wanted);
    }
    // The build goes on to measure the panel, so it needs its new size now. It fills this window,
    // which has no tool bar.
    Panel->resize(size());
}

void TCorvaneOVForm::moveEvent(QMoveEvent* event) {
    TOverviewWindow::moveEvent(event);
    // A move that comes with a new size is a drag of the top or left edge, which the resize settles.
    if (size() == frame_.size()) frame_ = geometry();
}

void TCorvaneOVForm::resizeEvent(QResizeEvent* event) {
    KeepShape();
    TOverviewWindow::resizeEvent(event);
}

void TCorvaneOVForm::KeepShape() {
    // Updated before the early return, so that the next drag is compared with the latest frame
    // even if this change is not shaped. An invalid frame means that there is nothing yet to
    // compare with.
    const QRect before = std::exchange(frame_, geometry());
    const auto* map = View.HostAs<TMapScrollBox>();
    if (fitting_ || !map || !isVisible() || !before.isValid()) return;
    const QSizeF turned = map->Geometry().TurnedSize();
    if (turned.isEmpty()) return;
    QRect wanted = geometry();
    if (wanted.width() != before.width()) {
        // A side or a corner: the height follows, and the bottom moves unless a top corner is held.
        wanted.setHeight(std::max(Round(wanted.width() / turned.width() * turned.height()), Panel->minimumHeight()));
        // setHeight kept the top where it was. With a top corner held the bottom must stay
        // instead: a bottom at 299 and a new height of 250 put the top at 50.
        if (wanted.top() != before.top()) wanted.moveBottom(before.bottom());
    } else if (wanted.height() != before.height()) {
        // The top or the bottom: the width follows, and the right side moves.
        wanted.setWidth(std::max(Round(wanted.height() / turned.height() * turned.width()), Panel->minimumWidth()));
    }
    if (wanted == geometry()) return;
    // Set before the window changes, so that moveEvent sees a matching size and does not take this
    // for a drag.
    frame_ = wanted;
    // setGeometry brings a resizeEvent of its own, which must not shape the window again.
    const QScopedValueRollback fitting(fitting_, true);
    setGeometry(wanted);
}

QTransform TCorvaneOVForm::TurnedToPanel(const QSize& turnedSize) const {
    // The factor 1.0 avoids integer division, which would make 320 / 4000 zero. Each axis has its
    // own scale, as the panel can be a little off the map's shape.
    return QTransform::fromScale(1.0 * Panel->width() / turnedSize.width(),
                                 1.0 * Panel->height() / turnedSize.height());
}

void TCorvaneOVForm::BuildPicture() {
    const auto* map = View.HostAs<TMapScrollBox>();
    if (!map) return;
    const TRasterGeometry geometry = map->Geometry();
    // Kept for FollowView, which calls for a new picture when the view's rotation differs from it.
    rotation_ = geometry.Rotation();
    // Must come before NewPicture, which takes the panel's size.
    FitToMap(geometry.TurnedSize());

    QImage picture = NewPicture(*Panel);
    const int side = std::max(picture.width(), picture.height());
    // A smaller picture is drawn from the source at hand: after 640, a side of 500 reuses it and
    // 800 asks the reader again.
    if (side > sourceSide_) {
        map->Reader().OverviewSize = {side, side};
        source_ = map->Reader().GetOverview();
        // Set only once the reader has delivered, so that after an exception the next build tries
        // again.
        sourceSide_ = side;
    }
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, rotation_ != 0);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Qt applies the left transform first: from image pixels to the turned map, then to the panel.
    painter.setTransform(geometry.ImageToTurned() * TurnedToPanel(geometry.TurnedSize()));
    // The source is stretched over the full image's rectangle, so its own resolution does not
    // affect where it lands.
    painter.drawImage(QRect({}, geometry.ImageSize), source_);
    painter.end();
    Panel->SetPicture(picture);
}

bool TCorvaneOVForm::FollowView() {
    const auto* map = View.HostAs<TMapScrollBox>();
    if (!map) return true;
    const TRasterGeometry geometry = map->Geometry();
    Panel->SetViewBox(TurnedToPanel(geometry.TurnedSize()).mapRect(geometry.VisibleTurnedRect()));
    // The whole map is in the picture, so scrolling and zooming only move or resize the box; a
    // turn makes the picture unfit.
    return geometry.Rotation() == rotation_;
}

void TCorvaneOVForm::MoveView(const QPoint& boxTopLeft) {
    if (auto* map = View.HostAs<TMapScrollBox>()) {
        map->ScrollToTurnedPoint(TurnedToPanel(map->Geometry().TurnedSize()).inverted().map(QPointF(boxTopLeft)));
    }
}

TCvnVectorOvForm::TCvnVectorOvForm(TCvnMap& view, QWidget* parent) : TOverviewWindow(view, parent, "VectorOverview") {
    Panel->SetFrame(TOverviewPanel::Frame::Banded);
    auto* bar = Make<QToolBar>(this, "ZoomBar");
    bar->setIconSize(ToolIconSize);
    bar->addAction(MakeAction(this, "ZoomInButton", Translate("F0101230", "Zoom In"), ToolIcon("zoom-in"),
                              [&view] { view.ZoomIn(); }));
    bar->addAction(MakeAction(this, "ZoomOutButton", Translate("F0101220", "Zoom Out"), ToolIcon("zoom-out"),
                              [&view] { view.ZoomOut(); }));
    // As the layout's menu bar, it sits above the panel and takes height from it. The panel is
    // therefore smaller than the window, and the methods below measure the panel.
    layout()->setMenuBar(bar);
}

/// What the picture should show now: a rectangle of the panel's shape that reaches no further than the map.
QRectF TCvnVectorOvForm::SurroundingsInWindow() const {
    const TMapProjection view = View.Projection();
    // The panel's shape, made large enough to cover seven views each way: for a view of 1000 by
    // 500 and a panel of 320 by 240 it is 7000 by 5250.
    QSizeF size = QSizeF(Panel->size()).scaled(view.Viewport().size() * ViewsAcross, Qt::KeepAspectRatioByExpanding);
    const auto* map = View.HostAs<TCvnVectorMap>();
    const TLatLongBox coverage = map ? map->GetCoverage() : view.VisibleBox();
    // The coverage is in longitudes from -180 to 180; a plane of the whole world may start further east.
    const QRectF onPlane = QRectF(QPointF(coverage.West, coverage.South), QPointF(coverage.East, coverage.North))
                               .translated(view.Plane()->IsGeographic() ? view.Plane()->WestEdge() + 180 : 0, 0);
    // The view is included so that the limits are never smaller than it, even when it lies off the
    // map.
    const QRectF limits = view.PlaneToDevice().mapRect(onPlane) | view.Viewport();
    // Both sizes have the panel's shape, so the smaller is taken whole: limits of 2000 by 1500 cut
    // 7000 by 5250 down to 2000 by 1500.
    size = size.boundedTo(size.scaled(limits.size(), Qt::KeepAspectRatioByExpanding));
    const QPointF centre = view.Viewport().center();
    return {QPointF(StartWithin(centre.x(), size.width(), limits.left(), limits.right()),
                    StartWithin(centre.y(), size.height(), limits.top(), limits.bottom())),
            size};
}

QTransform TCvnVectorOvForm::WindowToPanel() const {
    // Goes from the view's pixels to the plane they share, then to the picture's pixels. shown_
    // must have a value.
    return View.Projection().DeviceToPlane() * shown_->PlaneToDevice();
}

void TCvnVectorOvForm::BuildPicture() {
    if (View.MapKind() != TMapKind::Vector) return;
    shown_ = View.Projection().Fitted(SurroundingsInWindow(), Panel->rect());
    QImage picture = NewPicture(*Panel);
    View.Host().RenderMap(picture, *shown_);
    Panel->SetPicture(picture);
}

bool TCvnVectorOvForm::FollowView() {
    // With no picture to compare, a change of the view asks for none.
    if (!shown_ || View.MapKind() != TMapKind::Vector) return true;
    const QTransform toPanel = WindowToPanel();
    const QRectF box = toPanel.mapRect(View.Projection().Viewport());
    Panel->SetViewBox(box);

    // It suits while it has the right size and angle, and has all that there is within one view around the box.
    const QRectF panel = Panel->rect();
    const QRectF wanted = toPanel.mapRect(SurroundingsInWindow());
    const QRectF near = box.adjusted(-box.width(), -box.height(), box.width(), box.height()) & wanted;
    // Finds how far a level line of the view climbs across the panel: at a width of 300, a slope
    // above 0.005 is more than 1.5 pixels. After a half turn m11 is negative, so that counts as
    // turned too.
    const bool turned = std::abs(toPanel.m12()) > Slack / panel.width() * toPanel.m11();
    // The width may be off by a seventh, about 46 pixels of 320, so a slight zoom keeps the
    // picture.
    return !turned && std::abs(wanted.width() - panel.width()) <= panel.width() / ViewsAcross &&
           panel.adjusted(-Slack, -Slack, Slack, Slack).contains(near);
}

void TCvnVectorOvForm::MoveView(const QPoint& boxTopLeft) {
    // Takes the box's corner back to the view's pixels; its distance from the viewport's corner is
    // how far to pan.
    if (shown_)
        View.Host().PanBy(WindowToPanel().inverted().map(QPointF(boxTopLeft)) - View.Projection().Viewport().topLeft());
}

TMapOverview::TMapOverview(TCvnMap& view, QWidget* owner) : view_(view), raster_(view, owner), vector_(view, owner) {
    // The visibility is read before either window changes, so hiding the one does not stop the
    // other from being shown.
    connect(&view, &TCvnMap::OnMapTypeChanged, this, [this] { SetOverviewVisible(GetOverviewVisible()); });
    connect(&raster_, &TToolWindow::VisibilityChanged, this, &TMapOverview::VisibilityChanged);
    connect(&vector_, &TToolWindow::VisibilityChanged, this, &TMapOverview::VisibilityChanged);
}

void TMapOverview::SetOverviewVisible(bool visible) {
    raster_.setVisible(visible && view_.MapKind() == TMapKind::Raster);
    vector_.setVisible(visible && view_.MapKind() == TMapKind::Vector);
}
