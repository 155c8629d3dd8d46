/*
 * Shows an online map as a window of the vector map framework: a tile reader lays out the view and
 * draws it into one picture, and this code moves, paints and describes that picture. A pan first
 * only offsets the picture on screen; once it settles, the offset becomes a new centre and the
 * reader loads the view there. Zooming and recentring also end in that load, after the old picture
 * has been shifted, scaled or wiped to stand in until new tiles are drawn. The reader's signals
 * come back as redraws and load events. Conversions between pixels and positions go through the
 * reader's current layout, which is absent until a view has been laid out, so most operations test
 * for it first.
 */
#include "online/maps/ui/marrowby_map.h"

#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

#include "core/geo/great_circle.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/message_box.h"
#include "core/ui/progress_form.h"
#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/shared_grids.h"
#include "mapview/paint/map_projection.h"
#include "online/maps/map_links.h"
#include "online/maps/online_products.h"
#include "online/maps/ui/marrowby_setup_dialog.h"

namespace {

/// The view's pixels and positions, as of one layout.
class TMarrowbyPlane : public TMapPlane {
public:
    explicit TMarrowbyPlane(std::shared_ptr<const TMarrowbyGeometry> geometry) : geometry_(std::move(geometry)) {}

    std::optional<QPointF> ToPlane(const TLatLong& position) const override {
        return geometry_->LatLonToPixel(position);
    }
    std::optional<TLatLong> ToLatLon(const QPointF& planePoint) const override {
        return geometry_->PixelToLatLon(planePoint);
    }
    // No point is refused here; a point without a position shows up as an empty result of the
    // conversions instead.
    bool Contains(const QPointF&) const override { return true; }

private:
    // Shared, so a projection that still holds this plane keeps converting by its own layout after
    // the reader has moved on to another.
    std::shared_ptr<const TMarrowbyGeometry> geometry_;
};

struct TProductTexts {
    const char* Copyright;
    const char* Projection;
    const char* Datum;
};

// Products count from 1 and the table from 0. A number outside 1 to 4 is clamped, so 0 reads the
// first entry and 9 the last, never past the table.
const TProductTexts& TextsOf(int product) {
    static const TProductTexts texts[] = {
        {"Image courtesy of the U.S. Geological Survey", "Universal Transverse Mercator (UTM)",
         "North American 83 (NAD83)"},
        {"\u00A9 Les donn\u00E9es du Gouvernement sont \u00E9galement assujetties \u00E0 une licence conventionnelle "
         "que vous retrouverez sur le disque.\r\n\u00A9 Her Majesty the Queen in Right of Canada, Department of "
         "Natural Resources. All Rights Reserved.",
         "Universal Transverse Mercator (UTM)", "North American 83 (NAD83)"},
        {"\u00A9 Lantm\u00E4teriet", "Sweden SWREF 99 TM", "GRS 1980"},
        {"\u00A9 Federal Republic of Germany, Federal Agency for Cartography and Geodesy\\nGeoBasis-DE./ BKG 2010.",
         "Gau\u00DF Kr\u00FCger", "Potsdam (Germany)"},
    };
    return texts[std::clamp(product, 1, 4) - 1];
}

// Fills the label with spaces to a column of 15, so that the values line up in a fixed-width font.
// A longer label would not be cut but would push its value to the right; "Internet Link:" with its
// 14 characters just fits.
QString Padded(const QString& label) {
    return label.leftJustified(15, ' ');
}

/// The tie points along one side of the view: 15, or a third of the pixels of a side under 45.
std::vector<int> GridAlong(int pixels) {
    constexpr int Points = 15;
    const int count = pixels >= 3 * Points ? Points : std::max(pixels / 3, 1);
    // Rounded up, so that the points reach close to the far side: 100 pixels give 15 points 7
    // apart, the last at 98.
    const int spacing = (pixels + count - 1) / count;
    std::vector<int> grid;
    // Rounding up can overshoot, so points stop at the last pixel: 46 pixels give a spacing of 4,
    // and the last three points, at 48, 52 and 56, all become 45. A side of 0 pixels still yields
    // the single point 0.
    for (int i = 0; i < count; ++i) grid.push_back(std::min(i * spacing, std::max(pixels - 1, 0)));
    return grid;
}

}  // namespace

