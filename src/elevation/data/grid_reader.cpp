/*
 * Opens elevation grids and answers heights by latitude and longitude. Open picks the route by
 * extension: text grids are parsed in OpenTextGrid, while SRTM tiles get a header and world file
 * made up from their size and name, and so share the parsers of a .BIL grid. The parsers fill the
 * fields, Validate sets defaults and checks them, and LoadData fills the one sample vector that
 * sampleKind_ names. GetElevation works with rows counted from the south, which GetCell maps to
 * the stored order from the north. In the layout, byte order and unit fields, 0 means not given
 * and 1 not recognised.
 */
#include "elevation/data/grid_reader.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>

#include "platform/byte_stream.h"
#include "platform/compression.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/paths.h"

namespace {

constexpr qint64 Srtm3Size = 2884802;   // 1201 x 1201 x 2
constexpr qint64 Srtm1Size = 25934402;  // 3601 x 3601 x 2
// Four bytes of tag and an eight-byte number; the packed data starts right after them.
constexpr int HgzHeadSize = 12;
// A text grid is read whole; beyond this it is taken as damaged.
constexpr qint64 TextGridLimit = 1LL << 30;

const QString InvalidDataText = QStringLiteral("Error Parsing BIL Files : Invalid Data");

[[noreturn]] void Fail(const QString& reason) {
    throw EBILLibrary("Error Parsing BIL Files : " + reason);
}

/// The first word: the text before the first blank. A line that begins with a blank has none.
QString FirstWord(const QString& line) {
    const qsizetype blank = line.indexOf(' ');
    return blank < 0 ? line : line.left(blank);
}

/// The keyword and the first word of the trimmed rest. Only blanks separate words.
std::pair<QString, QString> SplitLine(const QString& line) {
    const QString keyword = FirstWord(line);
    return {keyword, FirstWord(line.mid(keyword.size()).trimmed())};
}

// Refuses infinities and NaN as well as bad text, so a header value or text sample is finite by
// the time it is compared.
double ToDouble(const QString& text) {
    const auto value = ParseDouble(QStringView(text).trimmed());
    if (!value || !std::isfinite(*value)) throw EBILLibrary(InvalidDataText);
    return *value;
}

int ToInt(const QString& text) {
    const auto value = ParseInt(QStringView(text).trimmed());
    if (!value) throw EBILLibrary(InvalidDataText);
    return *value;
}

// Latin-1 maps each byte to one character, so stray bytes in a comment or name cannot make the
// decoding fail.
QString ReadText(const QString& path) {
    return QString::fromLatin1(ReadWholeFile(path, TextGridLimit));
}

// Blank lines are dropped at the end only: ParseWorldFile goes by line number, so a blank line in
// the middle must keep its place.
QStringList LinesOf(const QString& text) {
    QStringList lines = text.split('\n');
    for (QString& line : lines) {
        if (line.endsWith('\r')) line.chop(1);
    }
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.pop_back();
    return lines;
}

// Describes a tile in the words of a .HDR so that ParseHeader can set it up: 1201 samples give
// 2402 bytes to a row. It names no no-data value, so a tile's voids are told by their size alone
// in GetCell and GetElevation.
QString SrtmHeader(int size) {
    const int rowBytes = size * 2;
    return QString(
               "BYTEORDER M\r\nLAYOUT BIL\r\nNROWS %1\r\nNCOLS %1\r\nNBANDS 1\r\nNBITS 16\r\nBANDROWBYTES %2\r\n"
               "TOTALROWBYTES %2\r\nBANDGAPBYTES 0\r\n")
        .arg(size)
        .arg(rowBytes);
}

QString SrtmWorldFile(int size, const TLatLong& corner) {
    // A tile's outer samples lie on whole degrees: 1201 samples span 1200 steps of 1/1200 degree.
    // The first centre is therefore one degree north of the named corner; N45E006 starts at
    // latitude 46, longitude 6.
    const QString step = size == 1201 ? "0.0008333333333333" : "0.0002777777777777";
    return QString("%1\r\n0\r\n0\r\n-%1\r\n%2\r\n%3\r\n")
        .arg(step)
        .arg(corner.Longitude, 0, 'f', 8)
        .arg(corner.Latitude + 1, 0, 'f', 8);
}

/// The unpacked size of an ".HGZ": 0 when its head is not there.
qint64 HgzUnpackedSize(const QString& path) {
    QFile file(path);
    // A result of 0 matches neither tile size, so Open answers null for such a file.
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray head = file.read(HgzHeadSize);
    if (head.size() < HgzHeadSize || !head.startsWith(".HGT")) return 0;
    // Only the low 32 bits of the number count as the size.
    return static_cast<qint64>(ByteReader(head).Skip(4).U64() & 0xFFFFFFFFu);
}

/// The south-west corner of a tile named like N45E006, or nothing.
std::optional<TLatLong> SrtmCorner(const QString& path) {
    const QString name = BaseNameOf(path).toUpper();
    static const QRegularExpression pattern("^([NS])(\\d\\d)([E-W])(\\d\\d\\d)$");
    const auto match = pattern.match(name);
    if (!match.hasMatch()) return std::nullopt;
    // S12W077 gives latitude -12 and longitude -77.
    const double latitude = match.captured(2).toInt() * (match.captured(1) == "S" ? -1 : 1);
    const double longitude = match.captured(4).toInt() * (match.captured(3) == "W" ? -1 : 1);
    return TLatLong{latitude, longitude};
}

// Reverses the bytes of each sample in place. Working on raw bytes lets floats go the same way as
// integers: 01 2C, first read as 0x2C01, becomes 0x012C, which is 300.
template <class T>
void SwapAll(std::vector<T>& values) {
    for (T& value : values) {
        auto raw = std::bit_cast<std::array<char, sizeof(T)>>(value);
        std::reverse(raw.begin(), raw.end());
        value = std::bit_cast<T>(raw);
    }
}

template <class T>
void Fill(std::vector<T>& values, std::size_t count, const QByteArray& bytes, bool bigEndian) {
    // Fewer samples than the grid holds would answer heights that are not there.
    if (static_cast<std::size_t>(bytes.size()) < count * sizeof(T)) throw EBadData("Short read");
    // Surplus bytes are ignored. Swapping for big-endian data alone takes the host to be
    // little-endian.
    values.resize(count);
    std::memcpy(values.data(), bytes.constData(), count * sizeof(T));
    if (bigEndian && sizeof(T) > 1) SwapAll(values);
}

}  // namespace

