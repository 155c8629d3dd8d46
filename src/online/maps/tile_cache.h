#pragma once

#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

/// Where a tile lies in a product's grid.
struct TTileAddress {
    int Product = 1;
    int Layer = 1;
    int Zoom = 0;
    /// The UTM zone; 0 for products without zones.
    int Zone = 0;
    int X = 0;
    int Y = 0;

    bool operator==(const TTileAddress&) const = default;
};

struct TTileAddressHash {
    std::size_t operator()(const TTileAddress& address) const;
};

/// What the last opening found.
enum class TCacheOpening {
    Read,
    /// There was none.
    Created,
    /// Cut short or damaged: the entries before the damage are kept.
    Truncated,
    /// A compaction had been cut short, or the file was of another version: it was started anew.
    Replaced,
    /// Of another layout: renamed, and a new one started.
    SetAside,
    /// Of another version that could not be deleted, or of another layout that could not be set aside: left as it
    /// was, and closed for the run.
    Kept,
};

/// A sentence for the user when the opening found damage; empty when it did not.
QString CacheOpeningText(TCacheOpening opening, int kept);

/// How the cache deletes its file; gives whether it is gone. Tests put a refusal in its place, as a program that runs
/// as the superuser is refused no deletion by the disk.
using TCacheFileRemoval = std::function<bool(const QString& path)>;
/// None puts back the plain deletion.
void SetCacheFileRemoval(TCacheFileRemoval removal);

/// Told how far a long pass has come: (done, of).
using TCacheProgress = std::function<void(int, int)>;

/// "Marrowby.cache": every downloaded tile, appended behind a header, indexed in memory. Little-endian throughout.
/// Header (40 bytes): last sequence number i32, busy u8, reserved u8, 2 zero, version i32 (3), entry count i32,
/// 2 reserved i32, header length i32 (40), block length i32 (16), compaction flag u8, 3 zero, reserved i32; then 16
/// reserved bytes. Each entry: sequence i32, product u8, layer u8, 2 zero, zoom i32, zone i32, X i32, Y i32, data
/// offset i32, data length i32, deleted u8, 3 zero, expiry day i32 (days since 30 December 1899); then the data.
/// The least recently used tiles are marked deleted when the cache closes over its limit, and the file is compacted
/// at the next opening.
class TMarrowbyCache {
public:
    static constexpr int HeaderLength = 40;
    static constexpr int BlockLength = 16;
    static constexpr int EntryHeaderLength = 40;
    static constexpr int FirstEntry = HeaderLength + BlockLength;
    static constexpr int Version = 3;

    explicit TMarrowbyCache(qint64 sizeLimit);
    /// Trims the file to the limit.
    ~TMarrowbyCache();
    TMarrowbyCache(const TMarrowbyCache&) = delete;
    TMarrowbyCache& operator=(const TMarrowbyCache&) = delete;

    /// Opens or creates "Marrowby.cache" in `folder` and indexes it. A damaged file keeps what can be read; one of
    /// another layout is set aside or replaced. Throws EFileError when the file can be neither opened nor made.
    void Open(const QString& folder, const TCacheProgress& progress = {});
    bool IsOpen() const { return file_.isOpen(); }
    TCacheOpening LastOpening() const { return opening_; }
    /// "_EmptyTile_Corvane.png" in the folder: the picture of a missing tile, when the user put one there.
    QString EmptyTilePath() const;

    /// The tile's bytes, and renews its recency. Throws EFileError.
    std::optional<QByteArray> FindTile(const TTileAddress& address);
    /// Appends the tile unless it is held already, is empty, or would end beyond the 31-bit offsets of the file.
    /// Gives whether it was stored. Throws EFileError.
    bool AddTile(const TTileAddress& address, int expiryDay, const QByteArray& data);
    /// Deletes the file and starts an empty one.
    void Clear();
    /// Marks what is over 90 % of the limit deleted and writes recency back. The destructor does it too.
    void Trim();
    /// Takes the limit at once: a lower one trims the file to it now, not at the end of the run.
    void SetSizeLimit(qint64 sizeLimit);

    int Count() const { return int(index_.size()); }
    qint64 FileSize() const { return file_.size(); }

private:
    struct TEntry {
        qint32 HeaderOffset = 0;
        qint32 Length = 0;
        qint32 Sequence = 0;
        bool Deleted = false;
        /// The sequence number was renewed in memory and must be written back.
        bool Touched = false;
    };

    /// Of the file in memory: its entries and their counts.
    void ForgetEntries();
    void CreateEmpty();
    void SetAside();
    /// Rewrites the file without its deleted entries; `declared` is the header's count. Leaves the file as it was when
    /// the copy cannot be made.
    void Compact(qint32 declared, const TCacheProgress& progress);
    void ReadEntries();
    void WriteHeaderInt(int offset, qint32 value);
    [[noreturn]] void Fail(const QString& what) const;

    qint64 sizeLimit_;
    QString folder_;
    QString path_;
    QFile file_;
    std::unordered_map<TTileAddress, std::size_t, TTileAddressHash> index_;
    std::vector<TEntry> entries_;
    /// Expired entries and second copies: in the file, but not in the index. They go first when the file is trimmed.
    std::vector<TEntry> unindexed_;
    qint32 lastSequence_ = 0;
    qint32 fileCount_ = 0;
    bool trimmed_ = false;
    TCacheOpening opening_ = TCacheOpening::Created;
};

/// The cache of the run while any online map is open; none outside.
TMarrowbyCache* SharedTileCache();
/// The shared cache when `AcquireTileCache` made it, else none.
std::shared_ptr<TMarrowbyCache> HeldTileCache();
/// The shared cache, opened in `folder` when there is none yet. It is trimmed and closed with the last holder.
/// Throws EFileError.
std::shared_ptr<TMarrowbyCache> AcquireTileCache(qint64 sizeLimit, const QString& folder,
                                                 const TCacheProgress& progress = {});
