/*
 * Holds the camera, the drape picture and the sampled ground heights of a 3D terrain view, in a
 * scene frame whose unit is one drape pixel, with x to the right, y up the picture and z up. A
 * renderer callback draws the drape; its projection links pixels to latitude and longitude, and
 * SampleHeights fills a height grid over it. Wheel, mouse, key, throttle, joystick and GPS input
 * end in the same few camera methods, and moves across the ground go through MoveCamera. When the
 * camera leaves the middle of the drape, RebuildDetail draws a new one and shifts the frame, so
 * scene coordinates held across a move may be stale. The stored z includes the exaggeration, while
 * terrain heights and camera heights above ground do not.
 */
#include "elevation/view3d/terrain_scene.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QQuaternion>
#include <QScopeGuard>

#include "core/translate.h"
#include "elevation/data/cel_file.h"
#include "elevation/data/height_query.h"
#include "elevation/meshes/trennik_mesh.h"
#include "geodesy/projections/trennik_mercator.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/settings.h"

namespace {

// Degrees per radian: multiplying turns radians into degrees, dividing turns degrees into radians.
constexpr double Degrees = 180 / std::numbers::pi;
// Marks a drag start as unset. MouseMove ignores a start with either coordinate at or below this
// value.
constexpr QPoint NoDrag{-32768, -32768};
constexpr double LeastExaggeration = 1;
constexpr double MostExaggeration = 100;
constexpr double ExaggerationStep = 0.1;
constexpr int MostThrottle = 20;
constexpr int MostZoom = 50;
/// Amounts of wheel or drag that make one step of a slider or of the exaggeration.
constexpr int StepAmount = 50;
// Root of the initial-view settings; the constructor reads the DetailX and DetailY sizes below the
// same key.
const QString InitialViewKey = "Software\\Corvane\\Corvane45\\3D";

/// Turns `v` about `axis` the way the scene's rotations go: (0, 1, 0) about (0, 0, 1) by a gives (sin a, cos a, 0).
QVector3D Rotate(const QVector3D& v, const QVector3D& axis, double degrees) {
    return QQuaternion::fromAxisAndAngle(axis.normalized(), static_cast<float>(-degrees)).rotatedVector(v);
}

// Compass heading of a map vector, clockwise from +y and brought into 0 up to but not including
// 360. The arctangent covers half a circle, so a negative dy adds 180: (1, -1) gives -45 + 180 =
// 135, while (-1, 1) gives -45 and wraps to 315.
double HeadingOf(double dx, double dy) {
    double heading = 0;
    if (dy != 0) {
        heading = std::atan(dx / dy) * Degrees + (dy < 0 ? 180 : 0);
    } else {
        // With dy at 0 the quotient does not exist, so the sign of dx decides; a zero vector comes
        // out as 90.
        heading = dx >= 0 ? 90 : 270;
    }
    while (heading < 0) heading += 360;
    while (heading >= 360) heading -= 360;
    return heading;
}

// Limits a correction to `step` degrees while keeping its sign: step 2 with angle -30 gives -2. A
// step of zero or less means no limit, which is how LevelCamera(0, -1) levels the view in one go.
double ClampAngleStep(double step, double angle) {
    return step > 0 && step < std::abs(angle) ? std::copysign(step, angle) : angle;
}

/// A number of the initial-view settings: the default text when missing, `bad` when it is no number. The text is the
/// user's, with the locale's decimal sign; one written with '.' is taken as well.
double InitialViewValue(const QString& name, const QString& fallback, double bad) {
    const QString text = Settings(InitialViewKey).Sub("Initial View").ReadString(name, fallback);
    QString invariant = text;
    // The locale's decimal sign is swapped for '.' before parsing, so "1,5" reads as 1.5 where the
    // comma is that sign. If this fails, the untouched text is tried before `bad` is used.
    const std::optional<double> value = ParseDouble(invariant.replace(QLocale().decimalPoint(), "."));
    return value.value_or(ParseDouble(text).value_or(bad));
}

}  // namespace

// Unit vector towards the sun in scene axes, from the low-precision solar formulas. Position and
// northAngle are in degrees. The z part is the sine of the sun's altitude, so it is negative while
// the sun is below the horizon.
QVector3D SunDirectionAt(const QDateTime& time, const TLatLong& position, double northAngle) {
    // Unix time counts from 1970, and J2000.0 is noon on 1 January 2000, 10957.5 days later.
    // Earlier dates give negative days, which the trigonometry below takes as well.
    const double days = time.toSecsSinceEpoch() / 86400.0 - 10957.5;  // since J2000.0
    const double meanLongitude = std::fmod(280.460 + 0.9856474 * days, 360.0);
    const double anomaly = std::fmod(357.528 + 0.9856003 * days, 360.0) / Degrees;
    const double longitude = (meanLongitude + 1.915 * std::sin(anomaly) + 0.020 * std::sin(2 * anomaly)) / Degrees;
    const double obliquity = (23.439 - 0.0000004 * days) / Degrees;
    const double rightAscension = std::atan2(std::cos(obliquity) * std::sin(longitude), std::cos(longitude));
    const double declination = std::asin(std::sin(obliquity) * std::sin(longitude));
    // Sidereal angle at Greenwich in radians; adding the longitude and taking off the right
    // ascension gives the sun's local hour angle.
    const double sidereal = std::fmod(280.46061837 + 360.98564736629 * days, 360.0) / Degrees;
    const double hourAngle = sidereal + position.Longitude / Degrees - rightAscension;
    const double latitude = position.Latitude / Degrees;
    const double up =
        std::sin(latitude) * std::sin(declination) + std::cos(latitude) * std::cos(declination) * std::cos(hourAngle);
    const double east = -std::cos(declination) * std::sin(hourAngle);
    const double north =
        std::cos(latitude) * std::sin(declination) - std::sin(latitude) * std::cos(declination) * std::cos(hourAngle);
    // Turned clockwise by the angle of north: north itself goes to (sin a, cos a).
    const double turn = northAngle / Degrees;
    // With northAngle 90, a sun due north (east 0, north 1) comes out at (1, 0), the right-hand
    // side of the picture.
    return QVector3D(east * std::cos(turn) + north * std::sin(turn), north * std::cos(turn) - east * std::sin(turn), up)
        .normalized();
}

// The order is fixed by the code that indexes it: 0 and 1 are wheel up and down, 2 to 5 the left
// button dragged left, right, up and down, and 6 to 9 the same for the right button. Here a left
// drag upwards looks down and a right drag upwards moves forward.
const TMouseActionTable MouseDefaults1{NavFunction::ThrottleUp,  NavFunction::ThrottleDown, NavFunction::TurnLeft,
                                       NavFunction::TurnRight,   NavFunction::LookDown,     NavFunction::LookUp,
                                       NavFunction::MoveLeft,    NavFunction::MoveRight,    NavFunction::MoveForward,
                                       NavFunction::MoveBackward};
// Same slots as the first table, with the vertical drags exchanged: the left button moves along
// the view, dragging down going forward, and the right button tilts it.
const TMouseActionTable MouseDefaults2{NavFunction::ThrottleUp, NavFunction::ThrottleDown, NavFunction::TurnLeft,
                                       NavFunction::TurnRight,  NavFunction::MoveBackward, NavFunction::MoveForward,
                                       NavFunction::MoveLeft,   NavFunction::MoveRight,    NavFunction::LookDown,
                                       NavFunction::LookUp};

