#pragma once

#include <QImage>

#include "libraries/waypoints/waypoint.h"

/// Draws those of the program's own icons that the icons folder lacks. The user's files are never replaced.
void InstallWaypointIcons();

/// Finds the pictures of waypoints, and goes to the disk once for each name.
class TWaypointPictures {
public:
    /// That of its icon file; without one, that of its symbol number; else the default.
    const QImage& Of(const TCvnWP& waypoint);

private:
    QHash<QString, QImage> pictures_;
};