QString MarrowbyDescription(int product, double scale, double metresPerPixel) {
    const TProductTexts& texts = TextsOf(product);
    QString copyright = texts.Copyright;
    copyright.replace("\r\n", "\r\n" + QString(15, ' '));
    QString description = Padded("Name:") + ProductName(product) + "\r\n" + Padded("Internet Link:") + "MARROWBY:\r\n" +
                          Padded("Copyright:") + copyright + "\r\n" + Padded("Projection:") + texts.Projection +
                          "\r\n" + Padded("Datum:") + texts.Datum;
    QString number = QString::number(qint64(std::llround(scale)));
    // Groups the digits in threes from the right, so that an insertion does not shift the places
    // still to come: 1234567 becomes "1234 567", then "1 234 567". Numbers of up to three digits
    // are left alone.
    for (qsizetype i = number.size() - 3; i > 0; i -= 3) number.insert(i, ' ');
    description += "\r\n" + Translate("MARROWBY_00500", "Scale:         1 : ") + number;
    description += "\r\n" + Translate("MARROWBY_00501", "Pixel Res:     %1 m/pixel").arg(metresPerPixel, 0, 'f', 2);
    return description;
}

TMarrowbyMap::TMarrowbyMap(QWidget* parent) : TCvnVectorMap(parent) {
    setObjectName("MarrowbyMap");
    Title = ProductName(1);
    settle_.setSingleShot(true);
    // With no interval the timer fires at the next turn of the event loop, and a restart replaces
    // the pending shot, so several pans in one turn cost one load.
    settle_.setInterval(0);
    connect(&settle_, &QTimer::timeout, this, &TMarrowbyMap::SettlePan);
    {
        const THourglass hourglass;
        // The pass keeps the interface thread: the window paints itself at each step, without the event loop.
        std::unique_ptr<TProgressForm> progress;
        // The form is made at the first report, so a start with nothing to report shows none. It
        // goes, with the hourglass, at the end of this block.
        const auto follow = [&](int done, int of) {
            if (!progress) {
                progress = std::make_unique<TProgressForm>(this);
                progress->setObjectName("CacheProgress");
                progress->SetHeading(Translate("MARROWBY_00400", "Please wait. Cleaning Marrowby Cache"));
                progress->show();
            }
            progress->SetMax(of);
            progress->SetPosition(done);
        };
        reader_ = std::make_unique<TMarrowbyReader>(std::max(width(), 1), std::max(height(), 1), QString(), follow);
    }
    connect(reader_.get(), &TMarrowbyReader::ViewStarted, this, &TMarrowbyMap::OnLoadStart);
    connect(reader_.get(), &TMarrowbyReader::AreaDrawn, this, [this] {
        Redraw();
        emit OnLoadProgress(1);
    });
    connect(reader_.get(), &TMarrowbyReader::ViewComplete, this, [this] {
        Redraw();
        emit OnLoadDone();
        emit OnCoverageChange();
    });
    connect(reader_.get(), &TMarrowbyReader::ConnectionLost, this, &TMarrowbyMap::ConnectionLost);
    connect(reader_.get(), &TMarrowbyReader::ProductChanged, this, &TMarrowbyMap::ProductChanged);
    // The settings hold the user's own choice to work offline, the reader its present state. Only
    // when the two differ, as after a lost connection, does a restored connection put the map back
    // online.
    connect(&TMarrowbyLink::Instance(), &TMarrowbyLink::ConnectionStateChanged, this, [this](bool offline) {
        // Back online: the map reloads its view. Each failed try only confirms the offline work.
        if (!offline && reader_->IsOffline() && !reader_->Settings().Offline) SetOffline(false);
    });
}