// Paints a white edge 4 pixels wide over the outermost pixels of a copy. The size stays the same,
// so pixel positions still fit the projection, but the picture under the edge is lost.
QImage AddTextureBorder(const QImage& drape) {
    constexpr int Border = 4;
    QImage picture = drape.convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const int w = picture.width(), h = picture.height();
    for (const QRect& side : {QRect(0, 0, w, Border), QRect(0, h - Border, w, Border), QRect(0, 0, Border, h),
                              QRect(w - Border, 0, Border, h)})
        painter.fillRect(side, Qt::white);
    return picture;
}

// Puts a white frame of one pixel around the picture instead of over it: 1024 by 1024 becomes 1026
// by 1026, and drape pixel (0, 0) moves to (1, 1).
QImage AddTextureFrame(const QImage& drape) {
    QImage picture(drape.size() + QSize(2, 2), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    // Source mode copies the drape's alpha as it is; the default mode would blend transparent
    // pixels with the white fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(1, 1, drape);
    return picture;
}

std::optional<QPointF> TDrapeTexture::LatLonToPixel(const TLatLong& position) const {
    return Projection ? Projection->ToDevice(position) : std::nullopt;
}

std::optional<TLatLong> TDrapeTexture::PixelToLatLon(const QPointF& pixel) const {
    return Projection ? Projection->ToLatLon(pixel) : std::nullopt;
}

// Gives 1 when there is no projection or its scale is zero, negative, infinite or not a number, so
// that heights in metres can be divided by the result.
double TDrapeTexture::GetMetresPerPixel() const {
    const double metres = Projection ? Projection->MetresPerPixel() : 0;
    return metres > 0 && std::isfinite(metres) ? metres : 1;
}

TTerrainScene::TTerrainScene(QObject* parent) : QObject(parent) {
    // The user may ask for a finer or a coarser detail terrain; a setting out of reason is brought back into it.
    const Settings settings(InitialViewKey);
    const Settings across = settings.Sub("DetailX"), along = settings.Sub("DetailY");
    // The present member values serve as defaults, so a missing setting keeps the built-in size.
    // The lower limit of 1 on the steps matters because SampleHeights divides by them.
    DetailTextureSize = {std::clamp(across.ReadInt("Max", DetailTextureSize.width()), 256, 4096),
                         std::clamp(along.ReadInt("Max", DetailTextureSize.height()), 256, 4096)};
    SampleStep = {std::clamp(across.ReadInt("Step", SampleStep.width()), 1, 64),
                  std::clamp(along.ReadInt("Step", SampleStep.height()), 1, 64)};
    // Each rebuild re-bases the scene: the landscape follows, with its hole under the new detail.
    connect(this, &TTerrainScene::DrapeChanged, this, [this] {
        if (!Overview.IsSet() || !HasDrape()) return;
        Overview.Place([this](const TLatLong& position) { return std::optional(LatLonToScene(position)); },
                       QRectF(QPointF(), detailExtent_));
    });
}

bool TTerrainScene::SetMapTexture(bool on) {
    return TakeDrape(on ? TDrapeKind::Texture : TDrapeKind::None, {});
}

bool TTerrainScene::SetRasterDrape(TRenderTexture render) {
    return TakeDrape(TDrapeKind::Raster, std::move(render));
}

// Shared path of the texture and raster drapes: draws the picture at once, samples the heights and
// then tells the listeners. False means that no renderer is set or that it gave no usable picture;
// the new kind then stays in force without a texture. An exception brings the former drape back.
bool TTerrainScene::TakeDrape(TDrapeKind kind, TRenderTexture render) {
    TDrapeState before = KeepDrapeState();
    // Raised before anything else changes, so that a RebuildDetail still inside its renderer sees
    // that its picture belongs to an earlier drape. A restore does not take it back.
    ++drapeGeneration_;
    ownRender_ = std::move(render);
    texture_ = {};
    // Must be set before DrapeRenderer is asked, since the kind picks the renderer.
    kind_ = kind;
    const TRenderTexture& renderer = DrapeRenderer();
    if (!renderer) return false;
    try {
        texture_.Image = QImage(DetailTextureSize, QImage::Format_RGB32);
        if (!renderer(texture_, {-361, -361}) || !texture_.IsValid()) {
            texture_ = {};
            return false;
        }
        // Scale and extent come before SampleHeights, which lays its grid over the extent and
        // divides metres by the scale.
        metresPerUnit_ = texture_.GetMetresPerPixel();
        detailExtent_ = texture_.Size();
        SampleHeights();
    } catch (...) {
        // A drape that could not be drawn or given its heights leaves the one before in place.
        RestoreDrapeState(std::move(before));
        throw;
    }
    // Makes the next MoveCamera build the detail around the camera even if the camera is well
    // inside this drape.
    forceDetailUpdate_ = true;
    ForgetMesh();
    emit DrapeChanged();
    return true;
}

// Snapshot of what a new drape overwrites, to be handed to RestoreDrapeState on failure. The
// braces fill the fields by position, so the order here must follow the one in TDrapeState; a new
// member belonging to the drape has to be added here and in the restore.
TTerrainScene::TDrapeState TTerrainScene::KeepDrapeState() const {
    return {kind_, ownRender_, texture_, metresPerUnit_, detailExtent_, columns_, rows_, gridStep_, heights_};
}

void TTerrainScene::RestoreDrapeState(TDrapeState before) {
    kind_ = before.Kind;
    ownRender_ = std::move(before.OwnRender);
    texture_ = std::move(before.Texture);
    metresPerUnit_ = before.MetresPerUnit;
    detailExtent_ = before.Extent;
    columns_ = before.Columns;
    rows_ = before.Rows;
    gridStep_ = before.Step;
    heights_ = std::move(before.Heights);
}

// Expects the new texture, scale and extent to be in place already, with `before` taken ahead of
// them. The exception is passed on after the restore, so the caller's later steps do not run.
void TTerrainScene::SampleHeightsOrRestore(TDrapeState before) {
    // A query that fails part way leaves the drape, its heights and the camera as they were, all in one frame.
    try {
        SampleHeights();
    } catch (...) {
        RestoreDrapeState(std::move(before));
        throw;
    }
}

// Takes over a drape whose frame is known but whose picture is drawn later by `render`. The
// frame's projection makes coordinate conversion work from here on, so the caller can place the
// camera.
void TTerrainScene::SetVectorDrape(TRenderTexture render, TDrapeTexture frame) {
    ++drapeGeneration_;
    kind_ = TDrapeKind::Vector;
    ownRender_ = std::move(render);
    texture_ = std::move(frame);
    metresPerUnit_ = texture_.GetMetresPerPixel();
    detailExtent_ = texture_.Size();
    // Nothing is drawn or sampled until the camera is placed, which builds the detail where it goes.
    forceDetailUpdate_ = true;
    // The old grid belongs to another extent. Empty, it makes GetTerrainHeightRange report 0 to 0
    // until the first rebuild samples again.
    columns_ = rows_ = 0;
    heights_.clear();
    ForgetMesh();
    emit DrapeChanged();
}

// Drops the chart mesh with its cut-out mask, and raises the revision so that a holder of the
// texture can tell that it has changed. With drapeHasHoles_ cleared, the next mesh with triangles
// cuts again.
void TTerrainScene::ForgetMesh() {
    ++textureRevision_;
    drapeHasHoles_ = false;
    drapeHoles_ = {};
    chartMesh_ = {};
}

// Returns a reference, so the case without a drape needs an object that outlives the call. The
// function found may be empty even for a set kind, which is why callers test it before use.
const TTerrainScene::TRenderTexture& TTerrainScene::DrapeRenderer() const {
    static const TRenderTexture none;
    switch (kind_) {
        case TDrapeKind::Texture: return OnRenderTexture;
        case TDrapeKind::Raster:
        case TDrapeKind::Vector: return ownRender_;
        case TDrapeKind::None: break;
    }
    return none;
}

void TTerrainScene::RequireDrape() const {
    if (!HasDrape()) throw ECorvane(Translate("3D00010", "Invalid map format for 3D rendering."));
}

// Picture rows run down and scene y runs up, so y is mirrored: on a drape 1000 high, pixel row 200
// is scene y 800. A position that the projection cannot place lands about 1e9 units away, outside
// the drape.
QPointF TTerrainScene::LatLonToScene(const TLatLong& position) const {
    RequireDrape();
    const QPointF pixel = texture_.LatLonToPixel(position).value_or(QPointF(-1e9, -1e9));
    return {pixel.x(), detailExtent_.height() - pixel.y()};
}

// Gives a default TLatLong where the projection has no answer. Where that must be told from a real
// position, use ConvertibleSceneToLatLon, as SceneHeightAt does.
TLatLong TTerrainScene::SceneToLatLon(double x, double y) const {
    RequireDrape();
    return texture_.PixelToLatLon({x, detailExtent_.height() - y}).value_or(TLatLong{});
}

std::optional<TLatLong> TTerrainScene::ConvertibleSceneToLatLon(double x, double y) const {
    RequireDrape();
    return texture_.PixelToLatLon({x, detailExtent_.height() - y});
}

QPointF TTerrainScene::LatLonToTexturePixel3D(const TLatLong& position) const {
    RequireDrape();
    return texture_.LatLonToPixel(position).value_or(QPointF(-1e9, -1e9));
}

TLatLong TTerrainScene::GetCameraLocation() const {
    return SceneToLatLon(position_.x(), position_.y());
}

// Ground height in scene units without exaggeration: 300 m at 20 m per unit gives 15. HeightQuery,
// when set, replaces the elevation data entirely. A missing height counts as 0.
double TTerrainScene::TerrainHeightAt(const TLatLong& position) const {
    std::optional<double> metres;
    if (HeightQuery) {
        metres = HeightQuery(position);
    } else {
        // Bathymetric areas answer without their polygon tests while the terrain is sampled.
        BeginCoverageBypass();
        TElevationResult result;
        try {
            result = QueryElevationAt(position, true);
        } catch (...) {
            // The bypass has to end on the failing path too, or it would stay on after the
            // exception has left.
            EndCoverageBypass();
            throw;
        }
        EndCoverageBypass();
        if (result.Height > -9999) {
            // Heights of -9999 and below mean no data. A depth is added for results not marked as
            // bathymetric, and just when it is itself above -9999.
            metres = result.Height + (!result.Bathymetric && result.Depth > -9999 ? result.Depth : 0);
        }
    }
    return metres ? *metres / metresPerUnit_ : 0;
}

double TTerrainScene::SceneHeightAt(double x, double y) const {
    if (!HasDrape()) return 0;
    // A pixel that the drape cannot place has no ground to ask for; it counts as sea level, as a missing height does.
    const auto position = ConvertibleSceneToLatLon(x, y);
    return position ? TerrainHeightAt(*position) : 0;
}

// Fills the grid row by row from scene y = 0, the bottom of the picture. With an extent of 1000
// and a step of 8 there are 1000 / 8 + 1 = 126 columns, at 0 to 1000; an extent of 1003 gives the
// same 126, leaving the last 3 units without a sample.
void TTerrainScene::SampleHeights() {
    if (!HasDrape()) {
        columns_ = rows_ = 0;
        heights_.clear();
        return;
    }
    const int across = std::max(SampleStep.width(), 1), along = std::max(SampleStep.height(), 1);
    gridStep_ = {across, along};
    columns_ = static_cast<int>(detailExtent_.width()) / across + 1;
    rows_ = static_cast<int>(detailExtent_.height()) / along + 1;
    // The product is formed in size_t, so a fine grid cannot overflow int.
    heights_.assign(static_cast<std::size_t>(columns_) * rows_, 0);
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            heights_[static_cast<std::size_t>(row) * columns_ + column] =
                static_cast<float>(SceneHeightAt(column * across, row * along));
        }
    }
}

