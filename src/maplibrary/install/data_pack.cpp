/*
 * Opens a data pack from a folder or an archive and installs its items one at a time. TDataPack
 * settles where the pack lies and reads its manifest; InstallItem then finds an item's folder,
 * copies it or uses it in place, hands the files to the libraries through AddFiles, and adds the
 * item to the installed record only if no error was collected. Paths taken from the manifest go
 * through InsidePack or ExpandDestination before use. Failures are gathered as texts, while a
 * cancel travels as an exception up to InstallItem.
 */
#include "maplibrary/install/data_pack.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include "core/library/folder_tree.h"
#include "core/profile/program_folders.h"
#include "core/translate.h"
#include "maplibrary/map_library.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/user_folders.h"
#include "raster/bsb/kapp_header.h"

namespace {

QString OwnDataFolder() {
    return GetAppDataFolder() + "Corvane/";
}

bool IsInside(const QString& path, const QString& folder) {
    // Canonical paths have their links resolved and are empty for a path that does not exist, so a
    // missing file counts as not inside. The slash added to the folder keeps "/pack2/a" from
    // passing as inside "/pack".
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString top = QFileInfo(folder).canonicalFilePath();
    return !real.isEmpty() && !top.isEmpty() && (real == top || real.startsWith(WithTrailingSlash(top)));
}

/// A name of the manifest inside the pack: '\' becomes '/', and a leading one is dropped.
std::optional<QString> InsidePack(const QString& folder, QString name) {
    // The slashes are turned first so that a leading '\' is dropped too: "\Maps\East" becomes
    // "Maps/East". A name with nothing left stands for the pack's folder itself.
    name.replace('\\', '/');
    while (name.startsWith('/')) name.remove(0, 1);
    if (name.isEmpty()) return folder;
    const auto path = JoinInside(folder, name);
    // The link check needs a path that exists. One that does not exist is returned as it is, and
    // the callers test for a folder or a file themselves.
    if (!path || (QFileInfo::exists(*path) && !IsInside(*path, folder))) return std::nullopt;
    return path;
}

}  // namespace

TDataPack::TDataPack(const QString& source, const TAskToUnpack& ask) {
    // With a manifest file the pack is used where it lies. temporary_ stays empty, so Unpacked()
    // is false and the destructor removes nothing.
    if (FileNameOf(source).compare("Manifest.CDM", Qt::CaseInsensitive) == 0) {
        folder_ = QDir::cleanPath(QFileInfo(source).absolutePath());
        manifest_.LoadFromFile(source);
        return;
    }
    Unpack(source, ask);
}

TDataPack::~TDataPack() {
    if (!temporary_.isEmpty()) QDir(temporary_).removeRecursively();
}

void TDataPack::Unpack(const QString& archivePath, const TAskToUnpack& ask) {
    const TZipReader archive = TZipReader::Open(archivePath);
    // Room is checked before the temporary folder is made, so a refusal here leaves nothing to
    // remove.
    archive.CheckRoom(archive.Entries(), GetTempFolder(), ask);
    temporary_ = CreateTempFolder();
    folder_ = QDir::cleanPath(temporary_);
    try {
        TSaveBatch batch;
        for (const TZipEntry& entry : archive.Entries()) {
            // A refused member is noted and the rest of the archive is still unpacked.
            if (!archive.Extract(entry, temporary_, batch)) refused_ << entry.Name;
        }
        // The commit comes before the search for the manifest, because the batch puts its files in
        // place only here.
        batch.Commit();
        const auto manifest = FindPath(WithTrailingSlash(folder_) + "Manifest.CDM");
        if (!manifest) {
            throw ECvnManifest(Format(Translate("DataPack.NoManifest", "%s holds no Manifest.CDM at its top."),
                                      FileNameOf(archivePath)));
        }
        // From the archive, so that a refusal names it.
        manifest_.LoadFromFile(archivePath);
    } catch (...) {
        // This runs inside the constructor, and C++ does not call the destructor of an object
        // whose constructor throws, so the folder has to be removed here.
        QDir(temporary_).removeRecursively();
        temporary_.clear();
        throw;
    }
}

std::optional<QString> TDataPack::SourceFolderOf(const TManifestItem& item) const {
    return InsidePack(folder_, item.Source);
}