TMarrowbyMap::~TMarrowbyMap() {
    emit OnLoadReset();
}

// An unknown map id throws before anything is changed. Product, view size and zoom are set before
// the load at the end, which lays out the view from them. A target scale of 0 or less keeps the
// reader's zoom, and a source without a position opens at the product's home.
void TMarrowbyMap::Open(const TMapSource& source) {
    const int product = MarrowbyProductOfMapId(source.Path.toUpper());
    if (product == 0) throw ECvnVectorMap(Translate("OnlineMaps.NotOnline", "%1 is no online map.").arg(source.Path));
    MapFileName = ProductMapId(product);
    reader_->SetProduct(product);
    ProductChanged(product);
    reader_->SetViewSize(std::max(width(), 1), std::max(height(), 1));
    if (const QString notice = reader_->CacheNotice(); !notice.isEmpty()) {
        // Once the view has opened the map, not in the middle of it.
        QTimer::singleShot(0, this, [notice] { ShowInformationBox(notice); });
    }
    if (source.TargetScale > 0) reader_->SetZoom(NearestZoom(product, 1, source.TargetScale));
    Load(source.Position.value_or(ProductDescriptor(product).Home));
}

void TMarrowbyMap::ProductChanged(int product) {
    Title = ProductName(product);
    CreditText = ProductDescriptor(product).Attribution;
}

// The pan offset is dropped here, because the new layout is centred on the given position. A
// caller that wants a pan not yet settled to count must call SettlePan first, as the zoom methods
// do.
void TMarrowbyMap::Load(const TLatLong& centre) {
    pan_ = {};
    reader_->CenterAndLoad(centre);
    emit OnZoomInAllowed(reader_->CanZoomBy(-1));
    ViewChanged();
    Redraw();
}

// Before the first layout the result is a plain geographic plane without a pan, so callers get a
// usable projection at any time.
TMapProjection TMarrowbyMap::Projection() const {
    const auto geometry = reader_->SharedGeometry();
    if (!geometry) {
        return {GeographicPlane(), QTransform(), rect(), static_cast<double>(logicalDpiX())};
    }
    // The same plane is handed out as long as the layout is the same, since PaintMap and
    // GetMapRecord compare planes to notice a new one. The cached plane owns a share of its
    // layout, so the remembered address cannot be taken by another layout meanwhile.
    if (geometry.get() != planeGeometry_) {
        plane_ = std::make_shared<TMarrowbyPlane>(geometry);
        planeGeometry_ = geometry.get();
    }
    // A pan to the right moves the picture to the left: with a pan of (30, 0), the picture's pixel
    // 30 is drawn at the left edge.
    return {plane_, QTransform::fromTranslate(-pan_.x(), -pan_.y()), rect(), static_cast<double>(logicalDpiX())};
}

void TMarrowbyMap::PaintMap(QPainter& painter, const TMapProjection& projection) {
    painter.fillRect(projection.Viewport(), palette().button());
    // The picture belongs to the current layout only. A projection made from another one would put
    // it at wrong positions, so just the background is painted.
    if (!reader_->SharedGeometry() || projection.Plane() != Projection().Plane()) return;
    painter.save();
    painter.setTransform(projection.PlaneToDevice(), true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !projection.PlaneToDevice().isIdentity());
    painter.drawImage(0, 0, reader_->Picture());
    painter.restore();
}

void TMarrowbyMap::PaintAfterMap(QPainter& painter, const TMapProjection& projection) {
    const QString warning = GetZoneWarning();
    if (warning.isEmpty() || projection.Medium() != TMapMedium::Screen) return;
    painter.save();
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSizeF(8);
    painter.setFont(font);
    painter.setPen(Qt::red);
    const QRectF area = projection.Viewport().adjusted(8, 8, -8, -8);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignBottom, warning);
    painter.restore();
}