/// Reads a text grid whole: keyword lines, then the values row after row from the north, split on any white space.
std::unique_ptr<TGridElevation> TGridElevation::OpenTextGrid(const QString& path, bool loadSamples) {
    auto grid = std::make_unique<TGridElevation>();
    grid->folder_ = FolderOf(path);
    grid->dataFile_ = path;
    // Without a "NODATA_value" line the format's own void marker holds.
    grid->noData_ = TextGridNoData;
    const QStringList lines = LinesOf(ReadText(path));
    // The header is keyword lines up to the first line of numbers; ESRI grids give five or six of them.
    qsizetype first = 0;
    bool centred = false;
    for (; first < lines.size(); ++first) {
        const QStringList words = lines[first].simplified().split(' ');
        // A number or a lone word ends the header, so a grid with one value to a line is
        // recognised too. Keywords not listed below are passed over.
        if (words.size() < 2 || ParseDouble(words[0])) break;
        const QString keyword = words[0].toLower();
        const QString& value = words[1];
        if (keyword == "ncols") {
            grid->columns_ = ToInt(value);
        } else if (keyword == "nrows") {
            grid->rows_ = ToInt(value);
        } else if (keyword == "xllcorner" || keyword == "xllcenter") {
            // With the centre keyword this holds the centre of the lower-left cell and not its
            // edge; `half` below allows for that.
            grid->westEdge_ = ToDouble(value);
            centred = keyword == "xllcenter";
        } else if (keyword == "yllcorner" || keyword == "yllcenter") {
            grid->southEdge_ = ToDouble(value);
        } else if (keyword == "cellsize") {
            grid->rowSpacing_ = grid->columnSpacing_ = std::abs(ToDouble(value));
        } else if (keyword == "nodata_value") {
            // Rounded to float like the samples, so that the equality test below holds for a
            // marker such as -9999.9, which no float stores exactly.
            grid->noData_ = static_cast<float>(ToDouble(value));
        }
    }
    // A text grid without both of its counts has no shape at all, and its rows are named first.
    if (grid->rows_ <= 0 || grid->columns_ <= 0) Fail("Invalid Number Of Rows");
    // GridUnset lies outside the range of longitudes, so it can stand for a missing line. An unset
    // spacing is negative as well and fails the last test.
    if (grid->westEdge_ == GridUnset || grid->southEdge_ == GridUnset || grid->rowSpacing_ <= 0)
        Fail("Invalid Geo Data");
    // Turns the lower-left corner into sample centres: with yllcorner 45, cell size 0.5 and 4
    // rows, half is 0.25 and the north centre is 45 + 0.25 + 3 x 0.5 = 46.75.
    const double half = centred ? 0 : grid->rowSpacing_ / 2;
    grid->westCentre_ = grid->westEdge_ + half;
    grid->northCentre_ = grid->southEdge_ + half + (grid->rows_ - 1) * grid->rowSpacing_;
    grid->fileSize_ = QFileInfo(path).size();
    grid->layout_ = 3;
    // Text grids do not pass through Validate, so an unknown height unit is refused and the
    // decimetre scale set here.
    grid->ReadVerticalUnits(path);
    const auto count = static_cast<std::size_t>(grid->rows_) * static_cast<std::size_t>(grid->columns_);
    // Each value takes two characters at least, so the text bounds what the header may claim: a grid that could never
    // be read is refused as its header is, and not only when its heights are first asked for.
    const auto characters = std::accumulate(lines.begin() + first, lines.end(), std::size_t{0},
                                            [](std::size_t sum, const QString& line) { return sum + line.size() + 1; });
    // Two lines "1 2 3" and "4 5 6" count 12 characters with their line ends, which admits up to 7
    // values, so a claim of 6 passes.
    if (count > characters / 2 + 1) Fail("Invalid File Size");
    // sampleKind_ is still None here, so a grid opened for its extent answers every height query
    // with GridNoData.
    if (!loadSamples) return grid;

    grid->float32_.reserve(count);
    static const QRegularExpression blanks("\\s+");
    // Line breaks need not match rows: values are taken in reading order until the grid is full,
    // and text after that is not looked at.
    for (qsizetype i = first; i < lines.size() && grid->float32_.size() < count; ++i) {
        for (const QString& word : lines[i].split(blanks, Qt::SkipEmptyParts)) {
            if (grid->float32_.size() == count) break;
            const auto value = static_cast<float>(ToDouble(word));
            grid->float32_.push_back(grid->noData_ && value == *grid->noData_ ? GridNoData : value);
        }
    }
    if (grid->float32_.size() < count) Fail("Invalid File Size");
    grid->sampleKind_ = SampleKind::Float32;
    // The markers are in place now; the no-data value itself is no longer compared.
    grid->noData_.reset();
    return grid;
}

