#include "marine/grib/grib_record.h"

#include "core/geo/angles.h"
#include "core/translate.h"
#include "platform/byte_stream.h"

namespace {

constexpr QByteArrayView Magic = "GRIB";
constexpr int IndicatorSize = 8;
constexpr int LengthSize = 3;
constexpr int SupportedEdition = 1;
constexpr int LatLonGrid = 0;
constexpr int NotGiven = 0xFFFF;
constexpr int MaxBitsPerValue = 32;
constexpr double Millidegrees = 1000;
/// A constant field takes no room in the file, so that a few bytes may describe any grid: the cells of a file are
/// limited to those of a few global forecasts at a tenth of a degree (4 bytes each), and one more cell for each bit
/// of the file, which is what a field of values of one bit takes.
constexpr std::size_t CellsOfAnyFile = std::size_t{1} << 24;
constexpr std::size_t CellsOfAnyFileByte = 8;
constexpr std::size_t MaxCellsInFile = std::size_t{1} << 28;

enum SectionFlags { HasGridDescription = 0x80, HasBitmap = 0x40 };
enum ScanningMode { Westward = 0x80, Northward = 0x40, ColumnByColumn = 0x20 };
enum DataFlags { SphericalHarmonics = 0x80, ComplexPacking = 0x40 };
enum TimeRange { Average = 3, Accumulation, Difference, LongP1 = 10 };

struct TGridDescription {
    TGridShape Shape;
    int Scanning = 0;
};

int SignAndMagnitude(std::uint32_t raw, int bits) {
    const std::uint32_t sign = 1U << (bits - 1);
    return raw & sign ? -static_cast<int>(raw - sign) : static_cast<int>(raw);
}

/// A sign, an exponent of 16 in excess 64, and a fraction of 24 bits.
double IbmFloat(std::uint32_t raw) {
    const double size = std::ldexp(raw & 0xFFFFFF, 4 * (static_cast<int>(raw >> 24 & 0x7F) - 64) - 24);
    return raw >> 31 ? -size : size;
}

/// WMO code table 4.
double SecondsOfTimeUnit(int unit) {
    constexpr double Hour = 3600;
    constexpr std::pair<int, double> Units[] = {
        {0, 60},        {1, Hour},       {3, 30 * SecondsPerDay}, {4, 365 * SecondsPerDay}, {10, 3 * Hour},
        {11, 6 * Hour}, {12, 12 * Hour}, {13, Hour / 4},          {14, Hour / 2},           {254, 1}};
    const auto* found = std::ranges::find(Units, unit, &std::pair<int, double>::first);
    return found == std::end(Units) ? SecondsPerDay : found->second;
}

/// WMO code table 5.
int UnitsAhead(int range, int p1, int p2) {
    if (range <= Average) return p1;
    if (range == Accumulation || range == Difference) return p2;
    return range == LongP1 ? p1 << 8 | p2 : 0;
}

/// The section without its length, or as much of it as there is.
ByteReader NextSection(ByteReader& message) {
    const std::size_t length = std::max<std::size_t>(message.U24(), LengthSize) - LengthSize;
    return message.Slice(std::min(length, message.Remaining()));
}

/// Octets 13 to 25 of the product definition.
void ReadTimes(ByteReader& product, TCvnGRIBRecord& record) {
    const auto octets = product.View(13);
    const auto octet = [&](int number) -> int { return static_cast<std::uint8_t>(octets[number - 13]); };
    const QDate date((octet(25) - 1) * 100 + octet(13), octet(14), octet(15));
    const QTime time(octet(16), octet(17));
    if (!date.isValid() || !time.isValid())
        throw ECorvane(Translate("Grib.BadDate", "A forecast has an impossible date."));
    const QDateTime reference(date, time, Qt::UTC);
    record.ReferenceTime = ToDateTime(reference);
    record.ValidTime = ToDateTime(
        reference.addSecs(Round64(SecondsOfTimeUnit(octet(18)) * UnitsAhead(octet(21), octet(19), octet(20)))));
}

/// The corners give it more exactly than the stored step, which is rounded to a thousandth of a degree.
double StepOf(double span, int count, int stored) {
    if (count > 1 && span > 0) return span / (count - 1);
    return stored == NotGiven ? 0 : std::abs(SignAndMagnitude(stored, 16)) / Millidegrees;
}

TGridDescription ReadGridDescription(ByteReader in) {
    const auto degrees = [&in] { return SignAndMagnitude(in.U24(), 24) / Millidegrees; };
    const int kind = in.Skip(2).U8();
    const int columns = in.U16();
    const int rows = in.U16();
    if (kind != LatLonGrid || columns == NotGiven || rows == NotGiven) {
        throw ECorvane(Translate("Grib.UnsupportedProjection", "Unsupported projection"));
    }
    const TLatLong first{degrees(), degrees()};
    in.Skip(1);  // Resolution flags.
    const TLatLong last{degrees(), degrees()};
    const int longitudeStep = in.U16();
    const int latitudeStep = in.U16();
    const int scanning = in.U8();

    const double west = scanning & Westward ? last.Longitude : first.Longitude;
    const double east = scanning & Westward ? first.Longitude : last.Longitude;
    return {{rows, columns, std::min(first.Latitude, last.Latitude), NormalizeAzimuth(west + 180) - 180,
             StepOf(std::abs(last.Latitude - first.Latitude), rows, latitudeStep),
             StepOf(east < west ? east - west + 360 : std::min(east - west, 360.0), columns, longitudeStep)},
            scanning};
}

/// Gives the values of a data section with simple packing, and `Missing` once they run out.
class TUnpacker {
public:
    TUnpacker(ByteReader section, int decimalScale) : in_(std::move(section)) {
        const int flags = in_.U8();
        const double scale = std::pow(10.0, -decimalScale);
        step_ = std::ldexp(scale, SignAndMagnitude(in_.U16(), 16));
        base_ = IbmFloat(in_.U32()) * scale;
        width_ = in_.U8();
        if (flags & (SphericalHarmonics | ComplexPacking) || width_ > MaxBitsPerValue) {
            throw ECorvane(Translate("Grib.UnsupportedPacking", "Unsupported packing"));
        }
    }

