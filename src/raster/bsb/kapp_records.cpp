/*
 * Fills a chart header from the text that leads a KAP file. ParseKappText joins continued lines
 * into records, then gives comments to ParseComment and the rest to the parser that RecordParsers
 * has for the keyword; unknown keywords are passed over. Corrections wait until all records are
 * read, because they combine several of them: first the datum shift, then the sign of a polyconic
 * meridian, judged by the shifted points. Numbers the chart cannot do without throw EBadData,
 * while faults in others give 0 or drop the record.
 */
#include "raster/bsb/kapp_records.h"

#include <map>

#include "platform/numbers.h"
#include "platform/stored_text.h"
#include "raster/bsb/chart_text.h"
#include "raster/bsb/kapp_header.h"

namespace {

using THeader = TBSBKappHeader;

constexpr int ColourCount = 256;
constexpr double ArcSecondsPerDegree = 3600;

/// Joins continuation lines to their records.
QStringList SplitRecords(const QString& text) {
    QStringList records;
    for (const QString& line : SplitLines(text)) {
        // A continuation with nothing above it starts a record of its own, as there is none to
        // extend.
        if (records.isEmpty() || !line.startsWith(RecordContinuation)) {
            records << line;
            continue;
        }
        const QString rest = line.mid(RecordContinuation.size());
        // A key and "=" at the start mean a new item, which needs a comma before it; other text
        // carries on the last value. "KNP/SC=50000" and "PR=MERCATOR" are joined by a comma,
        // "BSB/NA=North" and "Bay" by a space.
        const bool startsItem = rest.size() > 2 && rest[2] == '=';
        if (!records.back().endsWith(',')) records.back() += startsItem ? ',' : ' ';
        records.back() += rest;
    }
    return records;
}

/// The first `count` comma-separated fields; nothing unless each is a number.
std::optional<std::vector<double>> ParseNumbers(const QString& text, int count) {
    const QStringList fields = text.split(',');
    std::vector<double> numbers;
    for (int i = 0; i < count; ++i) {
        // value() gives an empty text for a field that is not there, where an index past the end
        // would be an error.
        const auto number = ParseDouble(fields.value(i));
        if (!number) return std::nullopt;
        numbers.push_back(*number);
    }
    return numbers;
}

void ParseBsbRecord(THeader& header, const QString& body) {
    for (const auto& [key, value] : SplitHeaderItems(body)) {
        if (key == "NA") header.ChartName = value;
        if (key == "NU") header.ChartNumber = value;
        if (key == "DU") header.DrawingUnits = RequireInteger(value);
        if (key == "RA") {
            const QSize size = ParseRasterSize(value);
            header.Width = size.width();
            header.Height = size.height();
        }
    }
}

void ParseKnpRecord(THeader& header, const QString& body) {
    // Keys lead to the header's fields through member pointers, so a further plain field needs
    // only an entry here or in Numbers.
    static const std::map<QString, QString THeader::*> Texts = {{"GD", &THeader::DatumName},
                                                                {"PR", &THeader::ProjectionName},
                                                                {"SP", &THeader::KnpSP},
                                                                {"UN", &THeader::DepthUnits},
                                                                {"SD", &THeader::SoundingDatum}};
    static const std::map<QString, double THeader::*> Numbers = {{"SC", &THeader::Scale},
                                                                 {"PP", &THeader::ProjectionParameter},
                                                                 {"PI", &THeader::ProjectionInterval},
                                                                 {"SK", &THeader::SkewAngle},
                                                                 {"DX", &THeader::KnpDX},
                                                                 {"DY", &THeader::KnpDY}};
    for (const auto& [key, value] : SplitHeaderItems(body)) {
        // Worked out for texts as well, where it is 0 and goes unused; a malformed number also
        // becomes 0 and does not stop the load.
        const double number = ParseDouble(value).value_or(0);
        if (Texts.contains(key)) header.*Texts.at(key) = value;
        if (Numbers.contains(key)) header.*Numbers.at(key) = number;
        // The comparison lets only the digits 1 to 9 through: "PP", "PI" and "PR" sort behind
        // "P9". P5 goes to element 5, and element 0 stays unused.
        if (key.size() == 2 && key >= "P1" && key <= "P9") header.ProjectionParams[key[1].digitValue()] = number;
    }
}

void ParseKnqRecord(THeader& header, const QString& body) {
    for (const auto& [key, value] : SplitHeaderItems(body)) {
        // These are used for a Lambert chart whose KNP/ record leaves both P5 and P6 at 0.
        if (key == "P2") header.KnqParallels[0] = ParseDouble(value).value_or(0);
        if (key == "P3") header.KnqParallels[1] = ParseDouble(value).value_or(0);
    }
}

/// Month/day/year; -1 for anything else.
TDateTime ParseEditionDate(const QString& text) {
    constexpr int FirstYearOfLastCentury = 50;
    // A missing or malformed field becomes -1, which the year test or the date's own check then
    // turns down.
    const auto field = [fields = text.split('/')](int index) { return ParseInt(fields.value(index)).value_or(-1); };
    int year = field(2);
    if (year < 0) return -1;
    // Two-digit years from 50 belong to the 1900s: 49 becomes 2049 and 50 becomes 1950. "7/4/98"
    // is 4 July 1998.
    if (year < 100) year += year < FirstYearOfLastCentury ? 2000 : 1900;
    const QDate date(year, field(0), field(1));
    return date.isValid() ? ToDateTime(date) : -1;
}

void ParseCedRecord(THeader& header, const QString& body) {
    for (const auto& [key, value] : SplitHeaderItems(body)) {
        if (key == "SE") header.SourceEdition = value;
        if (key == "RE") header.RasterEdition = value;
        if (key == "ED") header.EditionDate = ParseEditionDate(value);
    }
}

/// Index, red, green, blue. The day table fills the indices it skips with black; the dusk and night tables leave
/// them clear, so that the day colour, transformed, shows there.
template <QList<QRgb> THeader::*Table>
void ParseColourRecord(THeader& header, const QString& body) {
    const auto numbers = ParseNumbers(body, 4);
    const int index = numbers ? Round(numbers->front()) : -1;
    // A record without four numbers, or with an index outside 0 to 255, is dropped and the chart
    // still loads.
    if (index < 0 || index >= ColourCount) return;
    QList<QRgb>& table = header.*Table;
    // The table grows only as far as the index needs: index 5 in an empty table makes six entries,
    // of which 0 to 4 get the filler. Entries already there keep their colours.
    if (index >= table.size())
        table.resize(index + 1, Table == &THeader::ColorTable ? qRgb(0, 0, 0) : THeader::NoColour);
    table[index] = qRgb(Round((*numbers)[1]), Round((*numbers)[2]), Round((*numbers)[3]));
}

/// Number, x, y, latitude, longitude.
void ParseRefRecord(THeader& header, const QString& body) {
    // The section from the first comma on leaves out the point's number. The record has pixels
    // before the location, the point has them the other way round, hence the swapped indices.
    if (const auto numbers = ParseNumbers(body.section(',', 1), 4)) {
        header.RefPoints.push_back({{(*numbers)[2], (*numbers)[3]}, {(*numbers)[0], (*numbers)[1]}});
    }
}

void ParsePlyRecord(THeader& header, const QString& body) {
    // As with reference points, the corner's number is skipped and a malformed record is left out.
    if (const auto numbers = ParseNumbers(body.section(',', 1), 2)) {
        header.PolyPoints.push_back({(*numbers)[0], (*numbers)[1]});
    }
}

void ParseDtmRecord(THeader& header, const QString& body) {
    // Both shifts are in seconds of arc, so 36 becomes 0.01 degrees. A missing or malformed one
    // throws, since every position depends on it.
    header.DatumShiftLat = RequireNumber(body.section(',', 0, 0)) / ArcSecondsPerDegree;
    header.DatumShiftLon = RequireNumber(body.section(',', 1, 1)) / ArcSecondsPerDegree;
}

template <QString THeader::*Field>
void ParsePolynomialRecord(THeader& header, const QString& body) {
    // The first field is dropped and the coefficients stay text; an empty field later tells that
    // the chart has no such polynomial.
    header.*Field = body.section(',', 1);
}

// Keys are in upper case and as long as RecordKeywordSize, slash included; any other length would
// never match.
const std::map<QString, void (*)(THeader&, const QString&)> RecordParsers = {
    {"BSB/", ParseBsbRecord},
    {"KNP/", ParseKnpRecord},
    {"KNQ/", ParseKnqRecord},
    {"CED/", ParseCedRecord},
    {"RGB/", ParseColourRecord<&THeader::ColorTable>},
    {"DSK/", ParseColourRecord<&THeader::DuskTable>},
    {"NGT/", ParseColourRecord<&THeader::NightTable>},
    {"REF/", ParseRefRecord},
    {"PLY/", ParsePlyRecord},
    {"DTM/", ParseDtmRecord},
    {"WPX/", ParsePolynomialRecord<&THeader::WpxCoefficients>},
    {"WPY/", ParsePolynomialRecord<&THeader::WpyCoefficients>},
    {"PWX/", ParsePolynomialRecord<&THeader::PwxCoefficients>},
    {"PWY/", ParsePolynomialRecord<&THeader::PwyCoefficients>},
    {"VER/", [](THeader& header, const QString& body) { header.Version = RequireNumber(body); }},
    {"OST/", [](THeader& header, const QString& body) { header.OstValue = RequireInteger(body); }},
    {"IFM/", [](THeader& header, const QString& body) { header.BitsPerPixel = RequireInteger(body); }},
    {"CPH/", [](THeader& header, const QString& body) { header.CphValue = ParseDouble(body).value_or(0); }},
};

void ParseRecord(THeader& header, QString record) {
    while (record.endsWith(',')) record.chop(1);
    // Keywords match in either case. A line shorter than a keyword finds no parser and is ignored.
    const auto parser = RecordParsers.find(record.left(RecordKeywordSize).toUpper());
    if (parser != RecordParsers.end()) parser->second(header, record.mid(RecordKeywordSize));
}

void ParseComment(THeader& header, const QString& comment, bool& inNotice) {
    // The first comment with text is kept whatever it says. Later ones count only between the
    // notice marks, which are not stored themselves.
    if (header.Comment.isEmpty()) {
        header.Comment = comment;
    } else if (!inNotice) {
        inNotice = comment.startsWith("FILE-NOTICE-START", Qt::CaseInsensitive);
    } else if (comment.startsWith("FILE-NOTICE-END", Qt::CaseInsensitive)) {
        inNotice = false;
    } else {
        header.NoticeLines << comment;
    }
}

void ApplyDatumShift(THeader& header) {
    // The shift is added in place, so this must run just once for a header.
    const auto shift = [&header](TLatLong& location) {
        location.Latitude += header.DatumShiftLat;
        location.Longitude += header.DatumShiftLon;
    };
    for (TRefPoint& point : header.RefPoints) shift(point.Location);
    std::ranges::for_each(header.PolyPoints, shift);
}

/// Chart makers disagree on the sign of a polyconic chart's meridian, so the reference points decide it.
void MendPolyconicMeridian(THeader& header) {
    constexpr double EastEdgeOfAmericas = -30;
    if (header.ProjectionName.toUpper() != "POLYCONIC") return;
    const auto isWestern = [](const TRefPoint& point) { return point.Location.Longitude <= EastEdgeOfAmericas; };
    double& meridian = header.ProjectionParameter;
    // A meridian of 75 with all points near -80 becomes -75. When points lie on both sides of the
    // limit, the chart's own sign stays.
    if (std::ranges::all_of(header.RefPoints, isWestern)) {
        meridian = -std::abs(meridian);
    } else if (std::ranges::none_of(header.RefPoints, isWestern)) {
        meridian = std::abs(meridian);
    }
}

}  // namespace

void ParseKappText(const QString& text, TBSBKappHeader& header) {
    // Kept here because a notice runs over several comments, each handled by its own call.
    bool inNotice = false;
    for (const QString& untrimmed : SplitRecords(text)) {
        // Trimming has to wait until the records are joined, as leading spaces are what marks a
        // continuation.
        const QString record = untrimmed.trimmed();
        if (record.startsWith('!')) {
            ParseComment(header, record.mid(1), inNotice);
        } else {
            ParseRecord(header, record);
        }
    }
    // Only now is the shift certain, since DTM/ may stand behind the REF/ and PLY/ records it
    // applies to.
    ApplyDatumShift(header);
    MendPolyconicMeridian(header);
}