std::unique_ptr<TGridElevation> TGridElevation::Open(const QString& path, bool loadSamples) {
    const QString extension = ExtensionOf(path).toUpper();
    if (extension == ".GRD" || extension == ".ASC") {
        if (!QFileInfo(path).isFile()) return nullptr;
        return OpenTextGrid(path, loadSamples);
    }
    auto grid = std::make_unique<TGridElevation>();
    grid->folder_ = FolderOf(path);
    const bool srtm = extension == ".HGT" || extension == ".HGZ";
    const QString dataPath = srtm ? path : ChangeExtension(path, ".BIL");
    const auto companion = [&](const QString& wanted) { return FindCompanion(path, wanted); };
    if (srtm) {
        if (!QFileInfo(path).isFile()) return nullptr;
        grid->compressed_ = extension == ".HGZ";
        // The size of a packed file says nothing of the grid's shape, so the unpacked size from
        // its head is compared instead.
        const qint64 size = grid->compressed_ ? HgzUnpackedSize(path) : QFileInfo(path).size();
        const int samples = size == Srtm3Size ? 1201 : size == Srtm1Size ? 3601 : 0;
        const auto corner = SrtmCorner(path);
        // The size gives the resolution and the name gives the place; a tile lacking either cannot
        // be laid out.
        if (!samples || !corner) return nullptr;
        grid->ParseHeader(SrtmHeader(samples));
        grid->ReadVerticalUnits(path);
        grid->ParseWorldFile(SrtmWorldFile(samples, *corner), dataPath);
    } else {
        const auto header = companion(".HDR");
        const auto data = FindPath(dataPath);
        if (!header || !data) return nullptr;
        grid->ParseHeader(ReadText(*header));
        // The projection has to be read before the world file, since ParseWorldFile divides by
        // 3600 when the units are arc seconds.
        if (const auto projection = companion(".PRJ")) {
            grid->ParseProjection(ReadText(*projection));
        } else {
            grid->horizontalUnits_ = grid->verticalUnits_ = 2;
        }
        // Coming after the header, a world file overrides the position and spacing given there.
        if (const auto world = companion(".BLW")) grid->ParseWorldFile(ReadText(*world), dataPath);
    }
    if (grid->layout_ == 0) grid->layout_ = 3;
    if (grid->layout_ == 2 || srtm) {
        grid->dataFile_ = FindPath(dataPath).value_or(dataPath);
    } else {
        const QString bare = ChangeExtension(path, "");
        grid->dataFile_ = FindPath(bare).value_or(bare);
    }
    // Validate checks or derives the sample size from this, so it has to be set first. A missing
    // file has size 0 and is refused there.
    grid->fileSize_ = QFileInfo(grid->dataFile_).size();
    grid->Validate();
    if (loadSamples) {
        // Only a failure to load the samples becomes null; errors in the header or geometry have
        // already left as exceptions.
        try {
            grid->LoadData(grid->dataFile_);
        } catch (const ECorvane&) {
            return nullptr;
        }
    }
    return grid;
}

