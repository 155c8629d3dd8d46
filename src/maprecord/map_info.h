#pragma once

#include <QStringList>
#include <QUuid>

#include <functional>

#include "core/geo/lat_long_box.h"
#include "geodesy/calibration/calibration.h"
#include "geodesy/datums/datum.h"
#include "maprecord/map_engine.h"
#include "maprecord/map_frame.h"

class TTiffTFW;
struct TTiffGeoreference;

/// The file name of the record that stands for the built-in world map.
inline constexpr char WorldMapPath[] = "WORLDMAP:";
/// How the `SourceData` of an ENC collection begins.
inline constexpr QByteArrayView EncCollectionTag{"\0S57", 4};

/// A WGS84 location and the pixel that it falls on.
struct TRefPt {
    double Lat = 0;
    double Lon = 0;
    int X = 0;
    int Y = 0;

    TLatLong Location() const { return {Lat, Lon}; }
    QPoint Pixel() const { return {X, Y}; }
    bool operator==(const TRefPt&) const = default;
};

/// A corner of a map's border. Only its pixel is stored.
using TPolyPt = TRefPt;

/// Where the user left the map.
struct TSavedView {
    TLatLong Centre;
    int Scale = 0;
    /// Stored and copied, with no meaning here.
    std::uint64_t Extra = 0;
    std::uint32_t Value = 0;

    bool operator==(const TSavedView&) const = default;
};

/// Where a map lies, in degrees on WGS84.
using TMapBounds = TLatLongBox;

/// The description of one map: what to open, its texts, and where its pixels lie. A value: copies have the same
/// identifier.
///
/// Locations are on WGS84 and go into the projection WITHOUT a datum shift, because the calibration is fitted to
/// reference points that were projected in just that way. So convert through the record, never through
/// `Calibration`'s own location conversions. Pixels are displayed pixels, which are image pixels until `SetRotation`.
class TCvnMapInfo {
public:
    /// A path, or a pseudo path such as `WorldMapPath`.
    QString FileName;
    /// See `SetName`.
    QString Name;
    QString InfoText;
    QString RightsNotice;
    QString ChartNumber;
    QString SoundingsUnits;
    /// The bytes of an ENC collection, an XML text or a pseudo path.
    QByteArray SourceData;
    TDateTime EditionDate = 0;
    /// The denominator; 0 when unknown.
    int Scale = 0;
    double MetresPerPixel = 0;
    int SourceIndex = -1;
    /// Stored and copied, with no meaning here.
    std::uint64_t ExtraValue = 0;
    bool ExtraFlag = false;

    bool IsVectorMap = false;
    bool IsKrenlowMap = false;
    /// Copies share the engine until one of them changes it.
    std::shared_ptr<TMapEngine> Engine;

    TDatum Datum;
    TCalibration Calibration;
    /// Stored with the record and handed to the projection when that is read.
    bool CrossesDateLine = false;
    std::vector<TRefPt> RefPoints;
    /// An engine keeps its own border: `GetPolyPoint` serves every kind of map.
    std::vector<TPolyPt> BorderPolygon;
    /// The extent of a vector map.
    std::optional<TMapBounds> Bounds;
    std::optional<TSavedView> SavedView;

    QString Sku;
    QString IndexUrl;
    QString DownloadUrl;

    // Not stored.

    /// Where the image lies in a set of sheets.
    QPoint PixelOffset;
    /// For a map whose reader converts by itself.
    std::function<QPoint(const TLatLong&)> OnLatLonToPixel;
    std::function<TLatLong(const QPoint&)> OnPixelToLatLon;

    void Clear() { *this = {}; }
    /// Becomes an unturned copy of `other`, but keeps its own pixel offset and handlers.
    void Assign(const TCvnMapInfo& other);
    const QUuid& GetGuid() const { return guid_; }

    const TProjection* Projection() const { return projection_.get(); }
    /// Keeps a copy.
    void SetProjection(const TProjection& projection);
    /// A Krenlow map is known by its name, so these two load it anew.
    void SetName(const QString& name);
    void SetKrenlowMap(bool isKrenlowMap);

    /// A name that is there already, in whatever case, is ignored.
    void AddCellFile(const QString& name);
    const QStringList& CellFiles() const { return cellFiles_; }
    bool IsEncCellMap() const;
    /// Asks the disk once for each file name.
    bool FileExists() const;
    /// Judged by the extension.
    bool CanOpenMapFile(bool useCache = true) const;
    /// The disk is asked again, as when a disc has gone in or a file has been deleted since.
    void ForgetFileAnswers() const {
        fileExists_.reset();
        canOpen_.reset();
    }
    /// What a listing of the file's folder found, so that the disk is not asked file by file.
    void KnowFileExists(bool exists) const {
        ForgetFileAnswers();
        fileExists_ = {FileName, exists};
    }
    /// Whether the datum differs from the registered one of its name in nothing but the flattening.
    bool HasDatumDeltaFError() const;

