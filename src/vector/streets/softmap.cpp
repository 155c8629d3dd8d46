/*
 * Shows a map that an engine renders, keeping the last picture and a plane that converts positions
 * in the view the picture was made in. Commands that pan or zoom change the engine's view and then
 * call Refresh, which replaces picture and plane together so that what is drawn over the map fits
 * it. While proportions are held, panning only gathers an offset by which the picture is slid; the
 * engine moves on release. Painting copies the kept picture for the widget's own projection and
 * otherwise renders the wanted area in a separate view.
 */
#include "vector/streets/softmap.h"

#include <QPainter>
#include <QResizeEvent>

#include "core/translate.h"
#include "core/ui/cursor_stack.h"

namespace {

/// Pictures of an area beyond this are refused.
constexpr int MostAreaSide = 8192;
/// Pages and overviews are rendered at most this many pixels wide or high, and stretched beyond.
constexpr int MostRenderedSide = 4096;

/// The pixels of one view of the engine. Converting in another view of the engine visits this one for a moment.
class TSoftMapPlane : public TMapPlane {
public:
    // Takes down the engine's view, size and serial as they are now, so the plane must be made
    // after the view has been set. Its conversions go on answering for that view when the map has
    // moved on.
    TSoftMapPlane(std::shared_ptr<TSoftMapEngine> engine)
        : engine_(std::move(engine)),
          view_(engine_->SaveView()),
          size_(engine_->Size()),
          serial_(engine_->ViewSerial()) {}

    std::optional<QPointF> ToPlane(const TLatLong& position) const override {
        if (!IsValidLatLong(position)) return std::nullopt;
        std::optional<QPointF> point;
        // If the conversion throws, the assignment is never reached and the caller gets nullopt.
        Visit([&] { point = engine_->LatLonToPixel(position); });
        return point;
    }
    std::optional<TLatLong> ToLatLon(const QPointF& planePoint) const override {
        std::optional<TLatLong> position;
        Visit([&] { position = engine_->PixelToLatLon(planePoint); });
        return position;
    }
    // Says nothing about the map's extent: a position off the map shows only in ToPlane returning
    // nullopt, which is what IsOnMap asks.
    bool Contains(const QPointF&) const override { return true; }

private:
    template <class Work>
    void Visit(Work&& work) const {
        try {
            engine_->InView(view_, size_, serial_, work);
        } catch (const ECorvane&) {
            // Positions that the engine cannot convert are off the map, and so are skipped as map objects are. The
            // plane is asked for every object, line and pointer move: a message for each would bury the user. A
            // command that converts one position itself still tells the engine's reason.
        }
    }

    // Must stay the first member: the others are initialised from it, after the constructor's
    // parameter has been moved from.
    std::shared_ptr<TSoftMapEngine> engine_;
    QString view_;
    QSize size_;
    std::uint64_t serial_;
};

}  // namespace

TSoftMap::TSoftMap(QWidget* parent) : TMapHost(parent) {}

TSoftMap::~TSoftMap() = default;

void TSoftMap::Open(const TMapSource& source) {
    engine_ = TSoftMapEngine::Acquire();
    engine_->SetSize(size());
    if (source.Position && IsValidLatLong(*source.Position)) {
        engine_->WithGeographicCode([&](int code) { engine_->SetView(*source.Position, code, true); });
    }
    Refresh();
}

// Has to follow every change of the engine's view or size. The picture comes first: if rendering
// throws, the old picture and the old plane both stay, and still match.
void TSoftMap::Refresh() {
    picture_ = engine_->Render();
    plane_ = std::make_shared<TSoftMapPlane>(engine_);
    // The new picture is shown unslid, so a drag under way counts on from zero; it is not ended.
    if (dragged_) dragged_ = QPointF();
    ViewChanged();
}

TMapProjection TSoftMap::Projection() const {
    // Content moves against the pan: with 30 pixels to the right gathered, the plane's x = 100 is
    // drawn at x = 70.
    const QPointF slid = dragged_.value_or(QPointF());
    return {plane_ ? plane_ : GeographicPlane(), QTransform::fromTranslate(-slid.x(), -slid.y()), rect(),
            static_cast<double>(logicalDpiX())};
}

bool TSoftMap::IsOnMap(const TLatLong& position) const {
    return plane_ && plane_->ToPlane(position).has_value();
}