std::pair<double, double> TTerrainScene::GetTerrainHeightRange() const {
    if (heights_.empty()) return {0, 0};
    const auto [low, high] = std::ranges::minmax_element(heights_);
    return {*low, *high};
}

// Draws a new detail around `centre` and moves the scene frame onto it. Returns false, with the
// old detail kept, when there is no renderer, a rebuild is already running, the drawing fails or
// the drape was replaced meanwhile.
bool TTerrainScene::RebuildDetail(const TLatLong& centre) {
    const TRenderTexture& render = DrapeRenderer();
    if (!render || rebuilding_) return false;
    rebuilding_ = true;
    // Clears the flag on exceptions as well; otherwise one failed rebuild would block the later
    // ones. The flag itself stops callbacks and DrapeChanged listeners from starting a rebuild
    // inside this one.
    const auto settled = qScopeGuard([this] { rebuilding_ = false; });
    const int generation = drapeGeneration_;
    TDrapeTexture texture;
    texture.Image = QImage(DetailTextureSize, QImage::Format_RGB32);
    bool drawn = render(texture, centre) && texture.IsValid();
    // Overlays are painted into the picture before it becomes the drape, with the new texture's
    // projection and not the one still in use.
    if (drawn && OnDrawOverlay) OnDrawOverlay(texture.Image, texture);
    // A drape set meanwhile, of another map, is not replaced by a picture of the one before.
    drawn = drawn && generation == drapeGeneration_;
    if (drawn) {
        // The state is kept before the new texture moves in, and the sampling then runs in the new
        // frame. If it throws, the camera has not been moved yet and still fits the restored
        // drape.
        TDrapeState before = KeepDrapeState();
        texture_ = std::move(texture);
        metresPerUnit_ = texture_.GetMetresPerPixel();
        detailExtent_ = texture_.Size();
        SampleHeightsOrRestore(std::move(before));
        ++detailRevision_;
        detailBehind_ = false;
        // A mesh lies in the frame of the drape for which it was made.
        ForgetMesh();
        // The scene is re-based on the new drape, the camera over the same ground: the drape's centre, unless the
        // map ended short of it.
        const QPointF camera = LatLonToScene(centre);
        const bool onDrape = QRectF(QPointF(), detailExtent_).contains(camera);
        position_.setX(static_cast<float>(onDrape ? camera.x() : detailExtent_.width() / 2));
        position_.setY(static_cast<float>(onDrape ? camera.y() : detailExtent_.height() / 2));
        RebuildOverlays();
        emit DrapeChanged();
    }
    return drawn;
}

