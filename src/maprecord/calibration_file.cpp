/*
 * Reads the text file that places an image on the earth and makes a projection from what it says.
 * LoadFromJprFile goes over the same lines several times: keyed header lines first, then the
 * numbered point lines, and last the six bare numbers that may stand at the top. The order
 * matters, because reference points are converted with the datum, which is final only after all
 * header lines and the shift. CreateProjection afterwards works from the stored fields alone.
 */
#include "maprecord/calibration_file.h"

#include <QHash>

#include "geodesy/datums/datum_registry.h"
#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/shared_grids.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/stored_text.h"

namespace {

// 16 times 1,048,576, which is 16,777,216 bytes.
constexpr qint64 FileSizeLimit = 16 << 20;
/// Two characters and '='.
constexpr qsizetype KeySize = 3;

// The order in which the six lines stand in the file, which goes down the columns of the two
// equations: the second line is D, not B, and the two offsets C and F come last.
constexpr std::array CoefficientOrder{&TTiffTFW::A, &TTiffTFW::D, &TTiffTFW::B,
                                      &TTiffTFW::E, &TTiffTFW::C, &TTiffTFW::F};

// Keys are held in upper case with their '=', the form in which ParseHeaderLine looks them up. A
// further number needs only a field and an entry here.
const QHash<QString, double TTiffTFW::*> NumberKeys{
    {"PP=", &TTiffTFW::ParamPP},  {"P1=", &TTiffTFW::Param1},  {"P2=", &TTiffTFW::Param2}, {"P3=", &TTiffTFW::Param3},
    {"P4=", &TTiffTFW::Param4},   {"P5=", &TTiffTFW::Param5},  {"P6=", &TTiffTFW::Param6}, {"ST=", &TTiffTFW::ShiftLat},
    {"SN=", &TTiffTFW::ShiftLon}, {"SR=", &TTiffTFW::ValueSR}, {"SK=", &TTiffTFW::ValueSK}};

const QHash<QString, QString TTiffTFW::*> TextKeys{{"CR=", &TTiffTFW::RightsNotice}, {"NM=", &TTiffTFW::MapName},
                                                   {"DU=", &TTiffTFW::DepthUnits},   {"IT=", &TTiffTFW::ImageType},
                                                   {"CU=", &TTiffTFW::TextCU},       {"SU=", &TTiffTFW::TextSU},
                                                   {"ED=", &TTiffTFW::TextED}};

struct TNamedProjection {
    const char* Name;
    ProjectionType Type;
    /// A national grid, which brings its datum.
    const TProjection& (*Grid)() = nullptr;
};

// Names are compared whole, without regard to case. The last four are the grids that also set the
// datum.
constexpr TNamedProjection NamedProjections[] = {
    {"UTM", ProjectionType::UTM},
    {"Mercator", ProjectionType::Mercator},
    {"Lambert Conformal Conic", ProjectionType::Lambert},
    {"Polyconic", ProjectionType::Polyconic},
    {"Transverse Mercator", ProjectionType::TM},
    {"Equirectangular", ProjectionType::EquidistantCylindrical},
    {"Cassini", ProjectionType::Cassini},
    {"Finnish KKJ", ProjectionType::FinnKKJ, FinnishKkjGridProjection},
    {"Finnish YKJ", ProjectionType::FinnYKJ, FinnishYkjGridProjection},
    {"Swedish", ProjectionType::Swedish, SwedishGridProjection},
    {"Sweden SWEREF 99 TM", ProjectionType::SweRef99, Sweref99GridProjection},
};

QStringList ReadLines(const QString& path) {
    // Blank lines and comment lines go here, so that ParseCoefficients can take the first six
    // lines left by their index.
    QStringList lines = SplitLines(DecodeTextFile(ReadWholeFile(path, FileSizeLimit)));
    lines.removeIf([](const QString& line) { return line.trimmed().isEmpty() || line.startsWith("//"); });
    return lines;
}

// A number in a point must be readable, or the whole load fails. Header numbers are treated more
// mildly and become 0.
template <class T>
T PointValue(const std::optional<T>& value) {
    if (!value) throw EBadData("Invalid JPR File");
    return *value;
}

// Splits what follows the first '='. "RP1=60.5,24.9,100,200" gives four values. The comma
// separates values here, so it cannot serve as a decimal sign as it can in the six coefficients.
// Empty fields are counted, and fail later when they are read as numbers.
QStringList PointValues(const QString& line, qsizetype count, const char* whenTooFew) {
    const QStringList values = line.section('=', 1).split(',');
    if (values.size() != count) throw EBadData(values.size() < count ? whenTooFew : "Invalid JPR File");
    return values;
}

TLatLong LocationOf(const QString& latitude, const QString& longitude) {
    return {PointValue(ParseDouble(latitude)), PointValue(ParseDouble(longitude))};
}

QPoint PixelOf(const QString& x, const QString& y) {
    return {PointValue(ParseInt(x)), PointValue(ParseInt(y))};
}

}  // namespace