std::optional<QString> TDataPack::DescriptionFileOf(const TManifestItem& item) const {
    // Description holds either the text itself or the name of a file. More than one line is taken
    // as text, and a single line that names no file in the pack also gives nothing.
    if (item.Description.trimmed().isEmpty() || item.Description.contains('\n')) return std::nullopt;
    const auto path = InsidePack(folder_, item.Description.trimmed());
    if (!path || !QFileInfo(*path).isFile()) return std::nullopt;
    return path;
}

QString InstalledManifestPath() {
    return OwnDataFolder() + "Installed.CDM";
}

bool IsInstalled(const TCvnManifest& installed, const TManifestItem& item) {
    const auto highest = installed.HighestVersion(item.Id);
    // An item of version 0 counts as installed at whatever version is recorded. With versions 2
    // and 4 recorded, an item of version 3 is installed; with 2 alone it is not.
    return highest && (item.Version == 0 || *highest >= item.Version);
}

std::optional<QString> ExpandDestination(const QString& destination) {
    QString text = destination.trimmed();
    text.replace('\\', '/');
    // Each macro includes its closing slash, which is why the backslashes are turned first and why
    // the rest of the text is then relative. "[MyDocuments]\Charts" leaves "Charts" under the
    // documents folder; "[MyDocuments]" without a slash matches no macro and is refused as not
    // absolute.
    const std::vector<std::pair<QString, QString>> macros{
        {"[CorvaneCommon]/", OwnDataFolder()},
        {"[MyDocuments]/", GetMyDocumentsFolder()},
        {"[SystemFolder]/", GetCommonAppDataFolder()},
    };
    QString base;
    for (const auto& [macro, folder] : macros) {
        if (text.startsWith(macro, Qt::CaseInsensitive)) {
            base = folder;
            text = text.sliced(macro.size());
            break;
        }
    }
    // Whole parts are compared, so "a/../b" is refused and "a..b" is not. This has to come before
    // cleanPath, which would fold the ".." away.
    if (text.split('/').contains("..")) return std::nullopt;
    if (base.isEmpty()) {
        if (!QDir::isAbsolutePath(text)) return std::nullopt;
        return WithTrailingSlash(QDir::cleanPath(text));
    }
    if (text.isEmpty()) return WithTrailingSlash(QDir::cleanPath(base));
    const auto path = JoinInside(base, text);
    return path ? std::optional(WithTrailingSlash(QDir::cleanPath(*path))) : std::nullopt;
}

bool IsOwnDataFolder(const QString& folder) {
    // Both sides end in a slash before they are compared, so a sibling such as "CorvaneOld/" does
    // not match "Corvane/", while the folder itself does.
    const QString clean = WithTrailingSlash(QDir::cleanPath(folder));
    for (const QString& own :
         {OwnDataFolder(), GetMyDocumentsFolder() + "Corvane/", GetMapLibraryFolder(), GetElevationsFolder()}) {
        if (clean.startsWith(WithTrailingSlash(QDir::cleanPath(own)))) return true;
    }
    return false;
}

QString ShortItemName(const QString& name) {
    QString text = name.trimmed();
    if (text.endsWith(')')) {
        const qsizetype open = text.lastIndexOf('(');
        // Only the last bracket goes: "Topo (East) (Edition 2)" becomes "Topo (East)". A name that
        // is nothing but a bracket, such as "(Beta)", is kept, as it would otherwise be empty.
        if (open >= 1) text = text.left(open).trimmed();
    }
    return text;
}

TDataPackInstaller::TDataPackInstaller(TMapLibrary& library, TInstallTargets targets)
    : library_(library), targets_(std::move(targets)) {}