void TGridElevation::ParseHeader(const QString& text) {
    for (const QString& line : LinesOf(text)) {
        const auto [keyword, value] = SplitLine(line);
        // The keyword is empty for a blank line and for one that begins with a blank; both are
        // skipped.
        if (keyword.isEmpty()) continue;
        const QString key = keyword.toUpper();
        if (key == "BYTEORDER") {
            // 2 is big-endian, 3 little-endian and 1 any other word, which Validate refuses.
            byteOrder_ =
                value.compare("M", Qt::CaseInsensitive) == 0 || value.compare("MSBFIRST", Qt::CaseInsensitive) == 0 ? 2
                : value.compare("I", Qt::CaseInsensitive) == 0                                                      ? 3
                                                                                                                    : 1;
            continue;
        }
        if (key == "LAYOUT") {
            layout_ = value.compare("BIL", Qt::CaseInsensitive) == 0 ? 2 : 1;
            continue;
        }
        // BYTEORDER and LAYOUT are handled before this test, so an empty value there counts as not
        // recognised. For the keywords below it leaves the field as it was.
        if (value.isEmpty()) continue;
        // NBITS goes into sampleBytes_ still in bits; Validate turns it into bytes.
        if (key == "NROWS")
            rows_ = ToInt(value);
        else if (key == "NCOLS")
            columns_ = ToInt(value);
        else if (key == "NBITS")
            sampleBytes_ = ToInt(value);
        else if (key == "ULXMAP")
            westCentre_ = ToDouble(value);
        else if (key == "ULYMAP")
            northCentre_ = ToDouble(value);
        else if (key == "XDIM")
            columnSpacing_ = std::abs(ToDouble(value));
        else if (key == "YDIM")
            rowSpacing_ = std::abs(ToDouble(value));
        else if (key == "CELLSIZE")
            rowSpacing_ = columnSpacing_ = std::abs(ToDouble(value));
        else if (key == "XLLCORNER")
            westEdge_ = ToDouble(value);
        else if (key == "YLLCORNER")
            southEdge_ = ToDouble(value);
        else if (key == "NODATA" || key == "NODATA_VALUE")
            noData_ = ToDouble(value);
    }
    // The corner of the lower-left cell, where given, places the grid.
    if (westEdge_ != GridUnset && columnSpacing_ != GridUnset) westCentre_ = westEdge_ + columnSpacing_ / 2;
    // Waits for the end of the loop because the lines may come in any order and this needs both
    // rows and spacing: 45 + (4 - 0.5) x 0.5 = 46.75. A corner overrides the ULXMAP or ULYMAP
    // value.
    if (southEdge_ != GridUnset && rowSpacing_ != GridUnset) northCentre_ = southEdge_ + (rows_ - 0.5) * rowSpacing_;
}

