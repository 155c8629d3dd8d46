#pragma once

#include "libraries/formats/data_formats.h"
#include "platform/errors.h"

// The marker, route and track files of the Brontal chart plotters, little-endian. Positions are Mercator metres of
// plotter_mercator.h, stored as round(metres) - 1 and read as stored - 1. Names are 8 single-byte characters.
//   markers: 36-byte header (09 00 02 01 ...), 48-byte markers, 84-byte closing block
//   route:   36-byte header (09 00 01 01 ...), 48-byte points
//   track:   24-byte header (06 00 05 01 ...), per segment a 60-byte header and 28-byte points; 40-byte closing block

struct EPlotter : ECorvane {
    using ECorvane::ECorvane;
};

inline constexpr int MostPlotterMarkers = 3000;
inline constexpr int PlotterNameLength = 8;

/// A marker and the index that the file gives it.
struct TPlotterMarker {
    TCvnExchangeWaypoint Waypoint;
    std::int32_t Index = 0;
};

class TBrontalExchange {
public:
    /// What a plotter would refuse in the file's base name, one complaint a line; empty when it is fine.
    static QString PlotterNameComplaints(const QString& path);
    /// Asks whether to go on when the name has complaints; true without them.
    static bool CheckPlotterFileName(const QString& path, QWidget* owner);

    // Writers build the whole file first, and throw EPlotter before the file is touched.
    static QByteArray MarkersFile(const std::vector<TPlotterMarker>& markers);
    static QByteArray RouteFile(const TCvnExchangeRoute& route);
    static QByteArray TrackFile(const TCvnExchangeTrack& track);

    // Readers throw EPlotter for another kind of file or a header cut short, and keep what lies before the end of one
    // cut short. A marker or point outside the plotters' range is left out. A record that cannot be read, such as a
    // marker of a date that does not exist or the first one past the end, is left out and told in `problems`.
    static std::vector<TCvnExchangeWaypoint> ReadMarkers(const QByteArray& bytes, QStringList* problems = nullptr);
    static TCvnExchangeRoute ReadRoute(const QByteArray& bytes, QStringList* problems = nullptr);
    static TCvnExchangeTrack ReadTrack(const QByteArray& bytes, QStringList* problems = nullptr);

    /// The depth field from an altitude in metres: tenths of a metre below sea level, 65535 for none.
    static std::int32_t DepthValue(double altitude);
    static double AltitudeOfDepth(std::int32_t value);
};

TDataFormat PlotterMarkersFormat();
TDataFormat PlotterRouteFormat();
TDataFormat PlotterTrackFormat();
