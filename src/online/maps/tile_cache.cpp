/*
 * Stores map tiles in a single append-only file and finds them through an index in memory. Opening
 * checks the header, compacts the file when an earlier trim asked for it, and then walks the
 * entries to build the index. Lookups renew a tile's sequence number in memory only; Trim writes
 * the numbers back and marks the oldest entries deleted, which frees no bytes until a later
 * opening compacts. The functions at the end share one cache among its holders, and the last of
 * them to let go trims and closes it.
 */
#include "online/maps/tile_cache.h"

#include <QDir>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <cstring>
#include <limits>
#include <numeric>

#include "core/translate.h"
#include "online/maps/online_products.h"
#include "platform/byte_stream.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/numbers.h"

namespace {

constexpr const char* CacheFileName = "Marrowby.cache";
constexpr const char* EmptyTileFileName = "_EmptyTile_Corvane.png";

// Offsets in the file header.
constexpr int LastSequenceField = 0;
constexpr int BusyField = 4;
constexpr int VersionField = 8;
constexpr int CountField = 12;
constexpr int BlockLengthField = 28;
constexpr int CompactionField = 32;

// Offsets in an entry header.
constexpr int DataOffsetField = 24;
// Trim patches this byte in place, so it must agree with the order in ReadEntryHeader: 8 bytes up
// to the layer's padding, 16 for zoom to Y, 8 for offset and length make 32.
constexpr int DeletedField = 32;

constexpr qint64 LargestOffset = std::numeric_limits<qint32>::max();

struct TEntryHeader {
    qint32 Sequence = 0;
    TTileAddress Address;
    qint32 DataOffset = 0;
    qint32 Length = 0;
    bool Deleted = false;
    qint32 Expiry = 0;
};

// The order of the reads is the file format and has to mirror EntryHeaderBytes. Together they take
// exactly EntryHeaderLength, 40 bytes.
TEntryHeader ReadEntryHeader(ByteReader& in) {
    TEntryHeader entry;
    entry.Sequence = in.I32();
    entry.Address.Product = in.U8();
    entry.Address.Layer = in.U8();
    in.Skip(2);
    entry.Address.Zoom = in.I32();
    entry.Address.Zone = in.I32();
    entry.Address.X = in.I32();
    entry.Address.Y = in.I32();
    entry.DataOffset = in.I32();
    entry.Length = in.I32();
    entry.Deleted = in.U8() != 0;
    in.Skip(3);
    entry.Expiry = in.I32();
    return entry;
}

QByteArray EntryHeaderBytes(const TEntryHeader& entry) {
    ByteWriter out;
    // Product and layer get one byte each, so only 0 to 255 come back unchanged.
    out.I32(entry.Sequence).U8(quint8(entry.Address.Product)).U8(quint8(entry.Address.Layer)).U16(0);
    out.I32(entry.Address.Zoom).I32(entry.Address.Zone).I32(entry.Address.X).I32(entry.Address.Y);
    out.I32(entry.DataOffset).I32(entry.Length).U8(entry.Deleted ? 1 : 0).U8(0).U16(0).I32(entry.Expiry);
    return out.Data();
}

// The cast drops the time of day, so a tile whose expiry day is today still counts as fresh in
// ReadEntries.
int Today() {
    return int(NowLocal());
}

TCacheFileRemoval& CacheFileRemoval() {
    static TCacheFileRemoval removal;
    return removal;
}

bool RemoveCacheFile(const QString& path) {
    return CacheFileRemoval() ? CacheFileRemoval()(path) : QFile::remove(path);
}

// Neither of these owns the cache: it lives as long as the shared pointers that AcquireTileCache
// and HeldTileCache give out.
TMarrowbyCache* sharedCache = nullptr;
std::weak_ptr<TMarrowbyCache> heldCache;

}  // namespace

