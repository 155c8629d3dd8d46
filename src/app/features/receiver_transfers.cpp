#include <QApplication>

#include "app/features/features.h"
#include "gps/ui/gps_window.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "receivers/mlr/mlr.h"
#include "receivers/mlr/ui/download_dialog.h"
#include "receivers/standard_horizon/standard_horizon.h"
#include "receivers/standard_horizon/ui/download_dialog.h"

namespace {

/// The receivers whose downloads wait in a window of their own until the user closes it. Gives false for the others,
/// whose downloads show the transfer window.
bool RunWaitingDownload(TCvnGPS& driver, void (TCvnGPS::*download)()) {
    auto* mlr = qobject_cast<TMLR*>(&driver);
    auto* horizon = qobject_cast<TStandardHorizon*>(&driver);
    if (!mlr && !horizon) return false;
    if (driver.Transfer().IsRunning()) return true;
    driver.Transfer().Reset();
    (driver.*download)();
    if (mlr) {
        TMLRDownloadDialog(driver, QApplication::activeWindow()).Execute();
    } else {
        TStandardHorizonDownloadDlg(*horizon, QApplication::activeWindow()).Execute();
    }
    return true;
}

template <class... TItems>
void Connect(TReceiverTransfers<TItems...>& transfers, TGpsReceiver& receiver, TCvnGPSForm& window,
             bool TTransferCapabilities::*canUpload, bool TTransferCapabilities::*canDownload,
             void (TCvnGPS::*download)(), void (TCvnGPS::*exchange)()) {
    transfers.CanUpload = [&receiver, canUpload] { return receiver.Capabilities().*canUpload; };
    transfers.CanDownload = [&receiver, canDownload] { return receiver.Capabilities().*canDownload; };
    transfers.UsesDeviceFiles = [&receiver] { return receiver.Driver().UsesDeviceFiles; };
    transfers.ExchangeFiles = [&receiver, exchange] { (receiver.Driver().*exchange)(); };
    transfers.Download = [&window, &receiver, download] {
        if (RunWaitingDownload(receiver.Driver(), download)) return;
        window.RunTransfer([download](TCvnGPS& driver) { (driver.*download)(); });
    };
}

}  // namespace

/// "Upload to GPS" and "Download from GPS" of the three library windows go to the receiver in use.
void AddReceiverTransfers(AppContext& app) {
    auto* gpsWindow = app.Find<TCvnGPSForm>();
    if (!gpsWindow) return;
    auto& window = *gpsWindow;
    auto& receiver = app.Get<TGpsReceiver>();
    using C = TTransferCapabilities;

    auto& waypoints = app.Get<TCvnWPForm>();
    Connect(waypoints.Transfers, receiver, window, &C::CanUploadWaypoints, &C::CanDownloadWaypoints,
            &TCvnGPS::DownloadWaypoints, &TCvnGPS::ExchangeWaypointFile);
    waypoints.Transfers.Upload = [&window](const std::vector<TCvnWP*>& chosen) {
        const TWaypointSelection selection(chosen.begin(), chosen.end());
        return window.RunTransfer([&selection](TCvnGPS& driver) { driver.UploadWaypoints(selection); });
    };

    auto& routes = app.Get<TCvnRouteForm>();
    Connect(routes.Transfers, receiver, window, &C::CanUploadRoutes, &C::CanDownloadRoutes, &TCvnGPS::DownloadRoutes,
            &TCvnGPS::ExchangeRouteFile);
    routes.Transfers.Upload = [&window](const QString& name, TCvnRoute& route) {
        return window.RunTransfer([&](TCvnGPS& driver) { driver.UploadRoute(name, route); });
    };

    auto& tracks = app.Get<TGPSTrackForm>();
    Connect(tracks.Transfers, receiver, window, &C::CanUploadTracks, &C::CanDownloadTracks, &TCvnGPS::DownloadTracks,
            &TCvnGPS::ExchangeTrackFile);
    tracks.Transfers.Upload = [&window](const QString& name, TCvn3Track& track) {
        return window.RunTransfer([&](TCvnGPS& driver) { driver.UploadTrack(name, track); });
    };

    const auto update = [&waypoints, &routes, &tracks] {
        waypoints.UpdateDeviceButtons();
        routes.UpdateDeviceButtons();
        tracks.UpdateDeviceButtons();
    };
    QObject::connect(&receiver, &TGpsReceiver::OnModelChanged, &waypoints, update);
    QObject::connect(&receiver, &TGpsReceiver::OnConnectionChanged, &waypoints, update);
    update();
}
