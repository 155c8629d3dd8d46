/*
 * Shows a raster map in a window with scroll bars and turns pan, zoom and rotation requests into
 * changes of one TRasterGeometry. Open and ShowFrame get a reader, from which Adopt derives the
 * plane, the record and the rotation. View changes then pass through Change, which takes in the
 * current window size, updates the bars and sends the signals. The bars feed the user's scrolling
 * back into Change, and painting reads the same geometry through Projection.
 */
#include "mapview/raster/map_scroll_box.h"

#include <QMenu>

#include "core/geo/angles.h"
#include "core/tools/file_tools.h"
#include "core/translate.h"
#include "mapview/display_settings.h"
#include "mapview/paint/map_painting.h"
#include "mapview/raster/export_copy.h"
#include "mapview/raster/raster_plane.h"
#include "mapview/raster/raster_texts.h"
#include "mapview/ui/flat_scroll_bar.h"
#include "mapview/ui/number_dialogs.h"
#include "mapview/ui/zoom_dialog.h"
#include "raster/raster_readers.h"

namespace {

/// In megabytes; 0 stands for a quarter of the machine's memory.
const TSetting<int> ImageCacheSize{"Map", "Image Cache", 0};
constexpr int MegabyteShift = 20;

constexpr int HorizontalArrowStep = 64;
constexpr int VerticalArrowStep = 32;
/// Image pixels between the border and the point by which the neighbouring map is found.
constexpr double BeyondBorder = 10;
/// Degrees. A map that is this near to square with the window is shown square, and so stays sharp.
constexpr double SquareTolerance = 0.05;
constexpr double Percent = 100;
constexpr int MenuPercentages[] = {800, 400, 200, 150, 100, 90, 80, 75, 50, 25, 10};

qint64 CacheBytes() {
    return RasterCacheBytes(ImageCacheSize.Get(), TotalPhysicalMemory());
}

// The user's lowest zoom is a percentage, taken as at least 1. With a setting of 25, a factor of
// 0.1 becomes 0.25.
double LimitedZoom(double factor) {
    return std::min(std::max(factor, std::max(MaxRasterZoomOut.Get(), 1) / Percent), HighestRasterZoom);
}

// Takes the record by value, so reloading the calibration works on a copy, and ShowFrame may pass
// the very record that Adopt then resets.
std::shared_ptr<TCvnBaseMap> OpenByRecord(TCvnMapInfo record, const QString& path) {
    std::shared_ptr<TCvnBaseMap> reader = OpenRasterMap(record, path, CacheBytes());
    record.ReloadCalibration();
    reader->SetMapInfo(record);
    return reader;
}

// Window directions, with y growing downwards, so north is -1. East is the default case.
QPointF DirectionOf(TPanDirection side) {
    switch (side) {
        case TPanDirection::North: return {0, -1};
        case TPanDirection::South: return {0, 1};
        case TPanDirection::West: return {-1, 0};
        default: return {1, 0};
    }
}

/// How far along the line from `start`, in lengths of the unit vector `direction`, its last crossing of an outline
/// lies.
std::optional<double> LastCrossing(const std::vector<QPolygonF>& outlines, const QPointF& start,
                                   const QPointF& direction) {
    const auto along = [&](const QPointF& point) { return QPointF::dotProduct(point - start, direction); };
    const auto beside = [&](const QPointF& point) {
        // The signed distance from the line: its sign tells on which side of the line a point
        // lies.
        return QPointF::dotProduct(point - start, {-direction.y(), direction.x()});
    };
    std::optional<double> last;
    for (const QPolygonF& outline : outlines) {
        // Starting from the last point includes the edge that closes the outline. An outline must
        // have at least one point.
        QPointF from = outline.back();
        for (const QPointF& to : outline) {
            // The ends lie on different sides or touch the line. The second test leaves out an
            // edge that runs along the line, for which the division below would be by zero.
            if (beside(from) * beside(to) <= 0 && beside(from) != beside(to)) {
                // With the start at (0, 0) and direction (1, 0), an edge from (10, -5) to (20, 15)
                // has offsets -5 and 15. The share is -5 / -20 = 0.25, and the crossing lies at
                // 12.5.
                const double crossing = std::lerp(along(from), along(to), beside(from) / (beside(from) - beside(to)));
                last = std::max(last.value_or(crossing), crossing);
            }
            from = to;
        }
    }
    return last;
}

}  // namespace

