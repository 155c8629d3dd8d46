#pragma once

#include <QImage>

#include <mutex>

#include "maprecord/map_info.h"
#include "raster/frame_cache.h"
#include "raster/raster_source.h"

enum class DisplayMode;
class QObject;
class QThread;
class TTilePyramid;

struct ECvnMapError : ECorvane {
    using ECorvane::ECorvane;
};

/// A zoom scale is a fixed-point number; `ZoomUnit` is 100 %.
inline constexpr int ZoomUnit = 1 << 10;

inline constexpr qint64 DefaultCacheSize = qint64{128} << 20;

enum class TRasterMapType {
    None = 0,
    Image = 1,
    Bsb = 2,
    Swedish = 4,
    BigTiff = 7,
    Engine = 9,
    Krenlow = 10,
    Cx4 = 11,
    Swiss = 12
};

/// The size of an image's overview picture: the image's shape, as large as fits the room, and never larger than the
/// image.
QSize OverviewSizeOf(const QSize& imageSize, const QSize& room);

/// The corners of an image of that size, clockwise from the top left, at the outer edges of its pixels.
inline std::vector<QPoint> CornerPixels(const QSize& size) {
    return {{0, 0}, {size.width(), 0}, {size.width(), size.height()}, {0, size.height()}};
}

/// The file's own colours, or those of the day, dusk or night mode in force.
enum class TMapColours { Original, Display };

/// How a worker builds a reader's overview picture.
struct TOverviewStyle {
    /// Empty for the image's shape, fitted into the room that the overview window gives.
    QSize Size;
    /// Where nothing is built yet.
    QRgb Background = 0xFFFFFFFFu;
    /// Bands are built from the south, and not from the north.
    bool FromTheBottom = false;
    bool EmphasiseDark = true;
    /// The display mode's colours, or the file's own whatever the mode.
    TMapColours Colours = TMapColours::Display;
};

/// One of the maps that make up a reader's image.
struct TMapSheet {
    const TCvnMapInfo* Record = nullptr;
    /// Where the record's pixel (0, 0) lies in the image.
    QPoint Origin;
};

/// The base of all raster map readers. A format supplies `OpenFile` and `DecodeRect`; caching, reduction, display
/// colours and painting are done here. Pixels are those of the unturned image at full resolution, and pixel (x, y)
/// covers the square from there to (x + 1, y + 1). Whatever decodes passes the format's exceptions on.
class TCvnBaseMap : protected TRasterSource {
public:
    /// Decides the format in place of the file's own extension, when set before `Open`.
    QString TypeExtension;
    /// The size that the overview picture has to fit.
    QSize OverviewSize{640, 480};
    /// Called by a reader that has replaced its overview picture.
    std::function<void()> OnOverviewChange;

    TCvnBaseMap();
    ~TCvnBaseMap() override;

    /// A failure leaves the reader closed.
    void Open(const QString& fileName);
    void Reload();
    void Close();
    bool IsLoaded() const { return pyramid_ != nullptr; }
    const QString& FileName() const { return fileName_; }

    virtual TRasterMapType GetMapType() const = 0;
    virtual QString GetInfoText() const;
    /// Whether the map's file holds its whole picture, so that a copy of the file is a copy of the map.
    virtual bool FileHoldsPicture() const { return true; }
    /// A notice that the reader itself has for the map.
    virtual QString ReaderText() const { return {}; }
    /// Further pictures that the file carries, such as the publisher's logo.
    virtual QImage GetAuxBitmap1() const { return {}; }
    virtual QImage GetAuxBitmap2() const { return {}; }

    QSize ImageSize() const { return layout_.Size; }
    int ImageWidth() const { return layout_.Size.width(); }
    int ImageHeight() const { return layout_.Size.height(); }
    const QList<QRgb>& Palette() const { return layout_.Palette; }
    bool IsTrueColour() const { return IsLoaded() && layout_.Palette.isEmpty(); }

    /// The most memory for decoded tiles. Less than a screen needs is raised to that.
    void SetCacheSize(qint64 bytes);
    qint64 CacheSize() const { return cacheSize_; }

    /// Zone 0 is the whole map.
    void SetZone(int zone);
    int Zone() const { return zone_; }
    virtual int ZoneCount() const { return 0; }

    // Where the map lies.

    /// Null unless the file, or a caller, gave a record.
    const TCvnMapInfo* MapInfo() const { return mapInfo_ ? &*mapInfo_ : nullptr; }
    void SetMapInfo(const TCvnMapInfo& record);
    /// Where the image lies in the pixels of its record.
    virtual QPoint PixelOffset() const { return {}; }
    /// The map's border is that of all its sheets together. Unless the reader shows a set, the one sheet of its record.
    virtual std::vector<TMapSheet> Sheets() const;
    /// Whether the two conversions work. Unless a reader knows better they go through the record.
    virtual bool IsReferenced() const { return mapInfo_.has_value(); }
    virtual TDoublePoint LatLonToPixel(const TLatLong& location) const;
    virtual TLatLong PixelToLatLon(const TDoublePoint& pixel) const;

    // Pixels.

