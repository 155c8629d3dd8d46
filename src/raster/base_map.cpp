#include "raster/base_map.h"

#include <QCoreApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>

#include "core/graphics/display_mode.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "platform/numbers.h"
#include "raster/resample.h"
#include "raster/tile_pyramid.h"

namespace {

constexpr qint64 LeastCacheSize = qint64{32} << 20;
/// Leaves room for all sums of tile and block coordinates.
constexpr int LongestSide = 1 << 29;
/// A larger picture than this, in pixels, is for a printer and not worth keeping.
constexpr qint64 LargestPaintBuffer = 16 << 20;
/// Pixels around the visible ones that smooth scaling reads.
constexpr QMargins FilterMargins{2, 2, 2, 2};

/// The coarsest level that still has a pixel for each of the device's.
int LevelForScale(double scale) {
    constexpr double Slack = 0.01;
    return std::clamp(Floor(Slack - std::log2(scale)), 0, TTilePyramid::MaxLevel);
}

double ScaleOf(const QTransform& transform) {
    return std::max(std::hypot(transform.m11(), transform.m12()), std::hypot(transform.m21(), transform.m22()));
}

/// Above 100 %, give or take the rounding of a turn.
bool IsMagnifying(const QTransform& transform) {
    constexpr double Slack = 1e-6;
    return ScaleOf(transform) > 1 + Slack;
}

/// Only the raster engine is done with a picture when the call that draws it returns.
bool CanKeepPicture(const QPainter& painter, const QSize& size) {
    return painter.paintEngine()->type() == QPaintEngine::Raster &&
           qint64{size.width()} * size.height() <= LargestPaintBuffer;
}

int LightestIndex(const QList<QRgb>& palette) {
    return std::ranges::max_element(palette, {}, [](QRgb colour) { return qGray(colour); }) - palette.begin();
}

/// White where there is no such entry.
QRgb ColourOf(const QList<QRgb>& palette, std::optional<int> index) {
    return index && *index >= 0 && *index < palette.size() ? palette[*index] : qRgb(255, 255, 255);
}

/// Reads a tile row at a time, so that no more than that is held beside the result.
void ReadInBands(TTilePyramid& pyramid, const QRect& rect, QImage& image, const QList<QRgb>& palette) {
    const QRect onMap = rect & pyramid.LevelRect(0);
    for (int top = onMap.top(); top <= onMap.bottom();) {
        const int height = std::min(TileSize - top % TileSize, onMap.bottom() + 1 - top);
        QImage band(image.scanLine(top - rect.top()), image.width(), height, image.bytesPerLine(), image.format());
        pyramid.Read(0, {rect.left(), top}, band, palette);
        top += height;
    }
}

/// The edges, in a picture's pixels, of the device pixels from `first` on that a side from `offset` to
/// `offset + scale * length` covers; `first` moves past device pixels that cover none of it.
std::vector<int> DeviceEdges(double offset, double scale, int length, double from, double to, int& first) {
    first = static_cast<int>(std::floor(std::max(from, offset)));
    const int last = static_cast<int>(std::ceil(std::min(to, offset + scale * length)));
    std::vector<int> edges;
    for (int device = first; device <= last; ++device) {
        edges.push_back(std::clamp(static_cast<int>(std::lround((device - offset) / scale)), 0, length));
    }
    while (edges.size() >= 2 && edges[1] == edges[0]) {
        edges.erase(edges.begin());
        ++first;
    }
    while (edges.size() >= 2 && edges[edges.size() - 2] == edges.back()) edges.pop_back();
    return edges;
}

/// Between half and full size, each device pixel is the average of the picture's pixels under it, with the dark
/// emphasis of the reduced levels, so that thin dark lines and lettering stay even. `at` is where it goes, in device
/// pixels. Null where the picture is turned, flipped or not reduced, which the painter then scales.
QImage ReducedForDevice(const QImage& picture, const QTransform& toDevice, const QRectF& visible, DarkEmphasis emphasis,
                        QPoint& at) {
    constexpr double Slack = 1e-6;
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() <= 0.5 || toDevice.m22() <= 0.5 ||
        toDevice.m11() >= 1 - Slack || toDevice.m22() >= 1 - Slack) {
        return {};
    }
    const auto columns =
        DeviceEdges(toDevice.dx(), toDevice.m11(), picture.width(), visible.left(), visible.right(), at.rx());
    const auto rows =
        DeviceEdges(toDevice.dy(), toDevice.m22(), picture.height(), visible.top(), visible.bottom(), at.ry());
    if (columns.size() < 2 || rows.size() < 2) return {};
    return AverageCells(picture, columns, rows, emphasis);
}

