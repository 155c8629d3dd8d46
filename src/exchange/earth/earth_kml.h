#pragma once

#include "core/geo/lat_long_box.h"
#include "libraries/formats/exchange_records.h"

/// The north, west, south and east edges of a ground overlay, in degrees.
struct TOverlayBox {
    double North = 0;
    double West = 0;
    double South = 0;
    double East = 0;
};

/// Builds the KML 2.1 documents that the globe shows as layers. Numbers never take the user's locale.
class TExchangeGE {
public:
    /// "GE_WP.png" in the sub-folder "GE" of the waypoint icons.
    static QString GetWaypointIconFile();

    // Each gives an empty text when it has nothing to show, and saves a text that is not empty under `fileName`
    // when one is given. An empty title takes the default of its kind.

    QString WaypointsToKml(const std::vector<TCvnExchangeWaypoint>& waypoints, const QString& title,
                           const QString& fileName = {}) const;
    /// A route of colour 0 takes `defaultColor`; both are stored colours (blue, green, red from the top byte down).
    QString RoutesToKml(const std::vector<TCvnExchangeRoute>& routes, const QString& title, std::uint32_t defaultColor,
                        const QString& fileName = {}) const;
    QString TracksToKml(const std::vector<TCvnExchangeTrack>& tracks, const QString& title,
                        const QString& fileName = {}) const;
    QString GroundOverlayToKml(const QString& imageFile, const QString& title, int opacity, const TOverlayBox& box,
                               const QString& description, const QString& fileName = {}) const;
};
