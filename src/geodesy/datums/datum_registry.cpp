/*
 * Gathers all known datums in groups and finds them by name, by part of a name or by chart code.
 * Load takes the grid datums first, then the built-in container, the chart codes and the user's
 * file. That order decides who wins: the name index keeps the first datum of a name, and a chart
 * code is resolved once, against the names known at that point. The index points into the groups,
 * so it is rebuilt after datums are added.
 */
#include "geodesy/datums/datum_registry.h"

#include "core/crypto/crc.h"
#include "core/profile/program_folders.h"
#include "core/text/csv.h"
#include "core/translate.h"
#include "geodesy/datums/grid_datums.h"
#include "platform/byte_stream.h"
#include "platform/compression.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/stored_text.h"

namespace {

// A container is 'C', '3', flags, 0, the CRC-32 of the payload, and the payload.
constexpr qsizetype SignatureSize = 4;
// The signature and the four bytes of the CRC.
constexpr qsizetype HeaderSize = 8;
constexpr std::uint8_t ScrambledFlag = 0x40;
constexpr std::uint8_t CompressedFlag = 0x80;
constexpr char ScrambleSeed = 0x5A;
// 16 MiB, the limit handed to Inflate for the unpacked records.
constexpr qsizetype MaxRecordsSize = 1 << 24;

// The numbers stand in the container, and ReadRecords compares by them, so the order is fixed.
enum class RecordType : std::uint8_t { Group, ThreeParameter, SevenParameter };

/// Further names under which settings and dialogs know some of the grid datums.
constexpr std::pair<const char*, GridDatumId> GridDatumAliases[] = {
    {"Australia AGD84", GridDatumId::Agd84},
    {"Israel New ITM", GridDatumId::IsraelItm},
    {"RT90 7 Parameter (Sweden)", GridDatumId::Rt90},
};

bool SameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

TDatumGroup GridDatumGroup() {
    TDatumGroup group{Translate("Datum.GridGroup", "WGS84 and grids"), {GridDatums().begin(), GridDatums().end()}};
    // Each alias is a full copy under another name, so it converts just as the original does and
    // is listed beside it.
    for (const auto& [name, id] : GridDatumAliases) group.Datums.emplace_back(GridDatum(id)).Name = name;
    // false sorts before true, which puts WGS84 first and the others after it by name.
    std::ranges::sort(group.Datums, {},
                      [](const TDatum& datum) { return std::pair(datum != Wgs84Datum(), datum.Name); });
    return group;
}

QString ShownGroupName(const QString& name) {
    if (SameText(name, "Misc")) return Translate("G09770", "Misc");
    return SameText(name, "User") ? Translate("G09760", "User") : name;
}

/// Each stored byte is the plain one combined with the stored byte after it.
void Unscramble(QByteArray& bytes) {
    // Must run forwards, while the following byte is still the stored one. Stored 01 02 (hex)
    // gives 01 ^ 02 = 03, and then 02 ^ 5A = 58, with the seed standing in after the last byte.
    for (qsizetype index = 0; index < bytes.size(); ++index) {
        bytes[index] ^= index + 1 < bytes.size() ? bytes[index + 1] : ScrambleSeed;
    }
}

QByteArray UnpackContainer(const QByteArray& container) {
    if (container.size() < SignatureSize || !container.startsWith("C3") || container[3] != 0) {
        throw EBadData("Invalid Datum Stream");
    }
    if (container.size() < HeaderSize) throw EBadData("Error reading datum");
    QByteArray payload = container.mid(HeaderSize);
    // The checksum covers the payload as stored, so it is compared before anything is unpacked.
    if (ByteReader(container).Skip(SignatureSize).U32() != Crc32(payload)) throw EBadData("Datum: CRC error");
    const std::uint8_t flags = container[2];
    // Scrambling lies outside compression and has to come off first.
    if (flags & ScrambledFlag) Unscramble(payload);
    return flags & CompressedFlag ? Inflate(payload, MaxRecordsSize) : payload;
}

TDatum ReadDatum(ByteReader& in, RecordType type, const QString& name) {
    const double deltaA = in.F64();
    const double deltaF = in.F64();
    // Braces guarantee that the reads happen from left to right; as arguments of a function call
    // they could run in any order.
    const TDatum::TTriple translation{in.F64(), in.F64(), in.F64()};
    if (type == RecordType::ThreeParameter) return TDatum::ThreeParameter(name, deltaA, deltaF, translation);
    const TDatum::TTriple rotation{in.F64(), in.F64(), in.F64()};
    return TDatum::SevenParameter(name, deltaA, deltaF, translation, rotation, in.F64());
}

QString UserDatumFile() {
    const QString path = WithTrailingSlash(GetCommonDataFolder()) + "User.CD";
    return FindPath(path).value_or(path);
}

}  // namespace