// Highest latitude, lowest longitude, lowest latitude, highest longitude, in that order. The four
// corners are compared because on a turned map the extremes need not lie at two opposite ones.
// Throws without a drape.
std::array<double, 4> TTerrainScene::GetDetailBounds() const {
    const double w = detailExtent_.width(), h = detailExtent_.height();
    const TLatLong first = SceneToLatLon(0, 0);
    std::array<double, 4> bounds{first.Latitude, first.Longitude, first.Latitude, first.Longitude};
    for (const QPointF& corner : {QPointF(w, 0), QPointF(0, h), QPointF(w, h)}) {
        const TLatLong position = SceneToLatLon(corner.x(), corner.y());
        bounds[0] = std::max(bounds[0], position.Latitude);
        bounds[2] = std::min(bounds[2], position.Latitude);
        bounds[1] = std::min(bounds[1], position.Longitude);
        bounds[3] = std::max(bounds[3], position.Longitude);
    }
    return bounds;
}

// Converts the mesh's triangles from Mercator metres into scene units and, where needed, cuts
// their outline out of the drape through a mask. The early exits still emit Changed, since the
// former mesh is already gone by then.
void TTerrainScene::LoadTrennikMesh(TTrennikMesh& mesh) {
    const std::int32_t count = mesh.GetVertexCount();
    const double w = detailExtent_.width(), h = detailExtent_.height();
    chartMesh_ = {};
    if (!HasDrape() || w <= 0 || h <= 0) return emit Changed();
    // The mesh is placed by the Mercator metres of the detail terrain's corners.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const TLatLong southWest = SceneToLatLon(0, 0), northEast = SceneToLatLon(w, h);
    if (!Trennik::LatLonToTrennikMercator(x0, y0, southWest.Latitude, southWest.Longitude) ||
        !Trennik::LatLonToTrennikMercator(x1, y1, northEast.Latitude, northEast.Longitude) || x1 == x0 || y1 == y0)
        return emit Changed();
    // Scene units per Mercator metre along each axis: 1000 units over 2000 m give 0.5. Heights use
    // the mean of both, so they keep their proportion to the ground. The check above keeps these
    // divisions from meeting zero.
    const double sx = w / (x1 - x0), sy = h / (y1 - y0), sz = (sx + sy) / 2;

    // An empty mesh leaves the cutting to the first one with triangles.
    const bool cut = ShowChartMesh && !drapeHasHoles_ && count >= 3;
    // The triangles are cut out of a mask beside the drape, which keeps its colours for the mesh and the flat map.
    QImage cutImage;
    QPainter painter;
    if (cut) {
        cutImage = QImage(texture_.Image.size(), QImage::Format_Alpha8);
        cutImage.fill(255);
        painter.begin(&cutImage);
        // A transparent brush changes nothing under the default mode; Source mode writes its zero
        // alpha into the mask, turning 255 into 0 inside the triangle.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::transparent);
    }
    // Mask pixels per scene unit, needed because the picture may differ in size from the extent.
    const double pixelsX = texture_.Image.width() / w, pixelsY = texture_.Image.height() / h;
    chartMesh_.Vertices.reserve(static_cast<std::size_t>(count));
    chartMesh_.Normals.reserve(static_cast<std::size_t>(count));
    chartMesh_.Texels.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const auto v = mesh.GetVertex(i);
        const QVector3D p(static_cast<float>((v[0] - x0) * sx), static_cast<float>((v[1] - y0) * sy),
                          static_cast<float>(v[2] * sz));
        chartMesh_.Vertices.push_back(p);
        // A normal goes with the inverse of the positions' scales, so that it stays square to the scaled surface.
        const auto n = mesh.GetNormal(i);
        chartMesh_.Normals.push_back(
            QVector3D(static_cast<float>(n[0] / sx), static_cast<float>(n[1] / sy), static_cast<float>(n[2] / sz))
                .normalized());
        // Texture coordinates run 0 to 1 with v downwards, hence the mirrored y: a vertex at the
        // top edge (y = h) gets v = 0.
        chartMesh_.Texels.push_back({static_cast<float>(p.x() / w), static_cast<float>((h - p.y()) / h)});
        // Three consecutive vertices form a triangle, so it is complete at indices 2, 5, 8 and so
        // on, and the last three stored vertices are its corners.
        if (cut && i % 3 == 2) {
            QPolygonF triangle;
            for (std::size_t k = chartMesh_.Vertices.size() - 3; k < chartMesh_.Vertices.size(); ++k)
                triangle << QPointF(chartMesh_.Vertices[k].x() * pixelsX, (h - chartMesh_.Vertices[k].y()) * pixelsY);
            painter.drawPolygon(triangle);
        }
    }
    // Whole triangles only. The library's normals light the relief smoothly across them.
    chartMesh_.Vertices.resize(chartMesh_.Vertices.size() / 3 * 3);
    chartMesh_.Normals.resize(chartMesh_.Vertices.size());
    chartMesh_.Texels.resize(chartMesh_.Vertices.size());
    if (cut) {
        // The painter has to let go of the image before it is moved into the member.
        painter.end();
        drapeHoles_ = std::move(cutImage);
        drapeHasHoles_ = true;
        ++textureRevision_;
    }
    emit Changed();
}

// True in the middle half of the drape: on a width of 1000, x from 250 to 750. Leaving that zone
// makes MoveCamera ask for a new detail, so a quarter of the drape still lies ahead when it is
// drawn.
bool TTerrainScene::IsInsideDetail(double x, double y) const {
    const double w = detailExtent_.width(), h = detailExtent_.height();
    // Beyond a side at which the map ends, a new drape would show no more of it. Scene Y runs up the picture.
    const Qt::Edges ends = texture_.MapEdges;
    return (x >= w / 4 || ends.testFlag(Qt::LeftEdge)) && (x <= 3 * w / 4 || ends.testFlag(Qt::RightEdge)) &&
           (y >= h / 4 || ends.testFlag(Qt::BottomEdge)) && (y <= 3 * h / 4 || ends.testFlag(Qt::TopEdge));
}

// Stores the position as given, without a check against the ground; SetCameraHeight and MoveCamera
// do that before they call it. It emits Changed, and callers add CameraChanged where the
// instruments must follow.
void TTerrainScene::SetCameraPosition(const QVector3D& position) {
    position_ = position;
    OrientBillboards();
    emit Changed();
}

void TTerrainScene::SetCameraDirection(const QVector3D& direction) {
    // A null vector has no direction to normalize, so the present one is kept.
    if (direction.isNull()) return;
    direction_ = direction.normalized();
    emit Changed();
}

void TTerrainScene::SetCameraUp(const QVector3D& up) {
    if (up.isNull()) return;
    up_ = up.normalized();
    OrientBillboards();
    emit Changed();
}

// Grows with the square of the zoom position: position 20 gives 2 * 2 * 25 = 100 and position 50
// gives 625. Positions 0 to 2 share the lower limit of 1. Turn rates are divided by this, so a
// closer view turns more slowly.
double TTerrainScene::FocalLength() const {
    // Position 0 of the formula would give no view at all.
    return std::max(std::pow(zoom_ * 0.1, 2) * 25, 1.0);
}