QString CacheOpeningText(TCacheOpening opening, int kept) {
    switch (opening) {
        case TCacheOpening::Truncated:
            return Translate("OnlineMaps.CacheTruncated",
                             "The online map cache was damaged. The %1 tiles before the damage were kept.")
                .arg(kept);
        case TCacheOpening::Replaced:
        case TCacheOpening::SetAside:
            return Translate("OnlineMaps.CacheReplaced",
                             "The online map cache could not be read, and was started anew.");
        case TCacheOpening::Kept:
            return Translate("OnlineMaps.CacheKept",
                             "The online map cache could not be started anew, and was left as it is. Until the program "
                             "starts again, no map tile is taken from it or kept in it.");
        // The values are all listed and there is no default, so a compiler can warn when a new one
        // is added without a text.
        case TCacheOpening::Read:
        case TCacheOpening::Created: break;
    }
    return {};
}

void SetCacheFileRemoval(TCacheFileRemoval removal) {
    CacheFileRemoval() = std::move(removal);
}

std::size_t TTileAddressHash::operator()(const TTileAddress& a) const {
    // Needs a 64-bit size_t for the shifts. The small fields sit in separate bytes as long as each
    // is below 256.
    std::size_t hash = std::size_t(a.Product) << 56 ^ std::size_t(a.Layer) << 48 ^ std::size_t(a.Zoom) << 40 ^
                       std::size_t(a.Zone) << 32;
    // X goes through uint32 first, so a negative value does not spread its sign into the upper
    // half. Multiplying X but not Y keeps (1, 2) and (2, 1) apart.
    hash ^= (std::size_t(std::uint32_t(a.X)) * 0x9E3779B97F4A7C15ULL) ^ std::uint32_t(a.Y);
    return hash;
}

TMarrowbyCache::TMarrowbyCache(qint64 sizeLimit) : sizeLimit_(std::max<qint64>(sizeLimit, 0)) {}

TMarrowbyCache::~TMarrowbyCache() {
    try {
        Trim();
    } catch (const ECorvane&) {
        // A cache that cannot be trimmed now is compacted at a later opening.
    }
}

// Empty until Open has set the folder; the picture itself need not exist.
QString TMarrowbyCache::EmptyTilePath() const {
    return folder_.isEmpty() ? QString() : QDir(folder_).filePath(EmptyTileFileName);
}

void TMarrowbyCache::Fail(const QString& what) const {
    throw EFileError(Translate("OnlineMaps.CacheFailed", "The online map cache %1 could not be %2: %3")
                         .arg(QDir::toNativeSeparators(path_), what, file_.errorString()));
}

void TMarrowbyCache::Open(const QString& folder, const TCacheProgress& progress) {
    file_.close();
    ForgetEntries();
    trimmed_ = false;
    folder_ = folder;
    path_ = QDir(folder).filePath(CacheFileName);
    QDir().mkpath(folder);
    file_.setFileName(path_);
    // The outcome is set before each step that may return early, so LastOpening is right on every
    // path. SetAside may still change it to Kept.
    opening_ = TCacheOpening::Created;
    if (!file_.exists()) return CreateEmpty();
    if (!file_.open(QIODevice::ReadWrite)) Fail(Translate("OnlineMaps.CacheOpened", "opened"));

    const QByteArray header = file_.read(HeaderLength);
    opening_ = TCacheOpening::SetAside;
    if (header.size() < HeaderLength) return SetAside();
    ByteReader in(header);
    // The block length tells the layout, so it is tested before any other field is believed. A
    // file that fails here is renamed, not overwritten.
    if (in.Seek(BlockLengthField).I32() != BlockLength) return SetAside();
    opening_ = TCacheOpening::Replaced;
    if (in.Seek(BusyField).U8() == 1) return CreateEmpty();
    if (in.Seek(VersionField).I32() != Version) {
        file_.close();
        if (!RemoveCacheFile(path_)) {
            opening_ = TCacheOpening::Kept;
            // The file stays closed here, which is what makes FindTile, AddTile and Trim do
            // nothing for the rest of the run.
            return;
        }
        return CreateEmpty();
    }
    opening_ = TCacheOpening::Read;
    // Compaction has to come before ReadEntries, as it moves the entries whose offsets the index
    // records.
    if (const qint32 count = in.Seek(CountField).I32(); count > 0 && in.Seek(CompactionField).U8() == 1) {
        Compact(count, progress);
    }
    ReadEntries();
}

