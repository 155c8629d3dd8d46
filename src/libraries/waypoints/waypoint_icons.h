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

/// Finds the pictures of waypoints, and goes to the disk once for each name until more icons are installed.
class TWaypointPictures {
public:
    /// That of its icon file; without one, that of its symbol number; else the default.
    const QImage& Of(const TCvnWP& waypoint);

private:
    QHash<QString, QImage> pictures_;
    int installation_ = 0;
};

// The symbol numbers of receivers' icon files. A receiver's icons lie in its folder below the icons folder, each
// named by its number ("00018.BMP"); a path is recognised in whatever case and with either separator. -1 for a path
// outside the folder, or for a number that the receiver does not have.

/// 0 to 41 below "Magellan\eXplorist\".
int ExploristIconIndexFromPath(const QString& path);
/// 0 to 35 below "Raymarine\".
int RaymarineIconIndexFromPath(const QString& path);
/// 0 to 30 below "Humminbird\".
int HumminbirdIconIndexFromPath(const QString& path);
/// The number that a chosen icon gives a waypoint while the receiver's icons lie in `deviceSubfolder`: by the
/// eXplorist's set, else by that of a Raymarine or Humminbird receiver in use, else the number of any name below a
/// folder; -1 for none.
int ReceiverIconNumber(const QString& iconName, const QString& deviceSubfolder);
