/*
 * Reads the index of the older library and turns its records into georeferenced maps. LoadFromFile
 * cuts the file into fixed records; ReadRecord decodes one and calls PrepareGeoreference, which
 * builds border, datum, projection and calibration in that order. When the image's real size can
 * be read, ScaleToImageSize adjusts the pixel data and runs PrepareGeoreference again. The
 * position and border queries work on that result, and LegacyMapRecord copies it into a map
 * record.
 */
#include "maplibrary/legacy/legacy_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>
#include <numbers>

#include "core/geo/great_circle.h"
#include "core/translate.h"
#include "platform/byte_stream.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/stored_text.h"
#include "raster/tiff/tiff_file.h"

namespace {

// Offsets in a record of "index.cvn".
constexpr int FileNameAt = 2, FileNameSize = 129;
constexpr int NameAt = 131, NameSize = 65;
constexpr int DescriptionAt = 196, DescriptionSize = 65;
constexpr int ProjectionAt = 294;
constexpr int CornersAt = 296;
constexpr int DatumNameAt = 312, DatumNameSize = 35;
constexpr int DatumParamsAt = 347;
constexpr int ZoneAt = 491;
constexpr int SouthAt = 493;
/// Three entries of 17 bytes: an unused byte, x, y (from the bottom).
constexpr int RefPixelsAt = 494, RefPixelStride = 17;
/// Three entries of latitude, longitude.
constexpr int RefLatLonsAt = 545;
constexpr int SingleParamAt = 653, SingleParamSize = 6;
constexpr int ImageSizeAt = 723;
constexpr int ConicAt = 731;
constexpr int TmAt = 763;
constexpr int PolygonCountAt = 812;
constexpr int PolygonOffsetAt = 814;
/// A point of "Poly.Cvn": int16 x, int16 y from the image bottom.
constexpr int PolygonPointSize = 4;

/// A text behind its length byte, in a field of `size` bytes with the length byte.
QString FieldText(const QByteArray& record, int at, int size) {
    // The length byte is capped to the field, so a bad one cannot reach into the next field: 200
    // in a field of 65 bytes reads 64 characters.
    const int length = std::min<int>(std::uint8_t(record[at]), size - 1);
    return FromAnsi(QByteArrayView(record).sliced(at + 1, length));
}

/// The 6-byte real: byte 0 the exponent biased by 129 (0 is the value 0), bytes 1-5 a 39-bit fraction with an
/// implied leading 1 and the sign in the top bit of byte 5.
double Real48(const QByteArray& bytes) {
    if (bytes.size() < SingleParamSize || std::uint8_t(bytes[0]) == 0) return 0;
    std::uint64_t fraction = 0;
    // Byte 5 is the most significant, so it goes in first. Exponent byte 130 with 0x40 in byte 5
    // and zeros elsewhere gives the fraction 0.5, the mantissa 1.5 and the value 1.5 * 2 = 3.
    for (int i = 5; i >= 1; --i) fraction = fraction << 8 | std::uint8_t(bytes[i]);
    const bool negative = (fraction >> 39) & 1;
    fraction &= (std::uint64_t(1) << 39) - 1;
    const double mantissa = 1 + double(fraction) / double(std::uint64_t(1) << 39);
    const double value = std::ldexp(mantissa, int(std::uint8_t(bytes[0])) - 129);
    return negative ? -value : value;
}

// Which stored fields make up a projection's parameter block. P1P2 and P3P4 are the first and
// second half of ConicParams, P1P4 is all four, and T1T5 is TmParams.
enum class LegacyParams { None, Zone, Utm, Single, P1P2, P3P4, P1P4, T1T5 };

struct TLegacyProjection {
    int Code;
    LegacyParams Params;
};

/// Each code is the type code of its projection.
constexpr TLegacyProjection LegacyProjections[] = {
    {0, LegacyParams::Utm},   {1, LegacyParams::None},   {2, LegacyParams::None},    {3, LegacyParams::None},
    {4, LegacyParams::Zone},  {5, LegacyParams::Single}, {6, LegacyParams::None},    {7, LegacyParams::P1P2},
    {8, LegacyParams::P3P4},  {9, LegacyParams::T1T5},   {10, LegacyParams::None},   {11, LegacyParams::P1P4},
    {12, LegacyParams::Zone}, {13, LegacyParams::Zone},  {14, LegacyParams::None},   {15, LegacyParams::None},
    {16, LegacyParams::None}, {17, LegacyParams::P3P4},  {18, LegacyParams::Zone},   {19, LegacyParams::P1P4},
    {20, LegacyParams::None}, {21, LegacyParams::P3P4},  {22, LegacyParams::Single}, {23, LegacyParams::None},
    {24, LegacyParams::P3P4}, {25, LegacyParams::P3P4},  {26, LegacyParams::None},   {27, LegacyParams::Zone},
    {36, LegacyParams::None}, {39, LegacyParams::Zone},  {40, LegacyParams::None},   {41, LegacyParams::None},
};

bool IsProbedImage(const QString& path) {
    // A .KAP chart is not in this list, so it keeps the image size from its record, to which its
    // polygon points also refer.
    static const QStringList extensions{".GIF", ".JPG", ".JPEG", ".PCX", ".PNG", ".TIF", ".TIFF"};
    return extensions.contains(ExtensionOf(path), Qt::CaseInsensitive);
}

/// The size of the image file, empty when it cannot be told.
QSize ProbeImageSize(const QString& path) {
    if (!IsProbedImage(path) || QFileInfo(path).size() <= 0) return {};
    QSize size = QImageReader(path).size();
    // A TIFF that the Qt reader cannot size gets a second try through its header. For other types
    // the invalid size goes back as it is, with a width of -1 that the caller's test turns down.
    if (!size.isValid() && (HasExtension(path, ".TIF") || HasExtension(path, ".TIFF"))) {
        try {
            size = TTiffFile(path, TiffMode::HeaderOnly).Size();
        } catch (const ECorvane&) {
            return {};
        }
    }
    return size;
}

}  // namespace

