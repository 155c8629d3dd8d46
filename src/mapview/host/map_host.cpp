#include "mapview/host/map_host.h"

#include <QPaintEvent>

#include <algorithm>

#include "core/geo/map_scale.h"
#include "core/graphics/display_mode.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/message_box.h"
#include "geodesy/datums/datum.h"
#include "mapview/display_settings.h"
#include "mapview/paint/map_painting.h"
#include "platform/numbers.h"

using namespace std::chrono_literals;

namespace {

/// A map that renders more slowly is shown from its last picture while the user keeps moving it.
constexpr auto SlowRender = 25ms;
constexpr auto SettleTime = 150ms;
constexpr double StepPixels = 32;
/// A pan can change the map's proportions, so a point may need a few to reach its place.
constexpr int MostCorrections = 6;
constexpr double CloseEnough = 0.05;

/// Pans until `locate`, which gives a window point or nothing, gives `target`, or the view can get no nearer.
void PanUntil(TMapHost& host, const QPointF& target, const std::function<std::optional<QPointF>()>& locate) {
    double lastMiss = std::numeric_limits<double>::infinity();
    for (int i = 0; i < MostCorrections; ++i) {
        const auto point = locate();
        const double miss = point ? (*point - target).manhattanLength() : 0;
        if (miss < CloseEnough || miss == lastMiss) return;
        lastMiss = miss;
        host.PanBy(*point - target);
    }
}

/// Whether the area lies on whole device pixels, so that painting all of it leaves no pixel of the picture half done.
bool CoversWholePixels(const QRectF& area, double pixelRatio) {
    const QRectF pixels(area.topLeft() * pixelRatio, area.size() * pixelRatio);
    const auto whole = [](double value) { return value == std::round(value); };
    return whole(pixels.left()) && whole(pixels.top()) && whole(pixels.width()) && whole(pixels.height());
}

}  // namespace

TMapHost::TMapHost(QWidget* parent) : QWidget(parent), hoverTimer_([this] { HoverElapsed(restPoint_); }) {
    setObjectName("MapHost");
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&DisplayModeEvents(), &TDisplayModeEvents::OnDisplayModeChange, this, [this] { Redraw(); });
}

TMapHost::~TMapHost() = default;

void TMapHost::SetLayers(TLayerStack* layers) {
    if (layers_) layers_->disconnect(this);
    layers_ = layers;
    if (!layers) return;
    connect(layers, &TLayerStack::OnChange, this, [this](TLayerOrder order) {
        if (order <= TLayerStack::LastKeptWithMap) frame_.Discard();
        update();
    });
}

void TMapHost::RenderMap(QImage& picture, const TMapProjection& projection) {
    QPainter painter(&picture);
    PaintMap(painter, projection);
    painter.end();
    if (!HasOwnNightColors()) ApplyColorLookupTable(picture);
}

const TDatum& TMapHost::GetDatum() const {
    return DefaultDatum();
}

TLatLong TMapHost::GetCenter() const {
    const TMapProjection view = Projection();
    return view.ToLatLon(view.Viewport().center()).value_or(InvalidLatLong);
}

void TMapHost::Pan(TPanDirection direction, TPanStep step) {
    const bool sideways = direction == TPanDirection::West || direction == TPanDirection::East;
    const bool backwards = direction == TPanDirection::West || direction == TPanDirection::North;
    const QSizeF size = Projection().Viewport().size();
    const double page = sideways ? size.width() : size.height();
    const double length = step == TPanStep::Step ? StepPixels : step == TPanStep::Page ? page : std::floor(page / 2);
    PanBy((sideways ? QPointF(length, 0) : QPointF(0, length)) * (backwards ? -1 : 1));
}

void TMapHost::CenterOn(const TLatLong& position) {
    const TMapProjection view = Projection();
    if (view.IsOnMap(position)) CenterOnAt(view.Viewport().center(), position);
}

void TMapHost::CenterOnAt(const QPointF& point, const TLatLong& position) {
    PanUntil(*this, point, [&] { return Projection().ToDevice(position); });
}