/// What the overview's worker keeps of the tiles it has read.
constexpr qint64 OverviewCacheSize = LeastCacheSize;

}  // namespace

QSize OverviewSizeOf(const QSize& imageSize, const QSize& room) {
    return imageSize.scaled(room, Qt::KeepAspectRatio).boundedTo(imageSize).expandedTo({1, 1});
}

/// Hands the pyramids' calls to the format, one at a time when it cannot take more.
class TCvnBaseMap::TSerialSource : public TRasterSource {
public:
    TSerialSource(TRasterSource& format, std::mutex& lock, bool concurrent)
        : format_(format), lock_(lock), concurrent_(concurrent) {}

    void DecodeRect(const QRect& rect, QImage& target) override {
        const auto guard = Guard();
        format_.DecodeRect(rect, target);
    }
    QImage DecodeReduced(int level, const QRect& rect) override {
        const auto guard = Guard();
        return format_.DecodeReduced(level, rect);
    }
    bool DecodeRuns(const QRect& rect, const TTakeRow& takeRow) override {
        const auto guard = Guard();
        return format_.DecodeRuns(rect, takeRow);
    }

private:
    std::unique_lock<std::mutex> Guard() const {
        return concurrent_ ? std::unique_lock<std::mutex>() : std::unique_lock<std::mutex>(lock_);
    }

    TRasterSource& format_;
    std::mutex& lock_;
    bool concurrent_;
};

TCvnBaseMap::TCvnBaseMap() = default;

TCvnBaseMap::~TCvnBaseMap() {
    StopOverview();
}

void TCvnBaseMap::Open(const QString& fileName) {
    const QString path = fileName;
    const QString typeExtension = TypeExtension;
    if (IsLoaded()) Close();
    TypeExtension = typeExtension;

    auto closeOnFailure = qScopeGuard([this] { Close(); });
    layout_ = OpenFile(path);
    if (layout_.Size.isEmpty() || std::max(ImageWidth(), ImageHeight()) > LongestSide) {
        throw ECvnMapError(path + Translate("G06840", ": Unrecognized image file"));
    }
    serial_ = std::make_unique<TSerialSource>(static_cast<TRasterSource&>(*this), formatLock_, layout_.Concurrent);
    pyramid_ = std::make_unique<TTilePyramid>(*serial_, layout_, cacheSize_);
    fileName_ = path;
    closeOnFailure.dismiss();
}

void TCvnBaseMap::Reload() {
    const auto record = mapInfo_;
    Open(fileName_);
    if (record) mapInfo_ = record;
}

void TCvnBaseMap::Close() {
    StopOverview();
    overviewBuilt_ = {};
    overview_ = {};
    pyramid_.reset();
    serial_.reset();
    CloseFile();
    TypeExtension.clear();
    fileName_.clear();
    layout_ = {};
    mapInfo_.reset();
    zone_ = 0;
    paintBuffer_ = QImage();
    frame_ = {};
}

QString TCvnBaseMap::GetInfoText() const {
    return "Information not available";
}