void TSoftMap::PaintMap(QPainter& painter, const TMapProjection& projection) {
    if (!engine_) return;
    const QTransform& toDevice = projection.PlaneToDevice();
    // The kept picture covers just the widget at the current scale. A projection that scales, has
    // another viewport or still holds a plane from before the last Refresh is rendered anew.
    if (projection.Plane() == plane_ && toDevice.type() <= QTransform::TxTranslate &&
        projection.Viewport() == QRectF(rect())) {
        painter.drawImage(QPointF(toDevice.dx(), toDevice.dy()), picture_);
        return;
    }
    const QRectF area = projection.VisiblePlaneRect();
    const auto corner1 = projection.Plane()->ToLatLon(area.topLeft());
    const auto corner2 = projection.Plane()->ToLatLon(area.bottomRight());
    if (!corner1 || !corner2) return;
    const QRectF target = projection.PlaneToDevice().mapRect(area);
    // At least one pixel each way, since RenderSoftMapArea takes an empty size as a request for
    // the current scale.
    QSize size = target.size().toSize().expandedTo({1, 1});
    if (std::max(size.width(), size.height()) > MostRenderedSide) {
        // For example, a target of 8192 x 2048 is rendered at 4096 x 1024 and stretched to twice
        // that by drawImage.
        size.scale(MostRenderedSide, MostRenderedSide, Qt::KeepAspectRatio);
    }
    const QImage picture = RenderSoftMapArea(*corner1, *corner2, size);
    const QPainter::RenderHints hints = painter.renderHints();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size().toSize() != picture.size());
    painter.drawImage(target, picture);
    painter.setRenderHints(hints);
}