void TTiffTFW::LoadFromJprFile(const QString& path) {
    const auto found = FindPath(path);
    // Thrown before Reset, so a missing file leaves the object as it was. A damaged point is met
    // after it, and then Valid is still false and FileName empty.
    if (!found) throw EFileError(path + ": File not found.");
    Reset();
    // The file's base name stands in until an NM= line with a value replaces it.
    MapName = BaseNameOf(path);

    const QStringList lines = ReadLines(*found);
    for (const QString& line : lines) ParseHeaderLine(line);
    // Waits for the whole header, since a DM= or PR= line after the shift would otherwise
    // overwrite the result. The shift is entered with its signs turned: ST=0.5 and SN=-1 give -0.5
    // and 1. Only the name is carried over from the former datum.
    if (ShiftLat != 0 || ShiftLon != 0) {
        TDatum shifted;
        shifted.Name = Datum.Name;
        shifted.SetLatLonShift({-ShiftLat, -ShiftLon});
        Datum = shifted;
    }
    // The points come second, since the datum may be named anywhere.
    for (const QString& line : lines) ParsePointLine(line.trimmed());

    // Must come before ParseCoefficients, which can set Valid but never clears it.
    Valid = ProjectionCode != ProjectionType::None;
    ParseCoefficients(lines);
    FileName = path;
}

// Takes all six numbers or none, so a half-read set never reaches the fields. A file that begins
// with a keyed line stops at the first one and keeps its coefficients at 0. A list that is too
// short gives empty texts instead of an index error. "0,5" is read as 0.5.
void TTiffTFW::ParseCoefficients(const QStringList& lines) {
    std::array<double, CoefficientOrder.size()> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto value = ParseDouble(lines.value(i).replace(',', '.'));
        if (!value) return;
        values[i] = *value;
    }
    for (std::size_t i = 0; i < values.size(); ++i) this->*CoefficientOrder[i] = values[i];
    Valid = true;
}

// Sees every line, also coefficients and points, and passes over those whose first three
// characters are no known key. A key without a value leaves the field as it was; of two lines with
// the same key, the later one counts.
void TTiffTFW::ParseHeaderLine(const QString& line) {
    const QString key = line.left(KeySize).toUpper();
    const QString value = line.mid(KeySize).trimmed();
    if (value.isEmpty()) return;

    // An unknown key gives a null member pointer, which tests as false and leads on to the next
    // table.
    if (const auto number = NumberKeys.value(key)) {
        this->*number = ParseDouble(value).value_or(0);
    } else if (const auto text = TextKeys.value(key)) {
        this->*text = value;
    } else if (key == "SC=") {
        Scale = ParseInt(value).value_or(0);
    } else if (key == "PR=") {
        ParseProjection(value);
    } else if (key == "ZN=") {
        ParseZone(value);
    } else if (key == "DM=") {
        if (const TDatum* datum = DatumOfName(value)) Datum = *datum;
    } else if (key == "ET=" || key == "DT=") {
        (key == "ET=" ? DateET : DateDT) = ParseDate(value);
    }
}

void TTiffTFW::ParseProjection(const QString& name) {
    // An unknown name thus also cancels a projection named earlier.
    ProjectionCode = ProjectionType::None;
    for (const TNamedProjection& known : NamedProjections) {
        if (name.compare(known.Name, Qt::CaseInsensitive) != 0) continue;
        ProjectionCode = known.Type;
        // The datum is set on the spot, so the later line wins: PR=Swedish followed by DM=WGS84
        // ends with WGS84, the other way round with the grid's own datum.
        if (known.Grid) Datum = known.Grid().GetDatum();
    }
}

