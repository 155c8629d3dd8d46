/*
 * Reads, writes and indexes place-name records kept as text lines in compressed blocks. A file is
 * a 16-byte head, a table of block offsets, a column description for the separated type only, then
 * the blocks. The TCloReader constructor checks that frame and keeps the offsets; GetRecord then
 * turns a record number into a block and a line, unpacks the block and hands the line to the
 * parser for the file's type. The last unpacked block and the last record are kept between calls.
 * WriteCloFile produces the same layout from plain lines. TPlaceIndex packs file and record pairs
 * in memory the same way, and needs Finish after the last Append before all entries can be
 * fetched.
 */
#include "places/place_names.h"

#include <QHash>

#include <algorithm>
#include <limits>

#include "core/translate.h"
#include "platform/byte_stream.h"
#include "platform/compression.h"
#include "platform/numbers.h"

namespace {

// The array also holds a terminating zero, so its users take exactly 8 bytes of it.
constexpr char Magic[] = "CvnClo\n\r";
// Record numbers map to blocks by division with this value, so every block but the last must be
// full.
constexpr int LinesPerBlock = 256;
/// A block's text is never larger.
constexpr qsizetype BlockLimit = 16 * 1024 * 1024;

/// Numbers in the lines have "." as their decimal separator whatever the locale. `QString::toDouble` reads them so
/// without switching any separator, so none is left switched when a parse fails.
double Number(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) throw EBadData(QString("Not a number: %1").arg(text));
    return value;
}

// Empty text and fractions fail too. The exception is what lets Place mark a record as unplaced.
int Integer(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok) throw EBadData(QString("Not a number: %1").arg(text));
    return value;
}

/// The columns of a line, numbered from 1, each followed by a tab. A column that the line lacks reads empty.
class TTabColumns {
public:
    // Splitting leaves a piece after the last tab, which is no column: "a\tb\t" gives "a", "b" and
    // "", and two remain. Even an empty line splits into one piece, so there is something to
    // remove.
    explicit TTabColumns(const QString& line) : columns_(line.split('\t')) { columns_.removeLast(); }
    bool Has(int number) const { return number <= columns_.size(); }
    QString operator()(int number) const { return Has(number) ? columns_[number - 1] : QString(); }

private:
    QStringList columns_;
};

// Both values lie one degree outside the valid range, so they cannot be mistaken for a real
// position. The other fields are kept.
TCloRec Unplaced(TCloRec record) {
    record.Latitude = -91;
    record.Longitude = -181;
    return record;
}

/// Digits: the last two seconds, the two before minutes, the rest degrees.
double PackedDegrees(const QString& text, int minuteDigits) {
    const QString digits = text.trimmed();
    // Blank text must fail here; otherwise it could not be told from an angle of zero.
    if (digits.isEmpty()) throw EBadData("Not a number");
    const int n = digits.size();
    const int seconds = Integer(digits.right(std::min(n, 2)));
    // With two minute digits, "1234530" is 123 degrees, 45 minutes, 30 seconds. A short "930" has
    // one digit left for the minutes: 9 minutes, 30 seconds, no degrees.
    const int minutes =
        n > 2 ? Integer(digits.mid(std::max(n - 2 - minuteDigits, 0), std::min(minuteDigits, n - 2))) : 0;
    const int degrees = n > 2 + minuteDigits ? Integer(digits.left(n - 2 - minuteDigits)) : 0;
    return degrees + minutes / 60.0 + seconds / 3600.0;
}

/// A column and how its angle is read.
struct TAngleColumn {
    int Number;
    // A plain function pointer, so only lambdas without captures fit.
    double (*Read)(const QString& text);
};

