#pragma once

#include "mapview/tracks/map_track.h"

class TCvnMap;
class TGpsReceiver;
class TNavigator;

/// The line from the vessel to the waypoint that navigation steers to, while it does.
class TSteeringLine : public QObject {
public:
    TSteeringLine(const TGpsReceiver& receiver, const TNavigator& navigator, TCvnMap& view);

    const TMapTrack& Line() const { return line_; }

private:
    void Follow();

    const TGpsReceiver& receiver_;
    const TNavigator& navigator_;
    TMapTrack line_;
};
