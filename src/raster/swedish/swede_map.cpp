/*
 * Shows a Swedish map set by way of functions bound from a plug-in: it opens the set, ties its
 * pixels to a national grid, and draws full-size areas, reduced areas and a picture of the whole
 * map. `OpenFile` sets `set_`, `projection_` and `frame_`, on which the reads and the coordinate
 * conversions then rest, and `CloseFile` clears the first two. Sets are opened, read and closed
 * through the plug-in under one process-wide lock. The overview picture may be drawn from another
 * set of the same folder and is kept until the map closes.
 */
#include "raster/swedish/swede_map.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <mutex>

#include "core/graphics/display_mode.h"
#include "core/translate.h"
#include "geodesy/projections/shared_grids.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/stored_text.h"
#include "raster/bound_once.h"
#include "raster/component_pixels.h"
#include "raster/resample.h"
#include "raster/swedish/rik_plugin.h"

namespace {

struct TRikPlugin {
    CvnRikOpenFunction Open = nullptr;
    CvnRikGetInfoFunction GetInfo = nullptr;
    CvnRikReadFunction Read = nullptr;
    CvnRikCloseFunction Close = nullptr;
};

// Recursive because the calls nest: `DrawOverview` holds the lock while `OverviewFile` takes it
// again, and `Plugin` hands the same lock to `BoundOnce`. A plain mutex would deadlock there.
std::recursive_mutex& PluginLock() {
    static std::recursive_mutex lock;
    return lock;
}

/// Bound on the first set, so that start-up never pays for GDAL.
const TRikPlugin& Plugin() {
    static std::optional<TRikPlugin> plugin;
    return BoundOnce(plugin, PluginLock(), [] {
        TComponentLibrary library(CVN_RIK_PLUGIN);
        TRikPlugin bound;
        // The compiler cannot check a name in a string against the type of its pointer, so each
        // pair has to match the typedefs in rik_plugin.h.
        library.Bind(bound.Open, "CvnRikOpen");
        library.Bind(bound.GetInfo, "CvnRikGetInfo");
        library.Bind(bound.Read, "CvnRikRead");
        library.Bind(bound.Close, "CvnRikClose");
        return bound;
    });
}

// The plug-in passes on a set's own projection name when it is neither of these two, so a set on
// another grid ends in the exception.
const TProjection& GridOf(const QString& name) {
    if (name.compare("SWEREF 99 TM", Qt::CaseInsensitive) == 0) return Sweref99GridProjection();
    if (name.compare("RT 90 2.5 GON V", Qt::CaseInsensitive) == 0) return SwedishGridProjection();
    throw ESwede("Unrecognized grid system: " + name);
}

/// The "Oversikt" value of the section "Settings", a file name relative to the folder.
std::optional<QString> OverviewOfInitFile(const QString& folder) {
    const auto init = FindPath(folder + "INIT.KRT");
    if (!init) return {};
    const auto name = IniValue(FromAnsi(ReadWholeFile(*init)), u"Settings", u"Oversikt");
    if (!name) return {};
    if (const auto inside = JoinInside(folder, *name)) return FindPath(*inside);
    return {};
}

}  // namespace

/// A set open in the plug-in, with what the plug-in tells of it: the map's own, or another of its folder while the
/// overview is drawn from it. Made and closed under the plug-in's lock.
class TRikSet {
public:
    TRikSet(const QString& path, const QString& format) {
        handle_ = Plugin().Open(QFile::encodeName(path).constData(), format.toUtf8().constData());
        // A set whose information cannot be read is closed at once, so `IsOpen` also means that
        // `Info` is filled.
        if (handle_ > 0 && !Plugin().GetInfo(handle_, &Info)) Close();
    }
    ~TRikSet() { Close(); }
    // A copy would close the same handle a second time.
    TRikSet(const TRikSet&) = delete;
    TRikSet& operator=(const TRikSet&) = delete;