void TGridElevation::ParseProjection(const QString& text) {
    for (const QString& line : LinesOf(text)) {
        const auto [keyword, value] = SplitLine(line);
        const QString upper = value.toUpper();
        // Unlike header keywords, these two match only in this exact case. Vertical code 2 is
        // metres, 3 decimetres and 1 anything else, which is refused later; without the line the
        // earlier value stays.
        if (keyword == "Zunits") {
            verticalUnits_ = upper == "METER" || upper == "METERS" ? 2 : upper == "DECIMETER" ? 3 : 1;
        } else if (keyword == "Units") {
            horizontalUnits_ = upper == "DD" ? 2 : upper == "DS" ? 3 : upper == "METERS" ? 4 : 1;
        }
    }
}

void TGridElevation::ReadVerticalUnits(const QString& path) {
    // The tile's or grid's own georeference is in degrees whatever the file says of horizontal units: only its height
    // unit is taken.
    horizontalUnits_ = verticalUnits_ = 2;
    if (const auto projection = FindCompanion(path, ".PRJ")) {
        ParseProjection(ReadText(*projection));
        // The .PRJ may have asked for arc seconds, and ParseWorldFile would then divide a tile's
        // degrees by 3600.
        horizontalUnits_ = 2;
    }
    if (verticalUnits_ == 1) Fail("Unknown Data");
    // A stored 1234 then reads as 123.4 metres.
    if (verticalUnits_ == 3) heightScale_ = 0.1;
}

void TGridElevation::ParseWorldFile(const QString& text, const QString& dataPath) {
    const QStringList lines = LinesOf(text);
    const QString error = dataPath + ": Error Parsing File";
    if (lines.size() < 6) throw EBILLibrary(error);
    const auto number = [&](int index) {
        const auto value = ParseDouble(QStringView(lines[index]).trimmed());
        if (!value) throw EBILLibrary(error);
        return *value;
    };
    // The lines are the column step, two terms that are not used, the row step, and the longitude
    // and latitude of the north-west sample's centre. The row step is usually negative, as rows
    // run south; only its magnitude is kept.
    columnSpacing_ = std::abs(number(0));
    rowSpacing_ = std::abs(number(3));
    westCentre_ = number(4);
    northCentre_ = number(5);
    // Arc seconds become degrees: a step of 3 turns into about 0.000833 and a longitude of 21600
    // into 6.
    if (horizontalUnits_ == 3) {
        for (double* value : {&columnSpacing_, &rowSpacing_, &westCentre_, &northCentre_}) {
            // Validate finds GridUnset by exact equality, so a value that holds it must not be
            // scaled.
            if (std::abs(*value - GridUnset) >= 1) *value /= 3600;
        }
    }
}

