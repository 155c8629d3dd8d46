/*
 * Gives the drivers and their callers the common types of a transfer: its error, a selection of
 * waypoints and the flags of what a receiver can do.
 */
#pragma once

#include <vector>

#include "platform/errors.h"

class TCvnBaseRoute;
class TCvnBaseTrack;
class TCvnBaseWaypoint;

struct ECorvaneGps : ECorvane {
    using ECorvane::ECorvane;
};

using TWaypointSelection = std::vector<const TCvnBaseWaypoint*>;

struct TTransferCapabilities {
    bool CanUploadTracks = false;
    bool CanDownloadTracks = false;
    bool CanUploadRoutes = false;
    bool CanDownloadRoutes = false;
    bool CanUploadWaypoints = false;
    bool CanDownloadWaypoints = false;
};

/* Filled by position; a flag added to the struct stays false here until it gets a value too. */
inline constexpr TTransferCapabilities AllTransfers{true, true, true, true, true, true};