/// Pans so that what lay at `from` in the projection `before` lies at `to`.
void TMapHost::Carry(const TMapProjection& before, const QPointF& from, const QPointF& to) {
    PanUntil(*this, to, [&]() -> std::optional<QPointF> {
        const TMapProjection now = Projection();
        // By way of a position the point would creep on a map whose two conversions are not exact inverses.
        if (now.Plane() == before.Plane()) return now.PlaneToDevice().map(before.DeviceToPlane().map(from));
        const auto position = before.ToLatLon(from);
        return position ? now.ToDevice(*position) : std::nullopt;
    });
}

void TMapHost::KeepPositionInView(const TLatLong& position, std::optional<double>) {
    const TMapProjection view = Projection();
    if (!view.IsOnMap(position)) return;
    const QRectF& area = view.Viewport();
    const QPointF offset = view.ToDevice(position).value_or(area.center()) - area.center();
    const double share = (100 - CenterProximity.Get()) / 100.0;
    if (std::abs(offset.x()) >= area.width() / 2 * share || std::abs(offset.y()) >= area.height() / 2 * share) {
        CenterOn(position);
    }
}

void TMapHost::BeginDragPan(const QPoint& point) {
    dragPan_ = TDragPan{point, {}};
    HoldProportions(true);
}

void TMapHost::DragPan(const QPoint& offset) {
    KeepMoving();
    if (!dragPan_) return PanBy(offset);
    const QPoint from = dragPan_->Start - std::exchange(dragPan_->Offset, offset);
    Carry(Projection(), from, dragPan_->Start - offset);
}

void TMapHost::EndDragPan() {
    if (const auto drag = std::exchange(dragPan_, std::nullopt)) {
        const TMapProjection held = Projection();
        HoldProportions(false);
        Carry(held, drag->Start - drag->Offset, drag->Start - drag->Offset);
    }
    settleTimer_.Stop();
    update();
}

void TMapHost::KeepMoving() {
    settleTimer_.StartOnce(SettleTime);
}

void TMapHost::ViewChanged() {
    viewChanged_ = true;
    update();
    emit OnViewChanged();
}

void TMapHost::Redraw() {
    frame_.Discard();
    update();
}

void TMapHost::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) Redraw();
    QWidget::changeEvent(event);
}

void TMapHost::paintEvent(QPaintEvent* event) {
    const TMapProjection view = Projection();
    QPainter painter(this);
    for (const QRect& outside : QRegion(rect()) - view.Viewport().toRect())
        painter.fillRect(outside, palette().window());
    if (view.Viewport().isEmpty()) return;
    painter.setClipRect(view.Viewport());
    // A closed menu or a moved window exposes a part of the map: the layers draw only what reaches into it.
    painter.setClipRect(event->rect(), Qt::IntersectClip);
    PaintFrame(painter, view);
    {
        const TPainterState state(painter);
        PaintAfterMap(painter, view);
    }
    if (layers_) PaintLayers(painter, WithScaleForSymbols(view).Dragged(dragPan_.has_value()));
    if (gesture_) gesture_->Paint(painter, view);
    QMetaObject::invokeMethod(this, &TMapHost::OnPaintAfter, Qt::QueuedConnection);
}

/// False when a layer has to be kept with the map, or when the map fails, which `RenderFrame` then tells.
bool TMapHost::PaintDirectly(QPainter& painter, const TMapProjection& view) {
    const auto isKept = [](const TMapLayer* layer) { return layer->Order() <= TLayerStack::LastKeptWithMap; };
    if (layers_ && std::ranges::any_of(layers_->FromTop(), isKept)) return false;
    try {
        PaintMap(painter, view);
    } catch (const std::exception&) {
        return false;
    }
    if (std::exchange(viewChanged_, false))
        QMetaObject::invokeMethod(this, &TMapHost::OnCoverageChange, Qt::QueuedConnection);
    return true;
}

