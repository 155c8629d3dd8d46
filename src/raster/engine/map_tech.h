#pragma once

#include <QImage>

#include <optional>

#include "geodesy/calibration/calibration.h"
#include "geodesy/datums/datum.h"
#include "geodesy/projections/projection.h"
#include "maprecord/map_engine.h"
#include "maprecord/map_info.h"
#include "platform/date_time.h"

struct MtChartHeader;
struct EcwView;

struct EMapTech : ECorvane {
    using ECorvane::ECorvane;
};

/// Chart kinds 8 and 9 are pictures of a chart, which have no calibration.
inline constexpr int FirstPictureKind = 8;

/// The tiled map engine: the description of one chart that the outside chart library "MTsdk" reads, and the chart
/// itself while it is open. A PCX tile set is described by its ".HDR" file through the library and drawn from the PCX
/// files of its folder. An ".ECW" image is drawn by the outside renderer and placed by the ".JPR" file beside it. Each
/// library is bound on the first map that needs it.
///
/// The description survives `Close`; the chart opens again on demand (`EnsureChartOpen`). Conversions take WGS84
/// positions and engine pixels of the unturned image.
class TMapTech : public TMapEngine {
public:
    TMapTech() = default;
    TMapTech(const TMapTech&) = delete;
    TMapTech& operator=(const TMapTech&) = delete;
    ~TMapTech() override;

    /// Reads the chart's description and closes it again. Throws EMapTech or EMissingComponent; a failure leaves the
    /// engine without a chart. An ECW image without a usable ".JPR" file is not loaded, and that is no error.
    void Open(const QString& fileName);
    /// A record of 52 bytes or less changes nothing. Throws EBadData for a damaged one and then changes nothing.
    void LoadFromString(const QByteArray& record);
    QByteArray SaveToString() const override;
    /// Does nothing while the chart is open. Throws as `Open` does, and then forgets the file. An ECW image whose
    /// renderer was missing when the record was read is opened now.
    void EnsureChartOpen();
    /// Lets go of the chart but keeps the description.
    void Close();
    bool IsChartOpen() const { return header_ != nullptr; }
    /// Whether tiles can be read now.
    bool CanDraw() const { return (header_ || ecw_) && !TileSize().isEmpty(); }
    bool IsEcwImage() const;

    // TMapEngine

    std::unique_ptr<TMapEngine> Clone() const override;
    void Reopen() override;
    /// Throw EMapTech "Map not loaded" before a description is there.
    TDoublePoint LatLonToPixel(const TLatLong& location) const override;
    TLatLong PixelToLatLon(const TDoublePoint& pixel) const override;
    bool ContainsLatLon(const TLatLong& location) const override;
    bool PixelInBorder(const TDoublePoint& pixel) const override;
    QPoint GetCenterPixel() const override;
    int GetBorderPointCount() const override { return static_cast<int>(border_.size()); }
    /// All zero outside the border's indexes.
    TRefPoint GetBorderRecord(int index) const override;
    /// Other indexes are ignored.
    void SetBorderRecord(int index, const TRefPoint& point) override;
    TDoublePoint GetBorderPoint(int index) const { return GetBorderRecord(index).Pixel; }

    // The description.

    bool IsLoaded() const { return loaded_; }
    const QString& FileName() const { return fileName_; }
    const QString& Title() const { return title_; }
    const QString& InfoText() const { return infoText_; }
    const QString& SoundingUnits() const { return soundingUnits_; }
    QSize ImageSize() const { return {width_, height_}; }
    int Scale() const { return scale_; }
    TDateTime EditionDate() const { return editionDate_; }
    double GetCentralMeridian() const { return loaded_ ? centralMeridian_ : 0; }
    const std::optional<TDatum>& Datum() const { return datum_; }
    const TProjection* Projection() const { return projection_ ? &*projection_ : nullptr; }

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

private:
    struct TDescription;

    void Release();
    void OpenChart();
    void ReadPalettes();
    bool SetReferenceMode() const;
    void Describe(const QString& path);
    void Assign(TDescription&& description);
    /// Opens the renderer's view of the image. False, with nothing open, for an image that is not placed.
    bool OpenEcwView(const QString& path);
    void OpenEcw(const QString& path);

    QString fileName_;
    QString title_;
    QString infoText_;
    QString soundingUnits_;
    int width_ = 0;
    int height_ = 0;
    int scale_ = 0;
    double centralMeridian_ = 0;
    TDateTime editionDate_ = 0;
    bool loaded_ = false;
    std::vector<TRefPoint> border_;
    std::optional<TDatum> datum_;
    std::optional<TProjection> projection_;
    std::optional<TCalibration> calibration_;

    std::int32_t chart_ = 0;
    const MtChartHeader* header_ = nullptr;
    QList<QRgb> dayColours_;
    QList<QRgb> duskColours_;
    QList<QRgb> nightColours_;
    std::shared_ptr<EcwView> ecw_;
    /// Places an ECW image, as its ".JPR" file says.
    std::optional<TCvnMapInfo> ecwPlace_;
    bool pcxTiles_ = false;
    QString pcxFolder_;
    QString pcxBaseName_;
};