void TCvn2Map::ReadRecord(const QByteArray& record) {
    // This one check covers the fixed offsets below, the last of which ends at byte 818.
    if (record.size() < LegacyRecordSize) throw EBadData("Short legacy map record");
    ByteReader in(record);
    FileName = FieldText(record, FileNameAt, FileNameSize);
    Name = FieldText(record, NameAt, NameSize);
    Description = FieldText(record, DescriptionAt, DescriptionSize);
    LegacyProjectionCode = in.Seek(ProjectionAt).I16();
    // No seek is needed: the two bytes of the projection code end at 296, where the corners start.
    for (QPoint& corner : Corners) {
        const int x = in.I16();
        corner = {x, in.I16()};
    }
    DatumName = FieldText(record, DatumNameAt, DatumNameSize);
    in.Seek(DatumParamsAt);
    DeltaA = in.F64();
    DeltaF = in.F64();
    DeltaX = in.F64();
    DeltaY = in.F64();
    DeltaZ = in.F64();
    Zone = in.Seek(ZoneAt).I16();
    SouthernHemisphere = in.Seek(SouthAt).U8() != 0;
    for (int i = 0; i < 3; ++i) {
        // The extra 1 steps over the entry's unused byte. The second entry's x is therefore at 494
        // + 17 + 1 = 512.
        in.Seek(RefPixelsAt + i * RefPixelStride + 1);
        rawPixels_[2 * i] = in.F64();
        rawPixels_[2 * i + 1] = in.F64();
    }
    in.Seek(RefLatLonsAt);
    for (TLatLong& location : RefLatLons) {
        location.Latitude = in.F64();
        location.Longitude = in.F64();
    }
    SingleParameter = record.mid(SingleParamAt, SingleParamSize);
    // One seek serves three groups that follow each other: two sizes of 4 bytes end at 731, four
    // doubles at 763, and then come the five TmParams.
    in.Seek(ImageSizeAt);
    ImageWidth = in.I32();
    ImageHeight = in.I32();
    for (double& p : ConicParams) p = in.F64();
    for (double& t : TmParams) t = in.F64();
    PolygonCount = in.Seek(PolygonCountAt).I16();
    PolygonOffset = in.Seek(PolygonOffsetAt).I32();
    UpperName = Name.toUpper();
    // Still counted from the image bottom here. PrepareGeoreference turns y round, so ImageHeight
    // has to be read before that call.
    for (int i = 0; i < 3; ++i) RefPixels[i] = {rawPixels_[2 * i], rawPixels_[2 * i + 1]};
    PrepareGeoreference(true);
}