void TTerrainScene::SetZoomPosition(int position) {
    zoom_ = std::clamp(position, 0, MostZoom);
    emit Changed();
    emit CameraChanged();
}

void TTerrainScene::SetExaggeration(double value) {
    value = std::clamp(value, LeastExaggeration, MostExaggeration);
    if (value == exaggeration_) return;
    // The height above ground is read with the old factor and set again with the new one. Over
    // ground 50 at height 20, going from 1 to 2 moves z from 70 to 140. Reading it after the
    // change would give a wrong height.
    const double height = GetCameraHeight();
    exaggeration_ = value;
    SetCameraHeight(height);
    // Overlays and the GPS marker have the exaggeration worked into their positions, so they are
    // placed anew.
    RebuildOverlays();
    if (gpsPosition_) UpdateGpsPosition(*gpsPosition_, gpsCourse_, gpsAltitude_);
    emit Changed();
}

// Least clearance in scene units: the metre limit divided by the scale, but at least 1 unit. On a
// coarse drape the one unit takes over.
double TTerrainScene::GetMinimumHeight() const {
    const double height = metresPerUnit_ > 0 ? MinimumHeightMetres / metresPerUnit_ : MinimumHeightMetres;
    return std::max(height, 1.0);
}

// Height above the ground below the camera, in scene units without exaggeration; the inverse of
// SetCameraHeight.
double TTerrainScene::GetCameraHeight() const {
    return position_.z() / exaggeration_ - SceneHeightAt(position_.x(), position_.y());
}

void TTerrainScene::SetCameraHeight(double height) {
    if (!HasDrape()) return;
    height = std::max({height, 1.0, GetMinimumHeight()});
    const double z = (SceneHeightAt(position_.x(), position_.y()) + height) * exaggeration_;
    SetCameraPosition({position_.x(), position_.y(), static_cast<float>(z)});
    emit CameraChanged();
}