/// Sets the latitude and the longitude from their columns, where the line has them. Gives false, and leaves the record
/// unplaced, when one cannot be read.
bool Place(TCloRec& record, const TTabColumns& column, TAngleColumn latitude, TAngleColumn longitude) {
    try {
        // A column the line lacks leaves the record's initial value, while one that is there but
        // blank throws and makes the record unplaced.
        if (column.Has(latitude.Number)) record.Latitude = latitude.Read(column(latitude.Number));
        if (column.Has(longitude.Number)) record.Longitude = longitude.Read(column(longitude.Number));
    } catch (const EBadData&) {
        // The latitude may already be set when the longitude fails, so both are reset together.
        record = Unplaced(record);
        return false;
    }
    return true;
}

}  // namespace

// Takes one to three degree digits, then two for minutes and two for seconds: "1234530" gives 123
// + 45/60 + 30/3600, about 123.758. Other lengths give -361, which is no angle, but text of a
// fitting length that is not numeric throws EBadData.
double ParseCloDms(const QString& text) {
    if (text.size() < 5 || text.size() > 7) return -361;
    const int n = text.size();
    return Integer(text.left(n - 4)) + Integer(text.mid(n - 4, 2)) / 60.0 + Integer(text.right(2)) / 3600.0;
}

TCloRec ParseCloTabRecord(const QString& line) {
    const TTabColumns column(line);
    TCloRec record;
    record.Name = column(2);
    record.SearchName = column(3);
    record.Code = column(14);
    // Longitudes count west.
    if (!Place(record, column, {17, [](const QString& text) { return PackedDegrees(text, 2); }},
               {18, [](const QString& text) { return -PackedDegrees(text, 2); }}))
        return record;
    // Reached only when the angles could be read; an unplaced record keeps its name, search name
    // and code but gets no comment.
    record.Comment = column(21);
    return record;
}

TCloRec ParseCloRecordForm1(const QString& line) {
    const TTabColumns column(line);
    TCloRec record;
    record.FormFlag = 1;
    QString name = column(3);
    // The leading tag must go first. "<a>B<c>" becomes "B<c>" here and "B" below; in the other
    // order the cut at the first "<" would leave nothing.
    if (name.startsWith('<') && name.contains('>')) name = name.mid(name.indexOf('>') + 1);
    if (name.endsWith('>') && name.contains('<')) name = name.left(name.indexOf('<'));
    record.Name = name;
    record.SearchName = column(4);
    record.Code = column(5);
    // The sign is taken off first because it applies to the whole angle. Left on, "-104530" would
    // read as -10 degrees plus 45 minutes 30 seconds, about -9.24 instead of -10.76.
    const auto signedPacked = [](const QString& text) {
        const bool negative = text.startsWith('-');
        const double value = PackedDegrees(negative ? text.mid(1) : text, 2);
        return negative ? -value : value;
    };
    Place(record, column, {6, signedPacked}, {7, signedPacked});
    return record;
}

TCloRec ParseCloRecordForm2(const QString& line) {
    const TTabColumns column(line);
    TCloRec record;
    record.FormFlag = 1;
    record.Name = column(3);
    // This form has no search name column in use, so the name in capitals serves.
    record.SearchName = record.Name.toUpper();
    record.Comment = record.Name;
    record.Code = column(5);
    Place(record, column, {14, Number}, {15, Number});
    return record;
}

