/*
 * Unpacks ZIP archives through libzip and packs new ones. The reader's constructor lists the
 * members once, and later calls reach libzip by the index stored with each entry. Reading,
 * comparing and extracting all run through Stream, which holds a member to its declared size as it
 * unpacks. Extraction settles the target path and checks the disk space before it saves. The
 * writer only gathers sources until ToBytes packs them into a temporary file and reads that back.
 */
#include "platform/archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStorageInfo>

#include <numeric>

#include "platform/paths.h"
#include "platform/texts.h"
#include "platform/user_folders.h"

namespace {

// Dividing instead of multiplying keeps huge sizes from overflowing, and Ratio must not be zero.
// The division rounds down: with a Ratio of 10 and 500 packed bytes, 5009 passes (500) and 5010
// does not (501).
bool Allows(const TMemberLimit& limit, const TZipEntry& entry) {
    return entry.Size <= limit.Plain || (entry.Size <= limit.Largest && entry.Size / limit.Ratio <= entry.PackedSize);
}

/// The largest archive that is packed in memory.
constexpr qint64 LargestPackedArchive = qint64{16} << 30;
/// Unpacking beyond this, and beyond `PlainUnpackRatio` times the archive's size, is asked about first: deflate packs
/// a little over a thousand to one at most, real archives hardly ten to one.
constexpr qint64 LargeUnpack = qint64{256} << 20;
constexpr qint64 PlainUnpackRatio = 100;
/// Left free on the disk after unpacking.
constexpr qint64 SpareDiskSpace = qint64{64} << 20;

/// What libzip found wrong with the archive as a whole.
[[noreturn]] void ThrowUnreadable(const QString& archive, int error) {
    throw EBadData(
        TextOf(error == ZIP_ER_NOZIP ? PlatformText::NotZip : PlatformText::ZipDirectoryDamaged).arg(archive));
}

/// What libzip found wrong with one member.
[[noreturn]] void ThrowMemberUnreadable(const QString& archive, const QString& member, int error) {
    const PlatformText text = error == ZIP_ER_CRC ? PlatformText::MemberChecksum
                              : error == ZIP_ER_COMPNOTSUPP || error == ZIP_ER_ENCRNOTSUPP ||
                                      error == ZIP_ER_NOPASSWD || error == ZIP_ER_WRONGPASSWD
                                  ? PlatformText::MemberUnsupported
                                  : PlatformText::MemberDamaged;
    throw EBadData(TextOf(text).arg(member, archive));
}

// The upper half of the attributes is a Unix mode only when the member was made on Unix:
// 0xA1FF0000 gives 0xA1FF, a link. If libzip has no answer, the zeros set beforehand mean no link.
bool IsLink(zip_t* archive, std::size_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(archive, index, 0, &system, &attributes);
    return system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

QString WithSlashes(QString name) {
    return name.replace('\\', '/');
}

QString Megabytes(qint64 bytes) {
    return QString::number(double(bytes) / (1 << 20), 'f', 1);
}

QString Kilobytes(qint64 bytes) {
    return QString::number(double(bytes) / (1 << 10), 'f', 1);
}

/// What may still be written below `folder`, which need not exist yet.
qint64 FreeSpaceIn(const QString& folder) {
    // Climbs to the nearest folder that exists, since only that can be asked about its volume: for
    // /data/a/b with only /data present, /data is asked.
    QFileInfo place(folder);
    while (!place.isDir() && !place.isRoot()) place = QFileInfo(place.absolutePath());
    const QStorageInfo storage(place.absoluteFilePath());
    return storage.isValid() ? storage.bytesAvailable() : INT64_MAX;
}

}  // namespace

TZipReader TZipReader::Open(const QString& path) {
    const TInputFile file(path);
    int error = ZIP_ER_OK;
    zip_t* archive = zip_open(QFile::encodeName(path), ZIP_RDONLY, &error);
    return TZipReader(archive, error, {}, path, file.Size());
}

TZipReader TZipReader::FromBytes(const QByteArray& bytes) {
    // The 0 tells libzip not to free this buffer, which it does not copy either. The reader
    // therefore keeps bytes_, which shares the data and, declared before archive_, is destroyed
    // after it.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), bytes.size(), 0, nullptr);
    zip_error_t error;
    zip_error_init(&error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    // An opened archive owns the source; after a failed open it is still ours to free.
    if (!archive) zip_source_free(source);
    const int code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    return TZipReader(archive, code, bytes, "The data", bytes.size());
}

TZipReader::TZipReader(zip* archive, int error, QByteArray bytes, QString name, qint64 size)
    : bytes_(std::move(bytes)), archive_(archive, zip_discard), name_(std::move(name)), size_(size) {
    if (!archive) ThrowUnreadable(name_, error);
    const std::size_t count = zip_get_num_entries(archive, 0);
    for (std::size_t index = 0; index < count; ++index) {
        zip_stat_t status;
        // A size past INT64_MAX would turn negative in the casts below and slip under the limits,
        // so the whole archive is refused.
        if (zip_stat_index(archive, index, 0, &status) != 0 || status.size > INT64_MAX ||
            status.comp_size > INT64_MAX) {
            ThrowUnreadable(name_, ZIP_ER_INCONS);
        }
        const QString entryName = QString::fromUtf8(status.name);
        if (FileNameOf(entryName).isEmpty() || IsLink(archive, index)) continue;
        // The index is libzip's number, not the position in entries_: after a skipped folder at 0,
        // the first file has Index 1 at position 0.
        entries_.push_back({entryName, qint64(status.size), qint64(status.comp_size), index});
    }
}

std::optional<TZipEntry> TZipReader::Find(const QString& name) const {
    const auto found = std::ranges::find_if(entries_, [wanted = WithSlashes(name)](const TZipEntry& entry) {
        return WithSlashes(entry.Name).compare(wanted, Qt::CaseInsensitive) == 0;
    });
    if (found == entries_.end()) return std::nullopt;
    return *found;
}

void TZipReader::ThrowTooLarge(const TZipEntry& entry) const {
    throw EBadData(TextOf(PlatformText::MemberTooLarge)
                       .arg(entry.Name, name_, Megabytes(entry.Size), Kilobytes(entry.PackedSize)));
}

// Hands over the contents in pieces of at most 64 KiB, each valid only during its call to take.
// Damage or a short total may show only after earlier pieces were taken, so a caller must drop
// what it gathered when this throws.
void TZipReader::Stream(const TZipEntry& entry, qint64 limit, const std::function<void(QByteArrayView)>& take) const {
    if (entry.Size > limit) ThrowTooLarge(entry);
    zip_file_t* file = zip_fopen_index(archive_.get(), entry.Index, 0);
    if (!file) ThrowMemberUnreadable(name_, entry.Name, zip_error_code_zip(zip_get_error(archive_.get())));
    const auto close = qScopeGuard([file] { zip_fclose(file); });

    QByteArray buffer(1 << 16, Qt::Uninitialized);
    qint64 missing = entry.Size;
    while (const qint64 count = zip_fread(file, buffer.data(), buffer.size())) {
        if (count < 0) ThrowMemberUnreadable(name_, entry.Name, zip_error_code_zip(zip_file_get_error(file)));
        // Tested before the piece is passed on, so take never gets more than was declared. Of
        // 100000 declared bytes, a first piece of 65536 leaves 34464 missing, and a next one of
        // 34465 throws.
        if (count > missing) ThrowWrongSize(entry);
        missing -= count;
        take({buffer.constData(), count});
    }
    if (missing != 0) ThrowWrongSize(entry);
}

void TZipReader::ThrowWrongSize(const TZipEntry& entry) const {
    throw EBadData(TextOf(PlatformText::MemberWrongSize).arg(entry.Name, name_, QString::number(entry.Size)));
}

QByteArray TZipReader::Read(const TZipEntry& entry, qint64 limit) const {
    QByteArray contents;
    Stream(entry, limit, [&](QByteArrayView chunk) { contents.append(chunk); });
    return contents;
}

void TZipReader::Check(const TZipEntry& entry, const TMemberLimit& limit) const {
    if (!Allows(limit, entry)) ThrowTooLarge(entry);
}

QByteArray TZipReader::Read(const TZipEntry& entry, const TMemberLimit& limit) const {
    Check(entry, limit);
    return Read(entry, entry.Size);
}

bool TZipReader::Matches(const TZipEntry& entry, const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != entry.Size) return false;
    bool same = true;
    // Reading by the piece's own length keeps both sides in step. After a difference the file is
    // read no more, but the entry is still unpacked to its end, so a damaged one throws even then.
    Stream(entry, entry.Size, [&](QByteArrayView chunk) { same = same && file.read(chunk.size()) == chunk; });
    return same;
}

void TZipReader::CheckFreeSpace(qint64 total, const QString& folder) const {
    // With 100 MiB free, 36 may be filled; with less than the spare 64, only a total of 0 passes.
    const qint64 free = std::max<qint64>(0, FreeSpaceIn(folder) - SpareDiskSpace);
    if (total <= free) return;
    throw EBadData(TextOf(PlatformText::UnpackNoRoom)
                       .arg(name_, Megabytes(total), Megabytes(free), QDir::toNativeSeparators(folder)));
}

void TZipReader::CheckRoom(const std::vector<TZipEntry>& entries, const QString& folder,
                           const TAskToUnpack& ask) const {
    // The sum stops at INT64_MAX instead of wrapping to a negative total, which would pass the
    // checks below.
    const qint64 total = std::accumulate(
        entries.begin(), entries.end(), qint64{0},
        [](qint64 sum, const TZipEntry& entry) { return entry.Size > INT64_MAX - sum ? INT64_MAX : sum + entry.Size; });
    CheckFreeSpace(total, folder);
    // Both bounds must be exceeded before anyone is asked: 300 MiB out of a 3 MiB archive goes
    // through, out of a 2 MiB one it does not. The space check comes first, so no question is put
    // about what cannot fit.
    if (total <= LargeUnpack || total / PlainUnpackRatio <= size_) return;
    if (!ask) throw EBadData(TextOf(PlatformText::UnpackRefused).arg(name_, Megabytes(total), Kilobytes(size_)));
    const QString question = TextOf(PlatformText::UnpackLarge)
                                 .arg(name_, Megabytes(total), Kilobytes(size_), QDir::toNativeSeparators(folder));
    if (!ask(question)) throw ECancelled();
}

std::optional<QString> TZipReader::Extract(const TZipEntry& entry, const QString& folder) const {
    return Extract(entry, folder, [](const QString& path, const auto& write) { SaveFile(path, write); });
}

std::optional<QString> TZipReader::Extract(const TZipEntry& entry, const QString& folder, TSaveBatch& batch) const {
    return Extract(entry, folder, [&](const QString& path, const auto& write) { batch.Save(path, write); });
}

std::optional<QString> TZipReader::Extract(const TZipEntry& entry, const QString& folder, const TSave& save) const {
    const auto path = JoinInside(folder, entry.Name);
    if (!path) return std::nullopt;
    CheckFreeSpace(entry.Size, folder);
    save(*path, [&](QIODevice& out) {
        Stream(entry, entry.Size, [&](QByteArrayView chunk) { out.write(chunk.data(), chunk.size()); });
    });
    return path;
}

// The total and the question are settled before the first write. A refused name is skipped and
// reported, but an exception from any entry leaves before Commit.
QStringList TZipReader::ExtractAll(const QString& folder, const TAskToUnpack& ask) const {
    CheckRoom(entries_, folder, ask);
    TSaveBatch batch;
    QStringList refused;
    for (const TZipEntry& entry : entries_) {
        if (!Extract(entry, folder, batch)) refused << entry.Name;
    }
    batch.Commit();
    return refused;
}

void TZipWriter::Add(const QString& name, const QByteArray& contents) {
    sources_.push_back({name, {}, contents});
}

void TZipWriter::AddFile(const QString& name, const QString& path) {
    const TInputFile mustBeReadable(path);
    // Only the path is kept. The contents are read when ToBytes packs, so the file has to stay in
    // place until then.
    sources_.push_back({name, path, {}});
}

QByteArray TZipWriter::ToBytes() const {
    // libzip writes no file for an archive without entries; such an archive is its closing record alone.
    if (sources_.empty()) return QByteArray("PK\5\6").leftJustified(22, '\0');

    const QString path = CreateTempFileName();
    const auto remove = qScopeGuard([&] { QFile::remove(path); });
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
        zip_open(QFile::encodeName(path), ZIP_CREATE | ZIP_TRUNCATE, nullptr), zip_discard);
    if (!archive) throw EFileError("Cannot create an archive");
    const auto fail = [&] { throw EFileError(QString("Cannot pack the archive: ") + zip_strerror(archive.get())); };

    // The buffers are not copied and are read only in zip_close, so sources_ must keep them
    // unchanged until then.
    for (const TSource& item : sources_) {
        zip_source_t* source =
            item.Path.isEmpty() ? zip_source_buffer(archive.get(), item.Contents.constData(), item.Contents.size(), 0)
                                : zip_source_file(archive.get(), QFile::encodeName(item.Path), 0, 0);
        // libzip takes over the source only on success, hence the free. It refuses a name already
        // added, and as slashes are evened out first, "a\b" after "a/b" fails too.
        if (!source || zip_file_add(archive.get(), WithSlashes(item.Name).toUtf8(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            fail();
        }
    }
    // The packing itself happens here. Success frees the handle, so it must be released; failure
    // leaves it for the message and then for zip_discard.
    if (zip_close(archive.get()) != 0) fail();
    archive.release();
    return ReadWholeFile(path, LargestPackedArchive);
}

void TZipWriter::Save(const QString& path) const {
    SaveFile(path, ToBytes());
}