    float Next() {
        for (; held_ < width_; held_ += 8) {
            if (in_.AtEnd()) return TGribGrid::Missing;
            bits_ = bits_ << 8 | in_.U8();
        }
        held_ -= width_;
        const double value =
            base_ + static_cast<std::uint32_t>(bits_ >> held_ & ((std::uint64_t{1} << width_) - 1)) * step_;
        return std::abs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value) : TGribGrid::Missing;
    }

private:
    ByteReader in_;
    double base_;
    double step_;
    int width_;
    std::uint64_t bits_ = 0;
    int held_ = 0;
};

TGribGrid FillGrid(const TGridDescription& description, const QByteArray& bitmap, TUnpacker values) {
    const auto& [shape, scanning] = description;
    TGribGrid grid{shape, std::vector<float>(static_cast<std::size_t>(shape.Rows) * shape.Columns)};
    const qsizetype width = shape.Columns;
    const qsizetype start =
        (scanning & Northward ? 0 : (shape.Rows - 1) * width) + (scanning & Westward ? width - 1 : 0);
    // Each is a count of points and the distance between them in the grid.
    std::pair<int, qsizetype> outer{shape.Rows, scanning & Northward ? width : -width};
    std::pair<int, qsizetype> inner{shape.Columns, scanning & Westward ? -1 : 1};
    if (scanning & ColumnByColumn) std::swap(outer, inner);

    qsizetype point = 0;
    for (int line = 0; line < outer.first; ++line) {
        for (int along = 0; along < inner.first; ++along, ++point) {
            const bool present =
                bitmap.isEmpty() || (point / 8 < bitmap.size() && bitmap[point / 8] & 0x80 >> point % 8);
            grid.Cells[start + line * outer.second + along * inner.second] =
                present ? values.Next() : TGribGrid::Missing;
        }
    }
    return grid;
}

/// What the product section of a message that the end of the file cuts says of it, as far as it goes.
TGribCut DescribeCut(ByteReader message, const std::function<bool(int)>& wanted) {
    try {
        TCvnGRIBRecord record;
        ByteReader product = NextSection(message);
        record.Parameter = product.Skip(5).U8();
        if (!wanted(record.Parameter)) return {};
        record.Level = product.U24();
        ReadTimes(product, record);
        return {record.Parameter, record.ValidTime};
    } catch (const ECorvane&) {
        return {};
    }
}

/// `message` stands behind the indicator section.
std::optional<TCvnGRIBRecord> ReadMessage(ByteReader message, const std::function<bool(int)>& wanted,
                                          std::size_t& cellsLeft) {
    TCvnGRIBRecord record;
    ByteReader product = NextSection(message);
    const int flags = product.Skip(4).U8();
    record.Parameter = product.U8();
    if (!wanted(record.Parameter)) return std::nullopt;
    record.Level = product.U24();
    ReadTimes(product, record);
    const int decimalScale = SignAndMagnitude(product.Skip(1).U16(), 16);
    if (!(flags & HasGridDescription)) return record;

    const TGridDescription description = ReadGridDescription(NextSection(message));
    const std::size_t cells = static_cast<std::size_t>(description.Shape.Rows) * description.Shape.Columns;
    if (cells > cellsLeft) throw ECorvane(Translate("Grib.TooLarge", "The forecast is too large."));
    cellsLeft -= cells;
    QByteArray bitmap;
    if (flags & HasBitmap) {
        ByteReader section = NextSection(message);
        section.Skip(3);  // Unused bits, and the number of a predefined bitmap.
        bitmap = section.Bytes(section.Remaining());
    }
    record.Grid = FillGrid(description, bitmap, TUnpacker(NextSection(message), decimalScale));
    return record;
}

}  // namespace

std::vector<TCvnGRIBRecord> ReadGribRecords(const QByteArray& file, const std::function<bool(int parameter)>& wanted,
                                            std::optional<TGribCut>* cut) {
    std::vector<TCvnGRIBRecord> records;
    std::optional<TGribCut> cutAt;
    std::size_t cellsLeft =
        std::min(MaxCellsInFile, CellsOfAnyFile + static_cast<std::size_t>(file.size()) * CellsOfAnyFileByte);
    ByteReader in(file, ByteOrder::Big);
    qsizetype next = 0;
    for (qsizetype at; (at = file.indexOf(Magic, next)) >= 0 && at + IndicatorSize <= file.size();) {
        next = at + Magic.size();
        const qsizetype length = in.Seek(next).U24();
        const int edition = in.U8();
        if (edition >= '\t') continue;  // Only the word, as in the text of an e-mail.
        if (edition != SupportedEdition) {
            throw ECorvane(Translate("Grib03065", "The GRIB edition") + ' ' + QString::number(edition) + ' ' +
                           Translate("Grib03066", "is not supported!"));
        }
        next = std::max(next, at + length);
        // A message that the end of the file cuts would read as a grid with its last cells missing: it is left out.
        if (next > file.size()) {
            cutAt = DescribeCut(in, wanted);
        } else if (auto record = ReadMessage(in, wanted, cellsLeft)) {
            records.push_back(std::move(*record));
        }
    }
    if (cut) *cut = cutAt;
    return records;
}