void TGridElevation::Validate() {
    if (folder_.isEmpty()) Fail("Invalid Directory Name");
    if (dataFile_.isEmpty()) Fail("Invalid File");
    if (rows_ <= 0) Fail("Invalid Number Of Rows");
    if (columns_ <= 0) Fail("Invalid Number Of Columns");
    if (fileSize_ == 0) Fail("Invalid File Size");
    if (northCentre_ == GridUnset || westCentre_ == GridUnset || rowSpacing_ == GridUnset ||
        columnSpacing_ == GridUnset || rowSpacing_ <= 0 || columnSpacing_ <= 0) {
        Fail("Invalid Geo Data");
    }
    // Whatever is still 0 gets its default: float samples, big-endian order, heights in metres.
    if (layout_ == 0) layout_ = 3;
    if (byteOrder_ == 0) byteOrder_ = 2;
    if (verticalUnits_ == 0) verticalUnits_ = 2;
    // Both counts are positive by now, so the product can serve as a divisor. It is taken in 64
    // bits, as 50000 x 50000 is already beyond a 32-bit int.
    const qint64 sampleCount = static_cast<qint64>(rows_) * columns_;
    if (sampleBytes_ != 0) {
        // 16 bits become 2 bytes, and 2 x 1201 x 1201 = 2884802 must then equal the file size. A
        // packed tile is exempt because fileSize_ is its packed size.
        sampleBytes_ /= 8;
        if (!compressed_ && sampleBytes_ * sampleCount != fileSize_) Fail("Invalid NBITS Data");
    } else {
        // Without a sample size the file's size gives it, and a size that no whole sample size gives is no grid of
        // this header: its heights would all fail later, and silently.
        if (!compressed_ && fileSize_ % sampleCount != 0) Fail("Invalid NBITS Data");
        // 400 bytes for 10 x 10 samples give 4 bytes each.
        sampleBytes_ = static_cast<int>(fileSize_ / sampleCount);
    }
    // Unlike 0, a word that was present but not recognised gets no default.
    if (layout_ == 1 || byteOrder_ == 1 || verticalUnits_ == 1) Fail("Unknown Data");
    if (verticalUnits_ == 3) heightScale_ = 0.1;
}

void TGridElevation::LoadData(const QString& dataPath) {
    const auto count = static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_);
    // Layout 3 is read as four-byte floats whatever sampleBytes_ says; data too short for that
    // fails in Fill.
    if (layout_ == 3) {
        sampleKind_ = SampleKind::Float32;
    } else if (layout_ == 2 && (sampleBytes_ == 1 || sampleBytes_ == 2 || sampleBytes_ == 4)) {
        sampleKind_ = sampleBytes_ == 1 ? SampleKind::Int8 : sampleBytes_ == 2 ? SampleKind::Int16 : SampleKind::Int32;
    } else {
        return;  // No sample type: the grid answers no heights.
    }
    const std::size_t bytesWanted = count * (sampleKind_ == SampleKind::Int8    ? 1
                                             : sampleKind_ == SampleKind::Int16 ? 2
                                                                                : 4);
    // The packed length does not follow from the grid's shape, so a packed tile is read under the
    // general limit.
    QByteArray bytes = ReadWholeFile(dataPath, compressed_ ? TextGridLimit : static_cast<qint64>(bytesWanted) + 1);
    if (compressed_) {
        // Has to come before `sliced`, which requires its offset to lie within the data.
        if (bytes.size() < HgzHeadSize) throw EBadData("Short read");
        bytes = Bzip2Unpack(QByteArrayView(bytes).sliced(HgzHeadSize), static_cast<qsizetype>(bytesWanted));
    }
    const bool big = byteOrder_ == 2;
    switch (sampleKind_) {
        case SampleKind::Float32: Fill(float32_, count, bytes, big); break;
        case SampleKind::Int8: Fill(int8_, count, bytes, big); break;
        case SampleKind::Int16: Fill(int16_, count, bytes, big); break;
        case SampleKind::Int32: Fill(int32_, count, bytes, big); break;
        case SampleKind::None: break;
    }
}

