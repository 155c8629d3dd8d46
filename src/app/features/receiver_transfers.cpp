#include <QApplication>

#include <optional>

#include "app/features/features.h"
#include "gps/ui/gps_window.h"
#include "libraries/routes/route_library.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/track_library.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint_library.h"
#include "receivers/data_logger/ui/status_window.h"
#include "receivers/mlr/mlr.h"
#include "receivers/mlr/ui/download_dialog.h"
#include "receivers/standard_horizon/standard_horizon.h"
#include "receivers/standard_horizon/ui/download_dialog.h"

namespace {

/// Puts into the libraries what a data logger delivers, each item in the folder it names unless the library holds it
/// already, in whatever folder.
void ReceiveIntoLibraries(TDataLoggerStatusForm& window, const TLibraries& libraries) {
    window.OnTrack = [&libraries](const TCvnBaseTrack& track, const QString& path) {
        TTrackLibrary& tracks = libraries.Tracks;
        if (tracks.ContainsTrack(track, nullptr, true)) return true;
        tracks.NewTrackInFolderPath(track.Name, path).SetPoints({track.Points().begin(), track.Points().end()});
        return false;
    };
    window.OnRoute = [&libraries](const TCvnBaseRoute& route, const QString& path, const QString& name) {
        TRouteLibrary& routes = libraries.Routes;
        if (route.Count() < 1) return false;
        if (routes.ContainsRoute(route, nullptr, true)) return true;
        TCvnRoute& made = routes.NewRouteInFolderPath(name, path);
        const TUpdateLock lock(made);
        for (const TCvnRoutePoint& point : route.Points()) made.AddPoint(point.Location(), point.Name);
        return false;
    };
    window.OnWaypoints = [&libraries](const TWaypointSelection& received, const QString& path) {
        TWaypointLibrary& waypoints = libraries.Waypoints;
        int present = 0;
        for (const TCvnBaseWaypoint* waypoint : received) {
            if (waypoints.ContainsWaypoint(*waypoint, nullptr, true)) {
                ++present;
                continue;
            }
            auto copy = std::make_shared<TCvnWP>();
            copy->Assign(*waypoint);
            waypoints.InsertWaypoint(std::move(copy), path);
        }
        return present;
    };
}

/// A data logger gives no live link: each transfer is a job that runs in the logger's status window, whatever the
/// command that asked for it. Gives the job's result, or none when the receiver in use is not a data logger. The
/// receiver stays busy until the window goes, so that no other model frees the logger while its job runs.
std::optional<bool> RunOnLogger(TGpsReceiver& receiver, const TLibraries& libraries,
                                const TDataLoggerStatusForm::TJob& job, QWidget* parent = nullptr) {
    TCvnDataLogger* logger = receiver.Logger();
    if (!logger) return std::nullopt;
    const TGpsReceiver::TCommand busy(receiver);
    TDataLoggerStatusForm status(parent ? parent : QApplication::activeWindow());
    status.DataLogger = logger;
    ReceiveIntoLibraries(status, libraries);
    return job(status);
}

/// The receivers whose downloads wait in a window of their own until the user closes it. Gives false for the others,
/// whose downloads show the transfer window. The receiver stays busy until the window, and the box that tells why a
/// download failed, have gone, so that no other model frees the driver meanwhile.
bool RunWaitingDownload(TGpsReceiver& receiver, void (TCvnGPS::*download)()) {
    TCvnGPS& driver = receiver.Driver();
    auto* mlr = qobject_cast<TMLR*>(&driver);
    auto* horizon = qobject_cast<TStandardHorizon*>(&driver);
    if (!mlr && !horizon) return false;
    if (driver.Transfer().IsRunning()) return true;
    const TGpsReceiver::TCommand busy(receiver);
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
             void (TCvnGPS::*download)(), void (TCvnGPS::*exchange)(), TDataLoggerStatusForm::TJob loggerDownload,
             const TLibraries& libraries) {
    transfers.CanUpload = [&receiver, canUpload] { return receiver.Capabilities().*canUpload; };
    transfers.CanDownload = [&receiver, canDownload] { return receiver.Capabilities().*canDownload; };
    transfers.UsesDeviceFiles = [&receiver] { return receiver.Driver().UsesDeviceFiles; };
    transfers.ExchangeFiles = [&receiver, exchange] {
        const TGpsReceiver::TCommand busy(receiver);
        (receiver.Driver().*exchange)();
    };
    transfers.Download = [&window, &receiver, download, loggerDownload, libraries] {
        if (RunOnLogger(receiver, libraries, loggerDownload)) return;
        if (RunWaitingDownload(receiver, download)) return;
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
    const TLibraries libraries = app.Get<TLibraries>();
    using C = TTransferCapabilities;
    using L = TDataLoggerStatusForm;

    auto& waypoints = app.Get<TCvnWPForm>();
    Connect(waypoints.Transfers, receiver, window, &C::CanUploadWaypoints, &C::CanDownloadWaypoints,
            &TCvnGPS::DownloadWaypoints, &TCvnGPS::ExchangeWaypointFile, &L::DownloadWaypoints, libraries);
    waypoints.Transfers.Upload = [&window, &receiver, libraries](const std::vector<TCvnWP*>& chosen) {
        if (auto done = RunOnLogger(receiver, libraries, [](L& status) -> bool { status.UploadWaypoints(); })) {
            return *done;
        }
        const TWaypointSelection selection(chosen.begin(), chosen.end());
        return window.RunTransfer([&selection](TCvnGPS& driver) { driver.UploadWaypoints(selection); });
    };

    auto& routes = app.Get<TCvnRouteForm>();
    Connect(routes.Transfers, receiver, window, &C::CanUploadRoutes, &C::CanDownloadRoutes, &TCvnGPS::DownloadRoutes,
            &TCvnGPS::ExchangeRouteFile, &L::DownloadRoutes, libraries);
    routes.Transfers.Upload = [&window, &receiver, libraries](const QString& name, TCvnRoute& route) {
        if (auto done = RunOnLogger(receiver, libraries, [&](L& status) { return status.UploadRoute(name, route); })) {
            return *done;
        }
        return window.RunTransfer([&](TCvnGPS& driver) { driver.UploadRoute(name, route); });
    };

    auto& tracks = app.Get<TGPSTrackForm>();
    Connect(tracks.Transfers, receiver, window, &C::CanUploadTracks, &C::CanDownloadTracks, &TCvnGPS::DownloadTracks,
            &TCvnGPS::ExchangeTrackFile, &L::DownloadTracks, libraries);
    tracks.Transfers.Upload = [&window, &receiver, libraries](const QString& name, TCvn3Track& track) {
        if (auto done = RunOnLogger(receiver, libraries, &L::UploadTrack)) return *done;
        return window.RunTransfer([&](TCvnGPS& driver) { driver.UploadTrack(name, track); });
    };

    const auto update = [&waypoints, &routes, &tracks] {
        waypoints.UpdateDeviceButtons();
        routes.UpdateDeviceButtons();
        tracks.UpdateDeviceButtons();
    };
    QObject::connect(&window, &TCvnGPSForm::OnDownloadAll, &window,
                     [&receiver, libraries, &window] { RunOnLogger(receiver, libraries, &L::DownloadAll, &window); });
    QObject::connect(&receiver, &TGpsReceiver::OnModelChanged, &waypoints, update);
    QObject::connect(&receiver, &TGpsReceiver::OnConnectionChanged, &waypoints, update);
    update();
}