TCloRec ParseCloSeparatedRecord(const QString& line, const TCloColumns& columns) {
    QStringList fields = line.split(columns.Separator);
    // A separator at the end closes the last column rather than opening an empty one. Unlike in
    // TTabColumns, a last column without a separator is kept.
    if (line.endsWith(columns.Separator)) fields.removeLast();
    // Number 0 means the file has no such column. An absent column gives nullopt, so the caller's
    // fallback applies; an empty one gives empty text, which stands.
    const auto field = [&](TCloColumns::Column which) -> std::optional<QString> {
        const int number = columns.Numbers[which];
        if (number == 0 || number > fields.size()) return std::nullopt;
        return fields[number - 1];
    };
    TCloRec record;
    record.Name = field(TCloColumns::Name).value_or(QString());
    record.SearchName = field(TCloColumns::SearchName).value_or(record.Name.toUpper());
    record.Comment = field(TCloColumns::Comment).value_or(QString());
    record.Code = field(TCloColumns::Code).value_or(QString());
    record.Extra = field(TCloColumns::Extra).value_or(QString());
    // Later sources win: a packed value replaces the sum of degrees, minutes and seconds, and the
    // hemisphere letter flips whatever came out. Degrees 12, minutes 30 and "s" for a latitude
    // give -12.5. With no columns the angle is 0. Text that is not a number throws out of the
    // parser, as nothing here catches it.
    const auto angle = [&](TCloColumns::Column degrees, TCloColumns::Column minutes, TCloColumns::Column seconds,
                           TCloColumns::Column packed, TCloColumns::Column packedNegative,
                           TCloColumns::Column hemisphere, const QString& negativeLetter) {
        double value = 0;
        if (const auto d = field(degrees)) value = Number(*d);
        if (const auto m = field(minutes)) value += Number(*m) / 60;
        if (const auto s = field(seconds)) value += Number(*s) / 3600;
        if (const auto p = field(packed)) value = ParseCloDms(p->trimmed());
        if (const auto p = field(packedNegative)) value = -ParseCloDms(p->trimmed());
        if (const auto h = field(hemisphere); h && h->trimmed().compare(negativeLetter, Qt::CaseInsensitive) == 0) {
            value = -value;
        }
        return value;
    };
    record.Latitude = angle(TCloColumns::LatDegrees, TCloColumns::LatMinutes, TCloColumns::LatSeconds,
                            TCloColumns::LatPacked, TCloColumns::LatPackedSouth, TCloColumns::LatHemisphere, "S");
    record.Longitude = angle(TCloColumns::LonDegrees, TCloColumns::LonMinutes, TCloColumns::LonSeconds,
                             TCloColumns::LonPacked, TCloColumns::LonPackedWest, TCloColumns::LonHemisphere, "W");
    if (!record.Code.isEmpty()) {
        // The "=" belongs to the prefix so that code "1" does not match the entry "12=Text". The
        // first match wins, and a code without an entry stays as it is.
        const QString prefix = record.Code + "=";
        for (const QString& entry : columns.ValueMap) {
            if (entry.startsWith(prefix)) {
                record.Code = entry.mid(prefix.size());
                break;
            }
        }
    }
    return record;
}

QStringList SplitCloBlock(const QByteArray& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size() && lines.size() < LinesPerBlock; ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        // Each of CR and LF ends a line, so the empty run between the two is skipped. Blank lines
        // vanish the same way and take no record number.
        if (i > start) lines.append(QString::fromLatin1(text.mid(start, i - start)));
        start = i + 1;
    }
    // Text after the last line end is the block's last place, not to be lost.
    if (lines.size() < LinesPerBlock && start < text.size()) lines.append(QString::fromLatin1(text.mid(start)));
    return lines;
}