// An empty result stands for no polygon, an unreadable file or a bad offset alike, and the caller
// then uses the corners.
std::vector<TDoublePoint> TCvn2Map::ReadPolygonFile() const {
    QFile file(PolyFileName);
    if (PolygonCount <= 0 || PolygonOffset < 0 || !file.open(QIODevice::ReadOnly)) return {};
    if (!file.seek(PolygonOffset)) return {};
    const QByteArray bytes = file.read(qint64(PolygonCount) * PolygonPointSize);
    ByteReader in(bytes);
    std::vector<TDoublePoint> points;
    // A file that ends early gives the points that are complete; a partial last point is dropped.
    while (in.Remaining() >= PolygonPointSize) {
        const double x = in.I16();
        const double y = in.I16();
        points.push_back({x, ImageHeight - y});
    }
    return points;
}

std::unique_ptr<TProjection> TCvn2Map::MakeProjection() const {
    // The code 0x0104 is looked up as 4. A code that the table lacks, such as 28, throws, and
    // LoadFromFile then leaves the map out.
    const int code = LegacyProjectionCode & 0xFF;
    const auto* entry = std::ranges::find(LegacyProjections, code, &TLegacyProjection::Code);
    if (entry == std::end(LegacyProjections)) throw ECorvane(Translate("G01550", "Unknown Projection"));
    auto projection = std::make_unique<TProjection>(static_cast<ProjectionType>(code));
    ByteWriter block;
    const auto doubles = [&block](auto first, auto last) {
        for (auto p = first; p != last; ++p) block.F64(*p);
    };
    // The fields are written in the order and width in which the projection takes them, so a
    // change here must agree with SetParamBlock. The Utm block is 4 + 1 + 1 bytes.
    switch (entry->Params) {
        case LegacyParams::None: break;
        case LegacyParams::Zone: block.I32(Zone); break;
        case LegacyParams::Utm: block.I32(Zone).I8(0).Bool(SouthernHemisphere); break;
        case LegacyParams::Single: block.F64(Real48(SingleParameter)); break;
        case LegacyParams::P1P2: doubles(ConicParams.begin(), ConicParams.begin() + 2); break;
        case LegacyParams::P3P4: doubles(ConicParams.begin() + 2, ConicParams.end()); break;
        case LegacyParams::P1P4: doubles(ConicParams.begin(), ConicParams.end()); break;
        case LegacyParams::T1T5: doubles(TmParams.begin(), TmParams.end()); break;
    }
    projection->SetParamBlock(block.Data());
    projection->SetDatum(Datum);
    return projection;
}

// Expects the y of RefPixels to count from the image bottom and leaves it counting from the top,
// so a second call needs the values turned back first. Pass true for convertPositions only while
// RefLatLons are still on the map's own datum, since they are converted in place.
void TCvn2Map::PrepareGeoreference(bool convertPositions) {
    Polygon.clear();
    if (HasExtension(FileName, ".KAP") && QFileInfo::exists(PolyFileName)) Polygon = ReadPolygonFile();
    if (Polygon.empty()) {
        // The last two corners change places so that the border runs round the map. Corners stored
        // row by row, as (0,0), (100,0), (0,80), (100,80), would otherwise form a crossed figure.
        for (const int i : {0, 1, 3, 2}) Polygon.push_back({double(Corners[i].x()), double(Corners[i].y())});
    }
    for (TDoublePoint& pixel : RefPixels) pixel.Y = ImageHeight - pixel.Y;
    Datum = TDatum::ThreeParameter(DatumName, DeltaA, DeltaF, {DeltaX, DeltaY, DeltaZ});
    if (convertPositions) {
        for (TLatLong& location : RefLatLons) location = Datum.ToWGS84(location);
    }
    // Cleared first so that a failure in MakeProjection leaves no projection of the earlier state;
    // the conversions then throw instead of using it.
    Projection.reset();
    Projection = MakeProjection();
    std::vector<TCvnCalibration::TTiePoint> ties;
    for (int i = 0; i < 3; ++i) ties.push_back({Projection->LatLonToXY(RefLatLons[i]), RefPixels[i]});
    Calibration.ClearFit();
    Calibration.Calibrate(ties);
    // The ground distance between the middle pixel and its right neighbour. This has to come after
    // the calibration, which both conversions use.
    const double x = ImageWidth / 2, y = ImageHeight / 2;
    MetresPerPixel = GreatCircleDistanceBearing(PixelXYToLatLon(x, y), PixelXYToLatLon(x + 1, y)).Distance;
}