void TMapHost::PaintFrame(QPainter& painter, const TMapProjection& view) {
    if (frame_.Image().devicePixelRatio() != devicePixelRatioF()) frame_.Discard();
    if (frame_.DrawCachedView(painter, view)) return;
    if (KeepsOwnPicture() && PaintDirectly(painter, view)) return frame_.Discard();
    const bool hurried = settleTimer_.IsActive() && renderTime_ > SlowRender;
    if (hurried && frame_.DrawPreview(painter, view, palette().window().color())) return;

    const TMapProjection buffered = view.WithViewport(BufferedArea(view.Viewport()));
    // A vector map renders on this thread, and may take a while. While the view is dragged or wheeled frames come
    // many a second, and the cursor would flicker.
    bool rendered = false;
    if (dragPan_ || settleTimer_.IsActive()) {
        WithoutHourglass([&] { rendered = RenderFrame(buffered); });
    } else if (!IsRaster()) {
        const THourglass busy;
        rendered = RenderFrame(buffered);
    } else {
        rendered = RenderFrame(buffered);
    }
    painter.drawImage(buffered.Viewport().topLeft(), frame_.Image());
    // A frame that tells of a failure is shown but not kept, so that the next paint, whatever asks for it, renders
    // once more.
    if (!rendered) return frame_.Discard();
    QMetaObject::invokeMethod(this, &TMapHost::OnCoverageChange, Qt::QueuedConnection);
}

TMapProjection TMapHost::WithScaleForSymbols(const TMapProjection& view) const {
    if (!IsRaster() || Round(GetScale()) >= 1) return view;
    const auto layers = layers_->FromTop();
    const auto goesByScale = [](const TMapLayer* layer) {
        return layer->Order() >= TLayerOrder::Places && layer->Order() <= TLayerOrder::Data;
    };
    if (std::ranges::none_of(layers, goesByScale)) return view;
    // Across the middle of the whole view, whatever part of it is painted: a part painted again by itself, as where a
    // menu closed, shows its names and symbols as the rest of the view does.
    return view.WithScaleAcross(ComputeMapScale(*this, view.Viewport().toRect(), [&view](const QPoint& pixel) {
        return view.ToLatLon(pixel).value_or(InvalidLatLong);
    }));
}

void TMapHost::PaintLayers(QPainter& painter, const TMapProjection& view) {
    const unsigned failed = layers_->Paint(painter, view, TLayerStack::FirstOfEveryFrame);
    if (IsRaster()) return;
    // On a vector map a failure to draw the map's objects is told once, until they are drawn again.
    if (!(failed & TLayerStack::OrderBit(TLayerOrder::Objects))) {
        objectsFailed_ = false;
    } else if (!std::exchange(objectsFailed_, true)) {
        // A message box cannot open during a paint.
        QMetaObject::invokeMethod(
            this, [] { ShowInformationBox(Translate("F0300420", "Error updating objects.")); }, Qt::QueuedConnection);
    }
}

QRectF TMapHost::BufferedArea(const QRectF& viewport) const {
    QRectF area = viewport;
    const QSizeF buffer = QSizeF(BufferSize()) / devicePixelRatioF();
    if (buffer.width() > area.width() && buffer.height() > area.height()) {
        area.setSize(buffer);
        area.moveCenter(viewport.center());
    }
    return area;
}

bool TMapHost::RenderFrame(const TMapProjection& view) {
    const auto start = Ticks();
    QString failure;
    // The picture keeps the last frame, so a map that leaves pixels unpainted needs it cleared.
    const bool fills = FillsViewport() && CoversWholePixels(view.Viewport(), devicePixelRatioF());
    frame_.Render(view, devicePixelRatioF(), [&](QPainter& painter) {
        if (!fills) painter.fillRect(view.Viewport(), palette().window());
        try {
            PaintMap(painter, view);
        } catch (const std::exception& error) {
            failure = MessageOf(error);
            if (fills) painter.fillRect(view.Viewport(), palette().window());
        }
    });
    if (!HasOwnNightColors()) ApplyColorLookupTable(frame_.Image());
    frame_.Amend([&](QPainter& painter) {
        if (layers_) layers_->Paint(painter, view, TLayerOrder::Overlay, TLayerStack::LastKeptWithMap);
        if (failure.isEmpty()) return;
        // A message box cannot open during a paint, and would come back with the next one.
        painter.setBackground(palette().window());
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setPen(palette().windowText().color());
        painter.drawText(view.Viewport(), Qt::AlignCenter, failure);
    });
    renderTime_ = Ticks() - start;
    return failure.isEmpty();
}