// The index holds positions in entries_, so the two must be emptied together.
void TMarrowbyCache::ForgetEntries() {
    index_.clear();
    entries_.clear();
    unindexed_.clear();
    lastSequence_ = 0;
    fileCount_ = 0;
}

void TMarrowbyCache::CreateEmpty() {
    file_.close();
    if (!file_.open(QIODevice::ReadWrite | QIODevice::Truncate)) Fail(Translate("OnlineMaps.CacheCreated", "created"));
    auto* random = QRandomGenerator::global();
    ByteWriter out;
    // The order must match the header offsets above: 4 + 1 + 1 + 2 bytes put the version at 8 and
    // the count at 12.
    out.I32(0).U8(0).U8(quint8(random->bounded(2))).U16(0).I32(Version).I32(0);
    out.I32(random->bounded(5000)).I32(random->bounded(50000)).I32(HeaderLength).I32(BlockLength);
    out.U8(0).U8(0).U16(0).I32(random->bounded(20000));
    out.Fill(BlockLength);
    if (file_.write(out.Data()) != out.Size() || !file_.flush()) Fail(Translate("OnlineMaps.CacheWritten", "written"));
    ForgetEntries();
}

void TMarrowbyCache::SetAside() {
    file_.close();
    const QDateTime now = ToQDateTime(NowLocal());
    // Counts days with 1 January of year 1 as day 1. One second after midnight on 1 January 2000
    // gives 730120 and 1000, so the file becomes "7301201000Marrowby.cache".
    const qint64 day = now.date().toJulianDay() - QDate(1, 1, 1).toJulianDay() + 1;
    const QString aside = QDir(folder_).filePath(QString::number(day) +
                                                 QString::number(now.time().msecsSinceStartOfDay()) + CacheFileName);
    // A file that stays in its place is not started anew: that would destroy what was to be kept.
    if (!QFile::rename(path_, aside)) {
        opening_ = TCacheOpening::Kept;
        return;
    }
    CreateEmpty();
}

void TMarrowbyCache::Compact(qint32 declared, const TCacheProgress& progress) {
    // The kept entries go to a copy that takes the file's place in one rename, once it is whole and on the disk. Until
    // then the file stays as it was, its compaction flag still set: a kill or a loss of power during the pass loses
    // nothing, and the next opening compacts again. The busy flag stays 0: it marks a file rewritten in place.
    struct TKept {
        qint64 Offset = 0;
        int Index = 0;
        TEntryHeader Header;
    };
    const qint64 fileSize = file_.size();
    std::vector<TKept> kept;
    // Grows into the exact size of the copy, for the check of the free space below.
    qint64 keptSize = FirstEntry;
    qint64 read = FirstEntry;
    int walked = 0;
    // The walk goes by the file's size and not by the declared count. It ends at the first entry
    // that does not fit, and the copy leaves out what follows.
    while (read + EntryHeaderLength <= fileSize) {
        file_.seek(read);
        ByteReader in(file_.read(EntryHeaderLength));
        if (in.Size() < EntryHeaderLength) break;
        const TEntryHeader entry = ReadEntryHeader(in);
        if (entry.Length < 0 || read + EntryHeaderLength + entry.Length > fileSize) break;
        if (!entry.Deleted) {
            kept.push_back({read, walked, entry});
            keptSize += EntryHeaderLength + entry.Length;
        }
        read += EntryHeaderLength + entry.Length;
        ++walked;
    }
    // Without room for the copy the file is left as it is, rather than the disk filled for the program's other files.
    if (const QStorageInfo disk(folder_); disk.isValid() && disk.bytesAvailable() < keptSize) return;

    // The larger of the two, so that progress cannot pass its total: 10 entries walked with 8
    // declared report out of 10.
    const int of = std::max(walked, int(declared));
    file_.seek(0);
    QByteArray header = file_.read(FirstEntry);
    if (header.size() != FirstEntry) return;
    header[BusyField] = 0;
    header[CompactionField] = 0;
    ByteWriter count;
    count.I32(qint32(kept.size()));
    header.replace(CountField, 4, count.Data());
    try {
        SaveFile(path_, [&](QIODevice& out) {
            if (out.write(header) != header.size()) return;
            qint64 write = FirstEntry;
            for (const TKept& entry : kept) {
                if (!file_.seek(entry.Offset + EntryHeaderLength)) Fail(Translate("OnlineMaps.CacheRead", "read"));
                const QByteArray data = file_.read(entry.Header.Length);
                if (data.size() != entry.Header.Length) Fail(Translate("OnlineMaps.CacheRead", "read"));
                TEntryHeader moved = entry.Header;
                // ReadEntries takes an entry whose data offset is not right behind its header for
                // damage, so the offset must follow the move. The first kept entry starts at 56
                // and gets 96.
                moved.DataOffset = qint32(write + EntryHeaderLength);
                if (out.write(EntryHeaderBytes(moved) + data) != EntryHeaderLength + data.size()) return;
                write += EntryHeaderLength + data.size();
                if (progress) progress(entry.Index + 1, of);
            }
        });
    } catch (const EFileError&) {
        // The copy could not be made (a full disk, most likely): the file stays as it was, and is compacted at a
        // later opening.
        return;
    }
    // Deleted entries at the end report nothing in the loop, so the pass is finished here.
    if (progress) progress(of, of);
    // The open handle still reads the file that was replaced.
    file_.close();
    if (!file_.open(QIODevice::ReadWrite)) Fail(Translate("OnlineMaps.CacheOpened", "opened"));
}