    bool IsOpen() const { return handle_ > 0; }
    std::int32_t Handle() const { return handle_; }
    // Widened before multiplying: 50,000 x 50,000 pixels are 2.5 billion, more than 32 signed bits
    // hold.
    qint64 PixelCount() const { return qint64{Info.Width} * Info.Height; }

    CvnRikInfo Info{};

private:
    void Close() {
        if (handle_ > 0) Plugin().Close(handle_);
        // Zeroed so that the destructor does nothing after the constructor has already closed the
        // set.
        handle_ = 0;
    }

    std::int32_t handle_ = 0;
};

QSize PrimaryScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1024, 768);
}

bool IsLmvViewerInstalled() {
    return TComponentLibrary::IsAvailable(CVN_RIK_PLUGIN);
}

TCvnSwedeMap::TCvnSwedeMap() = default;

TCvnSwedeMap::~TCvnSwedeMap() {
    Close();
}

TRasterLayout TCvnSwedeMap::OpenFile(const QString& fileName) {
    const auto found = FindPath(fileName);
    if (!found || !QFile::exists(*found)) throw ESwede(fileName + Translate("G01710", ": File not found"));
    const QString path = *found;
    const std::lock_guard lock(PluginLock());
    // Opened into a local first, so that a file that fails to open leaves `set_` as it was.
    auto set = std::make_unique<TRikSet>(path, Format);
    if (!set->IsOpen()) throw ECvnMapError(path + Translate("G06840", ": Unrecognized image file"));
    set_ = std::move(set);
    const CvnRikInfo& info = set_->Info;
    const QString grid = QString::fromUtf8(info.GridName, static_cast<qsizetype>(strnlen(info.GridName, 64)));
    projection_ = GridOf(grid);
    frame_ = {.West = info.West, .North = info.North, .MetresPerPixel = info.Resolution};

    TRasterLayout layout{.Size = {info.Width, info.Height}, .Palette = OpaqueColours(info.Colours, info.ColourCount)};

    TCvnMapInfo record;
    record.FileName = path;
    // Drops the four characters of an ending such as ".rik". The minimum covers shorter names,
    // since `chopped` must not be asked for more characters than there are.
    record.Name = FileNameOf(path).chopped(std::min<qsizetype>(4, FileNameOf(path).size()));
    record.SetProjection(*projection_);
    record.Datum = projection_->GetDatum();
    record.Scale = std::max(0, info.Scale);
    record.InfoText = grid;
    try {
        // The map itself serves as the converter here, so `projection_` and `frame_` must be set
        // by now: without a projection the conversions return default values.
        PlaceByReaderPixels(record, *this, CornerPixels(layout.Size));
        SetMapInfo(record);
    } catch (const ECorvane&) {
        // The set still shows, and converts through its grid.
    }
    return layout;
}

// A file named by the folder's INIT.KRT comes first. Otherwise the set whose pixel count is
// nearest the screen's by ratio is taken, and this map's own file if none qualifies.
QString TCvnSwedeMap::OverviewFile() const {
    const QString folder = FolderOf(FileName());
    if (const auto named = OverviewOfInitFile(folder)) return *named;
    const qint64 screen = qint64{ScreenSize.width()} * ScreenSize.height();
    QString nearest = FileName();
    double best = HUGE_VAL;
    const std::lock_guard lock(PluginLock());
    for (const QString& path : FindFiles(folder, '*' + ExtensionOf(FileName()))) {
        const TRikSet set(path, Format);
        if (!set.IsOpen() || set.PixelCount() <= 0 || !(set.Info.Resolution > 0)) continue;
        // Larger over smaller, so 1 is a perfect match and both directions count alike. For a
        // screen of 2 million pixels, a set of 1 million gives 2 and one of 6 million gives 3, so
        // the smaller set wins. On a tie the first one found stays.
        const double ratio = double(std::max(set.PixelCount(), screen)) / std::min(set.PixelCount(), screen);
        if (ratio < best) {
            best = ratio;
            nearest = path;
        }
    }
    return nearest;
}

