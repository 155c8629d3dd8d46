#pragma once

#include <QImage>
#include <QStringList>

#include <vector>

#include "libraries/waypoints/waypoint.h"

/// Draws those of the program's own icons that the icons folder lacks, a few at a time, so that a first start need
/// not wait for hundreds of files. The user's files are never replaced.
class TWaypointIconInstaller {
public:
    TWaypointIconInstaller();

    /// Writes the next few icons; false once all are there.
    bool Step();
    /// Whether any step wrote icons.
    bool HasWritten() const { return written_; }

private:
    struct TDrawing {
        QString Name;
        QStringList Files;
    };

    QString folder_;
    std::vector<TDrawing> missing_;
    bool written_ = false;
};

/// All in one go.
void InstallWaypointIcons();

/// Finds the pictures of waypoints, and goes to the disk once for each name until more icons are installed.
class TWaypointPictures {
public:
    /// That of its icon file; without one, that of its symbol number; else the default.
    const QImage& Of(const TCvnWP& waypoint);

private:
    QHash<QString, QImage> pictures_;
    int installation_ = 0;
};