// Central move across the scene. With keepHeight the given z is ignored and the clearance over the
// old place is carried to the new one; otherwise z is absolute, exaggeration included, and is
// raised if it would come too close to the ground. May replace the drape, after which x and y no
// longer name the same place.
void TTerrainScene::MoveCamera(bool keepHeight, bool force, double x, double y, double z) {
    force = force || forceDetailUpdate_;
    forceDetailUpdate_ = false;
    RequireDrape();
    const double ground = SceneHeightAt(x, y);
    if (keepHeight) {
        if (GetMinimumHeight() > GetCameraHeight()) SetCameraHeight(GetMinimumHeight());
        // GetCameraHeight still refers to the old position here, so this must run before the
        // camera is set. With factor 2 and height 20, going from ground 30 to ground 50 takes z
        // from 100 to 140.
        z = (GetCameraHeight() + ground) * exaggeration_;
    } else {
        z = std::max(z, (GetMinimumHeight() + ground) * exaggeration_);
    }
    SetCameraPosition({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
    // A detail that is not wanted is built again when it is.
    if (DrapeRenderer() && (force || !IsInsideDetail(x, y))) {
        if (FollowDetail) {
            // The target is turned into latitude and longitude in the present frame before the
            // rebuild changes that frame.
            RebuildDetail(SceneToLatLon(x, y));
        } else {
            detailBehind_ = true;
        }
    }
    emit CameraChanged();
}

// Makes up for a rebuild that MoveCamera put off while FollowDetail was off. A successful rebuild
// clears detailBehind_; a failed one leaves it set, so the next call tries again.
void TTerrainScene::CatchUpDetail() {
    if (!detailBehind_ || !FollowDetail || !HasDrape()) return;
    if (RebuildDetail(GetCameraLocation())) emit CameraChanged();
}

void TTerrainScene::CenterOnArea(const TLatLong& position) {
    const QPointF scene = LatLonToScene(position);
    // The reset flag forces a rebuild once and is cleared after the move, so an exception leaves
    // it set.
    MoveCamera(true, resetViewOnCentre_, std::nearbyint(scene.x()), std::nearbyint(scene.y()), 0);
    resetViewOnCentre_ = false;
}

// Puts the camera over the middle of the drape, facing up the picture, high enough for the tallest
// sampled ground. The two numbers for each setting differ on purpose: the text stands for a
// missing value, the last one for unreadable text.
void TTerrainScene::ApplyInitialView() {
    if (!HasDrape()) return;
    const double least = InitialViewValue("Minimum Height", "10", 10);
    const double factor = InitialViewValue("Height Factor", "0", 0.3);
    const double pitch = InitialViewValue("Pitch", "-8", -5);
    const auto [low, high] = GetTerrainHeightRange();
    // Both rules are tried and the higher result wins. With ground from 0 to 100 and least 10,
    // factor 0.3 gives 130; factor 0 gives 100, which is raised to 110.
    double z = high + (high - low) * factor;
    if (high + least > z) z = high + least;
    z *= exaggeration_;
    position_ = {static_cast<float>(detailExtent_.width() / 2), static_cast<float>(detailExtent_.height() / 2),
                 static_cast<float>(z)};
    up_ = {0, 0, 1};
    direction_ = {0, 1, 0};
    // Comes last, as it needs the level direction and up vector set above. It also turns the
    // billboards and emits the signals that the direct assignments skip.
    PitchCamera(pitch);
}

// Unit vector to the camera's left: facing (0, 1, 0) with up (0, 0, 1) it is (-1, 0, 0). The signs
// in pitch and roll rest on this side being chosen.
QVector3D TTerrainScene::Side() const {
    return Rotate(direction_, up_, -90);
}

// Heading relative to the picture's upward axis, not to true north. A vertical view direction has
// no heading of its own, so the up vector is used instead.
double TTerrainScene::GetHeading() const {
    const double dx = direction_.x(), dy = direction_.y();
    if (dx == 0 && dy == 0) {
        if (up_.x() == 0 && up_.y() == 0) return up_.x() >= 0 ? 270 : 90;
        return HeadingOf(up_.x(), up_.y());
    }
    return HeadingOf(dx, dy);
}

// Turns by the difference about the vertical, which leaves pitch and roll alone. From 350 to 10 it
// turns by -340, which ends in the same place as +20.
void TTerrainScene::SetHeading(double degrees) {
    TurnCamera(true, degrees - GetHeading());
}

double TTerrainScene::MapRotation() const {
    return texture_.Projection ? texture_.Projection->NorthAngle() : 0;
}

// Takes the map's north angle off the heading: heading 10 on a map whose north lies at 30 gives
// -20, reported as 340.
double TTerrainScene::TrueHeading() const {
    const double heading = std::fmod(GetHeading() - MapRotation(), 360.0);
    return heading < 0 ? heading + 360 : heading;
}

void TTerrainScene::SetTrueHeading(double degrees) {
    SetHeading(MapRotation() + degrees);
}

// Angle above the horizon, from -90 to 90. With the camera upside down (up vector below the
// horizon) the sign is reversed.
double TTerrainScene::GetPitch() const {
    const double n = std::hypot(direction_.x(), direction_.y());
    const double pitch = n != 0 ? std::atan(direction_.z() / n) * Degrees : (direction_.z() > 0 ? 90 : -90);
    return up_.z() < 0 ? -pitch : pitch;
}

// At 90 and beyond the direction is set straight up or down, since PitchCamera stops just short of
// it; the up vector is not touched in that case.
void TTerrainScene::SetPitch(double degrees) {
    if (degrees >= 90) {
        SetCameraDirection({0, 0, 1});
    } else if (degrees <= -90) {
        SetCameraDirection({0, 0, -1});
    } else {
        PitchCamera(degrees - GetPitch());
    }
    emit CameraChanged();
}

// Positive when the left side is raised. The arcsine alone reaches 90 at most, so an inverted
// camera is told by its up vector: a side z of 0.5 then means 150 and not 30.
double TTerrainScene::GetRoll() const {
    const double roll = std::asin(std::clamp<double>(Side().z(), -1, 1)) * Degrees;
    return up_.z() < 0 ? 180 - roll : roll;
}

void TTerrainScene::PitchCamera(double degrees) {
    const double pitch = GetPitch();
    // Stops short of the vertical, where the heading would be undefined: from pitch 80, a request
    // for 20 becomes 9.999.
    if (pitch + degrees >= 90) degrees = 89.999 - pitch;
    if (pitch + degrees <= -90) degrees = -89.999 - pitch;
    const QVector3D side = Side();
    // Direction and up turn about the same side vector, computed once beforehand, which keeps them
    // square to each other. Normalizing stops rounding errors from adding up over many small
    // turns.
    direction_ = Rotate(direction_, side, degrees).normalized();
    up_ = Rotate(up_, side, degrees).normalized();
    OrientBillboards();
    emit Changed();
    emit CameraChanged();
}

// Positive angles raise the left side, in line with GetRoll. The view direction is the axis, so it
// stays as it is.
void TTerrainScene::RollCamera(double degrees) {
    up_ = Rotate(up_, direction_, -degrees).normalized();
    OrientBillboards();
    emit Changed();
    emit CameraChanged();
}

// Positive degrees turn right for an upright camera. About the vertical the roll is kept, as for
// looking around; about the camera's own up vector it works like a rudder, and a banked camera
// also changes pitch.
void TTerrainScene::TurnCamera(bool aboutVertical, double degrees) {
    const QVector3D axis = aboutVertical ? QVector3D(0, 0, 1) : up_;
    direction_ = Rotate(direction_, axis, degrees).normalized();
    up_ = Rotate(up_, axis, degrees).normalized();
    OrientBillboards();
    emit Changed();
    emit CameraChanged();
}

// Corrects roll first, then pitch, leaving either alone if it is within `threshold` degrees. The
// angles are negated and so are the corrections themselves: a roll of 30 with step 1 calls
// RollCamera(-1).
void TTerrainScene::LevelCamera(double threshold, double step) {
    const double roll = -std::asin(std::clamp<double>(Side().z(), -1, 1)) * Degrees;
    if (std::abs(roll) > threshold) RollCamera(ClampAngleStep(step, roll));
    const double pitch = -std::asin(std::clamp<double>(direction_.z(), -1, 1)) * Degrees;
    if (std::abs(pitch) > threshold) PitchCamera(ClampAngleStep(step, pitch));
}

// Gathers small amounts until they make a step and keeps the remainder for next time: a rest of 30
// plus 80 gives two steps and leaves 10. Negative amounts work the same way downwards.
void TTerrainScene::StepRest(int& rest, int amount, const std::function<void(int)>& step) {
    rest += amount;
    while (rest >= StepAmount) {
        rest -= StepAmount;
        step(1);
    }
    while (rest <= -StepAmount) {
        rest += StepAmount;
        step(-1);
    }
}

void TTerrainScene::ApplyControlFunction(NavFunction function, int amount) {
    // Throttle and zoom need no terrain, so they work before a drape is set; the other functions
    // need one.
    if (!HasDrape() && function != NavFunction::ThrottleUp && function != NavFunction::ThrottleDown &&
        function != NavFunction::ZoomIn && function != NavFunction::ZoomOut)
        return;
    // Scaling by the horizontal length makes a move cover `amount` units whatever the pitch.
    // Looking straight up or down gives no direction and no movement.
    const double n = std::hypot(direction_.x(), direction_.y());
    const double hx = n > 0 ? amount * direction_.x() / n : 0;
    const double hy = n > 0 ? amount * direction_.y() / n : 0;
    const double x = position_.x(), y = position_.y();
    // Degrees per input, smaller at closer zoom: at zoom position 20 the focal length is 100, so
    // an amount of 30 turns by 10 degrees.
    const double turn = 100 / FocalLength() * amount / 3;
    switch (function) {
        case NavFunction::IncreaseAltitude:
            altitudeRest_ += amount;
            // Two units of input make one unit of height, and the odd one is carried over: an
            // amount of 5 raises by 2 and leaves 1.
            SetCameraHeight(GetCameraHeight() + altitudeRest_ / 2);
            altitudeRest_ %= 2;
            break;
        case NavFunction::DecreaseAltitude:
            altitudeRest_ -= amount;
            SetCameraHeight(GetCameraHeight() - std::abs(altitudeRest_) / 2);
            altitudeRest_ = -(std::abs(altitudeRest_) & 1);
            break;
        case NavFunction::MoveForward: MoveCamera(true, false, x + hx, y + hy, 0); break;
        case NavFunction::MoveBackward: MoveCamera(true, false, x - hx, y - hy, 0); break;
        case NavFunction::MoveLeft: MoveCamera(true, false, x - hy, y + hx, 0); break;
        case NavFunction::MoveRight: MoveCamera(true, false, x + hy, y - hx, 0); break;
        case NavFunction::TurnLeft: TurnCamera(true, -turn); break;
        case NavFunction::TurnRight: TurnCamera(true, turn); break;
        case NavFunction::LookUp: PitchCamera(turn); break;
        case NavFunction::LookDown: PitchCamera(-turn); break;
        case NavFunction::ThrottleUp:
        case NavFunction::ThrottleDown:
            StepRest(throttleRest_, function == NavFunction::ThrottleUp ? amount : -amount,
                     [this](int step) { SetThrottlePosition(throttle_ + step); });
            break;
        case NavFunction::ZoomIn:
        case NavFunction::ZoomOut:
            StepRest(zoomRest_, function == NavFunction::ZoomIn ? amount : -amount,
                     [this](int step) { SetZoomPosition(zoom_ + step); });
            break;
        case NavFunction::ExaggerateMore:
        case NavFunction::ExaggerateLess:
            StepRest(exaggerationRest_, function == NavFunction::ExaggerateMore ? amount : -amount,
                     [this](int step) { SetExaggeration(exaggeration_ + step * ExaggerationStep); });
            break;
        case NavFunction::None: break;
    }
}

// Returns true when the key was used, so the caller can pass others on. Shift enlarges the steps:
// angles 5 times, moves from 2 to 100 units and heights from 1 to 20.
bool TTerrainScene::NavigateKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool shift = modifiers & Qt::ShiftModifier;
    const double k = shift ? 5 : 1, d = shift ? 100 : 2, c = shift ? 20 : 1;
    const double angle = k * 100 / FocalLength();
    const bool keypad = modifiers & Qt::KeypadModifier;
    // Handled before the drape check, as the throttle works without terrain. StepAmount makes it
    // exactly one throttle step.
    if (key == Qt::Key_Plus && keypad) {
        ApplyControlFunction(NavFunction::ThrottleUp, StepAmount);
        return true;
    }
    if (key == Qt::Key_Minus && keypad) {
        ApplyControlFunction(NavFunction::ThrottleDown, StepAmount);
        return true;
    }
    if (!HasDrape()) return false;
    const double x = position_.x(), y = position_.y();
    const double dx = direction_.x(), dy = direction_.y();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        LevelCamera(0, -1);
        return true;
    }
    // With Ctrl the arrows change meaning: left and right move sideways instead of turning, up and
    // down tilt the view instead of moving, with up looking down.
    if (modifiers & Qt::ControlModifier) {
        switch (key) {
            case Qt::Key_Left:
                MoveCamera(true, false, std::nearbyint(x - d * dy), std::nearbyint(y + d * dx), 0);
                return true;
            case Qt::Key_Right:
                MoveCamera(true, false, std::nearbyint(x + d * dy), std::nearbyint(y - d * dx), 0);
                return true;
            case Qt::Key_Up: PitchCamera(-angle); return true;
            case Qt::Key_Down: PitchCamera(angle); return true;
            default: return false;
        }
    }
    switch (key) {
        case Qt::Key_PageUp: SetCameraHeight(GetCameraHeight() + c); return true;
        case Qt::Key_PageDown: SetCameraHeight(GetCameraHeight() - c); return true;
        case Qt::Key_Left: TurnCamera(true, -angle); return true;
        case Qt::Key_Right: TurnCamera(true, angle); return true;
        case Qt::Key_Up:
            MoveCamera(true, false, std::nearbyint(x + d * dx), std::nearbyint(y + d * dy), 0);
            return true;
        case Qt::Key_Down:
            MoveCamera(true, false, std::nearbyint(x - d * dx), std::nearbyint(y - d * dy), 0);
            return true;
        default: return false;
    }
}