void TMarrowbyCache::ReadEntries() {
    file_.seek(0);
    const QByteArray header = file_.read(HeaderLength);
    ByteReader head(header);
    lastSequence_ = head.Seek(LastSequenceField).I32();
    const qint32 declared = std::max(head.Seek(CountField).I32(), 0);

    const qint64 fileSize = file_.size();
    uchar* mapped = file_.map(0, fileSize);
    // With a mapping the array only refers to the mapped bytes, so neither it nor the reader may
    // be used after the unmap below.
    const QByteArray bytes = mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), fileSize)
                                    : (file_.seek(0), file_.readAll());
    ByteReader in(bytes);
    const int today = Today();
    // Bounded by what the file can hold: a count of two thousand million in a file of 1048576
    // bytes reserves 26214 records.
    entries_.reserve(std::min<std::size_t>(declared, bytes.size() / EntryHeaderLength));
    qint64 offset = FirstEntry;
    qint32 read = 0;
    bool damaged = false;
    for (; read < declared; ++read) {
        if (offset + EntryHeaderLength > fileSize) {
            damaged = true;
            break;
        }
        in.Seek(std::size_t(offset));
        const TEntryHeader entry = ReadEntryHeader(in);
        // Entries lie without gaps, so the stored data offset doubles as a check that the walk is
        // still in step.
        if (entry.Length < 0 || entry.DataOffset != offset + EntryHeaderLength ||
            offset + EntryHeaderLength + entry.Length > fileSize) {
            damaged = true;
            break;
        }
        // Trim writes the header's number, AddTile does not, so after a run that ended without a
        // trim the entries are ahead. With 10 in the header and 15 in an entry, the next number is
        // 16.
        lastSequence_ = std::max(lastSequence_, entry.Sequence);
        const TEntry record{qint32(offset), entry.Length, entry.Sequence};
        if (!entry.Deleted) {
            // The index takes the position that the push_back below fills, so nothing may come
            // between them. Of two fresh copies the first in the file wins.
            if (entry.Expiry >= today && index_.try_emplace(entry.Address, entries_.size()).second) {
                entries_.push_back(record);
            } else {
                unindexed_.push_back(record);
            }
        }
        offset += EntryHeaderLength + entry.Length;
    }
    // Comes before the resizing, since Windows does not shorten a file that is still mapped.
    if (mapped) file_.unmap(mapped);
    // Deleted entries are included, as the walk at the next opening has to step over them too.
    fileCount_ = read;
    if (!damaged && offset < fileSize) {
        // An append that was cut short before it was counted: the next tile must not follow it, or this fragment would
        // read as an entry whose data runs into that tile.
        file_.resize(offset);
        file_.flush();
    }
    if (damaged) {
        opening_ = TCacheOpening::Truncated;
        // Keep the entries before the damage; what follows cannot be told apart from noise.
        file_.resize(offset);
        WriteHeaderInt(CountField, fileCount_);
        file_.flush();
    }
}