TDatumRegistry TDatumRegistry::Load(const QString& userDatumFile) {
    TDatumRegistry registry;
    registry.groups_.push_back(GridDatumGroup());
    registry.LoadDatumStream(ReadWholeFile(":/datums/datums.bin"));
    // Needs the name index, so it follows the datum stream. Coming before the user's file, it
    // never links a code to a user's datum.
    registry.LoadChartDatumCodes(ReadWholeFile(":/datums/chart_codes.csv"));
    try {
        registry.LoadUserDatums(ReadWholeFile(userDatumFile), "User");
    } catch (const EFileError&) {
        // Most users have no such file.
    }
    return registry;
}

const TDatum* TDatumRegistry::FindDatum(const QString& name) const {
    // Case folding on top of the normal form also evens out letters beyond ASCII. An unknown name
    // gives null.
    return byKey_.value(NormalizeDatumName(name).toCaseFolded());
}

const TDatum* TDatumRegistry::FindByChartCode(std::uint32_t code) const {
    QString text;
    // The code packs up to four characters, the first in the highest byte, and ends at a zero
    // byte: 0x57474500 reads as "WGE".
    for (; code >> 24 != 0; code <<= 8) text += QChar(code >> 24);
    return chartCodes_.value(text.toUpper());
}

std::vector<const TDatum*> TDatumRegistry::Search(const QString& text) const {
    std::vector<const TDatum*> found;
    // Every name contains the empty text, so without this line it would list all datums.
    if (text.isEmpty()) return found;
    for (const TDatumGroup& group : groups_) {
        for (const TDatum& datum : group.Datums) {
            if (datum.GetName().contains(text, Qt::CaseInsensitive)) found.push_back(&datum);
        }
    }
    return found;
}

void TDatumRegistry::LoadDatumStream(const QByteArray& container) {
    ReadRecords(UnpackContainer(container));
    IndexNames();
}

void TDatumRegistry::ReadRecords(const QByteArray& records) {
    ByteReader in(records);
    TDatumGroup* group = nullptr;
    // One byte follows the last record.
    while (in.Remaining() > 1) {
        const auto type = static_cast<RecordType>(in.U8());
        const QString name = in.ZeroEndedText();
        if (type == RecordType::Group) {
            // Points at the newest group, which takes the datums that follow until the next group
            // record.
            group = &groups_.emplace_back(TDatumGroup{ShownGroupName(name)});
        } else if (type <= RecordType::SevenParameter) {
            // Read even when there is no group yet, because the reader has to move past the
            // numbers.
            const TDatum datum = ReadDatum(in, type, name);
            if (group) group->Datums.push_back(datum);
        }
    }
}

void TDatumRegistry::LoadUserDatums(const QByteArray& text, const QString& groupName) {
    const QString name = ShownGroupName(groupName);
    // Compares shown names, as the groups were stored under their translated ones; a "User" group
    // from the container is thus extended, not doubled.
    const auto known =
        std::ranges::find_if(groups_, [&](const TDatumGroup& group) { return SameText(group.Name, name); });
    TDatumGroup& group = known != groups_.end() ? *known : groups_.emplace_back(TDatumGroup{name});
    for (const QString& untrimmed : SplitLines(DecodeTextFile(text))) {
        const QString line = untrimmed.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        try {
            group.Datums.push_back(TDatum::CreateFromText(line));
        } catch (const EBadData&) {
            // One bad line must not cost the user the others.
        }
    }
    IndexNames();
}

void TDatumRegistry::LoadChartDatumCodes(const QByteArray& text) {
    for (const QString& line : SplitLines(DecodeTextFile(text))) {
        const QStringList fields = SplitCsvLine(line);
        // Short rows and rows without a code are skipped, and the first row of a code wins.
        if (fields.size() < 2 || fields[0].isEmpty() || chartCodes_.contains(fields[0].toUpper())) continue;
        // A name that is not known stores null, which a caller sees just like an unknown code.
        chartCodes_.insert(fields[0].toUpper(), FindDatum(fields[1]));
    }
}

void TDatumRegistry::IndexNames() {
    // Growing a group can move its datums, so the old pointers are dropped and all are taken
    // afresh.
    byKey_.clear();
    for (const TDatumGroup& group : groups_) {
        for (const TDatum& datum : group.Datums) {
            const QString key = GetDatumKey(datum).toCaseFolded();
            // The first datum of a name stays, so a user's datum cannot replace a built-in one
            // here, though Search still lists it.
            if (!key.isEmpty() && !byKey_.contains(key)) byKey_.insert(key, &datum);
        }
    }
}

const TDatumRegistry& DatumRegistry() {
    // Loaded once, on the first call; later edits to the user's file show only after a restart.
    static const TDatumRegistry registry = TDatumRegistry::Load(UserDatumFile());
    return registry;
}