TCloReader::TCloReader(const QString& path) : path_(path), file_(path) {
    if (!file_.open(QIODevice::ReadOnly)) throw EFileError(QString("Cannot open %1").arg(path));
    const QByteArray head = file_.read(16);
    const auto invalid = [&] { return ECloError(QString("%1 is not a place-name file").arg(path)); };
    if (head.size() < 16 || !head.startsWith(QByteArray(Magic, 8))) throw invalid();
    ByteReader in(head);
    in.Skip(8);
    type_ = in.I32();
    const std::int32_t blocks = in.I32();
    // Each block needs a 4-byte table entry, so a larger count cannot be true. This is checked
    // before the count sizes a read.
    if (blocks < 0 || blocks > file_.size() / 4) throw invalid();
    ByteReader table(file_.read((blocks + 1) * 4));
    if (table.Size() != static_cast<std::size_t>(blocks + 1) * 4) throw invalid();
    // There is one offset more than blocks: block i runs from offset i to offset i + 1, and the
    // last offset is the end of the last block.
    offsets_.resize(blocks + 1);
    for (quint32& offset : offsets_) offset = table.U32();
    // ReadBlock subtracts neighbouring unsigned offsets, which would wrap round if they were out
    // of order.
    if (!std::is_sorted(offsets_.begin(), offsets_.end()) || offsets_.back() > file_.size()) throw invalid();
    if (type_ == CloSeparatedType) {
        try {
            ByteReader form(file_.read(1 + TCloColumns::Count + 4));
            columns_.Separator = QChar(form.U8());
            for (quint8& number : columns_.Numbers) number = form.U8();
            // Zero or more is the number of entries that follow. A negative value names a region
            // table instead, -2 being table 2, and then the loop below runs no times.
            const std::int32_t entries = form.I32();
            if (entries < 0) {
                // A region table of the program's own, in the user's language.
                if (entries < -static_cast<int>(TCloRegionTable::Countries)) throw invalid();
                columns_.RegionTable = static_cast<TCloRegionTable>(-entries);
                columns_.ValueMap = RegionNames(columns_.RegionTable);
            }
            if (entries > file_.size()) throw invalid();
            for (int i = 0; i < entries; ++i) {
                const QByteArray length = file_.read(4);
                if (length.size() != 4) throw invalid();
                const quint32 size = ByteReader(length).U32();
                if (size > 4096) throw invalid();
                // The length has already been taken from the file, so it is put back in front for
                // Text32 to read.
                ByteReader text(length + file_.read(size));
                columns_.ValueMap.append(text.Text32());
            }
        } catch (const EBadData&) {
            throw invalid();
        }
    } else if (type_ < 0 || type_ > 3) {
        throw invalid();
    }
}

// Only the last block is unpacked, since the others are full: three blocks with 10 lines in the
// last give 2 * 256 + 10 = 522. The count is kept, and that last block becomes the current one.
int TCloReader::RecordCount() {
    if (recordCount_ < 0) {
        if (BlockCount() == 0) return recordCount_ = 0;
        LoadBlock(BlockCount() - 1);
        recordCount_ = (BlockCount() - 1) * LinesPerBlock + static_cast<int>(lines_.size());
    }
    return recordCount_;
}

void TCloReader::LoadBlock(int block) {
    if (current_ == block && !lines_.isEmpty()) return;
    // If this throws, the previous block stays current along with its lines.
    lines_ = ReadBlock(block);
    current_ = block;
}

QStringList TCloReader::ReadBlock(int block) {
    if (block < 0 || block >= BlockCount()) throw ECloError(Translate("G07550", "Invalid Block Number"));
    const quint32 start = offsets_[block];
    if (!file_.seek(start)) throw ECloError(Translate("G07550", "Invalid Block Number"));
    const QByteArray packed = file_.read(offsets_[block + 1] - start);
    return SplitCloBlock(Inflate(packed, BlockLimit));
}

TCloRec TCloReader::GetRecord(qint32 number) {
    if (number == cached_.RecordNumber && number >= 0) return cached_;
    const quint32 n = static_cast<quint32>(number);
    // A block past the table is the block's error, not the record's.
    const int block = static_cast<int>(std::min<quint32>(n / LinesPerBlock, std::numeric_limits<int>::max()));
    // Another block becomes the current one only once the record is found in it.
    const QStringList lines = current_ == block && !lines_.isEmpty() ? lines_ : ReadBlock(block);
    const int line = static_cast<int>(n % LinesPerBlock);
    if (line >= lines.size()) throw ECloError(Translate("G07540", "Invalid Record Number"));
    const QString& text = lines[line];
    TCloRec record;
    switch (type_) {
        case 0: record = ParseCloTabRecord(text); break;
        case 1: record = ParseCloRecordForm1(text); break;
        case 2:
        case 3: record = ParseCloRecordForm2(text); break;
        default: record = ParseCloSeparatedRecord(text, columns_); break;
    }
    // The state changes only after parsing, so a line whose parser throws leaves the current block
    // and the cached record as they were.
    lines_ = lines;
    current_ = block;
    record.RecordNumber = number;
    cached_ = record;
    return record;
}