void TMarrowbyCache::WriteHeaderInt(int offset, qint32 value) {
    file_.seek(offset);
    ByteWriter out;
    out.I32(value);
    if (file_.write(out.Data()) != 4) Fail(Translate("OnlineMaps.CacheWritten", "written"));
}

// A miss or a closed file gives nothing; a tile that is indexed but cannot be read in full throws.
// The recency is renewed only after a complete read.
std::optional<QByteArray> TMarrowbyCache::FindTile(const TTileAddress& address) {
    const auto found = index_.find(address);
    if (found == index_.end() || !file_.isOpen()) return std::nullopt;
    TEntry& entry = entries_[found->second];
    if (!file_.seek(entry.HeaderOffset + EntryHeaderLength)) Fail(Translate("OnlineMaps.CacheRead", "read"));
    QByteArray data = file_.read(entry.Length);
    if (data.size() != entry.Length) Fail(Translate("OnlineMaps.CacheRead", "read"));
    entry.Sequence = ++lastSequence_;
    entry.Touched = true;
    return data;
}

bool TMarrowbyCache::AddTile(const TTileAddress& address, int expiryDay, const QByteArray& data) {
    if (data.isEmpty() || !file_.isOpen() || index_.contains(address)) return false;
    const qint64 end = file_.size();
    // Offsets are 31-bit: a tile beyond them would corrupt the file. It is still drawn, only not kept.
    if (end + EntryHeaderLength + data.size() > LargestOffset) return false;
    TEntryHeader header;
    header.Sequence = lastSequence_ + 1;
    header.Address = address;
    header.DataOffset = qint32(end + EntryHeaderLength);
    header.Length = qint32(data.size());
    header.Expiry = expiryDay;
    file_.seek(end);
    if (file_.write(EntryHeaderBytes(header) + data) != EntryHeaderLength + data.size()) {
        // Cuts off the part that was written, so the next tile is appended right behind the last
        // whole entry.
        file_.resize(end);
        Fail(Translate("OnlineMaps.CacheWritten", "written"));
    }
    ++lastSequence_;
    index_.emplace(address, entries_.size());
    entries_.push_back({qint32(end), header.Length, header.Sequence});
    // The count is raised after the entry is written. If the program stops in between, ReadEntries
    // finds an uncounted tail and cuts it off.
    WriteHeaderInt(CountField, ++fileCount_);
    file_.flush();
    return true;
}

void TMarrowbyCache::Clear() {
    // A file that was left as it is stays closed: tiles must not be appended to a file of another kind.
    const bool wasOpen = file_.isOpen();
    file_.close();
    if (QFile::exists(path_) && !RemoveCacheFile(path_)) {
        // The old file is opened again after a refused deletion. The index was not touched, so its
        // tiles can still be found.
        if (wasOpen && !file_.open(QIODevice::ReadWrite)) Fail(Translate("OnlineMaps.CacheOpened", "opened"));
        Fail(Translate("OnlineMaps.CacheDeleted", "deleted"));
    }
    CreateEmpty();
}

