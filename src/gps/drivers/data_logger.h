#pragma once

#include <QImage>

#include <functional>

#include "gps/drivers/transfer_types.h"

/// The base of devices that give no live fix, only what they recorded. Each job runs to its end, on whichever thread
/// calls it; one that the device cannot do throws ECorvaneGps.
class TCvnDataLogger {
public:
    virtual ~TCvnDataLogger() = default;

    TTransferCapabilities Capabilities;

    /// Gives whether to cancel.
    std::function<bool(const QString& text)> OnStatus;
    /// These two give whether the library already had it.
    std::function<bool(const TCvnBaseTrack& track, const QString& folder)> OnTrack;
    std::function<bool(const TCvnBaseRoute& route, const QString& folder, const QString& routeName)> OnRoute;
    /// Gives how many of them the library already had.
    std::function<int(const TWaypointSelection& waypoints, const QString& folder)> OnWaypoints;

    /// Pictures of the device.
    virtual std::vector<QImage> GetImages() const { return {}; }
    /// Throws when the device cannot be reached.
    virtual void CheckDevice() {}

    virtual void DownloadAll();
    virtual void DownloadRoutes();
    virtual void DownloadTracks();
    virtual void DownloadWaypoints();
    virtual void UploadRoute(const QString& name, const TCvnBaseRoute& route);
    virtual void UploadTrack(const QString& name, const TCvnBaseTrack& track);
    virtual void UploadWaypoints(const TWaypointSelection& waypoints);

protected:
    /// Gives whether the user cancelled.
    bool ReportStatus(const QString& text) const { return OnStatus && OnStatus(text); }
};
