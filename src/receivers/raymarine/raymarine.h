#pragma once

#include "receivers/common/paced_link.h"

/// Chart plotters that exchange waypoints and routes over a serial NMEA link. It sends "$ECWPL" and "$ECRTE" one
/// every 500 ms, and takes any talker's waypoint and route sentences whenever they arrive.
class TRayChart : public TPacedSentenceDriver {
    Q_OBJECT
public:
    static constexpr int Model = 8;
    /// Where received routes go: a folder that the route library saves.
    static constexpr const char* RouteFolder = "\\Routes\\Raymarine";

    explicit TRayChart(TLibraries libraries);

    void UploadWaypoints(const TWaypointSelection& waypoints) override;
    void UploadRoute(const QString& name, const TCvnBaseRoute& route) override;

    static QByteArray FormatWaypoint(const TCvnBaseWaypoint& waypoint);

private:
    void HandleLine(const QByteArray& line) override;
    TCvnWP& AddLibraryWaypoint(TReceivedWaypoint& received);
};