QImage TCvnSwedeMap::GetBitmap() {
    if (!IsLoaded()) return {};
    // An overview that could not be drawn stays null, so the next call tries again.
    if (overview_.isNull()) overview_ = DrawOverview();
    // Kept in the day's colours, so that it follows the display mode.
    QImage shown = overview_;
    ApplyColorLookupTable(shown);
    return shown;
}

QImage TCvnSwedeMap::DrawOverview() {
    const QSize map = ImageSize();
    const QSize screen = ScreenSize;
    // The largest size of the map's proportions that fits the screen. On a screen of 1000 x 800, a
    // map of 4000 x 2000 is the wider in shape (2 against 1.25) and becomes 1000 x 500, with a
    // `scale` of 0.25.
    const QSize size = double(map.width()) / map.height() > double(screen.width()) / screen.height()
                           ? QSize(screen.width(), Round(double(screen.width()) / map.width() * map.height()))
                           : QSize(Round(double(screen.height()) / map.height() * map.width()), screen.height());
    const double scale = double(size.width()) / map.width();
    const std::lock_guard lock(PluginLock());
    const TRikSet set(OverviewFile(), Format);
    if (!set.IsOpen() || !(set.Info.Resolution > 0)) return {};
    QImage overview(size.expandedTo({1, 1}), QImage::Format_RGB32);
    overview.fill(Qt::white);
    // The overview set's pixels that lie over this set, and where they go in the picture.
    const TGridFrame setFrame{.West = set.Info.West, .North = set.Info.North, .MetresPerPixel = set.Info.Resolution};
    // Overview set pixels to one map pixel. With a map at 5 metres a pixel and an overview set at
    // 50, it is 0.1, and a map 4000 pixels wide covers 400 of the set's.
    const double ratio = frame_.MetresPerPixel / setFrame.MetresPerPixel;
    const TDoublePoint corner = setFrame.ToPixel({frame_.West, frame_.North});
    const QRectF wanted(corner.X, corner.Y, map.width() * ratio, map.height() * ratio);
    // Rounded outwards, then cut to the set, as the map may reach beyond it. What the set does not
    // cover stays white.
    const QRect source = wanted.toAlignedRect() & QRect(0, 0, set.Info.Width, set.Info.Height);
    // Dividing by `ratio` gives map pixels, and `scale` turns those into picture pixels: 400 set
    // pixels / 0.1 * 0.25 = 1000. The cut to the picture keeps the writes below inside its rows.
    const QRect target =
        QRectF((QPointF(source.topLeft()) - wanted.topLeft()) / ratio * scale, QSizeF(source.size()) / ratio * scale)
            .toRect() &
        overview.rect();
    if (!source.isEmpty() && !target.isEmpty()) {
        const bool paletted = set.Info.ColourCount > 0;
        std::vector<std::uint8_t> pixels(std::size_t(target.width()) * target.height() * (paletted ? 1 : 4));
        if (Plugin().Read(set.Handle(), source.left(), source.top(), source.width(), source.height(), target.width(),
                          target.height(), pixels.data())) {
            for (int y = 0; y < target.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(overview.scanLine(target.top() + y)) + target.left();
                for (int x = 0; x < target.width(); ++x) {
                    const std::size_t at = std::size_t(y) * target.width() + x;
                    // The plug-in's colours have a zero top byte, so the alpha is added here.
                    line[x] = 0xFF000000u | (paletted ? set.Info.Colours[std::min(int(pixels[at]), 255)]
                                                      : reinterpret_cast<const std::uint32_t*>(pixels.data())[at]);
                }
            }
        }
    }
    return overview;
}

// The lock must be held while `set_` is reset, because its destructor calls the plug-in.
void TCvnSwedeMap::CloseFile() {
    const std::lock_guard lock(PluginLock());
    overview_ = {};
    set_.reset();
    projection_.reset();
}

