#pragma once

#include <QPointF>

#include <vector>

#include "platform/errors.h"

/// Degrees, north and east positive, on WGS84 unless its holder names another datum.
struct TLatLong {
    double Latitude = 0;
    double Longitude = 0;

    bool operator==(const TLatLong&) const = default;
};

using TLatLongArray = std::vector<TLatLong>;

/// A location that fails `IsValidLatLong`, for where a stored record needs "none".
inline constexpr TLatLong InvalidLatLong{-361, -361};

constexpr bool IsValidLatLong(const TLatLong& location) {
    return location.Latitude >= -90 && location.Latitude <= 90 && location.Longitude >= -180 &&
           location.Longitude <= 180;
}

/// A point of a plane: easting and northing, or column and row.
struct TDoublePoint {
    double X = 0;
    double Y = 0;

    bool operator==(const TDoublePoint&) const = default;
};

struct TFloatPoint {
    float X = 0;
    float Y = 0;

    bool operator==(const TFloatPoint&) const = default;
};

constexpr TDoublePoint PointToDoublePoint(const QPointF& point) {
    return {point.x(), point.y()};
}

constexpr QPointF ToQPointF(const TDoublePoint& point) {
    return {point.X, point.Y};
}

/// A position in the coordinates of a map's projection, and the pixel that it falls on.
struct TTiePoint {
    TDoublePoint Map;
    TDoublePoint Pixel;

    bool operator==(const TTiePoint&) const = default;
};

/// A WGS84 location and its pixel, as the user or a map file gives them.
struct TRefPoint {
    TLatLong Location;
    TDoublePoint Pixel;

    bool operator==(const TRefPoint&) const = default;
};

// The numbers of these enumerations are stored in files and settings.

enum class TCvnDistanceUnits { Metres, Kilometres, Feet, Yards, Miles, NauticalMiles, Unknown };
enum class TCvnSpeedUnits { KilometresPerHour, MilesPerHour, Knots };
/// Which hemisphere letters the text of an angle carries.
enum class TDMS_NSEW { None, NorthSouth, EastWest };

/// A location lies outside the grid in which it was to be written.
struct ECorvaneConvert : ECorvane {
    using ECorvane::ECorvane;
};
