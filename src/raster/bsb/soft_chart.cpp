/*
 * Reads a NOS chart description and the text header of the raster file it names. TSoftChartGeo
 * opens a section at each bracketed line and hands the lines below it to the newest section, which
 * stores them by key. A "bitmap" line makes the section load the raster's header through
 * TSoftChartNos, which joins continued lines into records and parses them by keyword. An ECorvane
 * thrown on the way, from the raster header too, ends only the description line that caused it,
 * and what was stored before it stays.
 */
#include "raster/bsb/soft_chart.h"

#include <QRegularExpression>

#include <map>

#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/stored_text.h"
#include "raster/bsb/chart_text.h"

namespace {

using TSection = TSoftChartSection;

// Lies below every valid latitude and longitude, so an unreadable corner can be told from a real
// 0. A corner whose line is absent keeps the member's initial 0 instead.
constexpr double NoAngle = -181;

// Keys here and in NumberKeys must be lower case, because ParseLine lowers a key before looking it
// up.
const std::map<QString, QString TSection::*> TextKeys = {
    {"source", &TSection::Source},
    {"country", &TSection::Country},
    {"province/state", &TSection::ProvinceState},
    {"id", &TSection::Id},
    {"name", &TSection::Name},
    {"source edition", &TSection::SourceEdition},
    {"last update", &TSection::LastUpdate},
    {"date published", &TSection::DatePublished},
    {"depth units", &TSection::DepthUnits},
    {"sounding datum", &TSection::SoundingDatum},
    {"datum", &TSection::Datum},
    {"projection", &TSection::Projection},
};

struct TNumberKey {
    double TSection::*Field;
    /// For a value that is not a number.
    double Fallback = 0;
};

const std::map<QString, TNumberKey> NumberKeys = {
    {"latitude offset", {&TSection::LatitudeOffset}},
    {"longitude offset", {&TSection::LongitudeOffset}},
    {"skew angle", {&TSection::SkewAngle}},
    {"resolution", {&TSection::Resolution}},
    {"magnetic declination", {&TSection::MagneticDeclination}},
    {"magnetic declination change", {&TSection::MagneticDeclinationChange}},
    {"ul latitude", {&TSection::ULLatitude, NoAngle}},
    {"ul longitude", {&TSection::ULLongitude, NoAngle}},
    {"lr latitude", {&TSection::LRLatitude, NoAngle}},
    {"lr longitude", {&TSection::LRLongitude, NoAngle}},
};

// The size is tested first so that the index is in range. "vertex1" matches the stem "vertex",
// "vertex" alone does not; only the first character after the stem is checked.
bool IsNumberedKey(const QString& key, const QString& stem) {
    return key.size() > stem.size() && key.startsWith(stem) && key[stem.size()].isDigit();
}

/// All before the first row, which the first entry of the row index points at.
QString ReadNosText(const QString& path) {
    const TInputFile file(path);
    const auto offsetAt = [&file](qint64 place) { return ByteReader(file.ReadAt(place, 4), ByteOrder::Big).U32(); };
    // The last four bytes give the place of the row index, and its first entry the place of the
    // first row. In a file of 1000 bytes, bytes 996 to 999 may give 900 and bytes 900 to 903 then
    // 300, so the text is bytes 0 to 299.
    const qint64 firstRow = offsetAt(offsetAt(file.Size() - 4));
    return FromAnsi(file.ReadAt(0, std::min(firstRow, LongestChartText)));
}

}  // namespace

void TSoftChartNos::LoadFromFile(const QString& path) {
    static const QRegularExpression LineEnd("[\\x00\\r\\n]");
    PaletteCount = 0;
    const QString text = ReadNosText(path);
    const qsizetype end = text.indexOf(EndOfChartText);
    QString pending;
    for (const QString& line : text.left(end).split(LineEnd, Qt::SkipEmptyParts)) {
        if (line.startsWith(RecordContinuation)) {
            pending += line.mid(RecordContinuation.size());
        } else {
            // A record is complete only when the next one starts, so each new line pushes out the
            // one before it. The first push hands over an empty record, which matches no keyword.
            ParseRecord(std::exchange(pending, line));
        }
    }
    // Without the end mark the text may have been cut off inside the last record, so that record
    // is parsed only when the mark was found.
    if (end >= 0) ParseRecord(pending);
}

void TSoftChartNos::ParseRecord(const QString& record) {
    const QString keyword = record.left(RecordKeywordSize).toUpper();
    const QString body = record.mid(RecordKeywordSize).trimmed();
    if (record.startsWith('!')) {
        if (Comment.isEmpty()) Comment = record.mid(1);
    } else if (keyword == "NOS/") {
        ParseItems(body);
    } else if (keyword == "VER/") {
        Version = static_cast<float>(RequireNumber(body));
    } else if (keyword == "OST/") {
        OstValue = RequireInteger(body);
    } else if (keyword == "IFM/") {
        const int bits = RequireInteger(body);
        // Checked before the shift below, which sizes the palette: 4 bits give 16 black entries.
        // RGB/ records count only after this one, since ParseColour passes over an index outside
        // the palette.
        if (bits < 1 || bits > RunBits) throw ECorvane("Invalid NOS file");
        BitsPerPixel = bits;
        Palette.fill(qRgb(0, 0, 0), 1 << bits);
    } else if (keyword == "RGB/") {
        ParseColour(body);
    }
}

