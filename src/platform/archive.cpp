#include "platform/archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <QScopeGuard>

#include "platform/paths.h"
#include "platform/user_folders.h"

namespace {

/// No entry is unpacked to the disk beyond this size.
constexpr qint64 LargestExtractedFile = qint64{16} << 30;

[[noreturn]] void ThrowDamaged(const QString& archive) {
    throw EBadData(QString("\"%1\" is not a ZIP archive, or is damaged").arg(archive));
}

bool IsLink(zip_t* archive, std::size_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(archive, index, 0, &system, &attributes);
    return system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

QString WithSlashes(QString name) {
    return name.replace('\\', '/');
}

}  // namespace

TZipReader TZipReader::Open(const QString& path) {
    const TInputFile mustBeReadable(path);
    return TZipReader(zip_open(QFile::encodeName(path), ZIP_RDONLY, nullptr), {}, path);
}

TZipReader TZipReader::FromBytes(const QByteArray& bytes) {
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), bytes.size(), 0, nullptr);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, nullptr);
    if (!archive) zip_source_free(source);
    return TZipReader(archive, bytes, "The data");
}

TZipReader::TZipReader(zip* archive, QByteArray bytes, QString name)
    : bytes_(std::move(bytes)), archive_(archive, zip_discard), name_(std::move(name)) {
    if (!archive) ThrowDamaged(name_);
    const std::size_t count = zip_get_num_entries(archive, 0);
    for (std::size_t index = 0; index < count; ++index) {
        zip_stat_t status;
        if (zip_stat_index(archive, index, 0, &status) != 0 || status.size > INT64_MAX) ThrowDamaged(name_);
        const QString entryName = QString::fromUtf8(status.name);
        if (FileNameOf(entryName).isEmpty() || IsLink(archive, index)) continue;
        entries_.push_back({entryName, static_cast<qint64>(status.size), index});
    }
}

std::optional<TZipEntry> TZipReader::Find(const QString& name) const {
    const auto found = std::ranges::find_if(entries_, [wanted = WithSlashes(name)](const TZipEntry& entry) {
        return WithSlashes(entry.Name).compare(wanted, Qt::CaseInsensitive) == 0;
    });
    if (found == entries_.end()) return std::nullopt;
    return *found;
}

void TZipReader::Stream(const TZipEntry& entry, qint64 limit, const std::function<void(QByteArrayView)>& take) const {
    if (entry.Size > limit) throw EBadData(QString("\"%1\" in \"%2\" is too large").arg(entry.Name, name_));
    zip_file_t* file = zip_fopen_index(archive_.get(), entry.Index, 0);
    if (!file) ThrowDamaged(name_);
    const auto close = qScopeGuard([file] { zip_fclose(file); });

    QByteArray buffer(1 << 16, Qt::Uninitialized);
    qint64 missing = entry.Size;
    while (const qint64 count = zip_fread(file, buffer.data(), buffer.size())) {
        if (count < 0 || count > missing) ThrowDamaged(name_);
        missing -= count;
        take({buffer.constData(), count});
    }
    if (missing != 0) ThrowDamaged(name_);
}

QByteArray TZipReader::Read(const TZipEntry& entry, qint64 limit) const {
    QByteArray contents;
    Stream(entry, limit, [&](QByteArrayView chunk) { contents.append(chunk); });
    return contents;
}

std::optional<QString> TZipReader::Extract(const TZipEntry& entry, const QString& folder) const {
    const auto path = JoinInside(folder, entry.Name);
    if (!path) return std::nullopt;
    SaveFile(*path, [&](QIODevice& out) {
        Stream(entry, LargestExtractedFile, [&](QByteArrayView chunk) { out.write(chunk.data(), chunk.size()); });
    });
    return path;
}

QStringList TZipReader::ExtractAll(const QString& folder) const {
    QStringList refused;
    for (const TZipEntry& entry : entries_) {
        if (!Extract(entry, folder)) refused << entry.Name;
    }
    return refused;
}

void TZipWriter::Add(const QString& name, const QByteArray& contents) {
    sources_.push_back({name, {}, contents});
}

void TZipWriter::AddFile(const QString& name, const QString& path) {
    const TInputFile mustBeReadable(path);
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

    for (const TSource& item : sources_) {
        zip_source_t* source =
            item.Path.isEmpty() ? zip_source_buffer(archive.get(), item.Contents.constData(), item.Contents.size(), 0)
                                : zip_source_file(archive.get(), QFile::encodeName(item.Path), 0, 0);
        if (!source || zip_file_add(archive.get(), WithSlashes(item.Name).toUtf8(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            fail();
        }
    }
    if (zip_close(archive.get()) != 0) fail();
    archive.release();
    return ReadWholeFile(path, LargestExtractedFile);
}

void TZipWriter::Save(const QString& path) const {
    SaveFile(path, ToBytes());
}