double TGridElevation::GetCell(int column, int rowFromSouth) const {
    if (column < 0 || column >= columns_ || rowFromSouth < 0 || rowFromSouth >= rows_) return GridNoData;
    // Row 0 is the southernmost here, but the samples begin in the north: in a 1201 x 1201 tile,
    // row 0 and column 0 give index 1200 x 1201 = 1441200.
    const std::size_t index = static_cast<std::size_t>(rows_ - rowFromSouth - 1) * columns_ + column;
    const auto sample = [index](const auto& samples) {
        return index < samples.size() ? static_cast<double>(samples[index]) : GridNoData;
    };
    double value = GridNoData;
    switch (sampleKind_) {
        case SampleKind::Int16: value = sample(int16_); break;
        case SampleKind::Float32: value = sample(float32_); break;
        case SampleKind::Int8: value = sample(int8_); break;
        case SampleKind::Int32: value = sample(int32_); break;
        case SampleKind::None: return GridNoData;
    }
    // A float grid holds its void as the nearest float, which the header's decimal may not be to the letter.
    const bool isVoid = noData_ && (value == *noData_ || (sampleKind_ == SampleKind::Float32 &&
                                                          static_cast<float>(value) == static_cast<float>(*noData_)));
    // Leaves before the scaling, because -9999 x 0.1 = -999.9 would pass for a height. The limit
    // below keeps stored values of -32767 and -32768 unscaled for the same reason.
    if (isVoid) return GridNoData;
    // Voids keep their stored marker; only heights are scaled.
    return value > GridNoData + 1 ? value * heightScale_ : value;
}

int TGridElevation::RowOf(double latitude) const {
    return Round((latitude - (northCentre_ - (rows_ - 1) * rowSpacing_)) / rowSpacing_);
}

int TGridElevation::ColumnOf(double longitude) const {
    return Round((longitude - westCentre_) / columnSpacing_);
}

double TGridElevation::GetElevation(double latitude, double longitude) const {
    if (sampleKind_ == SampleKind::None || !std::isfinite(latitude) || !std::isfinite(longitude)) return GridNoData;
    if (interpolation_ == GridInterpolation::Nearest) return GetCell(ColumnOf(longitude), RowOf(latitude));
    // Taking off half a step before rounding gives the row at or south of the position instead of
    // the nearest: 1.9 becomes 1.4 and so row 1. Columns work alike towards the west.
    int r0 = RowOf(latitude - rowSpacing_ / 2);
    int c0 = ColumnOf(longitude - columnSpacing_ / 2);
    // -1 and the last index are let through: up to about one step outside the outermost samples,
    // the edge row or column serves as both neighbours.
    if (r0 < -1 || r0 >= rows_ || c0 < -1 || c0 >= columns_) return GridNoData;
    int r1 = r0 + 1;
    if (r0 == -1)
        r0 = r1 = 0;
    else if (r0 == rows_ - 1)
        r1 = r0;
    int c1 = c0 + 1;
    if (c0 == -1)
        c0 = c1 = 0;
    else if (c0 == columns_ - 1)
        c1 = c0;
    // The order is north-west, north-east, south-west, south-east; the weights at the end rely on
    // it.
    std::array<double, 4> samples{GetCell(c0, r1), GetCell(c1, r1), GetCell(c0, r0), GetCell(c1, r0)};
    double sum = 0;
    int usable = 0;
    for (const double sample : samples) {
        if (sample > -32766) sum += sample, ++usable;
    }
    if (usable == 0) return GridNoData;
    // Voids take the mean of the usable corners: 10, 20 and 30 put 20 in the fourth, so a height
    // near a void is still answered.
    if (usable < 4) {
        for (double& sample : samples) {
            // The negated test also catches a NaN sample, which the sum above left out.
            if (!(sample > -32766)) sample = sum / usable;
        }
    }
    const double southLatitude = northCentre_ - (rows_ - 1 - r0) * rowSpacing_;
    const double westLongitude = westCentre_ + c0 * columnSpacing_;
    // When both columns are the same, the paired samples are equal and the weight does not change
    // the result.
    const double wx = c0 == c1 ? 1 : (longitude - westLongitude) / columnSpacing_;
    const double wy = r0 == r1 ? 1 : (latitude - southLatitude) / rowSpacing_;
    const auto [a, b, c, d] = samples;
    // With a, b, c, d of 100, 200, 300, 400, wx 0.25 and wy 0.5, the west side gives 200, the east
    // side 300, and the result is 200 x 0.75 + 300 x 0.25 = 225.
    return (a * wy + c * (1 - wy)) * (1 - wx) + (b * wy + d * (1 - wy)) * wx;
}
