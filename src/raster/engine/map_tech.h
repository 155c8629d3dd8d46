#pragma once

#include <QImage>

#include <optional>

#include "geodesy/calibration/calibration.h"
#include "geodesy/calibration/quad_geo.h"
#include "geodesy/datums/datum.h"
#include "geodesy/projections/projection.h"
#include "maprecord/map_engine.h"
#include "maprecord/map_info.h"
#include "platform/date_time.h"
#include "raster/engine/raster_images.h"

struct MtChartHeader;
struct EcwView;

struct EMapTech : ECorvane {
    using ECorvane::ECorvane;
};

/// How an ECW image is placed. `Undecided`: by the points of its ".JPR" file, or not at all. Otherwise by the world
/// coordinates that the renderer gives for its pixels, in the projection and datum that a ".JPR" file naming only
/// these gives (`JprProjection`) or that the image's own header names (`ImageProjection`).
enum class TEcwGeoMode { Undecided = 0, JprProjection = 1, ImageProjection = 2 };

/// Chart kinds 8 and 9 are pictures of a chart, which have no calibration.
inline constexpr int FirstPictureKind = 8;

/// What the tiled map engine tells of its chart, and what its stored record holds.
struct TMapTechDescription {
    QString FileName;
    QString Title;
    QString InfoText;
    QString SoundingUnits;
    int Width = 0;
    int Height = 0;
    int Scale = 0;
    double CentralMeridian = 0;
    TDateTime EditionDate = 0;
    std::vector<TRefPoint> Border;
    std::optional<TDatum> Datum;
    std::optional<TProjection> Projection;
    std::optional<TCalibration> Calibration;
};

/// The tiled map engine: the description of one chart that the outside chart library "MTsdk" reads, and the chart
/// itself while it is open. A PCX tile set is described by its ".HDR" file through the library and drawn from the PCX
/// files of its folder. An ".ECW" image is drawn by the outside renderer and placed by its own coordinates or by the
/// ".JPR" file beside it. Each library is bound on the first map that needs it.
///
/// The description survives `Close`; the chart opens again on demand (`EnsureChartOpen`). Conversions take WGS84
/// positions and engine pixels of the unturned image.
class TMapTech : public TMapEngine {
public:
    TMapTech() = default;
    /// The engine for a file: a `TMapTech2710` for a "NORM.INI" index file.
    static std::unique_ptr<TMapTech> ForFile(const QString& fileName);
    /// The engine for the file that a stored record names.
    static std::unique_ptr<TMapTech> ForRecord(const QByteArray& record);
    TMapTech(const TMapTech&) = delete;
    TMapTech& operator=(const TMapTech&) = delete;
    ~TMapTech() override;

    /// Reads the chart's description and closes it again. Throws EMapTech or EMissingComponent; a failure leaves the
    /// engine without a chart. An ECW image that neither its own coordinates nor a usable ".JPR" file place is not
    /// loaded, and that is no error.
    void Open(const QString& fileName);
    /// A record of 52 bytes or less changes nothing. Throws EBadData for a damaged one and then changes nothing.
    void LoadFromString(const QByteArray& record);
    QByteArray SaveToString() const override;
    /// Does nothing while the chart is open. Throws as `Open` does, and then forgets the file. An ECW image whose
    /// renderer was missing when the record was read is opened now.
    void EnsureChartOpen();
    /// Lets go of the chart but keeps the description.
    void Close();
    /// Whether tiles can be read now.
    bool CanDraw() const { return (header_ || ecw_ || raster_) && !TileSize().isEmpty(); }
    bool IsEcwImage() const;
    TEcwGeoMode EcwGeoMode() const { return ecwWorld_ ? ecwWorld_->Mode : TEcwGeoMode::Undecided; }
    bool IsRasterImage() const { return IsRasterImageFile(description_.FileName); }
    /// ECW and raster images have no palette.
    bool IsTrueColour() const { return ecw_ || raster_; }

    // TMapEngine

    std::unique_ptr<TMapEngine> Clone() const override;
    void Reopen() override;
    /// Throw EMapTech "Map not loaded" before a description is there.
    TDoublePoint LatLonToPixel(const TLatLong& location) const override;
    TLatLong PixelToLatLon(const TDoublePoint& pixel) const override;
    bool ContainsLatLon(const TLatLong& location) const override;
    bool PixelInBorder(const TDoublePoint& pixel) const override;
    QPoint GetCenterPixel() const override;
    int GetBorderPointCount() const override { return static_cast<int>(description_.Border.size()); }
    /// All zero outside the border's indexes.
    TRefPoint GetBorderRecord(int index) const override;
    /// Other indexes are ignored.
    void SetBorderRecord(int index, const TRefPoint& point) override;

    // The description.

