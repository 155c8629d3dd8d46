#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QPointF>
#include <QSize>
#include <QString>

#include <array>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/geo/lat_long_box.h"
#include "platform/errors.h"

class TCvnGarminResources;
class TCvnGarminScreenLabels;
class TImgLabelSprites;
class TCvnGarminQuery;
class QPainter;
class TMapProjection;

/// A label text in one font at one symbol scale.
struct TImgTextKey {
    int Font = 0;
    double SymbolScale = 1;
    QString Text;

    bool operator==(const TImgTextKey&) const = default;
};
struct TImgTextKeyHash {
    std::size_t operator()(const TImgTextKey& key) const { return qHashMulti(0, key.Font, key.SymbolScale, key.Text); }
};
/// Measured label texts.
using TImgTextSizes = std::unordered_map<TImgTextKey, QSize, TImgTextKeyHash>;

/// A map file that cannot be read.
struct EGarminImg : ECorvane {
    using ECorvane::ECorvane;
};

/// One map unit is 360 / 2^24 degrees.
inline constexpr double ImgDegreesPerUnit = 360.0 / (1 << 24);

/// Three little-endian bytes.
std::uint32_t ImgUInt24(const char* bytes);
/// A 24-bit two's-complement value of map units.
double ImgCoordToDegrees(std::uint32_t value);
/// A 16-bit two's-complement delta, shifted left by `shift`, in map units.
std::int64_t ImgDeltaToUnits(int shift, std::uint32_t value);
/// No date-line handling: the maps never cross it.
bool ImgBoxesOverlap(const TLatLongBox& first, const TLatLongBox& second);

/// Scale denominators over which a level of that many bits a coordinate has something to show.
double LevelMinScale(int bitsPerCoord);
double LevelMaxScale(int bitsPerCoord);

enum class TImgKind { Area = 0, Line = 1, Point = 2 };

/// The parts of a drawing, bottom up: areas, the casings of minor and of major lines, lines, points. Major lines are
/// those of a priority below `MajorLinePriority`.
enum TImgPhase : int {
    AreasPhase = 1,
    MinorFramesPhase = 2,
    MajorFramesPhase = 16,
    FramesPhase = MinorFramesPhase | MajorFramesPhase,
    MinorLinesPhase = 4,
    MajorLinesPhase = 32,
    LinesPhase = MinorLinesPhase | MajorLinesPhase,
    PointsPhase = 8,
    AllPhases = 63
};
inline constexpr int MajorLinePriority = 128;

/// A point, at type x 256 + subtype. x is the longitude and y the latitude.
struct TCvnGarminPoint {
    int Code = 0;
    QString Label;
    QPointF Position;
};

/// A line or an area, at type x 256. An area's ring does not repeat its first vertex.
struct TCvnGarminPolyline {
    int Code = 0;
    QString Label;
    std::vector<QPointF> Vertices;
    TLatLongBox Box{};
    /// Its index within its subdivision as read.
    int Position = 0;
};
using TCvnGarminPolygon = TCvnGarminPolyline;

struct TGarminImgLevel {
    bool Inherited = false;
    int SubdivisionCount = 0;
    int ZoomLevel = 0;
    int BitsPerCoord = 24;
};

struct TGarminSection {
    int Offset = -1;
    int Size = -1;
};

/// One subdivision: a cell of one level with its decoded objects.
struct TGarminImgFileGroupDef {
    std::uint32_t RgnOffset = 0;
    /// 0x10 points, 0x20 indexed points, 0x40 lines, 0x80 areas.
    std::uint8_t ObjectKinds = 0;
    /// Map units.
    int CentreLatitude = 0;
    int CentreLongitude = 0;
    int HalfWidth = 0;
    int HalfHeight = 0;
    int LevelIndex = 0;
    int ZoomLevel = 0;
    int Shift = 0;
    TGarminSection Points, IndexedPoints, Polylines, Polygons;
    std::vector<TCvnGarminPoint> PointList;
    std::vector<TCvnGarminPolyline> PolylineList;
    std::vector<TCvnGarminPolygon> PolygonList;
};

/// What `Open` learns of a map without decoding its objects.
struct TGarminImgDescriptionX {
    QString Path;
    QString Description;
    TLatLongBox Bounds{};
    QString Copyright;
    int MinZoom = 6;
    int MaxZoom = 0;
    double ScaleMin = 0;
    double ScaleMax = 0;
};

/// One subfile as the directory lists it.
struct TGarminSubFile {
    QString Name;
    QString Kind;
    std::uint32_t Size = 0;
    std::vector<std::uint16_t> Blocks;
    /// In the decoded image.
    std::size_t Start = 0;
};

/// One Garmin IMG map: the container with its TRE, RGN, LBL and NET subfiles, decoded whole at load.
class TGarminImgFile {
public:
    static constexpr int LevelCount = 7;

    TGarminImgFile();
    ~TGarminImgFile();
    TGarminImgFile(const TGarminImgFile&) = delete;
    TGarminImgFile& operator=(const TGarminImgFile&) = delete;