    /// Newest first.
    const std::vector<TCvnMapFrame>& Frames() const { return frames_; }
    void AddFrame(const TCvnMapFrame& frame);
    /// Deletes the frame's file too, if that lies in the "History" folder beside the map.
    void DeleteFrame(int index);

    // The stored form (map_record.cpp).

    QByteArray WriteRecord() const;
    /// Throws for a damaged record, and then leaves this one as it was.
    void ReadRecord(const QByteArray& bytes);
    QByteArray WriteXmlMetadata() const;
    void ReadXmlMetadata(const QByteArray& bytes);

    // Geometry (map_geometry.cpp). Conversions throw ECalibration for a record that is not calibrated.

    /// Turns the displayed image clockwise about its centre, into a box that just holds it.
    void SetRotation(int imageWidth, int imageHeight, double degrees);
    double Rotation() const { return rotation_; }
    QPoint ImageToDisplayPoint(const QPoint& point) const { return rotate_.TransformIntPoint(point); }
    QPoint DisplayToImagePoint(const QPoint& point) const { return unrotate_.TransformIntPoint(point); }

    TDoublePoint LatLonToPixel(const TLatLong& location) const;
    TLatLong PixelToLatLon(const QPoint& pixel) const;
    TLatLong FloatPixelToLatLon(const TDoublePoint& pixel) const;
    TLatLong PixelXYToLatLon(double x, double y) const { return FloatPixelToLatLon({x, y}); }

    /// These two never throw.
    bool ContainsLatLon(const TLatLong& location) const;
    bool ContainsPixel(int x, int y) const;
    bool PointInBorder(const TDoublePoint& pixel) const;

    /// Degrees clockwise from the top of the displayed image to true north.
    double NorthAngleAt(int x, int y) const;
    double NorthAngleAtPoint(const QPoint& pixel) const { return NorthAngleAt(pixel.x(), pixel.y()); }
    QPoint GetCenterPixel() const;
    void ComputeResolution();

    int GetPolyPointCount() const;
    std::optional<TPolyPt> GetPolyPoint(int index) const;
    void SetPolyPoint(int index, const TPolyPt& point);
    /// In displayed pixels.
    TDoublePoint GetPolyPointXY(int index) const;

    // For loaders.

    /// Fits `Calibration` to `RefPoints` through the projection, which first takes `Datum` and `CrossesDateLine` as
    /// it will when the record is read back. `blank` brings the method and the thresholds.
    void CalibrateFromRefPoints(TCalibration blank = {});
    /// Adds a corner to the border at the pixel that the calibration gives it.
    void AddBorderLocation(const TLatLong& location);
    /// Reads the calibration of a chart from its file again; other maps stay as they are.
    void ReloadCalibration();

    // Calibrated images (image_records.cpp). `imageSize` is empty when the image could not be read.

    void LoadFromTiffFile(const TTiffGeoreference& tiff);
    void LoadFromJpr(const QString& image, const QSize& imageSize, const TTiffTFW& jpr);
    void LoadFromJpegWorldFile(const QString& image, const QSize& imageSize, const TTiffTFW& worldFile, int scale,
                               const TDatum& datum, const TProjection& projection);
    void LoadFromTfw(const QString& image, const QSize& imageSize, const QString& worldFile, int scale,
                     const TDatum& datum, const TProjection& projection);

private:
    struct TAnswerForFile {
        QString FileName;
        bool Answer;
    };

    const TProjection& RequireProjection() const;
    void AlignProjection();
    TDoublePoint CalibratedPixel(const TLatLong& location) const;
    TLatLong ImagePixelToLatLon(const TDoublePoint& pixel) const;
    TMapEngine& OwnEngine();
    void ReadShortForm(class ByteReader& in);
    void ReadFullForm(ByteReader& in);
    void WriteFullForm(class ByteWriter& out) const;

    QUuid guid_ = QUuid::createUuid();
    std::shared_ptr<const TProjection> projection_;
    QStringList cellFiles_;
    std::vector<TCvnMapFrame> frames_;
    double rotation_ = 0;
    TCvn2dTransform rotate_;
    TCvn2dTransform unrotate_;
    mutable std::optional<TAnswerForFile> fileExists_;
    mutable std::optional<TAnswerForFile> canOpen_;
};

/// Judges anew whether the maps' files are there, with one listing of each folder on disk, of whatever case.
void CheckMapFiles(const std::vector<TCvnMapInfo*>& maps);

/// The record in the trailer of a CX3 export. Its file name tells the format of the image that leads the file.
TCvnMapInfo ReadExportRecord(const QString& path);
