#pragma once

#include <QFile>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimer>

#include <vector>

struct TVolume {
    /// Ends in '/'.
    QString Root;
    QString Label;
    /// Mounted where desktops put cards, sticks and discs.
    bool Removable = false;
};

/// True for a path below the folders where desktops mount cards, sticks and discs, whether one is mounted there or not.
bool IsOnRemovableVolume(const QString& path);

/// The mounted volumes that can hold the user's files.
std::vector<TVolume> MountedVolumes();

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
