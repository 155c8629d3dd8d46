#pragma once

#include <functional>

#include "maplibrary/install/data_pack_manifest.h"
#include "maplibrary/install/map_installation.h"
#include "platform/archive.h"

/// A data pack: a folder with "Manifest.CDM" at its top, or a ZIP archive (".DPZ", ".ZIP") with one, which is
/// unpacked into a private temporary folder that goes with the pack.
class TDataPack {
public:
    /// `source` is a manifest file or a pack archive. Throws when its manifest cannot be read, and when the archive
    /// would not fit on the disk. `ask` hears first when it would write far more than its own size; without it, such an
    /// archive is refused.
    explicit TDataPack(const QString& source, const TAskToUnpack& ask = {});
    ~TDataPack();
    TDataPack(const TDataPack&) = delete;
    TDataPack& operator=(const TDataPack&) = delete;

    /// Without a closing '/'.
    const QString& Folder() const { return folder_; }
    /// Unpacked, and so to be copied: the temporary folder does not last.
    bool Unpacked() const { return !temporary_.isEmpty(); }
    const TCvnManifest& Manifest() const { return manifest_; }
    /// Archive members that would have left the pack's folder, and were not written.
    const QStringList& RefusedMembers() const { return refused_; }

    /// The item's folder in the pack; nothing when it would lie outside.
    std::optional<QString> SourceFolderOf(const TManifestItem& item) const;
    /// The item's description page in the pack, when there is one.
    std::optional<QString> DescriptionFileOf(const TManifestItem& item) const;

private:
    void Unpack(const QString& archive, const TAskToUnpack& ask);

    QString folder_;
    QString temporary_;
    TCvnManifest manifest_;
    QStringList refused_;
};

/// The record of installed items.
QString InstalledManifestPath();
/// Whether the highest version recorded for the item's id is at least the item's.
bool IsInstalled(const TCvnManifest& installed, const TManifestItem& item);
/// With its macro ([CorvaneCommon]\, [MyDocuments]\, [SystemFolder]\) put in, and '/' between folders. Nothing when
/// it has ".." or is no absolute folder.
std::optional<QString> ExpandDestination(const QString& destination);
/// A folder of the program's own data, into which a pack may copy without asking.
bool IsOwnDataFolder(const QString& folder);
/// "Topo Maps (Edition 2)" is recorded as "Topo Maps".
QString ShortItemName(const QString& name);

/// Copies one item of a pack, or takes it where it lies, brings its files into the libraries and records it as
/// installed. Any failure is returned, and an item with failures is not recorded; a Cancel at one of its questions is
/// one of them.
class TDataPackInstaller {
public:
    TDataPackInstaller(TMapLibrary& library, TInstallTargets targets);

    /// Told the file in hand and how far the item is, from 0 to 100; false stops the item.
    std::function<bool(const QString& file, int percent)> OnProgress;
    /// Copies a folder's tree into another and gives the failures and the copied files, relative to the source.
    /// Without it the files are copied here, on this thread.
    std::function<QStringList(const QString& source, const QString& destination, QStringList& files)> CopyFolder;

    /// Shows the window that says the work goes on (true) while the item's files join the libraries, and hides it
    /// (false) while an ENC collection asks its questions and once the files are in. A copy window has none over it.
    std::function<void(bool shown)> ShowWait;

    /// Shows a chart's notice; a chart whose notice is declined is passed over. A notice once accepted is not asked
    /// again by this installer, which serves one disc.
    std::function<bool(const QString& notice)> AcceptNotice;

    QStringList InstallItem(const TDataPack& pack, TManifestItem item, bool copy);

private:
    void ReleaseElevationFiles(const TManifestItem& item, const QString& destination, const QStringList& files);
    QStringList CopyItem(const QString& source, const QString& destination, QStringList& files);
    void AddFiles(const TManifestItem& item, const QStringList& files, QStringList& errors);

    bool NoticeAccepted(const QString& chart);

    TMapLibrary& library_;
    TInstallTargets targets_;
    QStringList acceptedNotices_;
};