void TMarrowbyCache::Trim() {
    if (!file_.isOpen() || trimmed_) return;
    trimmed_ = true;
    const qint64 fileSize = file_.size();
    // Aims at 90 % of the limit, to leave room for new tiles. With a limit of 1000000 and a file
    // of 950000 bytes, 50000 are in excess although the limit is not reached.
    qint64 excess = fileSize - Round64(0.9 * double(sizeLimit_));
    uchar* mapped = file_.map(0, fileSize);
    // Overwrites bytes in place, through the mapping or else through the file. The offsets must
    // lie inside the present file, as a mapping cannot grow it.
    const auto put = [&](qint64 offset, const QByteArray& bytes) {
        if (mapped) {
            std::memcpy(mapped + offset, bytes.constData(), bytes.size());
        } else {
            file_.seek(offset);
            file_.write(bytes);
        }
    };
    const QByteArray deleted(1, char(1));
    if (excess > 0) {
        // Without this flag the next opening would not compact, and the marked entries would keep
        // their space.
        put(CompactionField, deleted);
        // Expired entries and second copies first: nobody can read them any more.
        for (const TEntry& entry : unindexed_) {
            if (excess <= 0) break;
            put(entry.HeaderOffset + DeletedField, deleted);
            excess -= entry.Length + EntryHeaderLength;
        }
        // Positions are sorted and not the entries themselves, because the index refers to entries
        // by position.
        std::vector<std::size_t> byAge(entries_.size());
        std::iota(byAge.begin(), byAge.end(), 0);
        std::ranges::sort(byAge, {}, [this](std::size_t i) { return entries_[i].Sequence; });
        for (const std::size_t i : byAge) {
            TEntry& entry = entries_[i];
            // The most recent tile always stays.
            if (excess <= 0 || entry.Sequence >= lastSequence_) break;
            entry.Deleted = true;
            put(entry.HeaderOffset + DeletedField, deleted);
            excess -= entry.Length + EntryHeaderLength;
        }
    }
    ByteWriter last;
    last.I32(lastSequence_);
    put(LastSequenceField, last.Data());
    for (const TEntry& entry : entries_) {
        if (!entry.Touched || entry.Deleted) continue;
        ByteWriter sequence;
        sequence.I32(entry.Sequence);
        // The sequence number is the first field of an entry, so the header's offset is also its
        // own.
        put(entry.HeaderOffset, sequence.Data());
    }
    if (mapped) file_.unmap(mapped);
    file_.flush();
    // Only the index forgets the trimmed tiles. Their records stay in entries_, so that the other
    // positions hold, and such a tile can be added again as a new entry.
    std::erase_if(index_, [this](const auto& item) { return entries_[item.second].Deleted; });
}

// A raised limit changes nothing in the file; it counts from the next trim on.
void TMarrowbyCache::SetSizeLimit(qint64 sizeLimit) {
    sizeLimit = std::max<qint64>(sizeLimit, 0);
    const bool lowered = sizeLimit < sizeLimit_;
    sizeLimit_ = sizeLimit;
    if (!lowered) return;
    // A trim marks again what an earlier one marked, the oldest first, and counts it again: the file keeps the bytes
    // of deleted entries until the next opening compacts it.
    trimmed_ = false;
    Trim();
    // Tiles added from here on are trimmed when the cache closes.
    trimmed_ = false;
}

// The pointer is good only while someone holds the cache; HeldTileCache gives a share that keeps
// it alive.
TMarrowbyCache* SharedTileCache() {
    return sharedCache;
}

std::shared_ptr<TMarrowbyCache> HeldTileCache() {
    return heldCache.lock();
}

std::shared_ptr<TMarrowbyCache> AcquireTileCache(qint64 sizeLimit, const QString& folder,
                                                 const TCacheProgress& progress) {
    // A cache that is already held is given as it is: the limit, folder and progress of this call
    // are then ignored.
    if (auto held = heldCache.lock()) return held;
    // Until it has opened, the cache belongs to this pointer alone, so an Open that throws
    // destroys it and leaves nothing shared.
    auto cache = std::make_unique<TMarrowbyCache>(sizeLimit);
    cache->Open(folder, progress);
    std::shared_ptr<TMarrowbyCache> shared(cache.release(), [](TMarrowbyCache* last) {
        // Cleared before the deletion, whose trim can take a while, so that SharedTileCache does
        // not give out a cache that is being destroyed.
        if (sharedCache == last) sharedCache = nullptr;
        delete last;
    });
    heldCache = shared;
    if (!sharedCache) sharedCache = shared.get();
    return shared;
}