void TTerrainScene::WheelNotch(bool up) {
    ApplyControlFunction(MouseActions[up ? 0 : 1], StepAmount);
}

// A wheel notch is 120 units in Qt. Fine wheels send smaller parts, which are summed here: four
// events of 30 make one notch.
void TTerrainScene::Wheel(int angleDelta) {
    constexpr int Notch = 120;
    wheelRest_ += angleDelta;
    for (; wheelRest_ >= Notch; wheelRest_ -= Notch) WheelNotch(true);
    for (; wheelRest_ <= -Notch; wheelRest_ += Notch) WheelNotch(false);
}

void TTerrainScene::MousePress(Qt::MouseButton button, const QPoint& point) {
    if (button == Qt::LeftButton) leftDragStart_ = point;
    if (button == Qt::RightButton) rightDragStart_ = point;
}

void TTerrainScene::MouseRelease(Qt::MouseButton button) {
    if (button == Qt::LeftButton) leftDragStart_ = NoDrag;
    if (button == Qt::RightButton) rightDragStart_ = NoDrag;
}

void TTerrainScene::MouseMove(Qt::MouseButtons buttons, const QPoint& point) {
    const auto drag = [&](QPoint& start, std::size_t first) {
        if (start.x() <= NoDrag.x() || start.y() <= NoDrag.y()) return;
        const QPoint delta = point - start;
        // The start follows the pointer, so an event applies just the movement since the last one.
        // A diagonal drag runs two functions, one for each axis.
        start = point;
        if (delta.x() > 0) ApplyControlFunction(MouseActions[first + 1], delta.x());
        if (delta.x() < 0) ApplyControlFunction(MouseActions[first], -delta.x());
        if (delta.y() > 0) ApplyControlFunction(MouseActions[first + 3], delta.y());
        if (delta.y() < 0) ApplyControlFunction(MouseActions[first + 2], -delta.y());
    };
    // The offsets are the first slots of the two buttons in the action table. With both buttons
    // held, both drags apply.
    if (buttons & Qt::LeftButton) drag(leftDragStart_, 2);
    if (buttons & Qt::RightButton) drag(rightDragStart_, 6);
}

void TTerrainScene::SetThrottlePosition(int position) {
    throttle_ = std::clamp(position, 0, MostThrottle);
    emit CameraChanged();
}

// Speed grows with the square of the lever: position 20 gives 400 units a second, so a step of
// 0.05 s moves 20 units. At fixed height the full distance goes along the ground; otherwise the
// camera flies along its view direction, and MoveCamera keeps it above the ground.
void TTerrainScene::ThrottleStep(double seconds, bool fixedHeight) {
    if (throttle_ == 0 || !HasDrape() || seconds <= 0) return;
    const double d = throttle_ * throttle_ * seconds;
    const QVector3D p = position_, v = direction_;
    const double horizontal = std::hypot(v.x(), v.y());
    if (fixedHeight) {
        if (horizontal > 0) MoveCamera(true, false, p.x() + d * v.x() / horizontal, p.y() + d * v.y() / horizontal, 0);
    } else {
        MoveCamera(false, false, p.x() + d * v.x(), p.y() + d * v.y(), p.z() + d * v.z());
    }
}

void TTerrainScene::SetPlotGps(bool on) {
    plotGps_ = on;
    gps_.Visible = on && gpsPosition_;
    emit Changed();
}

// Places the marker and, when chasing, the camera behind it. Course is in degrees from true north
// and altitude in metres. The values are stored so that SetExaggeration can repeat the call.
void TTerrainScene::UpdateGpsPosition(const TLatLong& position, double course, double altitude) {
    if (!HasDrape()) return;
    gpsPosition_ = position;
    gpsCourse_ = course;
    gpsAltitude_ = altitude;
    const QPointF scene = LatLonToScene(position);
    const double ground = TerrainHeightAt(position) * exaggeration_;
    // The marker does not sink below the terrain. At factor 2 and 10 m per unit, an altitude of
    // 100 m gives 20; over ground 12 the pole is then 8 plus the radius.
    const double z = std::max(ground, exaggeration_ * altitude / metresPerUnit_);
    gps_.Centre = QVector3D(scene.x(), scene.y(), z + TGpsMarker::Radius);
    gps_.PoleHeight = (z - ground) + TGpsMarker::Radius;
    gps_.Visible = plotGps_;
    if (ChaseGps) {
        // The course is true, so the map's rotation is added to get a scene angle. With course and
        // rotation 0 the camera stands below the marker in the picture, looking up it.
        const double a = (course + MapRotation()) / Degrees;
        const double back = ChaseDistance / metresPerUnit_;
        const QVector3D camera(gps_.Centre.x() - back * std::sin(a), gps_.Centre.y() - back * std::cos(a),
                               gps_.Centre.z());
        MoveCamera(false, false, camera.x(), camera.y(), camera.z());
        SetCameraUp({0, 0, 1});
        // Measured from the position actually reached, since MoveCamera may have raised the camera
        // over high ground or shifted the frame.
        const QVector3D toMarker = gps_.Centre - position_;
        if (std::hypot(toMarker.x(), toMarker.y()) > 0) {
            SetCameraDirection(toMarker);
        } else {
            SetTrueHeading(course);
        }
        // A rebuild on the way has re-based the scene: place the marker anew.
        if (LatLonToScene(position) != scene) return UpdateGpsPosition(position, course, altitude);
        // The instruments follow the new direction too.
        emit CameraChanged();
    }
    emit Changed();
}

