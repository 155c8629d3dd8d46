#pragma once

#include <QColor>
#include <QImage>

#include "core/geo/lat_long_box.h"
#include "libraries/tracks/track_tools.h"
#include "maprecord/map_info.h"

/// A plain raster map, for an area that has none.
struct TBlankMap {
    static constexpr int LongestSide = 16'000;

    QString MapName;
    TLatLongBox Area;
    /// Degrees between the lines of the graticule, counted from the south and west edges; 0 for none.
    double GridInterval = 0;
    int MapWidth = 800;
    int MapHeight = 600;
    QColor ForegroundColor = Qt::black;
    QColor BackgroundColor = Qt::white;

    /// Gives the map the height at which it is undistorted at its middle latitude. An empty area changes nothing.
    void FitHeight();
    /// What is wrong with these values; empty when a map can be made of them.
    QString Fault() const;

    /// An indexed picture. With `relief` the land is shaded by its height; `onRow` tells how far that has come.
    QImage Draw(const THeightSource& relief = {}, const std::function<void(int row)>& onRow = {}) const;
    TCvnMapInfo MakeRecord(const QString& picturePath) const;
};

/// Saves the picture in the program's data folder under a new name, and gives its path.
QString SaveBlankMap(const QImage& picture);
