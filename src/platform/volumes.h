#pragma once

#include <QFile>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <vector>

/// Where a volume lies, as a search of all volumes of one kind needs to know.
enum class TVolumeKind { Fixed, Removable, Disc, Network };

struct TVolume {
    /// Ends in '/'.
    QString Root;
    QString Label;
    /// Mounted where desktops put cards, sticks and discs; a disc is removable too.
    bool Removable = false;
    TVolumeKind Kind = TVolumeKind::Fixed;
};

/// A memory card or a stick: removable, and neither a disc nor a share of another machine.
inline bool IsCardVolume(const TVolume& volume) {
    return volume.Removable && volume.Kind != TVolumeKind::Disc && volume.Kind != TVolumeKind::Network;
}

/// The roots of the CD and DVD volumes among `volumes`, in their order.
QStringList DiscRoots(const std::vector<TVolume>& volumes);

/// True for a path below the folders where desktops mount cards, sticks and discs, whether one is mounted there or not.
bool IsOnRemovableVolume(const QString& path);

/// A share of another machine by its file system, else a disc by its file system, else removable by where desktops
/// mount cards and sticks, else fixed.
TVolumeKind VolumeKindOf(const QString& root, const QByteArray& fileSystemType);

/// The mounted volumes that can hold the user's files.
std::vector<TVolume> MountedVolumes();

/// The volume among `volumes` that holds `path`: the one of the longest root that the path lies below. Null when none
/// does.
const TVolume* VolumeHolding(const QString& path, const std::vector<TVolume>& volumes);

/// Tells when volumes or devices come and go, once for each burst of changes.
class TDeviceWatcher : public QObject {
    Q_OBJECT
public:
    explicit TDeviceWatcher(QObject* parent = nullptr);

signals:
    void VolumesChanged();
    void DevicesChanged();

private:
    QFile mounts_;
    QSocketNotifier mountsNotifier_{QSocketNotifier::Exception};
    QFileSystemWatcher deviceFolder_;
    QTimer volumesSettled_;
    QTimer devicesSettled_;
};