bool TMarrowbyMap::IsOnMap(const TLatLong& position) const {
    // Accepts a valid position anywhere, not only within the view, once there is a layout.
    return IsValidLatLong(position) && reader_->SharedGeometry() != nullptr;
}

TLatLongBox TMarrowbyMap::GetMapBounds() const {
    const TMapProjection view = Projection();
    std::vector<TLatLong> corners;
    for (const QPointF corner :
         {QPointF(0, 0), QPointF(width(), 0), QPointF(width(), height()), QPointF(0, height())}) {
        if (const auto position = view.ToLatLon(corner)) corners.push_back(*position);
    }
    // Below, the corners are told apart by index, clockwise from the top left. With one left out
    // the indices would name the wrong corners, so the projection's own box serves.
    if (corners.size() < 4) return view.VisibleBox();
    TLatLongBox box{
        std::max(corners[0].Latitude, corners[1].Latitude), std::min(corners[0].Longitude, corners[3].Longitude),
        std::min(corners[2].Latitude, corners[3].Latitude), std::max(corners[1].Longitude, corners[2].Longitude)};
    box.North = std::clamp(box.North, -90.0, 90.0);
    box.South = std::clamp(box.South, -90.0, 90.0);
    box.West = std::clamp(box.West, -180.0, 180.0);
    box.East = std::clamp(box.East, -180.0, 180.0);
    return box;
}

// The second argument is deliberately not passed on: the base class gets only the position.
void TMarrowbyMap::KeepPositionInView(const TLatLong& position, std::optional<double>) {
    TCvnVectorMap::KeepPositionInView(position, std::nullopt);
}

// Only the offset changes here, so the picture follows at once without loading. During a drag the
// timer is left alone; HoldProportions starts it on release if an offset remains.
void TMarrowbyMap::PanBy(const QPointF& pixels) {
    if (!reader_->SharedGeometry()) return;
    pan_ += pixels;
    ViewChanged();
    if (!dragging_) settle_.start();
}

void TMarrowbyMap::HoldProportions(bool hold) {
    dragging_ = hold;
    if (!hold && !pan_.isNull()) settle_.start();
}

// Turns the offset into a new centre: in a view 800 wide, a pan of 30 makes the old layout's pixel
// 430 the middle. Where that pixel has no position, the offset stays as it is. The zoom methods
// call this directly; a timer still running then finds no offset and does nothing.
void TMarrowbyMap::SettlePan() {
    if (pan_.isNull() || !reader_->SharedGeometry()) return;
    const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + pan_;
    const auto position = reader_->SharedGeometry()->PixelToLatLon(centre);
    if (!position) return;
    // Must come before the load, which clears the offset and lets the reader draw into the
    // picture.
    KeepPicture(pan_);
    Load(*position);
}

void TMarrowbyMap::KeepPicture(const QPointF& shift) {
    if (shift.isNull()) return;
    // The old picture stays, moved, while the tiles of the new view arrive.
    QImage& picture = reader_->Picture();
    // The old pixels are set aside, because the fill wipes the picture they are drawn back into.
    const QImage old = picture.copy();
    picture.fill(palette().button().color());
    // A shift of (30, 0) draws the old picture 30 pixels further left and leaves a blank strip on
    // the right. The painter is a temporary, so it has let go of the picture before the reader
    // paints on it.
    QPainter(&picture).drawImage(-shift, old);
}

