/*
 * Sorts mounted volumes into fixed, removable, disc and network by file system type and mount
 * folder, finds which of them holds a path, and signals when mounts or devices change.
 * MountedVolumes takes a fresh list on each call, while DiscRoots and VolumeHolding work on the
 * list they are given. The watcher's signals carry no list, so a listener has to ask for a new
 * one.
 */
#include "platform/volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include "platform/paths.h"

namespace {

// A plain prefix test, so the folders must end in '/': "/media/" does not match "/mediastore/".
bool IsBelowAny(const QString& root, const QStringList& folders) {
    return std::ranges::any_of(folders, [&](const QString& folder) { return root.startsWith(folder); });
}

const QStringList RemovableMountFolders{"/media/", "/run/media/", "/mnt/"};

}  // namespace

bool IsOnRemovableVolume(const QString& path) {
    return IsBelowAny(path, RemovableMountFolders);
}

TVolumeKind VolumeKindOf(const QString& root, const QByteArray& fileSystemType) {
    static const QList<QByteArray> shares{"nfs",   "nfs4",  "cifs", "smb3",       "smbfs",       "afs",
                                          "ncpfs", "davfs", "9p",   "fuse.sshfs", "fuse.davfs2", "fuse.rclone"};
    static const QList<QByteArray> discs{"iso9660", "udf"};
    const QByteArray type = fileSystemType.toLower();
    // The type is tested before the folder, so an nfs share on /mnt/nas/ is Network, not
    // Removable.
    if (shares.contains(type)) return TVolumeKind::Network;
    if (discs.contains(type)) return TVolumeKind::Disc;
    return IsBelowAny(root, RemovableMountFolders) ? TVolumeKind::Removable : TVolumeKind::Fixed;
}

QStringList DiscRoots(const std::vector<TVolume>& volumes) {
    QStringList roots;
    for (const TVolume& volume : volumes) {
        if (volume.Kind == TVolumeKind::Disc) roots << volume.Root;
    }
    return roots;
}

std::vector<TVolume> MountedVolumes() {
    std::vector<TVolume> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        const QString root = WithTrailingSlash(storage.rootPath());
        const TVolumeKind kind = VolumeKindOf(root, storage.fileSystemType());
        const bool removable = IsBelowAny(root, RemovableMountFolders);
        const bool system = IsBelowAny(root, {"/boot/", "/dev/", "/proc/", "/run/", "/snap/", "/sys/"});
        // /run/media/ lies below /run/ too, so removable has to override system, or sticks mounted
        // there would be dropped.
        if (storage.isReady() && QFileInfo(root).isDir() && (removable || !system)) {
            volumes.push_back({root, storage.name(), removable || kind == TVolumeKind::Disc, kind});
        }
    }
    return volumes;
}

const TVolume* VolumeHolding(const QString& path, const std::vector<TVolume>& volumes) {
    // The added slash lets /media/card match its own root /media/card/.
    const QString folder = WithTrailingSlash(QDir::cleanPath(path));
    const TVolume* holder = nullptr;
    for (const TVolume& volume : volumes) {
        // /home/maps/ lies below both / and /home/, and the longer root wins. The result points
        // into `volumes` and is valid only as long as that vector stays unchanged.
        if (folder.startsWith(volume.Root) && (!holder || volume.Root.size() > holder->Root.size())) holder = &volume;
    }
    return holder;
}

TDeviceWatcher::TDeviceWatcher(QObject* parent) : QObject(parent), mounts_("/proc/self/mounts") {
    // Each change restarts its timer, so the signal comes 500 ms after the last change of a burst.
    for (QTimer* timer : {&volumesSettled_, &devicesSettled_}) {
        timer->setSingleShot(true);
        timer->setInterval(std::chrono::milliseconds(500));
    }
    connect(&volumesSettled_, &QTimer::timeout, this, &TDeviceWatcher::VolumesChanged);
    connect(&devicesSettled_, &QTimer::timeout, this, &TDeviceWatcher::DevicesChanged);

    // The kernel raises an exceptional condition on the mount table whenever it changes.
    if (mounts_.open(QIODevice::ReadOnly)) {
        // Setting the socket leaves the notifier disabled, so it has to be enabled afterwards.
        mountsNotifier_.setSocket(mounts_.handle());
        mountsNotifier_.setEnabled(true);
        connect(&mountsNotifier_, &QSocketNotifier::activated, this, [this] { volumesSettled_.start(); });
    }
    deviceFolder_.addPath("/dev");
    connect(&deviceFolder_, &QFileSystemWatcher::directoryChanged, this, [this] { devicesSettled_.start(); });
}
