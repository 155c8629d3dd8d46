/*
 * Copies and deletes folder trees, names backups and words sizes for display. Sizes are in powers
 * of 1024, whatever the unit's label, and the two formatters differ in rounding: one rounds whole
 * numbers up, the other cuts them down.
 */
#include "core/tools/file_tools.h"

#include <unistd.h>

#include <QDir>
#include <QDirIterator>

#include "core/translate.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = KiB * KiB;
constexpr qint64 GiB = MiB * KiB;
constexpr qint64 TiB = GiB * KiB;

double InUnits(qint64 size, qint64 unit) {
    return static_cast<double>(size) / static_cast<double>(unit);
}

}  // namespace

void DeleteFolderTree(const QString& folder) {
    // `cleanPath` drops a trailing slash, with which a link to a folder would be seen as the
    // folder itself.
    const QFileInfo info(QDir::cleanPath(folder));
    if (folder.isEmpty() || !info.isDir()) return;
    if (!(info.isSymLink() ? QFile::remove(info.filePath()) : QDir(folder).removeRecursively())) {
        throw EFileError(Format(Translate("File.CannotDeleteFolder", "Cannot delete the folder \"%s\"."), folder));
    }
}

void CopyFolderTree(const QString& source, const QString& target, ExistingFiles existing) {
    // Listed first, so that a target inside the source is not copied again and again.
    QStringList files;
    // Only files are listed, hidden ones too, so an empty subfolder is not carried over.
    for (QDirIterator file(source, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); file.hasNext();) {
        files << file.next();
    }
    ForceFolders(target);
    for (const QString& file : files) {
        const QString copy =
            WithTrailingSlash(target) + QDir(source).relativeFilePath(QFileInfo(file).absoluteFilePath());
        if (existing == ExistingFiles::Replace || !FindPath(copy)) CopyFileSafely(file, copy);
    }
}

QString MakeBackupFileName(const QString& path) {
    return ExtensionOf(path).isEmpty() ? path + ".~~~" : path.chopped(1) + '~';
}

TDateTime GetFileDateTime(const QString& path) {
    const QFileInfo file(path);
    return file.exists() ? ToDateTime(file.lastModified().toUTC()) : 0;
}

QString FormatByteSize(qint64 size) {
    // Rounded up, so one byte shows as 1 KB and not 0.
    if (size < 10 * MiB) return Format("%.0n KB", std::ceil(InUnits(size, KiB)));
    if (size < 100 * MiB) return Format("%.1n MB", InUnits(size, MiB));
    if (size < GiB) return Format("%.0n MB", std::ceil(InUnits(size, MiB)));
    return Format("%.1n GB", InUnits(size, GiB));
}

QString FormatByteSizePrecise(qint64 size) {
    // Largest unit first: 1.5 GiB gives 1.50 GB and 15.9 GiB gives 15 GB; below 1 MiB the KB line
    // takes over.
    for (const auto& [unit, name] : {std::pair{TiB, "TB"}, {GiB, "GB"}, {MiB, "MB"}}) {
        if (size >= 10 * unit) return Format("%.0n %s", std::trunc(InUnits(size, unit)), name);
        if (size >= unit) return Format("%.2n %s", InUnits(size, unit), name);
    }
    return Format("%.0n KB", std::trunc(InUnits(size, KiB)));
}

qint64 TotalPhysicalMemory() {
    // Widened before multiplying, as the product can overflow a 32-bit long.
    return qint64{sysconf(_SC_PHYS_PAGES)} * sysconf(_SC_PAGESIZE);
}