void TSoftChartNos::ParseItems(const QString& body) {
    for (const auto& [key, value] : SplitHeaderItems(body)) {
        if (key == "NA") ChartName = value;
        if (key == "DA") DateText = value;
        if (key == "TI") TitleText = value;
        if (key == "DU") DrawingUnits = RequireInteger(value);
        if (key == "RA") {
            const QSize size = ParseRasterSize(value);
            Width = size.width();
            Height = size.height();
        }
    }
}

void TSoftChartNos::ParseColour(const QString& body) {
    // value() gives an empty text for a missing field, so a short record does not index past the
    // list.
    const auto number = [fields = body.split(',')](int field) { return RequireInteger(fields.value(field)); };
    const int index = number(0);
    if (index < 0 || index >= Palette.size()) return;
    Palette[index] = qRgb(number(1), number(2), number(3));
    // Colours may come in any order and leave gaps: indexes 1, 5 and 3 give a count of 6.
    PaletteCount = std::max(PaletteCount, index + 1);
}

void TSoftChartSection::ParseLine(const QString& line) {
    if (!line.contains('=')) return;
    const QString key = line.section('=', 0, 0).trimmed().toLower();
    // Takes all after the first '=', so "name=A=B" keeps the value "A=B".
    const QString value = line.section('=', 1).trimmed();
    if (const auto text = TextKeys.find(key); text != TextKeys.end()) {
        this->*text->second = value;
    } else if (const auto number = NumberKeys.find(key); number != NumberKeys.end()) {
        this->*number->second.Field = ParseDouble(value).value_or(number->second.Fallback);
    } else if (key == "bitmap") {
        LoadRasterHeader(value);
    } else if (key == "type") {
        IsNavigation = value.toUpper() == "NAVIGATION";
    } else if (key == "order") {
        Order = ParseInt(value).value_or(-1);
    } else if (key == "scale") {
        Scale = ParseInt(value).value_or(0);
    } else if (key == "magnetic declination date") {
        // The value is a year alone and is stored as its 1 January.
        MagneticDeclinationDate = ToDateTime(QDate(ParseInt(value).value_or(0), 1, 1));
    } else if (IsNumberedKey(key, "vertex")) {
        ParseVertex(value);
    } else if (IsNumberedKey(key, "point")) {
        ParsePoint(value);
    }
}

void TSoftChartSection::LoadRasterHeader(const QString& name) {
    // The name is taken relative to the description's folder, so FileName must be set before any
    // line is parsed; TSoftChartGeo sets it when it creates the section.
    const auto path = JoinInside(QFileInfo(FileName).absolutePath(), name);
    if (!path) throw ECorvane("Invalid NOS file");
    // Set before the header is read, so the section still names its raster when the header turns
    // out to be bad.
    BitmapFile = FindPath(*path).value_or(*path);
    if (!RasterHeader) RasterHeader.emplace();
    RasterHeader->LoadFromFile(BitmapFile);
}

// Latitude comes first here, unlike in ParsePoint.
void TSoftChartSection::ParseVertex(const QString& value) {
    Vertices.push_back({RequireNumber(value.section(' ', 0, 0)), RequireNumber(value.section(' ', 1))});
}

/// Longitude, latitude, y, x.
void TSoftChartSection::ParsePoint(const QString& value) {
    const QStringList fields = value.split(' ', Qt::SkipEmptyParts);
    if (fields.size() < 4) throw ECorvane("Invalid reference point");
    // For "-75.5 36.25 100 200" the pixel is x 200, y 100 and the position latitude 36.25,
    // longitude -75.5. All four numbers are converted before the point is added, so a bad one
    // leaves no partial point.
    const QPoint pixel(RequireInteger(fields[3]), RequireInteger(fields[2]));
    Points.push_back({{RequireNumber(fields[1]), RequireNumber(fields[0])}, PointToDoublePoint(pixel)});
}

void TSoftChartGeo::LoadFromFile(const QString& path) {
    // Looked up before Clear, because `path` may refer to this object's own FileName, which Clear
    // empties.
    const auto found = FindPath(path);
    Clear();
    if (!found) return;
    FileName = *found;
    for (const QString& line : SplitLines(FromAnsi(ReadWholeFile(FileName, LongestChartText)))) {
        ParseLine(QString(line).remove(EndOfChartText).trimmed());
    }
}

void TSoftChartGeo::ParseLine(const QString& line) {
    if (line.startsWith('[') && line.endsWith(']')) {
        Sections.push_back({.FileName = FileName, .SectionName = line.sliced(1, line.size() - 2)});
    } else if (!Sections.empty()) {
        try {
            Sections.back().ParseLine(line);
        } catch (const ECorvane&) {
            // The other lines may still make a usable chart.
        }
    }
}