// `item` is taken by value because it is turned into the installed record on the way: its
// Destination, Files and Name are replaced before it is saved.
QStringList TDataPackInstaller::InstallItem(const TDataPack& pack, TManifestItem item, bool copy) {
    QStringList errors;
    const auto fail = [&](const QString& why) {
        errors << item.Name + ":\r\n        " + why;
        return errors;
    };
    const auto source = pack.SourceFolderOf(item);
    if (!source || !QFileInfo(*source).isDir()) {
        return fail(Translate("DataPack.BadSource", "Its folder is not in the pack."));
    }
    copy = copy || pack.Unpacked();
    QStringList files;
    QString destination = *source;
    if (copy) {
        const auto expanded = ExpandDestination(item.Destination);
        if (!expanded)
            return fail(Format(Translate("DataPack.BadDestination", "%s is no folder to copy to."), item.Destination));
        destination = *expanded;
        if (!QDir().mkpath(destination)) {
            return fail(
                Format(Translate("DataPack.NoTarget", "%s cannot be written."), QDir::toNativeSeparators(destination)));
        }
        QStringList copyErrors;
        try {
            copyErrors = CopyFolder ? CopyFolder(*source, destination, files) : CopyItem(*source, destination, files);
        } catch (const ECorvane& error) {
            copyErrors << error.Message();
        }
        // An error in copying ends the item before the libraries are touched. Files that were put
        // in place by then stay in the destination.
        if (!copyErrors.isEmpty()) {
            for (const QString& error : copyErrors) fail(error);
            return errors;
        }
        ReleaseElevationFiles(item, WithTrailingSlash(destination), files);
    } else {
        // In place, a link that leads out of the source is left off the list without an error,
        // whereas CopyItem reports it. The paths are relative, as they are after a copy, so that
        // AddFiles can treat both alike.
        for (const QString& file : FindFiles(*source, "*.*", Search::Recursive)) {
            if (IsInside(file, *source)) files << QDir(*source).relativeFilePath(file);
        }
    }
    // AddFiles joins this and the relative names by plain concatenation, so the closing slash is
    // required.
    item.Destination = WithTrailingSlash(destination);
    item.Files = files;
    try {
        if (ShowWait) ShowWait(true);
        // The guard hides the window on every way out of the block, including a cancel or another
        // exception from AddFiles.
        const auto hidden = qScopeGuard([this] {
            if (ShowWait) ShowWait(false);
        });
        AddFiles(item, files, errors);
    } catch (const ECancelled&) {
        // A Cancel at one of the item's questions stops that item alone; what it added before stays in the library.
        return fail(Translate("DataPack.Cancelled", "Cancelled; it is not recorded as installed."));
    }
    if (!errors.isEmpty()) return errors;

    TCvnManifest installed;
    try {
        // The record is read anew and written back whole for each item. If it cannot be read, the
        // exception skips the save, so the old file is not replaced by a list of this item alone.
        // Installing an item again adds a second entry, and HighestVersion sorts that out later.
        if (QFile::exists(InstalledManifestPath())) installed.LoadFromFile(InstalledManifestPath());
        item.Name = ShortItemName(item.Name);
        installed.Items.push_back(item);
        QDir().mkpath(FolderOf(InstalledManifestPath()));
        installed.SaveToFile(InstalledManifestPath());
    } catch (const ECorvane& error) {
        fail(error.Message());
    }
    return errors;
}

/// The elevation library lets go of the ".CEL" files that the copy has put in place, so that adding them again reads
/// the new ones. A copy that failed or was cancelled never gets here, and the library keeps them as they were.
void TDataPackInstaller::ReleaseElevationFiles(const TManifestItem& item, const QString& destination,
                                               const QStringList& files) {
    if (item.Type != TManifestItem::Kind::Elevation || !targets_.RemoveElevationFile) return;
    for (const QString& file : files) {
        if (HasExtension(file, ".cel")) targets_.RemoveElevationFile(destination + file);
    }
}

QStringList TDataPackInstaller::CopyItem(const QString& source, const QString& destination, QStringList& files) {
    QStringList errors;
    const QStringList found = FindFiles(source, "*.*", Search::Recursive);
    // One flush to disk for the whole item; until then the files that were there stay whole.
    TSaveBatch batch;
    QStringList copied;
    for (int i = 0; i < found.size(); ++i) {
        const QString& file = found[i];
        if (!IsInside(file, source)) {
            errors << Format(Translate("DataPack.LinkOutside", "%s leads out of the pack, and was not copied."), file);
            continue;
        }
        const QString relative = QDir(source).relativeFilePath(file);
        // The percentage counts the files before this one: at the fourth of 8 files it is 3 * 100
        // / 8 = 37, and it never reaches 100 here.
        if (OnProgress && !OnProgress(relative, i * 100 / std::max<int>(1, int(found.size())))) {
            // Nothing is put in place.
            errors << Translate("Copy.Aborted", "Copy aborted by user.");
            return errors;
        }
        const auto target = JoinInside(destination, relative);
        try {
            if (!target || !QDir().mkpath(FolderOf(*target))) {
                // Thrown only to reach the handler below, which notes the error and lets the next
                // file go on.
                throw ECorvane(Format(Translate("DataPack.NoTarget", "%s cannot be written."), relative));
            }
            batch.Copy(file, *target);
            copied << relative;
        } catch (const ECorvane& error) {
            errors << error.Message();
        }
    }
    try {
        // Files that failed are missing from the batch, but the others are still put in place.
        // `files` receives the names only after the commit has succeeded, so it never lists a file
        // that was not written.
        batch.Commit();
        files << copied;
    } catch (const ECorvane& error) {
        errors << error.Message();
    }
    return errors;
}