    bool IsLoaded() const { return loaded_; }
    const QString& FileName() const { return description_.FileName; }
    const QString& Title() const { return description_.Title; }
    const QString& InfoText() const { return description_.InfoText; }
    const QString& SoundingUnits() const { return description_.SoundingUnits; }
    QSize ImageSize() const { return {description_.Width, description_.Height}; }
    int Scale() const { return description_.Scale; }
    TDateTime EditionDate() const { return description_.EditionDate; }
    double GetCentralMeridian() const { return loaded_ ? description_.CentralMeridian : 0; }
    const std::optional<TDatum>& Datum() const { return description_.Datum; }
    const TProjection* Projection() const { return description_.Projection ? &*description_.Projection : nullptr; }
    /// The note of a raster image's information record.
    const QString& RasterInfoNote() const { return rasterInfoNote_; }

    /// The exact conversions of an open raster image, which its quads refine: pixel to (longitude, latitude) and
    /// back. Throw EMapTech when the engine cannot convert.
    TDoublePoint RasterImageToWorld(double x, double y) const;
    TDoublePoint RasterWorldToImage(double worldX, double worldY) const;

    // Drawing; the chart must be open.

    QSize TileSize() const;
    bool IsPcxTileSet() const { return pcxTiles_; }
    /// The PCX file of a tile of a PCX tile set; columns and rows count from 1.
    QString PcxTileFile(int column, int row) const;
    /// The day colours of an 8-bit chart; empty for true colour.
    const QList<QRgb>& DayPalette() const { return dayColours_; }
    /// Empty where the chart has none of its own.
    const QList<QRgb>& DuskPalette() const { return duskColours_; }
    const QList<QRgb>& NightPalette() const { return nightColours_; }
    /// In the chart's own colours: Indexed8 on the day palette, or RGB32. Null for a tile that cannot be read.
    QImage ReadTile(int column, int row) const;
    /// For an ECW or raster product image: its renderer draws `area` of the image into a picture of `size`, so that
    /// a reduced view reads no more than it shows. Null for a chart, or when nothing was drawn.
    QImage RenderImageArea(const QRect& area, const QSize& size) const;

protected:
    explicit TMapTech(TRasterImageEngine rasterEngine) : rasterEngine_(rasterEngine) {}

private:
    /// The world coordinates of an ECW image: their projection (none for degrees), units and datum.
    struct TEcwWorld {
        TEcwGeoMode Mode = TEcwGeoMode::Undecided;
        std::optional<TProjection> Grid;
        /// Metres a world unit.
        double Metres = 1;
        TDatum Datum;
        /// Positions go through the component's own conversion, in place of the grid and datum.
        bool ThroughComponent = false;
    };

    void Release();
    void ReadPalettes();
    bool SetReferenceMode() const;
    void Describe(const QString& path);
    /// Opens the renderer's view of the image. False, with nothing open, for an image that is not placed.
    bool OpenEcwView(const QString& path);
    void OpenEcw(const QString& path);
    /// The coordinates that the open image's own header names, when they place it on the earth.
    std::optional<TEcwWorld> ImageWorld() const;
    std::optional<TEcwWorld> ComponentWorld() const;
    /// The projection and datum of a ".JPR" file beside the image that names them.
    static std::optional<TEcwWorld> JprWorld(const QString& path);
    static TDoublePoint EcwDatasetToWorld(EcwView* view, const TDoublePoint& pixel);
    static TLatLong WorldToLatLon(const TEcwWorld& world, const TDoublePoint& point);
    /// Through the renderer's own conversions; throw EMapTech when it cannot convert.
    TLatLong EcwPixelToLatLon(const TDoublePoint& pixel) const;
    TDoublePoint EcwLatLonToPixel(const TLatLong& location) const;
    /// Opens the image through the engine's raster calls; throws with the file's name and the engine's error text.
    void OpenRasterImage(const QString& path);
    void OpenRaster(const QString& path);
    void CloseRaster();
    TRasterImageLibrary& RasterLibrary() const { return RasterImageLibrary(rasterEngine_); }

    TMapTechDescription description_;
    bool loaded_ = false;

    std::int32_t chart_ = 0;
    const MtChartHeader* header_ = nullptr;
    QList<QRgb> dayColours_;
    QList<QRgb> duskColours_;
    QList<QRgb> nightColours_;
    std::shared_ptr<EcwView> ecw_;
    /// Places an ECW image, as its ".JPR" file says.
    std::optional<TCvnMapInfo> ecwPlace_;
    /// Places an ECW image by its world coordinates while the renderer is open.
    std::optional<TEcwWorld> ecwWorld_;
    bool pcxTiles_ = false;
    QString pcxFolder_;
    QString pcxBaseName_;
    TRasterImageEngine rasterEngine_ = TRasterImageEngine::Current;
    int raster_ = 0;
    int vmiContext_ = 0;
    QString rasterInfoNote_;
    /// Built on the first conversion of an open raster image.
    mutable std::unique_ptr<TQuadGeo> pixelToGeoQuad_;
    mutable std::unique_ptr<TQuadGeo> geoToPixelQuad_;
};

/// The engine of the raster images that the older vector-map engine reads: those of the "NORM.INI" index files.
class TMapTech2710 : public TMapTech {
public:
    TMapTech2710() : TMapTech(TRasterImageEngine::Older) {}
};
