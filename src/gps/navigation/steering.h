#pragma once

#include <QByteArray>

#include <optional>

#include "core/objects/gps_fix.h"

struct TLegEnd {
    QString Name;
    TLatLong Location;
};

/// How a vessel lies to a leg. Metres, and degrees from true north.
struct TSteering {
    TLegEnd Origin;
    TLegEnd Destination;
    double Distance = 0;
    /// From the vessel to the destination: the course to steer.
    double Bearing = 0;
    /// From the origin to the destination.
    double LegBearing = 0;
    /// Positive when the vessel is to the right of the leg.
    double CrossTrack = 0;
    /// Towards the destination, in km/h.
    double ClosingSpeed = 0;
    bool InArrivalCircle = false;
    bool PassedPerpendicular = false;

    /// Empty while the vessel is not getting nearer.
    std::optional<double> SecondsToGo() const;
};

TSteering ComputeSteering(const TLegEnd& origin, const TLegEnd& destination, const TGpsFix& fix,
                          double arrivalDistance);

// Ready to send. Bearings are true.
QByteArray BuildApbSentence(const TSteering& steering);
QByteArray BuildRmbSentence(const TSteering& steering);