bool TDataPackInstaller::NoticeAccepted(const QString& chart) {
    TBSBKappHeader header;
    header.LoadFromFile(chart);
    const QString notice = header.NoticeLines.join("\r\n");
    // A chart without a notice passes, and so does every chart when no AcceptNotice is set.
    // Notices are remembered by their text, so charts that share one ask once; a declined text is
    // not remembered and is asked again at the next chart.
    if (notice.isEmpty() || !AcceptNotice || acceptedNotices_.contains(notice)) return true;
    if (!AcceptNotice(notice)) return false;
    acceptedNotices_ << notice;
    return true;
}

void TDataPackInstaller::AddFiles(const TManifestItem& item, const QStringList& files, QStringList& errors) {
    const auto fail = [&](const QString& file, const QString& why) {
        // The file is put in front only when the reason does not name it already.
        errors << item.Name + ":\r\n        " + (why.contains(FileNameOf(file)) ? why : file + ": " + why);
    };
    const QString name = ShortItemName(item.Name);
    // Without a LibFolder, "Topo Maps (Edition 2)" goes to "\Topo Maps".
    const QString libraryFolder = '\\' + (item.LibFolder.isEmpty() ? name : item.LibFolder);
    QStringList cells;
    // Lives to the end of the method, so it spans all the imports below, the ENC collection
    // included.
    const TTreeUpdate update(library_);
    for (const QString& relative : files) {
        const QString file = item.Destination + relative;
        try {
            switch (item.Type) {
                case TManifestItem::Kind::Elevation:
                    if (HasExtension(file, ".cel") && targets_.AddElevationFile) targets_.AddElevationFile(file);
                    break;
                case TManifestItem::Kind::Places:
                    if (HasExtension(file, ".cpi") && targets_.OpenPlacesFile) targets_.OpenPlacesFile(file);
                    break;
                case TManifestItem::Kind::Streets:
                case TManifestItem::Kind::Maps:
                    if (HasExtension(file, ".000")) {
                        // Cells are only gathered here, because AddEncCollection takes them
                        // together after the loop.
                        cells << file;
                    } else if (QStringList{".KAP", ".CAP", ".GEO"}.contains(ExtensionOf(file).toUpper())) {
                        // A declined chart is skipped without an error, so the item can still be
                        // recorded as installed.
                        if (NoticeAccepted(file)) library_.ImportMapFile(file, libraryFolder);
                    } else if (QStringList{".GMF", ".CX4", ".CX3", ".IMG", ".TIF", ".TIFF"}.contains(
                                   ExtensionOf(file).toUpper())) {
                        library_.ImportMapFile(file, libraryFolder);
                    }
                    break;
                // Files of an unknown kind join no library, but the item is still recorded.
                case TManifestItem::Kind::Unknown: break;
            }
        } catch (const ECancelled&) {
            // A cancel must reach InstallItem and end the item; as an ordinary error it would cost
            // one file and the loop would go on.
            throw;
        } catch (const ECorvane& error) {
            fail(file, error.Message());
        }
    }
    if (cells.isEmpty()) return;
    try {
        // An empty target becomes an error of the item through the handler below, which keeps the
        // item out of the installed record.
        if (!targets_.AddEncCollection)
            throw ECorvane(Translate("Install.NoEnc", "ENC charts are not supported in this edition."));
        if (ShowWait) ShowWait(false);
        // Shows the window again even when the collection throws; the guard in InstallItem then
        // hides it for good.
        const auto shownAgain = qScopeGuard([this] {
            if (ShowWait) ShowWait(true);
        });
        targets_.AddEncCollection(cells, name, libraryFolder);
    } catch (const ECancelled&) {
        throw;
    } catch (const ECorvane& error) {
        fail(name, error.Message());
    }
}