qint64 RasterCacheBytes(int chosenMegabytes, qint64 physicalMemory) {
    constexpr qint64 LeastDefault = qint64{8} << MegabyteShift;
    // Widened before the shift, because 2048 megabytes would already overflow an int.
    if (chosenMegabytes > 0) return qint64{chosenMegabytes} << MegabyteShift;
    return std::max(physicalMemory / 4, LeastDefault);
}

TMapScrollBox::TMapScrollBox(QWidget* parent)
    : TMapHost(parent),
      horizontalBar_(MakeScrollBar("HorizontalScrollBar", Qt::Horizontal, HorizontalArrowStep)),
      verticalBar_(MakeScrollBar("VerticalScrollBar", Qt::Vertical, VerticalArrowStep)),
      menus_{MakeZoomMenu(), MakeOptionsMenu()} {
    setObjectName("MapScrollBox");
}

void TMapScrollBox::Open(const TMapSource& source) {
    openedByPath_ = !source.Record;
    Adopt(source.Record ? OpenByRecord(*source.Record, source.Path) : OpenRasterMap(source.Path, CacheBytes()));
    // The name inside a file is whatever its author chose, and must not be opened or copied later.
    if (record_ && openedByPath_) record_->FileName = reader_->FileName();

    // Comes before the zoom and the first view, since it may replace the reader and the record
    // that both depend on.
    if (source.Record && source.FirstFrame) ShowFrame(0);
    // A record scale of 50000 and a target scale of 25000 give a zoom of 2.
    if (record_ && record_->Scale > 0 && source.TargetScale > 0) SetZoom(record_->Scale / source.TargetScale);
    ShowFirstView(source.Position);
}

// Tries the wanted position, then the centre saved in the record, then the middle or the top left
// corner. A position off the map falls through to the next choice.
void TMapScrollBox::ShowFirstView(const std::optional<TLatLong>& wanted) {
    if (wanted && IsOnMap(*wanted)) return CenterOn(*wanted);
    if (record_ && record_->SavedView && IsOnMap(record_->SavedView->Centre))
        return CenterOn(record_->SavedView->Centre);
    const QPointF middle = QRectF({}, reader_->ImageSize()).center();
    const TRasterMapType type = reader_->GetMapType();
    const bool wholeCountry =
        type == TRasterMapType::Swiss || type == TRasterMapType::Swedish || type == TRasterMapType::Krenlow;
    // A turned map has nothing in the corners of its box, and a map opened from its file shows its middle, since
    // its corner is mostly margin.
    if (wholeCountry || geometry_.Rotation() != 0 || openedByPath_ || plane_->Contains(middle)) {
        CenterOnImagePoint(middle);
    } else {
        ScrollToTurnedPoint({0, 0});
    }
}

void TMapScrollBox::Adopt(std::shared_ptr<TCvnBaseMap> reader) {
    // The plane is made first, because the move below empties `reader`.
    plane_ = std::make_shared<TRasterPlane>(reader);
    reader_ = std::move(reader);
    reader_->OnOverviewChange = [this] { emit OnOverviewChange(); };
    record_.reset();
    if (reader_->MapInfo()) {
        record_ = *reader_->MapInfo();
        record_->PixelOffset = reader_->PixelOffset();
    }
    geometry_.ImageSize = reader_->ImageSize();
    // The stored direction may need another rotation on this map. It is worked out from the new
    // plane and image size, so both must be set by now.
    SetUpDirection(upDirection_);
}

int TMapScrollBox::GetCurrentFrame() const {
    if (!record_) return -1;
    const auto& frames = record_->Frames();
    // A frame whose file is not found has no path and so does not match. If none matches, the
    // result is -1.
    const auto shown = std::ranges::find_if(
        frames, [this](const TCvnMapFrame& frame) { return FindPath(frame.FileName) == reader_->FileName(); });
    return shown == frames.end() ? -1 : static_cast<int>(shown - frames.begin());
}

// An index out of range or a frame without a file leaves the present map up. Zoom and scroll
// position carry over to the new frame, since Adopt keeps the geometry.
void TMapScrollBox::ShowFrame(int index) {
    if (!record_ || index < 0 || index >= std::ssize(record_->Frames())) return;
    const auto file = FindPath(record_->Frames()[index].FileName);
    if (!file) return;
    Adopt(OpenByRecord(*record_, *file));
    // Called directly, because Change reports a new view only when the transform differs, and a
    // frame of the same size leaves it equal.
    UpdateScrollBars();
    ViewChanged();
    emit OnOverviewChange();
    emit OnInfoChange();
}

namespace {

const char* const KrenlowMapName = "Krenlow Map";

}  // namespace