void TMarrowbyMap::CenterOn(const TLatLong& position) {
    if (!IsValidLatLong(position) || !reader_->SharedGeometry()) return;
    // A pan not yet settled is given up, not applied: the caller's position replaces it. The shift
    // below is therefore measured in the picture's own pixels, without the offset.
    settle_.stop();
    // The picture moves as the new centre moves it. A position beyond the view, which the grid of another zone may
    // hold, starts from an empty view: no old imagery may stand where the boat is drawn.
    const QPointF middle(width() / 2.0, height() / 2.0);
    const auto pixel = reader_->SharedGeometry()->LatLonToPixel(position);
    const QPointF shift = pixel ? *pixel - middle : QPointF();
    if (pixel && std::abs(shift.x()) < width() && std::abs(shift.y()) < height()) {
        KeepPicture(shift);
    } else {
        reader_->Picture().fill(palette().button().color());
    }
    Load(position);
}

bool TMarrowbyMap::CanScaleUp() const {
    // Zoom levels count upwards from the finest, so one less is one step in.
    return reader_->CanZoomBy(-1);
}

void TMarrowbyMap::ZoomIn() {
    SettlePan();
    // The step is tested first: at the finest level nothing changes.
    if (!reader_->CanZoomBy(-1)) {
        emit OnZoomInAllowed(false);
        return;
    }
    QImage& picture = reader_->Picture();
    const QImage old = picture.copy();
    // The old picture at double size about the same middle: 800 by 600 is drawn as 1600 by 1200
    // from (-400, -300). It covers the whole view, so no fill is needed.
    QPainter(&picture).drawImage(QRectF(-width() / 2.0, -height() / 2.0, 2.0 * width(), 2.0 * height()), old);
    reader_->SetZoom(reader_->Zoom() - 1);
    Load(reader_->Center());
    emit OnZoom();
}

void TMarrowbyMap::ZoomOut() {
    SettlePan();
    // Past the coarsest level the request is passed on as a wish for the world map.
    if (!reader_->CanZoomBy(+1)) return ShowWholeMap();
    QImage& picture = reader_->Picture();
    const QImage old = picture.copy();
    picture.fill(palette().button().color());
    // Half size about the same middle: 800 by 600 becomes 400 by 300 at (200, 150), with the fill
    // showing around it.
    QPainter(&picture).drawImage(QRectF(width() / 4.0, height() / 4.0, width() / 2.0, height() / 2.0), old);
    reader_->SetZoom(reader_->Zoom() + 1);
    Load(reader_->Center());
    emit OnZoom();
}

void TMarrowbyMap::ZoomToArea(const TLatLong& corner1, const TLatLong& corner2) {
    SettlePan();
    // The shorter way round: an area across the 180th meridian has its middle there, not on the far side.
    double east = corner2.Longitude;
    // From 170 to -160 the eastern end becomes 200 and the middle 185, which is brought back to
    // -175 below.
    if (east - corner1.Longitude > 180) east -= 360;
    if (corner1.Longitude - east > 180) east += 360;
    double middle = (corner1.Longitude + east) / 2;
    if (middle > 180) middle -= 360;
    if (middle < -180) middle += 360;
    const TLatLong centre{(corner1.Latitude + corner2.Latitude) / 2, middle};
    // Measured along the middle meridian. Only the height decides the level, so a wide, low area
    // may reach beyond the sides of the view.
    const double heightMetres =
        GreatCircleDistanceBearing({corner1.Latitude, centre.Longitude}, {corner2.Latitude, centre.Longitude}).Distance;
    // Each level about halves the scale: take the finest level at which the area's height still fits the view.
    const TProductDescriptor& descriptor = ProductDescriptor(Product());
    // A point, or a line from west to east, is not a pixel high even at the finest level: there is no height to fit,
    // and the view only moves there.
    if (!(heightMetres >= ZoomLevel(Product(), descriptor.FinestZoom[1]).MetresPerPixel)) return Load(centre);
    int zoom = descriptor.CoarsestZoom;
    // Runs from finest to coarsest and stops at the first fit: 6000 metres in a view 600 pixels
    // high need at least 10 metres per pixel. If none fits, the coarsest level stands.
    for (int z = descriptor.FinestZoom[1]; z <= descriptor.CoarsestZoom; ++z) {
        if (heightMetres / ZoomLevel(Product(), z).MetresPerPixel <= std::max(height(), 1)) {
            zoom = z;
            break;
        }
    }
    // Compared before the zoom is set, since afterwards the two would be equal and the signal
    // would never be sent.
    const bool zoomed = zoom != reader_->Zoom();
    reader_->SetZoom(zoom);
    Load(centre);
    if (zoomed) emit OnZoom();
}