void TCvn2Map::ScaleToImageSize(int width, int height) {
    // A zero size in the record would be a divisor below, so such a map stays as it was read.
    if (ImageWidth == 0 || ImageHeight == 0) return;
    const double fx = double(width) / ImageWidth, fy = double(height) / ImageHeight;
    for (TDoublePoint& pixel : RefPixels) {
        pixel.X = Round(pixel.X * fx);
        // Turns y back to count from the bottom, using the old height, because PrepareGeoreference
        // turns it again. With the height going from 1000 to 500, y = 200 becomes 400 here and 500
        // - 400 = 100 there, half of the old value.
        pixel.Y = Round((ImageHeight - pixel.Y) * fy);
    }
    for (QPoint& corner : Corners) corner = {Round(corner.x() * fx), Round(corner.y() * fy)};
    ImageWidth = width;
    ImageHeight = height;
    // False because RefLatLons are already on WGS84; a second conversion would shift them again.
    PrepareGeoreference(false);
}

TDoublePoint TCvn2Map::LatLonToPixel(const TLatLong& position) const {
    if (!Projection) throw ECvnCalibration("Invalid Calibration Data");
    return Calibration.XYToPixel(Projection->LatLonToXY(position));
}

TLatLong TCvn2Map::PixelToLatLon(const TDoublePoint& pixel) const {
    if (!Projection) throw ECvnCalibration("Invalid Calibration Data");
    return Projection->XYToLatLon(Calibration.PixelToXY(pixel), true);
}

// A position that the projection or the calibration refuses counts as outside, and so does one
// that gives an infinite or NaN pixel.
bool TCvn2Map::ContainsLatLon(const TLatLong& position) const {
    try {
        const TDoublePoint pixel = LatLonToPixel(position);
        return std::isfinite(pixel.X) && std::isfinite(pixel.Y) && PointInBorder(pixel.X, pixel.Y);
    } catch (const ECorvane&) {
        return false;
    }
}

// Even-odd test: counts the border edges crossed by a ray from the point towards smaller x. With
// fewer than three border points the image rectangle decides.
bool TCvn2Map::PointInBorder(double x, double y) const {
    const auto count = std::ssize(Polygon);
    if (count < 3) return x >= 0 && x < ImageWidth && y >= 0 && y < ImageHeight;
    // Indexes wrap at both ends, so -1 is the last point. The added count is needed because %
    // keeps the sign of a negative index.
    const auto at = [&](std::ptrdiff_t i) { return Polygon[std::size_t((i % count + count) % count)]; };
    bool inside = false;
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        const TDoublePoint start = at(i), end = at(i + 1);
        if (start.X > x && end.X > x) continue;
        if (y < std::min(start.Y, end.Y) || y > std::max(start.Y, end.Y)) continue;
        // Used for a horizontal edge on the ray: the border passes through the ray only if the
        // points before and after the edge lie on different sides of it.
        const bool oppositeSides = (at(i - 1).Y - y) * (at(i + 2).Y - y) < 0;
        if (start.Y != end.Y) {
            // An edge that ends on the ray is left to the next edge, which starts there, so that
            // the shared corner is not counted twice.
            if (y == end.Y) continue;
            if (y != start.Y || x <= start.X) {
                // For the edge (10,0) to (10,20) and the point (15,5) the crossing is at 10, left
                // of the point, so the state flips.
                const double crossing = start.X + (y - start.Y) * (end.X - start.X) / (end.Y - start.Y);
                if (crossing < x) inside = !inside;
            } else if ((at(i - 1).Y - y) * (end.Y - y) < 0) {
                inside = !inside;
            }
        } else {
            if (x >= std::min(start.X, end.X) && x <= std::max(start.X, end.X)) return true;
            if (x > start.X && oppositeSides) inside = !inside;
        }
    }
    return inside;
}

double TCvn2Map::NorthAngleAt(int x, int y) const {
    const TLatLong p = PixelXYToLatLon(x, y);
    // Projects a point slightly north of the pixel and measures the direction to it in the image,
    // since north can differ from place to place on one map.
    const TLatLong q = GreatCircleDestination(p, 10, 0);
    const TDoublePoint pixel = LatLonToPixel(q);
    const double dx = pixel.X - x, dy = y - pixel.Y;
    constexpr double Degrees = 180 / std::numbers::pi;
    // atan covers only half a turn, so the downward half adds 180. North at 3 right and 3 up gives
    // 45, at 3 right and 3 down -45 + 180 = 135. The results run from -90 to 270.
    if (dy > 0) return std::atan(dx / dy) * Degrees;
    if (dy < 0) return std::atan(dx / dy) * Degrees + 180;
    return dx > 0 ? 90 : -90;
}