QString TMapScrollBox::GetMapName() const {
    if (reader_ && reader_->GetMapType() == TRasterMapType::Krenlow) return KrenlowMapName;
    return record_ ? record_->Name : QString();
}

QString TMapScrollBox::GetMapInfoText() const {
    return RasterInfoText(*reader_);
}

QString TMapScrollBox::GetCreditText() const {
    return RasterCopyright(*reader_);
}

void TMapScrollBox::ExportMapCopy(const QString& target) const {
    // The leading `::` picks the free function, which this member's name would otherwise hide.
    if (record_) ::ExportMapCopy(*record_, target);
}

TRasterGeometry TMapScrollBox::Geometry() const {
    TRasterGeometry geometry = geometry_;
    const QSize bars(verticalBar_->sizeHint().width(), horizontalBar_->sizeHint().height());
    // Room for both bars is taken off even when there is nothing to scroll. With bars 16 pixels
    // thick, an 800 x 600 widget leaves 784 x 584. At least one pixel remains, as ZoomToTurnedRect
    // divides by this size.
    geometry.WindowSize = (size() - bars).expandedTo({1, 1});
    return geometry;
}

TMapProjection TMapScrollBox::Projection() const {
    const TRasterGeometry geometry = Geometry();
    return {plane_, geometry.ImageToWindow(), QRectF({}, geometry.WindowSize)};
}

TMapProjection TMapScrollBox::NativeProjection() const {
    // The stored geometry will do here, since neither value depends on the window size.
    return {plane_, geometry_.ImageToTurned(), QRectF({}, geometry_.TurnedSize())};
}

void TMapScrollBox::PaintMap(QPainter& painter, const TMapProjection& projection) {
    // The buffer serves the window's own view alone. Printing, or a screen projection with another
    // viewport, is painted directly.
    const bool isWindow = projection.Medium() == TMapMedium::Screen && projection.Viewport() == Projection().Viewport();
    if (!isWindow) return PaintImage(painter, projection);
    buffer_.Draw(painter, projection, [&](QPainter& buffer, const QRectF& part) {
        const TMapProjection piece = projection.WithViewport(part);
        // A part that lies wholly within the image needs no background beneath it. Otherwise the
        // window colour goes first, then the colour beside a turned map, then the image.
        const bool covered = QRectF({}, reader_->ImageSize()).contains(piece.VisiblePlaneRect(1));
        if (!covered) {
            buffer.fillRect(part, palette().window());
            FillBesideMap(buffer, part);
        }
        PaintImage(buffer, piece);
    });
}

void TMapScrollBox::Redraw() {
    buffer_.Discard();
    TMapHost::Redraw();
}

/// A turned chart lies in a box of the colour that its format gives what is beside it.
void TMapScrollBox::FillBesideMap(QPainter& painter, const QRectF& part) const {
    const auto colour = reader_->ShownColourBesideMap();
    if (!colour || geometry_.Rotation() == 0) return;
    const TRasterGeometry geometry = Geometry();
    const QRectF box = geometry.TurnedToWindow().mapRect(QRectF({}, geometry.TurnedSize()));
    painter.fillRect(box & part, QColor::fromRgb(*colour));
}

void TMapScrollBox::PaintImage(QPainter& painter, const TMapProjection& projection) {
    const bool onScreen = projection.Medium() == TMapMedium::Screen;
    const TPainterState state(painter);
    // Must be mapped before the next line, which adds the plane's transform to the painter: the
    // viewport is in the coordinates that hold until then.
    const QRectF deviceRect = painter.worldTransform().mapRect(projection.Viewport());
    painter.setWorldTransform(projection.PlaneToDevice(), true);
    reader_->Paint(painter, deviceRect, onScreen ? TMapColours::Display : TMapColours::Original);
}

std::optional<TLatLong> TMapScrollBox::GetPointBeyondMap(TPanDirection side) const {
    const TMapProjection view = Projection();
    const QPointF centre = view.DeviceToPlane().map(view.Viewport().center());
    // Turns a window direction back into image axes. At a rotation of 90, east (1, 0) becomes (0,
    // -1) in the image.
    const QPointF direction = QTransform().rotate(-geometry_.Rotation()).map(DirectionOf(side));
    const auto crossing = LastCrossing(plane_->Outlines(), centre, direction);
    // A crossing 300 pixels from the centre gives a point at 310. If no outline is crossed, the
    // centre itself is used.
    return plane_->ToLatLon(crossing ? centre + direction * (*crossing + BeyondBorder) : centre);
}