void TMarrowbyMap::ShowWholeMap() {
    emit OnShowWorldMap(GetCenter());
}

double TMarrowbyMap::GetScale() const {
    return std::round(reader_->Scale());
}

void TMarrowbyMap::SetScale(double denominator) {
    SettlePan();
    const int zoom = NearestZoom(Product(), 1, denominator);
    // The old picture is wiped rather than scaled, as the new level may be several steps away.
    reader_->Picture().fill(palette().button().color());
    reader_->SetZoom(zoom);
    Load(reader_->Center());
    emit OnZoom();
}

// Measured on the ground across ten pixels at the middle of the view, so it follows the layout
// there. The reader's nominal value serves when either end has no position.
double TMarrowbyMap::GetMetresPerPixel() const {
    const TMapProjection view = Projection();
    const QPointF centre(width() / 2.0, height() / 2.0);
    const auto west = view.ToLatLon(centre - QPointF(5, 0));
    const auto east = view.ToLatLon(centre + QPointF(5, 0));
    if (!west || !east) return reader_->MetresPerPixel();
    // Ten pixels lie between the two.
    return SolveGeodesic(*west, *east).Distance / 10;
}

// Describes the present view as if it were a calibrated map image: up to 15 by 15 points are read
// from the projection and fitted by least squares. Points and corners without a position are left
// out, so the border may have fewer than four.
TCvnMapInfo TMarrowbyMap::CreateViewMapInfo() const {
    TCvnMapInfo record;
    record.FileName = ProductMapId(Product());
    record.Name = ProductName(Product());
    record.IsVectorMap = true;
    const bool swedish = Product() == static_cast<int>(MarrowbyProduct::Sv);
    record.SetProjection(swedish ? Sweref99GridProjection() : TProjMercator());
    record.Datum = swedish ? GetDatum() : Wgs84Datum();
    const TMapProjection view = Projection();
    TCalibration calibration;
    calibration.Method = TCalibrationMethod::LeastSquares;
    calibration.SetProjection(record.Projection());
    for (const int y : GridAlong(height())) {
        for (const int x : GridAlong(width())) {
            const auto position = view.ToLatLon(QPointF(x, y));
            if (!position) continue;
            calibration.AddTiePoint(
                {.Map = record.Projection()->LatLonToXY(*position), .Pixel = {double(x), double(y)}});
        }
    }
    calibration.Calibrate();
    record.Calibration = std::move(calibration);
    const int right = std::max(width() - 1, 0), bottom = std::max(height() - 1, 0);
    for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(right, bottom), QPoint(0, bottom)}) {
        if (const auto position = view.ToLatLon(corner))
            record.BorderPolygon.push_back({position->Latitude, position->Longitude, corner.x(), corner.y()});
    }
    record.ComputeResolution();
    return record;
}

// The record is kept until the plane, the offset or the window size changes; the returned pointer
// should not be held beyond that. After a failure nothing is kept, so the next call tries again.
const TCvnMapInfo* TMarrowbyMap::GetMapRecord() const {
    const TMapProjection view = Projection();
    if (!viewRecord_ || viewRecordPlane_ != view.Plane() || viewRecordTransform_ != view.DeviceToPlane() ||
        viewRecordSize_ != size()) {
        try {
            viewRecord_ = std::make_shared<TCvnMapInfo>(CreateViewMapInfo());
        } catch (const ECorvane&) {
            // A view that shows too little of the map to calibrate has no record.
            viewRecord_.reset();
            return nullptr;
        }
        viewRecordPlane_ = view.Plane();
        viewRecordTransform_ = view.DeviceToPlane();
        viewRecordSize_ = size();
    }
    return viewRecord_.get();
}

