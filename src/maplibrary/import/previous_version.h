#pragma once

#include <QString>

#include <functional>

/// Where the previous program version (3) left its libraries. Each path is empty when that library is not there.
struct TPreviousVersionData {
    QString MapIndexFile;
    QString WaypointFile;
    QString TrackFolder;
    QString RouteFolder;
    int ElevationCount = 0;

    bool Any() const {
        return ElevationCount > 0 || !MapIndexFile.isEmpty() || !WaypointFile.isEmpty() || !TrackFolder.isEmpty() ||
               !RouteFolder.isEmpty();
    }
};

/// From the "Directory" values of the shared settings, else below `commonFilesFolder` (the system's shared program
/// files folder, empty when it has none) in "Corvane/MapLibrary".
TPreviousVersionData FindPreviousVersionData(const QString& commonFilesFolder = {});
bool HasPreviousVersionData(const QString& commonFilesFolder = {});
QString GetPreviousMapIndexFile(const QString& commonFilesFolder = {});
QString GetPreviousWaypointFile(const QString& commonFilesFolder = {});
QString GetPreviousTrackFolder(const QString& commonFilesFolder = {});
QString GetPreviousRouteFolder(const QString& commonFilesFolder = {});

/// What takes each library in; an absent one leaves its library out.
struct TPreviousVersionImports {
    std::function<void(const QString& file)> Maps;
    std::function<void(const QString& file)> Waypoints;
    std::function<void(const QString& folder)> Routes;
    std::function<void(const QString& folder)> Tracks;
    std::function<void()> Elevations;
};