// The corners may be any two opposite ones. An empty size means the area's own size in the current
// view. The result is a null image when the area rounds to no pixels in width or height.
QImage TSoftMap::RenderSoftMapArea(const TLatLong& corner1, const TLatLong& corner2, QSize size) {
    const QPointF first = engine_->LatLonToPixel(corner1);
    const QPointF second = engine_->LatLonToPixel(corner2);
    const QPoint middle(static_cast<int>((first.x() + second.x()) / 2), static_cast<int>((first.y() + second.y()) / 2));
    const TLatLong centre = engine_->PixelToLatLon(middle);
    const QSize areaSize(std::lround(std::abs(first.x() - second.x())), std::lround(std::abs(first.y() - second.y())));
    if (areaSize.isEmpty()) return {};
    if (size.isEmpty()) size = areaSize;
    if (std::max(size.width(), size.height()) > MostAreaSide) {
        throw ECorvane(Translate("G00815", "Selected map area too large. Please, select smaller area."));
    }
    // The smaller ratio, so that the whole area fits. An area of 400 x 200 wanted at 800 x 600
    // gives min(2, 3) = 2 and fills 800 x 400 of the picture; the last step cuts that out and
    // stretches it to 800 x 600.
    const double factor = std::min(double(size.width()) / areaSize.width(), double(size.height()) / areaSize.height());
    QImage picture;
    QRectF corners;
    const QString view = engine_->SaveView();
    const QSize viewSize = engine_->Size();
    const std::uint64_t serial = engine_->ViewSerial();
    // The area is rendered in a view of its own, which the engine leaves when this has been.
    engine_->InView(view, viewSize, serial + 1, [&] {
        engine_->WithGeographicCode([&](int code) {
            engine_->SetSize(size);
            engine_->SetView(centre, code, false);
            if (std::abs(factor - 1) > 1e-9) engine_->Zoom(1, factor, centre, code);
            picture = engine_->Render();
        });
        // The engine may round the scale: the corners say what the picture holds.
        corners = QRectF(engine_->LatLonToPixel(corner1), engine_->LatLonToPixel(corner2)).normalized();
    });
    const QRect exact = corners.toRect();
    if (exact.size() == size && exact.topLeft().isNull()) return picture;
    return picture.copy(exact).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Callers check engine_ first. The halves are whole numbers: a widget of 801 x 601 gives the pixel
// (400, 301).
TLatLong TSoftMap::ViewCentre() {
    return engine_->PixelToLatLon(QPointF(width() / 2, height() / 2 + 1));
}

void TSoftMap::PanBy(const QPointF& pixels) {
    if (!engine_) return;
    if (dragged_) {
        *dragged_ += pixels;
        // No rendering during a drag: Projection slides the picture by the sum gathered so far.
        return ViewChanged();
    }
    // The middle of the window, which on an odd size lies between two pixels.
    const TLatLong centre = engine_->PixelToLatLon(QRectF(rect()).center() + pixels);
    engine_->WithGeographicCode([&](int code) { engine_->SetView(centre, code, true); });
    Refresh();
}

void TSoftMap::CenterOn(const TLatLong& position) {
    if (!engine_ || !IsValidLatLong(position)) return;
    engine_->WithGeographicCode([&](int code) { engine_->SetView(position, code, true); });
    Refresh();
}

void TSoftMap::ZoomBy(double factor) {
    if (!engine_) return;
    const THourglass hourglass;
    const TLatLong centre = ViewCentre();
    engine_->WithGeographicCode([&](int code) { engine_->Zoom(1, factor, centre, code); });
    Refresh();
    emit OnZoom();
}

void TSoftMap::ZoomLevel(bool in) {
    if (!engine_) return;
    const TLatLong centre = ViewCentre();
    const int current = engine_->GetScale();
    std::optional<TSoftMapScale> kept;
    const int before = engine_->GetCode();
    const bool geographic = before == TSoftMapEngine::Wgs84Code || before == TSoftMapEngine::Nad83Code;
    engine_->WithGeographicCode([&](int code) {
        for (const TSoftMapScale& scale : engine_->GetScales(centre, code)) {
            if (geographic && scale.Kind == TSoftMapEngine::PassedOverKind) continue;
            // The nearest scale in the wanted direction. From 50000 among 10000, 25000, 50000 and
            // 100000, zooming in takes 25000 and out 100000.
            const bool better = in ? scale.Value < current && (!kept || scale.Value > kept->Value)
                                   : scale.Value > current && (!kept || scale.Value < kept->Value);
            if (better) kept = scale;
        }
        if (kept) engine_->SetView(centre, code, false, kept->Value);
    });
    // No scale lies further that way: the view stays and OnZoom is not emitted.
    if (!kept) return;
    Refresh();
    emit OnZoom();
}

void TSoftMap::ZoomToArea(const TLatLong& corner1, const TLatLong& corner2) {
    if (!engine_) return;
    const QPointF first = engine_->LatLonToPixel(corner1);
    const QPointF second = engine_->LatLonToPixel(corner2);
    const double dx = std::abs(first.x() - second.x());
    const double dy = std::abs(first.y() - second.y());
    // A point is no area: the view stays.
    if (dx < 1 && dy < 1) return;
    // The side that takes the larger share of the window decides, so the other fits too. In a
    // window of 800 x 600, an area of 400 x 150 takes 0.5 and 0.25, which gives 800 / 400 = 2. The
    // side divided by is not zero, as one of them is at least a pixel.
    const double factor = dy / std::max(height(), 1) >= dx / std::max(width(), 1) ? height() / dy : width() / dx;
    const TLatLong centre{(corner1.Latitude + corner2.Latitude) / 2, (corner1.Longitude + corner2.Longitude) / 2};
    const THourglass hourglass;
    engine_->WithGeographicCode([&](int code) { engine_->Zoom(1, factor, centre, code); });
    Refresh();
    emit OnZoom();
}

void TSoftMap::ShowWholeMap() {
    if (!engine_) return;
    const THourglass hourglass;
    const TLatLong centre = ViewCentre();
    engine_->WithGeographicCode([&](int code) { engine_->Zoom(0, 1.0, centre, code); });
    Refresh();
    emit OnZoom();
}

// Releasing empties dragged_ before PanBy is called, which would otherwise add to the offset
// instead of moving the engine. A drag that ends where it began renders nothing.
void TSoftMap::HoldProportions(bool hold) {
    if (hold) {
        dragged_ = QPointF();
    } else if (const auto moved = std::exchange(dragged_, std::nullopt); moved && !moved->isNull()) {
        PanBy(*moved);
    }
}

void TSoftMap::resizeEvent(QResizeEvent* event) {
    TMapHost::resizeEvent(event);
    // Before Open there is no engine to size, and an empty widget has nothing to render.
    if (!engine_ || size().isEmpty()) return;
    engine_->SetSize(size());
    Refresh();
}