const TDatum& TMarrowbyMap::GetDatum() const {
    // Positions are in WGS 84, except on the Swedish grid, which has a datum of its own.
    return Product() == 3 ? ProductDatum(3) : Wgs84Datum();
}

QString TMarrowbyMap::GetMapInfoText() const {
    return MarrowbyDescription(Product(), reader_->Scale(), reader_->MetresPerPixel());
}

QString TMarrowbyMap::GetZoneWarning() const {
    if (!reader_->Settings().RubberSheet || (Product() != 1 && Product() != 2)) return {};
    return Translate("MARROWBY_00502",
                     "Warning: Map crosses UTM zone. Projection inconsistant. For general reference only.");
}

// Going offline leaves the picture as it is. Going online reloads the view, after the reader has
// been switched, so that the load may download.
void TMarrowbyMap::SetOffline(bool offline) {
    if (offline == reader_->IsOffline()) return;
    reader_->SetOffline(offline);
    if (offline) return;
    Load(reader_->Center());
    emit OnWentOnline();
}

// Reads the stored settings, not the reader's, so changes must be saved before this is called.
void TMarrowbyMap::ApplySettings(bool recentre) {
    const TMarrowbySettings stored = LoadMarrowbySettings();
    reader_->SetCacheSize(stored.CacheSize);
    reader_->SetRubberSheet(stored.RubberSheet);
    reader_->SetOffline(stored.Offline);
    if (recentre) Load(reader_->Center());
}

void TMarrowbyMap::ShowMapSettings() {
    // Another map may take this one's place while the dialog is up: the dialog belongs to the main window and edits
    // a copy, which reaches the reader only while the map is still there.
    const QPointer<TMarrowbyMap> self(this);
    TMarrowbySettings settings = reader_->Settings();
    const bool wasOffline = settings.Offline;
    const TSetupChanges changes = ExecuteSetupDialog(window(), settings);
    if (changes == 0) return;
    // Saved before the check that the map still exists, so the user's choice is kept even if the
    // map is gone.
    SaveMarrowbySettings(settings);
    if (!self) return;
    reader_->Settings() = settings;
    const bool offlineOff = (changes & SetupChangedOffline) && !settings.Offline && wasOffline;
    // A reload is needed only when the drawing changes or downloads become possible again; a new
    // cache size or going offline does without.
    ApplySettings((changes & SetupChangedRubberSheet) || offlineOff);
    if (offlineOff) emit OnOnlineChosen();
}

void TMarrowbyMap::Redraw() {
    update();
    TCvnVectorMap::Redraw();
}

void TMarrowbyMap::resizeEvent(QResizeEvent* event) {
    TCvnVectorMap::resizeEvent(event);
    // A resize may come before the reader exists, or with the size the picture already has;
    // neither needs work. Without a layout only the size is noted, and the first load uses it.
    if (!reader_ || reader_->Picture().size() == event->size()) return;
    reader_->SetViewSize(event->size().width(), event->size().height());
    if (reader_->SharedGeometry()) Load(reader_->Center());
}

void TMarrowbyMap::ConnectionLost(TConnectionFault fault) {
    TMarrowbyLink::Instance().StartConnectionWatch();
    // Not from inside the failed download's report: the box waits for the user, and the map may close meanwhile.
    QTimer::singleShot(0, this, [fault] {
        ShowInformationBox(Translate("MARROWBY_00600", "Corvane was unable to connect to the internet.") + "\r\n" +
                           ConnectionFaultText(fault) + "\r\n" +
                           Translate("MARROWBY_00601", "The locally cached map data will be used."));
    });
}