void TMapScrollBox::Change(const std::function<void(TRasterGeometry&)>& change) {
    const TRasterGeometry before = Geometry();
    // Stores the window size of this moment, so that `change` centres and fits by it.
    geometry_ = before;
    change(geometry_);
    // The bars are brought up to date before the signals, so a listener finds them matching the
    // new geometry.
    UpdateScrollBars();
    if (geometry_.ImageToWindow() != before.ImageToWindow()) ViewChanged();
    if (geometry_.Zoom() != before.Zoom()) emit OnZoom();
    if (geometry_.Rotation() != before.Rotation()) emit OnRotationChanged();
}

void TMapScrollBox::PanBy(const QPointF& pixels) {
    Change([&](TRasterGeometry& geometry) { geometry.ScrollBy(pixels); });
}

void TMapScrollBox::CenterOnImagePoint(const QPointF& point) {
    Change([&](TRasterGeometry& geometry) { geometry.CenterOnImagePoint(point); });
}

void TMapScrollBox::ScrollToTurnedPoint(const QPointF& topLeft) {
    Change([&](TRasterGeometry& geometry) { geometry.ScrollToZoomed(geometry.TurnedToZoomed().map(topLeft)); });
}

void TMapScrollBox::SetZoom(double factor) {
    // NaN would pass through LimitedZoom, as its comparisons with NaN are all false.
    if (std::isnan(factor)) return;
    Change([&](TRasterGeometry& geometry) { geometry.SetZoom(LimitedZoom(factor)); });
}

void TMapScrollBox::ZoomOut() {
    // Below the lowest zoom, where Zoom All may have gone, zooming out leaves the map as it is.
    if (const double next = LimitedZoom(NextZoomOut(GetZoom())); next < GetZoom()) SetZoom(next);
}

void TMapScrollBox::ZoomToArea(const TLatLong& corner1, const TLatLong& corner2) {
    const TMapProjection turned = NativeProjection();
    const auto first = turned.ToDevice(corner1);
    const auto second = turned.ToDevice(corner2);
    // Does nothing unless both corners can be placed. Normalizing lets the corners come in either
    // order.
    if (first && second) ZoomToTurnedRect(QRectF(*first, *second).normalized());
}

void TMapScrollBox::ShowWholeMap() {
    // The user asks to see all of the map: a large chart, turned or in a small window, may need less than the lowest
    // zoom that zooming out stops at.
    ZoomToTurnedRect(QRectF({}, geometry_.TurnedSize()), 1.0 / ZoomUnit);
}

/// A mere point is only centred.
void TMapScrollBox::ZoomToTurnedRect(const QRectF& rect, std::optional<double> lowestZoom) {
    Change([&](TRasterGeometry& geometry) {
        // How many windows the rectangle spans at 100 %. A 3000 x 1000 rectangle in a 1000 x 500
        // window gives 3 and 2, so 3 decides and the zoom is at most a third.
        const double spans =
            std::max(rect.width() / geometry.WindowSize.width(), rect.height() / geometry.WindowSize.height());
        // Down to a step of the zoom scale, so that all of the rectangle fits.
        const double fits = std::floor(ZoomUnit / spans) / ZoomUnit;
        // A point has a span of 0 and so an infinite `fits`, which must not become the zoom.
        if (spans > 0)
            geometry.SetZoom(lowestZoom ? std::clamp(fits, *lowestZoom, HighestRasterZoom) : LimitedZoom(fits));
        // Comes after the zoom, because SetZoom keeps the old centre.
        geometry.CenterOnImagePoint(geometry.ImageToTurned().inverted().map(rect.center()));
    });
}

void TMapScrollBox::SetUpDirection(std::optional<double> bearing) {
    // Kept even when no map is open yet; Adopt applies it later.
    upDirection_ = bearing;
    if (!plane_) return;
    const double rotation = RotationForUpDirection();
    if (rotation != geometry_.Rotation()) Change([&](TRasterGeometry& geometry) { geometry.SetRotation(rotation); });
}

double TMapScrollBox::RotationForUpDirection() const {
    const QRectF image({}, reader_->ImageSize());
    const auto centre = plane_->ToLatLon(image.center());
    if (!upDirection_ || !centre) return 0;
    // Measured at the middle of the unturned image, so the present rotation does not affect the
    // result.
    const double rotation = -TMapProjection(plane_, {}, image).BearingToAngle(*centre, *upDirection_);
    // The signed distance to the nearest multiple of 90. A rotation of 89.97 is off by -0.03 and
    // becomes 90, while 89.9 is off by -0.1 and stays.
    const double offSquare = std::remainder(rotation, 90);
    return NormalizeAzimuth(std::abs(offSquare) < SquareTolerance ? rotation - offSquare : rotation);
}