    /// Paints the map onto `deviceRect`, which is in the coordinates that the painter has without its world transform.
    /// That transform takes image pixels there, with any zoom and rotation. What lies beside the map is left alone.
    void Paint(QPainter& painter, const QRectF& deviceRect, TMapColours colours = TMapColours::Display);
    /// Stretches a part of the image over `destination`.
    void DrawSourceRect(QPainter& painter, const QRectF& source, const QRectF& destination,
                        TMapColours colours = TMapColours::Original);
    /// The file's exact pixels: Indexed8 with its palette, or RGB32. Beside the map they are the format's
    /// `IndexBesideMap`, else white, or as near as the palette comes.
    QImage Draw(const QRect& rect);
    /// The same, always as RGB32.
    QImage DrawRect(const QRect& rect);
    /// The whole map in display colours, fitted into `OverviewSize`.
    virtual QImage GetBitmap();
    /// The picture of the overview window: `GetBitmap`, except that a format whose every pixel is costly builds it on
    /// a worker at the lowest priority. Then the answer is what is ready so far, null at first, and
    /// `OnOverviewChange` tells of each further band. Null for a format that has no overview.
    QImage GetOverview();
    /// What a format gives the parts of the turned map's box beside the map on screen, in display colours; none where
    /// the view shows its own background.
    std::optional<QRgb> ShownColourBesideMap() const;

protected:
    /// Reads the file's header, and calls `SetMapInfo` when it tells where the map lies.
    virtual TRasterLayout OpenFile(const QString& fileName) = 0;
    /// Lets go of what `OpenFile` took. Also called after a failed one.
    virtual void CloseFile() {}
    /// The palette for the display mode in force, for a format that has its own for dusk and night.
    virtual QList<QRgb> DisplayPalette() const;
    /// The palette index of what lies beside the map, for a format that has one; none for white.
    virtual std::optional<int> IndexBesideMap() const { return std::nullopt; }
    /// Whether `GetOverview` builds its picture on a worker, and how.
    virtual bool BuildsOverviewInBackground() const { return false; }
    virtual TOverviewStyle OverviewStyle() const { return {}; }
    virtual bool HasOverview() const { return true; }
    /// The image's pixels that `rect` of the image reduced by 2^level covers, cut at the image's edges.
    QRect ReducedArea(int level, const QRect& rect) const {
        return QRect(rect.topLeft() * (1 << level), rect.size() * (1 << level)) & QRect({0, 0}, ImageSize());
    }
    /// Ends the overview's worker. A reader whose decoding needs members of its own calls it in its destructor, before
    /// they go.
    void StopOverview();
    /// Held around each call of a format's decoding that is not `Concurrent`, so that the overview's worker and the
    /// painting take turns. A reader holds it as well around other calls into the same component.
    std::mutex& FormatLock() const { return formatLock_; }

private:
    const TCvnMapInfo& RequireMapInfo() const;
    TTilePyramid& RequirePyramid();
    void PaintTiles(QPainter& painter, const QRectF& deviceRect, TMapColours colours);
    QImage PictureForPainting(const QPainter& painter, const QSize& size);
    void PaintThrough(QPainter& painter, const QTransform& imageToLogical, const QRectF& rect, TMapColours colours);
    QSize OverviewPictureSize() const;
    /// The coarsest level that still has a pixel for each of the overview's.
    int OverviewLevel(const QSize& size) const;
    /// The palette that the overview is read with.
    QList<QRgb> OverviewPalette() const;
    /// What the overview built by the worker is for: the room for a picture of the window's size, and the display
    /// mode for one read in its palette. A fixed picture in the file's own colours is built once.
    std::pair<QSize, DisplayMode> OverviewKey() const;
    void StartOverview();
    void TakeOverview(const QImage& picture, int generation);
    /// The picture as built, in the display mode's colours for a true-colour map that is shown in them.
    void ShowOverview();

    class TSerialSource;

    QString fileName_;
    TRasterLayout layout_;
    std::optional<TCvnMapInfo> mapInfo_;
    mutable std::mutex formatLock_;
    std::unique_ptr<TSerialSource> serial_;
    std::unique_ptr<TTilePyramid> pyramid_;
    /// The overview's worker, and the object on the interface thread to which it hands its bands.
    std::unique_ptr<QThread> overviewWorker_;
    std::unique_ptr<QObject> overviewReceiver_;
    /// The picture as the worker handed it over, and as it is shown.
    QImage overviewBuilt_;
    QImage overview_;
    DisplayMode overviewMode_{};
    /// What the picture being built was asked for.
    std::optional<std::pair<QSize, DisplayMode>> overviewFor_;
    int overviewGeneration_ = 0;
    qint64 cacheSize_ = DefaultCacheSize;
    int zone_ = 0;
    /// Kept between frames, since fresh memory costs more than filling it.
    QImage paintBuffer_;
    TFrameCache frame_;
    DisplayMode frameMode_{};
};

/// Makes each pixel a reference point and a corner of the record's border, at the place that the reader's own
/// conversion gives it, then calibrates the record from those points with `blank`'s settings.
void PlaceByReaderPixels(TCvnMapInfo& record, const TCvnBaseMap& reader, const std::vector<QPoint>& pixels,
                         const TCalibration& blank = {});