TDoublePoint TCvnSwedeMap::LatLonToPixel(const TLatLong& location) const {
    if (!projection_) return {};
    return frame_.ToPixel(projection_->Wgs84ToXY(location));
}

TLatLong TCvnSwedeMap::PixelToLatLon(const TDoublePoint& pixel) const {
    if (!projection_) return {};
    return projection_->XYToWgs84(frame_.ToGrid(pixel));
}

// Fills `target` with `area`, stretched if their sizes differ. The target's format must match the
// set, one byte a pixel with colours and four without, because the plug-in writes by the set's
// kind and is not told the buffer's size.
void TCvnSwedeMap::Read(const QRect& area, QImage& target) const {
    const int bytes = target.depth() / 8;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(target.width()) * target.height() * bytes);
    {
        const std::lock_guard lock(PluginLock());
        if (!set_ || !Plugin().Read(set_->Handle(), area.left(), area.top(), area.width(), area.height(),
                                    target.width(), target.height(), pixels.data())) {
            throw ECvnMapError(FileName() + Translate("G06840", ": Unrecognized image file"));
        }
    }
    const qsizetype row = qsizetype{target.width()} * bytes;
    // Copied row by row because the plug-in packs its rows while `QImage` pads them to 4 bytes: an
    // indexed row of 5 pixels takes 5 bytes in one and 8 in the other.
    for (int y = 0; y < target.height(); ++y) std::memcpy(target.scanLine(y), pixels.data() + y * row, row);
    if (target.format() == QImage::Format_RGB32) MakeOpaque(target);
}

void TCvnSwedeMap::DecodeRect(const QRect& rect, QImage& target) {
    Read(rect, target);
}

QImage TCvnSwedeMap::DecodeReduced(int level, const QRect& rect) {
    const int factor = 1 << level;
    const QRect area = ReducedArea(level, rect);
    if (area.isEmpty()) return {};
    // Every pixel is read and averaged with dark emphasis, so that one-pixel roads and contours stay as on every other
    // map however far the view is zoomed out. A strip of rows at a time keeps the memory small.
    constexpr qint64 MostStripPixels = 4 << 20;
    // Counted in reduced rows: an area 8192 wide at factor 8 gives 4,194,304 / 65,536 = 64, or 512
    // source rows. At least one, or the loop would not advance.
    const int rowsPerStrip = static_cast<int>(std::max<qint64>(1, MostStripPixels / (qint64{area.width()} * factor)));
    QImage reduced(rect.size(), QImage::Format_RGB32);
    if (reduced.isNull()) return {};
    reduced.fill(Qt::white);
    for (int row = 0; row < rect.height(); row += rowsPerStrip) {
        // Strips hold whole multiples of `factor` rows, so no averaged cell is split between two
        // of them. Only the last may be cut short by the area.
        const QRect strip = QRect(area.left(), area.top() + row * factor, area.width(), rowsPerStrip * factor) & area;
        if (strip.isEmpty()) break;
        QImage pixels(strip.size(), Palette().isEmpty() ? QImage::Format_RGB32 : QImage::Format_Indexed8);
        if (pixels.isNull()) return {};
        // Averaging needs the colours behind the indexes.
        if (!Palette().isEmpty()) pixels.setColorTable(Palette());
        Read(strip, pixels);
        // Rounded up so that a partial cell at the edge still gets a pixel: 1001 pixels at factor
        // 8 make 126.
        const QSize size((strip.width() + factor - 1) / factor, (strip.height() + factor - 1) / factor);
        const QImage part = ResampleBitmap(pixels, size, DarkEmphasis::On).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < part.height() && row + y < reduced.height(); ++y) {
            std::memcpy(reduced.scanLine(row + y), part.constScanLine(y),
                        std::min(part.width(), reduced.width()) * sizeof(QRgb));
        }
    }
    return reduced;
}