void TMapScrollBox::resizeEvent(QResizeEvent* event) {
    TMapHost::resizeEvent(event);
    const auto [viewWidth, viewHeight] = Geometry().WindowSize;
    horizontalBar_->setGeometry(0, viewHeight, viewWidth, height() - viewHeight);
    verticalBar_->setGeometry(viewWidth, 0, width() - viewWidth, viewHeight);
    // Before the first map there is no image to scroll or paint.
    if (!plane_) return;
    UpdateScrollBars();
    ViewChanged();
}

QScrollBar* TMapScrollBox::MakeScrollBar(const QString& objectName, Qt::Orientation orientation, int step) {
    auto* bar = Make<TFlatScrollBar>(this, objectName, orientation);
    bar->setSingleStep(step);
    bar->setCursor(Qt::ArrowCursor);
    // With the next line, keeps clicks on the bar from reaching the map beneath as clicks or as a
    // call for its menu.
    bar->setAttribute(Qt::WA_NoMousePropagation);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    // The setting is read at each press. Without tracking, the map moves when the slider is let
    // go.
    connect(bar, &QScrollBar::sliderPressed, bar, [bar] { bar->setTracking(LiveScrollBars.Get()); });
    connect(bar, &QScrollBar::valueChanged, this, [this] {
        // Scrolling by the bars moves the view as a drag does: slow overlays wait until it settles.
        KeepMoving();
        const QPoint scroll(horizontalBar_->value(), verticalBar_->value());
        // A bar whose side of the map fits the window stands at 0, and the geometry still centres
        // the map along that side.
        Change([&](TRasterGeometry& geometry) { geometry.ScrollToZoomed(scroll); });
    });
    return bar;
}

void TMapScrollBox::UpdateScrollBars() {
    const auto show = [](QScrollBar* bar, double position, double limit, int page) {
        // Without this, setting the bar would emit valueChanged and run Change again, replacing
        // the exact scroll position with the rounded one.
        const QSignalBlocker blocker(bar);
        // The range goes before the value, which QScrollBar clamps to it.
        bar->setRange(0, Round(limit));
        bar->setPageStep(page);
        bar->setValue(Round(position));
    };
    const TRasterGeometry geometry = Geometry();
    const QPointF scroll = geometry.ZoomedScroll();
    const QPointF limit = geometry.ZoomedScrollLimit();
    show(horizontalBar_, scroll.x(), limit.x(), geometry.WindowSize.width());
    show(verticalBar_, scroll.y(), limit.y(), geometry.WindowSize.height());
}

QMenu* TMapScrollBox::MakeZoomMenu() {
    auto* menu = Make<QMenu>(this, "MapZoomMenu", Translate("F0100840", "&Zoom"));
    for (const int percent : MenuPercentages) {
        QAction* item = MakeAction(menu, QString("Zoom%1Menu").arg(percent), QString::number(percent) + " %", {},
                                   [this, percent] { SetZoom(percent / Percent); });
        item->setCheckable(true);
        // The mark is worked out each time the menu opens, since the zoom also changes by other
        // ways. A zoom that is not listed, such as 12 %, marks nothing.
        connect(menu, &QMenu::aboutToShow, item,
                [this, item, percent] { item->setChecked(Round(GetZoom() * Percent) == percent); });
        menu->addAction(item);
    }
    menu->addAction(MakeAction(menu, "ZoomOtherMenu", Translate("F0101040", "Other ..."), {}, [this] {
        // Another map may open, and this window go, while a dialog is up.
        const QPointer self(this);
        TCvnZoomDlg dialog(window(), GetZoom());
        if (dialog.Execute() && self) SetZoom(dialog.Factor());
    }));
    return menu;
}

QMenu* TMapScrollBox::MakeOptionsMenu() {
    auto* menu = Make<QMenu>(this, "MapOptionMenu", Translate("G09480", "&Options"));
    menu->addAction(MakeAction(menu, "CacheMenu", Translate("G09490", "Image Cache ..."), {}, [this] {
        const QPointer self(this);
        TCacheSizeDlg dialog(static_cast<int>(reader_->CacheSize() >> MegabyteShift), window());
        if (!dialog.Execute()) return;
        // The choice is stored even if this window has gone. CacheBytes below reads it back, so it
        // must be set first.
        ImageCacheSize.Set(dialog.GetMegabytes());
        if (self) reader_->SetCacheSize(CacheBytes());
    }));
    return menu;
}