    void Clear();
    /// Reads the whole map for drawing. Throws for a file that cannot be read.
    bool LoadFromFile(const QString& path);
    /// Bounds, scales and copyright without decoding the objects.
    TGarminImgDescriptionX Open(const QString& path);
    /// The table is not owned, and must outlive its use here.
    void SetResources(const TCvnGarminResources* resources);
    const TCvnGarminResources* Resources() const { return resources_; }
    void PrepareForDrawing();

    int LevelForScale(double scale) const;
    int CountPolygons(int zoom) const;
    int CountPolylines(int zoom) const;
    int CountPoints(int zoom) const;
    int CountVertices(int zoom) const;
    bool GetLevelPending(int index) const;
    void ExtendObjectBounds(const TLatLongBox& box);
    QString GetInfoText() const;

    /// The level (-1: that of the scale) to draw over the projection's viewport, or nothing when the drawing would
    /// take none of its objects there, and so leave the map's land unfilled. A level found to take nothing in a view
    /// that holds the whole map fires `OnEmptyLevel`, once.
    std::optional<int> LevelToDraw(const TMapProjection& projection, int level, double scale);
    // The culling of the drawing, object by object, for the view of the last `LevelToDraw`: whether the drawing
    // takes the object, and so fills the map's land. An area of a hidden type is taken, though not drawn.
    bool TakesArea(const TCvnGarminPolygon& area) const;
    /// With `hiddenToo`, a line or point of a hidden type is taken as if it were shown. Any line of the level fills the
    /// land, wherever it lies; the drawing leaves out those whose box misses the view.
    bool TakesLine(const TCvnGarminPolyline& line, bool hiddenToo = false) const;
    bool TakesPoint(const TCvnGarminPoint& point, bool hiddenToo = false) const;
    /// Fills the map's coverage with `BackgroundColor`.
    void FillBackground(QPainter& painter, const TMapProjection& projection);
    /// Draws the phases of the level that `LevelToDraw` chose. Needs no other state than the file's own: phases may
    /// run side by side. `groups` limits it to those subdivisions, by their place in `Subdivisions()`. Without
    /// `painter` it only collects the labels, without `labels` it only draws; only one pass at a time may collect
    /// the labels of a phase.
    void DrawPhases(QPainter* painter, int zoom, int phases, const TMapProjection& projection, double scale,
                    TCvnGarminScreenLabels* labels, std::pair<int, int> groups = {0, INT_MAX});
    /// Collects the objects of one level near a location into `Query()`.
    void QueryObjects(const TLatLong& location, int level, bool includeHidden, double maxDistance,
                      const TLatLongBox& searchBox, double scale);

    const std::vector<TGarminImgLevel>& Levels() const { return levels_; }
    const std::vector<TGarminImgFileGroupDef>& Subdivisions() const { return subdivisions_; }
    std::vector<TGarminImgFileGroupDef>& Subdivisions() { return subdivisions_; }
    QStringList CopyrightLabels() const { return copyrights_; }
    TCvnGarminQuery& Query() { return *query_; }
    /// One table a phase, kept from frame to frame, since phases may be drawn side by side.
    TImgTextSizes* TextSizes(int phase);
    /// The pictures of the labels of lines, which are drawn with their lines; shared by the phases.
    TImgLabelSprites& LineLabelSprites() { return *lineLabelSprites_; }

    QString FileName;
    QString Description;
    int BlockSize = 0;
    TLatLongBox MapBounds{};
    TLatLongBox ViewBounds{};
    int PixelStep = 1;
    TCvnGarminScreenLabels* ScreenLabels = nullptr;
    /// ARGB.
    std::uint32_t BackgroundColor = 0xFFCEC77B;
    int PointCount = 0, PolylineCount = 0, PolygonCount = 0, VertexCount = 0;
    std::function<void()> OnQueryDone;
    std::function<void()> OnEmptyLevel;
    bool HasObjectBounds = false;
    TLatLongBox ObjectBounds{};
    int MaxZoom = 0;
    int MinZoom = 6;
    double MinScale = 0;
    double MaxScale = 0;
    int AreaAlpha = 255, LineAlpha = 255, PointAlpha = 255, TextAlpha = 255;

private:
    friend class TImgReader;
    QByteArray ReadDecoded(const QString& path);
    bool TakesAny(int zoom, bool hiddenToo = false) const;

    const TCvnGarminResources* resources_ = nullptr;
    std::unique_ptr<TCvnGarminQuery> query_;
    std::array<bool, LevelCount> levelPending_{};
    std::vector<TGarminImgLevel> levels_;
    std::vector<TGarminImgFileGroupDef> subdivisions_;
    std::vector<TGarminSubFile> subFiles_;
    QStringList copyrights_;
    /// By phase.
    std::array<TImgTextSizes, 7> textSizes_;
    std::unique_ptr<TImgLabelSprites> lineLabelSprites_;
    bool hasTre_ = false;
};