// "33V" gives zone 33 and letter V, "33" gives 33 and no letter. When the number cannot be read,
// the letter is dropped too. The text must not be empty, which ParseHeaderLine has made sure of.
void TTiffTFW::ParseZone(const QString& text) {
    const bool hasLetter = !text.back().isDigit();
    const auto zone = ParseInt(hasLetter ? text.chopped(1) : text);
    Zone = zone.value_or(0);
    ZoneLetter = zone && hasLetter ? text.back().toLatin1() : '\0';
}

void TTiffTFW::ParsePointLine(const QString& line) {
    // A point's key has a digit in third place and '=' after it, as in "RP1=", where '=' is at
    // index 3; in "SC=" it is at 2. A line without '=' gives -1 and is left out as well. This test
    // must come first, because it guarantees that the third character exists.
    if (line.indexOf('=') < KeySize || !line[KeySize - 1].isDigit()) return;
    // The point's number is not read; points are kept in the order of their lines.
    const QString kind = line.left(2).toUpper();
    if (kind == "RP") {
        const QStringList values = PointValues(line, 4, "Invalid Reference Point In JPR File");
        const TLatLong location = Datum.ToWGS84(LocationOf(values[0], values[1]));
        const QPoint pixel = PixelOf(values[2], values[3]);
        RefPoints.push_back({location.Latitude, location.Longitude, pixel.x(), pixel.y()});
    } else if (kind == "VP" || kind == "VG") {
        const QStringList values = PointValues(line, 2, "Invalid Polygon Point in JPR File");
        if (kind == "VP") {
            PolygonPixels.push_back(PixelOf(values[0], values[1]));
        } else {
            PolygonLatLon.push_back(LocationOf(values[0], values[1]));
        }
    }
}

std::unique_ptr<TProjection> TTiffTFW::CreateProjection() const {
    if (ProjectionCode == ProjectionType::None) return nullptr;
    // Letters A to M mark the southern half in UTM, N and later the northern. "33V" is therefore
    // north and "33k" south, and a zone without a letter counts as north.
    const QChar band = QChar::fromLatin1(ZoneLetter).toUpper();
    // The numbering does not follow the usual order: P3 is the northing and P4 the easting. A
    // scale factor of 0, which is also what a file without P2= leaves, becomes 1, since 0 would
    // shrink the map to a point.
    const TProjectionParams params{.LatitudeOfOrigin = Param1,
                                   .CentralMeridian = ParamPP,
                                   .FirstParallel = Param5,
                                   .SecondParallel = Param6,
                                   .ScaleFactor = Param2 == 0 ? 1 : Param2,
                                   .FalseEasting = Param4,
                                   .FalseNorthing = Param3,
                                   .Zone = Zone,
                                   .Row = ZoneLetter,
                                   .South = band >= u'A' && band <= u'M'};
    return std::make_unique<TProjection>(ProjectionCode, params, &Datum);
}

const TDatum* TTiffTFW::DatumOfName(const QString& name) {
    static const QHash<QString, GridDatumId> ShortNames{
        {"WGS84", GridDatumId::Wgs84}, {"NAD27", GridDatumId::Nad27}, {"NAD83", GridDatumId::Nad83}};
    // The short names are looked up in normalised form, so new entries must be written in that
    // form. The registry gets the name as it was given.
    const auto known = ShortNames.find(NormalizeDatumName(name));
    return known != ShortNames.end() ? &GridDatum(*known) : DatumRegistry().FindDatum(name);
}

TDateTime TTiffTFW::ParseDate(const QString& text) {
    constexpr int EarliestYear = 1000;
    const QStringList parts = text.split('/');
    if (parts.size() != 3) return 0;
    const auto part = [&](int index) { return ParseInt(parts[index]).value_or(0); };
    // "24/12/1999" is accepted, while "24/12/99" gives 0, because a year below 1000 is not
    // completed to a century.
    return part(2) >= EarliestYear ? ToDateTime(QDate(part(2), part(1), part(0))) : 0;
}