namespace {

/// An axis as -0.5..0.5 about its centre; 0 inside the dead zone of 0.05.
double Centred(const std::optional<int>& position) {
    if (!position) return 0;
    constexpr double range = TJoystickState::AxisMax - TJoystickState::AxisMin;
    const double value = ((*position - TJoystickState::AxisMin) - range / 2) / range;
    return std::abs(value) <= 0.05 ? 0 : value;
}

/// The throttle lever as 0..1, pushed forward giving more.
double Lever(int position) {
    constexpr double range = TJoystickState::AxisMax - TJoystickState::AxisMin;
    return (TJoystickState::AxisMax - position) / range;
}

}  // namespace

// Applies one time step of joystick input: buttons first, then axes, movement and levelling. Rates
// are per second and multiplied by the elapsed time, so the result hardly depends on how often it
// is called.
void TTerrainScene::JoystickStep(const TJoystickState& state, const std::vector<JoyFunction>& functions, double seconds,
                                 bool gamePad, bool autoLevel) {
    // Comes before the checks, so the hat is followed even without a drape or elapsed time.
    SetLookAngle(state.Hat);
    if (!HasDrape() || seconds <= 0) return;
    const double dt = seconds;
    double height = 0;
    // Button i is bit i of the mask and entry i of the function list; buttons beyond either count
    // are ignored.
    for (int i = 0; i < std::min<int>(state.ButtonCount, static_cast<int>(functions.size())); ++i) {
        if (!(state.Buttons & (1u << i))) continue;
        switch (functions[static_cast<std::size_t>(i)]) {
            case JoyFunction::LevelView: LevelCamera(0, -1); break;
            case JoyFunction::RudderLeft: TurnCamera(false, -45 * dt); break;
            case JoyFunction::RudderRight: TurnCamera(false, 45 * dt); break;
            case JoyFunction::ThrottleUp: throttleFraction_ += dt; break;
            case JoyFunction::ThrottleDown: throttleFraction_ -= dt; break;
            case JoyFunction::ZoomIn: zoomSteps_ += dt; break;
            case JoyFunction::ZoomOut: zoomSteps_ -= dt; break;
            // Of several height buttons the highest-numbered one wins.
            case JoyFunction::HeightUp: height = 100 * dt; break;
            case JoyFunction::HeightDown: height = -100 * dt; break;
            case JoyFunction::Unused: break;
        }
    }
    if (throttleFraction_ >= 1) {
        // Holding the button for a second is worth one level. Rounding may overshoot, and the loop
        // below settles it: 1.6 adds 2 levels and leaves -0.4, which takes one back and leaves
        // 0.6.
        const double whole = std::round(throttleFraction_);
        throttleLevel_ = std::min(throttleLevel_ + static_cast<int>(whole), 20);
        throttleFraction_ -= whole;
    }
    while (throttleFraction_ < 0 && throttleLevel_ > 0) {
        --throttleLevel_;
        throttleFraction_ += 1;
    }
    // Held down at level 0, the button lowers nothing further; the time held is kept, and "Throttle Up" pays it first.
    while (zoomSteps_ >= 0.1) {
        SetZoomPosition(zoom_ + 1);
        zoomSteps_ -= 0.1;
    }
    while (zoomSteps_ < 0) {
        SetZoomPosition(zoom_ - 1);
        zoomSteps_ += 0.1;
    }
    // Speed in scene units a second for devices without a lever: level 5 gives 1 and level 20
    // gives 16.
    const double leverless = std::pow(throttleLevel_ / 5.0, 2);
    double speed = 0;
    if (gamePad) {
        if (state.X) TurnCamera(true, Centred(state.X) * 180 * dt);
        if (state.Y) PitchCamera(Centred(state.Y) * 180 * dt);
        if (state.Z) {
            // The game pad's axis rests in the middle and works both ways. Squaring while keeping
            // the sign gives fine control near the centre: a lever at 0.75 gives c = 0.5 and a
            // speed of 100, one at 0.25 gives -100.
            const double c = (Lever(*state.Z) - 0.5) * 2;
            speed = c * std::abs(c) * 400;
        } else {
            speed = leverless;
        }
    } else {
        if (state.X) RollCamera(Centred(state.X) * 90 * dt);
        if (state.Y) PitchCamera(Centred(state.Y) * 90 * dt);
        // A joystick's lever runs from standstill to full speed, without reverse: half way gives
        // 0.25 * 400 = 100.
        speed = state.Z ? std::pow(Lever(*state.Z), 2) * 400 : leverless;
    }
    // Units a second times metres per unit, thus metres a second.
    joystickSpeed_ = speed * metresPerUnit_;
    if (std::abs(speed) > 0.01 || std::abs(height) > 1) {
        const double d = speed * dt;
        const QVector3D p = position_, v = direction_;
        // On a game pad the view's pitch does not change the altitude, which is left to the height
        // buttons; a joystick flies where the camera looks.
        MoveCamera(false, false, p.x() + d * v.x(), p.y() + d * v.y(), p.z() + (gamePad ? 0 : d * v.z()) + height);
    }
    if (state.R) {
        if (gamePad) {
            const double c = (Lever(*state.R) - 0.5) * 2;
            const double sideways = c * std::abs(c) * 400;
            if (std::abs(sideways) > 0.01) {
                const double d = sideways * dt;
                // Moves at right angles to the view, to the left for positive values. The position
                // is read afresh because the move above may have rebuilt the drape and shifted the
                // frame.
                MoveCamera(true, false, position_.x() - d * direction_.y(), position_.y() + d * direction_.x(), 0);
            }
        } else if (const double r = Centred(state.R); std::abs(r) > 0.05) {
            TurnCamera(false, r * 90 * dt);
        }
    }
    // Levels gently at 10 degrees a second and leaves tilts of up to 1 degree alone, so that the
    // view does not tremble about the horizon.
    if (autoLevel) LevelCamera(1, 10 * dt);
}

// The hat reports hundredths of a degree, 9000 being to the right. Values from 36000 up lie
// outside the circle and stand for a hat at rest.
std::optional<double> TTerrainScene::LookAngle() const {
    if (lookAngle_ >= 36000) return std::nullopt;
    return lookAngle_ / 100.0;
}

void TTerrainScene::SetLookAngle(int hundredths) {
    if (hundredths == lookAngle_) return;
    lookAngle_ = hundredths;
    emit Changed();
}

// Direction to draw with while the hat is held. The camera's own direction is not changed, so
// movement goes on as before and the view returns when the hat is let go.
QVector3D TTerrainScene::ViewDirection() const {
    const auto angle = LookAngle();
    if (!angle) return direction_;
    // Forward tilts the view by 45 degrees the way a positive pitch goes; any other way turns it about the up vector.
    if (*angle == 0) return Rotate(direction_, Side(), 45);
    return Rotate(direction_, up_, *angle);
}