void TCvnBaseMap::SetCacheSize(qint64 bytes) {
    cacheSize_ = std::max(bytes, LeastCacheSize);
    if (pyramid_) pyramid_->SetCacheSize(cacheSize_);
}

void TCvnBaseMap::SetZone(int zone) {
    if (zone < 0 || zone > ZoneCount()) throw ECvnMapError("Invalid Map Zone");
    zone_ = zone;
}

void TCvnBaseMap::SetMapInfo(const TCvnMapInfo& record) {
    if (!mapInfo_) mapInfo_.emplace();
    mapInfo_->Assign(record);
}

std::vector<TMapSheet> TCvnBaseMap::Sheets() const {
    if (!mapInfo_) return {};
    return {{&*mapInfo_, PixelOffset()}};
}

const TCvnMapInfo& TCvnBaseMap::RequireMapInfo() const {
    if (!mapInfo_) throw ECvnMapError("Map Not Valid");
    return *mapInfo_;
}

TTilePyramid& TCvnBaseMap::RequirePyramid() {
    if (!pyramid_) throw ECvnMapError("No Map Image.");
    return *pyramid_;
}

TDoublePoint TCvnBaseMap::LatLonToPixel(const TLatLong& location) const {
    return PointToDoublePoint(ToQPointF(RequireMapInfo().LatLonToPixel(location)) + PixelOffset());
}

TLatLong TCvnBaseMap::PixelToLatLon(const TDoublePoint& pixel) const {
    const TCvnMapInfo& record = RequireMapInfo();
    const QPointF point = ToQPointF(pixel) - PixelOffset();
    TLatLong position = record.FloatPixelToLatLon(PointToDoublePoint(point));
    // A map that ends at 180 degrees gives its edge the sign of the pixels beside it, not that of the rounding.
    constexpr double OnTheMeridian = 1e-9;
    if (std::abs(std::abs(position.Longitude) - 180) < OnTheMeridian) {
        const QPointF towardsMiddle = QRectF({}, ImageSize()).center() - PixelOffset() - point;
        const double length = std::hypot(towardsMiddle.x(), towardsMiddle.y());
        if (length >= 1) {
            const double beside =
                record.FloatPixelToLatLon(PointToDoublePoint(point + towardsMiddle / length)).Longitude;
            if (beside * position.Longitude < 0) position.Longitude = -position.Longitude;
        }
    }
    return position;
}

QList<QRgb> TCvnBaseMap::DisplayPalette() const {
    return CreateDisplayModePalette(layout_.Palette);
}

void TCvnBaseMap::Paint(QPainter& painter, const QRectF& deviceRect, TMapColours colours) {
    if (!pyramid_ || !painter.worldTransform().isInvertible()) return;
    const QTransform imageToPixels = painter.deviceTransform();
    const QTransform deviceToPixels = painter.worldTransform().inverted() * imageToPixels;
    const QRect pixels = deviceToPixels.mapRect(deviceRect).toRect();
    const bool worthKeeping = colours == TMapColours::Display && imageToPixels.type() > QTransform::TxTranslate &&
                              !pixels.isEmpty() && CanKeepPicture(painter, pixels.size());
    if (!worthKeeping) return PaintTiles(painter, deviceRect, colours);

    if (std::exchange(frameMode_, GetDisplayMode()) != GetDisplayMode()) frame_.Invalidate();
    const QTransform frameToPixels = QTransform::fromTranslate(pixels.left(), pixels.top());
    const QImage& frame =
        frame_.Update(imageToPixels * frameToPixels.inverted(), pixels.size(),
                      [&](QPainter& onFrame, const QRect& rect) { PaintTiles(onFrame, rect, colours); });
    painter.save();
    painter.setWorldTransform({});
    painter.setWorldTransform(frameToPixels * painter.deviceTransform().inverted());
    painter.drawImage(0, 0, frame);
    painter.restore();
}

