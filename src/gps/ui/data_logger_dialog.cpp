/*
 * Connects a data logger's events to the libraries while a status window is up. `Run` calls the
 * job directly; each status text the logger reports gives the window a turn to handle events and
 * returns whether the user has cancelled. Tracks, routes and waypoints arrive through the same
 * logger, are compared with what the libraries hold, and are stored when new.
 */
#include "gps/ui/data_logger_dialog.h"

#include <QApplication>

#include "core/translate.h"
#include "gps/ui/controls.h"
#include "libraries/formats/import_records.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"

namespace {

/// A logger names its folders below the library's top folder; one that starts with that folder is taken as it is.
TFolder& FolderFor(TFolderTree& tree, TFolder& top, const QString& folder) {
    const QString path = top.Path();
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty()) return top;
    // The backslash is part of the test: with a top folder `Tracks`, `tracks\May` is taken whole,
    // while `Tracks2` becomes `Tracks\Tracks2`.
    if (trimmed.compare(path, Qt::CaseInsensitive) == 0 || trimmed.startsWith(path + '\\', Qt::CaseInsensitive)) {
        return tree.FolderOfPath(trimmed);
    }
    return tree.FolderOfPath(path + '\\' + (trimmed.startsWith('\\') ? trimmed.mid(1) : trimmed));
}

}  // namespace

TDataLoggerStatusForm::TDataLoggerStatusForm(TCvnDataLogger& logger, const TLibraries& libraries, QWidget* parent)
    : QDialog(parent), logger_(logger), libraries_(libraries) {
    setObjectName("DataLoggerStatusForm");
    setWindowTitle(Translate("Logger.Title", "Data Logger"));
    status_ = MakePlainLabel(this, "StatusLabel");
    status_->setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(MakeButton(this, "CancelButton", Translate("Logger.Cancel", "&Cancel"), [this] { reject(); }), 0,
                      Qt::AlignRight);

    logger_.OnStatus = [this](const QString& text) {
        status_->setText(text);
        // The job runs here, so the window and its Cancel button need a turn now and then.
        QApplication::processEvents();
        return cancelled_;
    };
    logger_.OnTrack = [this](const TCvnBaseTrack& track, const QString& folder) { return TakeTrack(track, folder); };
    logger_.OnRoute = [this](const TCvnBaseRoute& route, const QString& folder, const QString& name) {
        return TakeRoute(route, folder, name);
    };
    logger_.OnWaypoints = [this](const TWaypointSelection& waypoints, const QString& folder) {
        return TakeWaypoints(waypoints, folder);
    };
}

TDataLoggerStatusForm::~TDataLoggerStatusForm() {
    // The handlers capture this window, so they must go before it does; the logger has to outlive
    // the window.
    logger_.OnStatus = {};
    logger_.OnTrack = {};
    logger_.OnRoute = {};
    logger_.OnWaypoints = {};
}

void TDataLoggerStatusForm::Run(const std::function<void(TCvnDataLogger&)>& job) {
    // Modal, because handling events during the job would otherwise let the user work in the other
    // windows. Cancelling just sets a flag and does not close the window.
    setModal(true);
    show();
    job(logger_);
}

bool TDataLoggerStatusForm::TakeTrack(const TCvnBaseTrack& track, const QString& folder) {
    TTrackLibrary& tracks = libraries_.Tracks;
    // True tells the logger that the track was already there, false that it was new.
    if (tracks.ContainsTrack(track, nullptr, true)) return true;
    // `ImportRecords` is given no folder, so the target is made the current one first.
    tracks.SetCurrentFolder(FolderFor(tracks, tracks.RootFolder(), folder));
    TExchangeData data;
    data.Tracks.push_back(ToExchangeRecord(track));
    ImportRecords(libraries_, std::move(data));
    return false;
}

bool TDataLoggerStatusForm::TakeRoute(const TCvnBaseRoute& route, const QString& folder, const QString& name) {
    TRouteLibrary& routes = libraries_.Routes;
    // An empty route is dropped, yet reported as not present.
    if (route.Count() < 1) return false;
    if (routes.ContainsRoute(route, nullptr, true)) return true;
    routes.SetCurrentFolder(FolderFor(routes, routes.RootFolder(), folder));
    TExchangeData data;
    data.Routes.push_back(ToExchangeRecord(route));
    data.Routes.back().Name = name;
    ImportRecords(libraries_, std::move(data));
    return false;
}

// Returns how many were already present: of ten waypoints with three known, seven are copied in
// and the result is 3.
int TDataLoggerStatusForm::TakeWaypoints(const TWaypointSelection& waypoints, const QString& folder) {
    TWaypointLibrary& library = libraries_.Waypoints;
    int present = 0;
    TFolder* target = nullptr;
    // Lives until the return, so that all insertions fall within one update.
    const TTreeUpdate update(library);
    for (const TCvnBaseWaypoint* waypoint : waypoints) {
        if (library.ContainsWaypoint(*waypoint, &library.MainFolder(), true)) {
            ++present;
            continue;
        }
        // Looked up once, at the first new waypoint, and not at all when every one is known.
        if (!target) target = &FolderFor(library, library.MainFolder(), folder);
        auto copy = std::make_shared<TCvnWP>();
        copy->Assign(*waypoint);
        library.InsertWaypoint(std::move(copy), *target);
    }
    return present;
}
