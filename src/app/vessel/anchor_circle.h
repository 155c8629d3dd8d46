#pragma once

#include "mapview/tracks/map_track.h"

class TAnchorWatch;
class TCvnMap;
class TCvnMapObject;

/// The anchor and its alarm circle on the map, while the watch is on.
class TAnchorCircle : public QObject {
public:
    TAnchorCircle(const TAnchorWatch& watch, TCvnMap& view);
    ~TAnchorCircle() override;

    const TMapTrack& Circle() const { return circle_; }

private:
    void HandleAnchorWatchChange();

    const TAnchorWatch& watch_;
    TCvnMap& view_;
    TCvnMapObject& anchor_;
    TMapTrack circle_;
};