void TCvnBaseMap::PaintTiles(QPainter& painter, const QRectF& deviceRect, TMapColours colours) {
    const int level = LevelForScale(ScaleOf(painter.deviceTransform()));
    const QTransform levelToDevice = QTransform::fromScale(1 << level, 1 << level) * painter.worldTransform();
    const QRectF visible = levelToDevice.inverted().mapRect(deviceRect) & pyramid_->LevelRect(level);
    if (visible.isEmpty()) return;

    // One picture in place of single tiles, which would show their seams when scaled or turned.
    const QRect area = (visible.toAlignedRect() + FilterMargins) & pyramid_->LevelRect(level);
    QImage picture = PictureForPainting(painter, area.size());
    const bool forDisplay = colours == TMapColours::Display;
    // Tiles that have to be decoded may take a while, from a slow disc or an outside component.
    std::optional<THourglass> hourglass;
    const bool onInterface =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    pyramid_->BeforeDecoding = [&] {
        if (onInterface && !hourglass) hourglass.emplace();
    };
    const auto forget = qScopeGuard([this] { pyramid_->BeforeDecoding = {}; });
    pyramid_->Read(level, area.topLeft(), picture, forDisplay ? DisplayPalette() : Palette(), [&](const QRect& tile) {
        return levelToDevice.mapRect(QRectF(tile + FilterMargins)).intersects(deviceRect);
    });
    if (forDisplay && IsTrueColour()) ApplyColorLookupTable(picture);

    painter.save();
    painter.setWorldTransform({});
    painter.setClipRect(deviceRect, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    const QRectF visiblePixels = painter.deviceTransform().mapRect(deviceRect);
    painter.setWorldTransform(QTransform::fromTranslate(area.left(), area.top()) * levelToDevice);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // At night nearly every colour is dark, and emphasis would only dim the map further.
    const bool emphasise = !forDisplay || GetDisplayMode() == DisplayMode::Day;
    QPoint at;
    const QImage reduced = level == 0 ? ReducedForDevice(picture, painter.deviceTransform(), visiblePixels,
                                                         emphasise ? DarkEmphasis::On : DarkEmphasis::Off, at)
                                      : QImage();
    if (!reduced.isNull()) {
        const QTransform pixelsToWorld = painter.deviceTransform().inverted() * painter.worldTransform();
        painter.setWorldTransform(QTransform::fromTranslate(at.x(), at.y()) * pixelsToWorld);
        painter.drawImage(0, 0, reduced);
        painter.restore();
        return;
    }
    // Magnified, each pixel of the map becomes a block of its own colour, so that soundings and lines stay crisp.
    const QTransform toPixels = painter.deviceTransform();
    painter.setRenderHint(QPainter::SmoothPixmapTransform,
                          toPixels.type() > QTransform::TxTranslate && !IsMagnifying(toPixels));
    painter.drawImage(0, 0, picture);
    painter.restore();
}

QImage TCvnBaseMap::PictureForPainting(const QPainter& painter, const QSize& size) {
    if (!CanKeepPicture(painter, size)) {
        QImage picture = NewMapImage(size, QImage::Format_RGB32);
        picture.fill(Qt::white);
        return picture;
    }
    const qint64 pixels = qint64{size.width()} * size.height();
    // Its pixels are all read before they are drawn, so it is neither cleared nor grown by copying, and it lies in
    // large pages where it can: first touching a picture of the whole chart a small page at a time cost more than
    // averaging it.
    // It grows as a vector does, since the pictures of a pan differ by a few pixels.
    const qint64 held = qint64{paintBuffer_.width()} * paintBuffer_.height();
    if (held < pixels) {
        const qint64 wanted = std::max(pixels, std::min(2 * held, LargestPaintBuffer));
        paintBuffer_ = QImage();
        paintBuffer_ = NewMapImage({size.width(), static_cast<int>((wanted + size.width() - 1) / size.width())},
                                   QImage::Format_RGB32);
    }
    return {paintBuffer_.bits(), size.width(), size.height(), QImage::Format_RGB32};
}

void TCvnBaseMap::DrawSourceRect(QPainter& painter, const QRectF& source, const QRectF& destination,
                                 TMapColours colours) {
    if (source.isEmpty()) return;
    QTransform stretch = QTransform::fromTranslate(destination.left(), destination.top());
    stretch.scale(destination.width() / source.width(), destination.height() / source.height());
    PaintThrough(painter, stretch.translate(-source.left(), -source.top()), destination, colours);
}

void TCvnBaseMap::PaintThrough(QPainter& painter, const QTransform& imageToLogical, const QRectF& rect,
                               TMapColours colours) {
    painter.save();
    const auto restore = qScopeGuard([&painter] { painter.restore(); });
    const QRectF deviceRect = painter.worldTransform().mapRect(rect);
    painter.setClipRect(rect, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter.setWorldTransform(imageToLogical, true);
    Paint(painter, deviceRect, colours);
}

QImage TCvnBaseMap::Draw(const QRect& rect) {
    if (IsTrueColour() || rect.isEmpty()) return DrawRect(rect);
    QImage image = RequirePyramid().NewImage(0, rect.size());
    image.setColorTable(Palette());
    if (!QRect({}, ImageSize()).contains(rect)) image.fill(IndexBesideMap().value_or(LightestIndex(Palette())));
    ReadInBands(*pyramid_, rect, image, Palette());
    return image;
}

QImage TCvnBaseMap::DrawRect(const QRect& rect) {
    if (rect.isEmpty()) return {};
    QImage image = NewMapImage(rect.size(), QImage::Format_RGB32);
    // Every pixel on the map is read.
    if (!QRect({}, ImageSize()).contains(rect)) image.fill(ColourOf(Palette(), IndexBesideMap()));
    ReadInBands(RequirePyramid(), rect, image, Palette());
    return image;
}

std::optional<QRgb> TCvnBaseMap::ShownColourBesideMap() const {
    if (!IsLoaded() || IsTrueColour() || !IndexBesideMap()) return std::nullopt;
    return ColourOf(DisplayPalette(), IndexBesideMap());
}

QImage TCvnBaseMap::GetBitmap() {
    if (!pyramid_) return {};
    const THourglass hourglass;
    const QSize size = OverviewPictureSize();
    const int level = OverviewLevel(size);
    QImage whole = NewMapImage(pyramid_->LevelRect(level).size(), QImage::Format_RGB32);
    pyramid_->Read(level, {0, 0}, whole, OverviewPalette());
    QImage overview = whole.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (IsTrueColour() && OverviewStyle().Colours == TMapColours::Display) ApplyColorLookupTable(overview);
    return overview;
}

QList<QRgb> TCvnBaseMap::OverviewPalette() const {
    return OverviewStyle().Colours == TMapColours::Display ? DisplayPalette() : Palette();
}

QSize TCvnBaseMap::OverviewPictureSize() const {
    const QSize fixed = OverviewStyle().Size;
    return fixed.isEmpty() ? OverviewSizeOf(ImageSize(), OverviewSize) : fixed;
}

int TCvnBaseMap::OverviewLevel(const QSize& size) const {
    return LevelForScale(
        std::max(static_cast<double>(size.width()) / ImageWidth(), static_cast<double>(size.height()) / ImageHeight()));
}

QImage TCvnBaseMap::GetOverview() {
    if (!pyramid_ || !HasOverview()) return {};
    if (!BuildsOverviewInBackground()) return GetBitmap();
    if (overviewFor_ != OverviewKey()) StartOverview();
    if (overviewMode_ != GetDisplayMode()) ShowOverview();
    return overview_;
}

std::pair<QSize, DisplayMode> TCvnBaseMap::OverviewKey() const {
    const TOverviewStyle style = OverviewStyle();
    const bool inPalette = style.Colours == TMapColours::Display && !IsTrueColour();
    return {style.Size.isEmpty() ? OverviewSize : QSize(), inPalette ? GetDisplayMode() : DisplayMode::Day};
}

void TCvnBaseMap::StartOverview() {
    StopOverview();
    overviewFor_ = OverviewKey();
    if (!overviewReceiver_) overviewReceiver_ = std::make_unique<QObject>();
    const TOverviewStyle style = OverviewStyle();
    const QSize size = OverviewPictureSize();
    const int level = OverviewLevel(size);
    const int generation = overviewGeneration_;
    // The worker reads through a pyramid of its own, so that the painting's tiles stay as they are; the two take
    // turns at the format. Each band is handed over scaled, and the interface thread only stores it.
    overviewWorker_.reset(QThread::create([this, size, level, generation, style, layout = layout_,
                                           palette = OverviewPalette(), receiver = overviewReceiver_.get()] {
        try {
            TTilePyramid pyramid(*serial_, layout, OverviewCacheSize);
            pyramid.EmphasiseDark = style.EmphasiseDark;
            // A map that is closed stops the work before the next block, not at the end of the band.
            pyramid.Stopped = [worker = QThread::currentThread()] { return worker->isInterruptionRequested(); };
            QImage whole = NewMapImage(pyramid.LevelRect(level).size(), QImage::Format_RGB32);
            whole.fill(style.Background);
            const int bands = (whole.height() + TileSize - 1) / TileSize;
            for (int index = 0; index < bands; ++index) {
                if (QThread::currentThread()->isInterruptionRequested()) return;
                const int top = (style.FromTheBottom ? bands - 1 - index : index) * TileSize;
                QImage band(whole.scanLine(top), whole.width(), std::min(TileSize, whole.height() - top),
                            whole.bytesPerLine(), whole.format());
                band.fill(Qt::white);
                pyramid.Read(level, {0, top}, band, palette);
                if (QThread::currentThread()->isInterruptionRequested()) return;
                const QImage shown = whole.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                QMetaObject::invokeMethod(
                    receiver, [this, shown, generation] { TakeOverview(shown, generation); }, Qt::QueuedConnection);
            }
        } catch (const std::exception&) {
            // A failing part of the map stays white; the view shows the same.
        }
    }));
    overviewWorker_->start(QThread::LowestPriority);
}

void TCvnBaseMap::TakeOverview(const QImage& picture, int generation) {
    if (generation != overviewGeneration_) return;
    overviewBuilt_ = picture;
    ShowOverview();
    if (OnOverviewChange) OnOverviewChange();
}

void TCvnBaseMap::ShowOverview() {
    overviewMode_ = GetDisplayMode();
    overview_ = overviewBuilt_;
    const bool inDisplayColours = IsTrueColour() && OverviewStyle().Colours == TMapColours::Display;
    if (inDisplayColours && !overview_.isNull()) ApplyColorLookupTable(overview_);
}

void TCvnBaseMap::StopOverview() {
    // Bands already handed over belong to the picture that is given up.
    ++overviewGeneration_;
    overviewFor_.reset();
    if (!overviewWorker_) return;
    overviewWorker_->requestInterruption();
    overviewWorker_->wait();
    overviewWorker_.reset();
}

void PlaceByReaderPixels(TCvnMapInfo& record, const TCvnBaseMap& reader, const std::vector<QPoint>& pixels,
                         const TCalibration& blank) {
    for (const QPoint& pixel : pixels) {
        const TLatLong location = reader.PixelToLatLon(PointToDoublePoint(pixel));
        record.RefPoints.push_back({location.Latitude, location.Longitude, pixel.x(), pixel.y()});
        record.BorderPolygon.push_back({location.Latitude, location.Longitude, pixel.x(), pixel.y()});
    }
    record.CalibrateFromRefPoints(blank);
    record.ComputeResolution();
}