// The middle of the border's bounding box, which can lie outside a border of irregular shape. x
// from 10 to 110 and y from 20 to 220 give (60, 120).
QPoint TCvn2Map::GetCenterPixel() const {
    if (Polygon.size() <= 2) return {ImageWidth / 2, ImageHeight / 2};
    int left = Round(Polygon[0].X), right = left, top = Round(Polygon[0].Y), bottom = top;
    for (const TDoublePoint& point : Polygon) {
        left = std::min(left, Round(point.X));
        right = std::max(right, Round(point.X));
        top = std::min(top, Round(point.Y));
        bottom = std::max(bottom, Round(point.Y));
    }
    return {(left + right) / 2, (top + bottom) / 2};
}

TDoublePoint TCvn2Map::GetPolyPoint(int index) const {
    if (index < 0 || index >= GetPolyPointCount()) throw ECorvane(Translate("G01540", "Invalid Polygon Index"));
    return Polygon[std::size_t(index)];
}

void TCvn2Lib::LoadFromFile(const QString& path) {
    QFile file(path);
    // A missing file returns before Clear and keeps the maps already loaded, whereas a file that
    // exists but cannot be opened leaves the library empty.
    if (!file.exists()) return;
    PolyFileName = QDir(FolderOf(path)).filePath("Poly.Cvn");
    if (const auto found = FindPath(PolyFileName)) PolyFileName = *found;
    Clear();
    if (!file.open(QIODevice::ReadOnly)) return;
    for (;;) {
        const QByteArray record = file.read(LegacyRecordSize);
        if (record.size() < LegacyRecordSize) break;
        // A name of length zero marks a record to pass over; reading goes on with the next one.
        if (record[NameAt] == 0) continue;
        try {
            auto map = std::make_unique<TCvn2Map>();
            // Must be set before ReadRecord, which already looks for the polygon file while it
            // georeferences.
            map->PolyFileName = PolyFileName;
            map->ReadRecord(record);
            const QString image = FindPath(map->FileName).value_or(map->FileName);
            // Also runs when the sizes agree; the reference pixels are then only rounded to whole
            // pixels.
            if (const QSize size = ProbeImageSize(image); size.width() > 0 && size.height() != 0) {
                map->ScaleToImageSize(size.width(), size.height());
            }
            // Added only once all steps have succeeded, so a map that throws on the way is
            // destroyed and never appears in the list.
            Maps.push_back(std::move(map));
        } catch (const ECorvane&) {
            // A map that cannot be georeferenced is left out; the rest of the library is read.
        }
    }
}

TCvn2Map* TCvn2Lib::GetMap(int index) const {
    return index >= 0 && index < GetCount() ? Maps[std::size_t(index)].get() : nullptr;
}

TCvnMapInfo LegacyMapRecord(const TCvn2Map& map) {
    if (!map.Projection) throw ECvnCalibration("Invalid Calibration Data");
    TCvnMapInfo record;
    record.FileName = map.FileName;
    record.SetName(map.Name);
    record.InfoText = map.Description;
    record.Datum = map.Datum;
    record.SetProjection(*map.Projection);
    // Hands over the fitted coefficients themselves. The reference points below are rounded to
    // whole pixels, so a new fit from them could differ slightly.
    record.Calibration.LoadFromString(map.Calibration.SaveToString());
    for (const TDoublePoint& point : map.Polygon)
        record.BorderPolygon.push_back({.X = Round(point.X), .Y = Round(point.Y)});
    for (int i = 0; i < 3; ++i) {
        record.RefPoints.push_back({map.RefLatLons[i].Latitude, map.RefLatLons[i].Longitude, Round(map.RefPixels[i].X),
                                    Round(map.RefPixels[i].Y)});
    }
    record.ComputeResolution();
    return record;
}

QString FindLegacyLibraryFile() {
    const QString ini =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath("Corvane.ini");
    const auto found = FindPath(ini);
    if (!found) return {};
    QSettings settings(*found, QSettings::IniFormat);
    QString folder = settings.value("Config/LibDir").toString();
    // Without this check an empty folder would make QDir look in the current directory.
    if (folder.isEmpty()) return {};
    folder.replace('\\', '/');
    return FindPath(QDir(folder).filePath("index.cvn")).value_or(QString());
}