// Lines must not be empty or contain line ends, or SplitCloBlock would count them differently and
// shift later record numbers. Characters outside Latin-1 do not survive.
QByteArray WriteCloFile(qint32 type, const QStringList& lines, const TCloColumns& columns) {
    std::vector<QByteArray> blocks;
    for (qsizetype first = 0; first < lines.size(); first += LinesPerBlock) {
        blocks.push_back(Deflate((lines.mid(first, LinesPerBlock).join("\r\n") + "\r\n").toLatin1()));
    }
    ByteWriter form;
    if (type == CloSeparatedType) {
        form.U8(columns.Separator.toLatin1());
        for (const quint8 number : columns.Numbers) form.U8(number);
        if (columns.RegionTable != TCloRegionTable::None) {
            form.I32(-static_cast<int>(columns.RegionTable));
        } else {
            form.I32(columns.ValueMap.size());
            for (const QString& entry : columns.ValueMap) form.Text32(entry);
        }
    }
    ByteWriter out;
    out.Bytes(QByteArray(Magic, 8)).I32(type).I32(static_cast<int>(blocks.size()));
    // The first block follows the head, the table and the column description. Two blocks without a
    // description start at 16 + 3 * 4 = 28.
    quint32 offset = static_cast<quint32>(16 + (blocks.size() + 1) * 4 + form.Size());
    for (const QByteArray& block : blocks) {
        out.U32(offset);
        offset += block.size();
    }
    // After the loop the offset is the end of the last block, the extra entry that the reader
    // expects.
    out.U32(offset).Bytes(form.Data());
    for (const QByteArray& block : blocks) out.Bytes(block);
    return out.Data();
}

// --- The index -----------------------------------------------------------------------------------------------------

void TPlaceIndex::Clear() {
    *this = TPlaceIndex{};
}

// An entry takes 8 bytes and counts at once, but cannot be fetched until its block is packed, by
// filling up or by Finish.
void TPlaceIndex::Append(const TEntry& entry) {
    ByteWriter out;
    open_.append(out.I32(entry.File).I32(entry.Record).Data());
    ++count_;
    if (open_.size() == BlockEntries * 8) Finish();
}

// Call it once the last entry is in. Appending after a part-filled block was packed would start
// another block and break the division by BlockEntries used for lookup.
void TPlaceIndex::Finish() {
    if (open_.isEmpty()) return;
    stream_.append(Deflate(open_));
    // Taken after the block is added, this is both its end and the start of the next.
    offsets_.push_back(static_cast<quint32>(stream_.size()));
    open_.clear();
}

TPlaceIndex::TEntry TPlaceIndex::GetFeatureIndexEntry(int n) {
    if (n < 0 || n >= count_) throw ECloError(Translate("G04480", "Invalid record index"));
    const int block = n / BlockEntries;
    if (block != current_) {
        // A block without an end offset is still open and not yet packed.
        if (block + 1 >= static_cast<int>(offsets_.size()))
            throw ECloError(Translate("G04480", "Invalid record index"));
        const QByteArray packed = stream_.mid(offsets_[block], offsets_[block + 1] - offsets_[block]);
        const QByteArray bytes = Inflate(packed, BlockEntries * 8);
        ByteReader in(bytes);
        entries_.clear();
        // Reads whole pairs only, in the order Append wrote them: file, then record.
        while (in.Remaining() >= 8 && entries_.size() < static_cast<std::size_t>(BlockEntries)) {
            const qint32 file = in.I32();
            entries_.push_back({file, in.I32()});
        }
        current_ = block;
    }
    const std::size_t at = n % BlockEntries;
    if (at >= entries_.size()) throw ECloError(Translate("G04480", "Invalid record index"));
    return entries_[at];
}
