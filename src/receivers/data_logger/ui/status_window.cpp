/*
 * Runs one data logger job at a time on a worker thread while a dialog shows its progress and, at
 * the end, a summary. `Run` hooks the logger's callbacks, starts the thread and shows the window;
 * the callbacks carry their work to the interface thread and block the worker until it is done.
 * The counters, the cancel flag and the widgets are therefore touched on the interface thread
 * alone. The job ends by queuing `Finished`, which joins the thread, unhooks the logger and turns
 * Cancel into Close. Cancelling is a request that the logger learns of from the result of its next
 * status text.
 */
#include "receivers/data_logger/ui/status_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "core/objects/base_route.h"
#include "core/objects/base_waypoint.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/message_box.h"

namespace {

/// Declared so that the route, whose points are linked to the waypoints, goes first.
struct TRouteCopy {
    // Held by pointer so that a waypoint keeps its address while the vector grows, since the
    // route's points refer to it.
    std::vector<std::unique_ptr<TCvnBaseWaypoint>> Waypoints;
    TCvnBaseRoute Route;
};

// A negative counter means that nothing has been counted yet, so the first amount replaces it: -1
// and 1 give 1, not 0.
void Count(int& counter, int by) {
    counter = counter < 0 ? by : counter + by;
}

QString Block(int downloaded, int present, const QString& one, const QString& many, const QString& oneThere,
              const QString& manyThere) {
    // Covers both 0 and the initial -1. With 3 downloaded and 1 present the text has two lines,
    // the second one indented.
    if (downloaded <= 0) return {};
    QString text = "\r\n\r\n" + (downloaded == 1 ? one : QString::number(downloaded) + ' ' + many);
    if (present > 0) text += "\r\n    " + (present == 1 ? oneThere : QString::number(present) + ' ' + manyThere);
    return text;
}

}  // namespace

TDataLoggerStatusForm::TDataLoggerStatusForm(QWidget* parent)
    : TDialog(parent, "DataLoggerStatusForm", {}, QDialogButtonBox::NoButton),
      picture_(Make<QLabel>(this, "DevicePicture")),
      status_(Make<QLabel>(this, "StatusLabel")),
      button_(MakeButton(this, "CancelButton", Translate("Logger.Cancel", "&Cancel"), [this] { reject(); })) {
    picture_->setFixedSize(70, 70);
    status_->setWordWrap(true);
    status_->setMinimumWidth(150);
    auto* row = new QHBoxLayout;
    row->addWidget(picture_, 0, Qt::AlignTop);
    row->addWidget(status_, 1);
    Body()->addLayout(row);
    Buttons()->addButton(button_, QDialogButtonBox::RejectRole);
}

TDataLoggerStatusForm::~TDataLoggerStatusForm() {
    // The window can go while the logger works, when its modal loop ends with the application's: the logger stops at
    // its next status text, and what it hands over until then is still taken here, so that it is not left waiting.
    cancel_ = true;
    // Makes `Finished` return at once if the loop below delivers it, so that no error box opens
    // from a window being destroyed.
    going_ = true;
    // The worker may be blocked in `OnInterfaceThread`, waiting for this very thread. Joining
    // straight away would then hang both, so its calls are delivered here until the job has
    // returned.
    while (thread_.joinable() && !threadDone_) {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // After `threadDone_` the worker makes no more blocking calls, so the join is short. A thread
    // still joinable when destroyed would terminate the program.
    if (thread_.joinable()) thread_.join();
    if (std::exchange(running_, false)) EndHourglass();
    ForgetLogger();
}

bool TDataLoggerStatusForm::DownloadTracks() {
    return Run(Translate("Logger.TrackDownload", "Track Download Status"),
               [](TCvnDataLogger& logger) { logger.DownloadTracks(); });
}

bool TDataLoggerStatusForm::DownloadRoutes() {
    return Run(Translate("Logger.RouteDownload", "Route Download Status"),
               [](TCvnDataLogger& logger) { logger.DownloadRoutes(); });
}

bool TDataLoggerStatusForm::DownloadWaypoints() {
    return Run(Translate("Logger.WaypointDownload", "Waypoint Download Status"),
               [](TCvnDataLogger& logger) { logger.DownloadWaypoints(); });
}

bool TDataLoggerStatusForm::DownloadAll() {
    return Run(Translate("Logger.Download", "Download Status"), [](TCvnDataLogger& logger) { logger.DownloadAll(); });
}

bool TDataLoggerStatusForm::UploadTrack() {
    // No logger takes tracks; the window only shows that nothing happened.
    return Run(Translate("Logger.TrackUpload", "Track Upload Status"), [](TCvnDataLogger&) {});
}

bool TDataLoggerStatusForm::UploadRoute(const QString& name, const TCvnBaseRoute& route) {
    // The logger reads the route on its thread for as long as the device takes, while the libraries may change it
    // or delete it on this one: it is given a copy, with copies of the waypoints that the points link.
    auto copy = std::make_shared<TRouteCopy>();
    copy->Route.Assign(route);
    int index = 0;
    for (TCvnRoutePoint& point : copy->Route.Points()) {
        point.Name = route.GetPoint(index++).Name;
        if (const TCvnBaseWaypoint* waypoint = point.Waypoint()) {
            copy->Waypoints.push_back(std::make_unique<TCvnBaseWaypoint>(*waypoint));
            // Without the new link the copied point would still refer to the library's waypoint,
            // which the interface thread may change during the upload.
            point.SetWaypoint(copy->Waypoints.back().get());
        }
    }
    // The job holds a bare pointer into the copy. Handing `copy` over as the job's data keeps it
    // alive in `jobData_` until a later `Run` replaces it or the window goes.
    return Run(
        Translate("Logger.RouteUpload", "Route Upload Status"),
        [name, route = &copy->Route](TCvnDataLogger& logger) { logger.UploadRoute(name, *route); }, copy);
}

/// No data logger takes waypoints, so the window refuses the job before it shows, in the words the user has always
/// seen.
void TDataLoggerStatusForm::UploadWaypoints() {
    throw ECorvane(Translate("Logger.NoWaypointUpload", "Not Implemented"));
}

// Returns once `work` has run, so callers may capture their locals by reference. It must be called
// from the worker: on the interface thread it would wait for itself.
void TDataLoggerStatusForm::OnInterfaceThread(const std::function<void()>& work) {
    QMetaObject::invokeMethod(this, work, Qt::BlockingQueuedConnection);
}

bool TDataLoggerStatusForm::Run(const QString& title, std::function<void(TCvnDataLogger&)> job,
                                std::shared_ptr<const void> data) {
    if (!DataLogger) throw ECorvane(Translate("Logger.NoDevice", "No Device Specified."));
    if (running_) throw ECorvane(Translate("Logger.ThreadExists", "Thread Already Exists."));
    // Comes before `jobData_` is replaced, since a running job may still read the old data.
    // Assigning to a joinable thread would also terminate the program.
    if (thread_.joinable()) thread_.join();
    jobData_ = std::move(data);
    setWindowTitle(title);
    cancel_ = false;
    tracks_ = tracksPresent_ = routes_ = routesPresent_ = waypoints_ = waypointsPresent_ = -1;
    pictures_ = DataLogger->GetImages();
    pictureIndex_ = 0;
    if (!pictures_.empty()) picture_->setPixmap(QPixmap::fromImage(pictures_.front()));
    button_->setText(Translate("Logger.Cancel", "&Cancel"));
    status_->clear();
    running_ = true;
    // The wait cursor while the device works; the Cancel button still takes a click.
    BeginHourglass();
    timer_.Start(std::chrono::milliseconds(500));

    TCvnDataLogger& logger = *DataLogger;
    logger.OnStatus = [this](const QString& text) {
        bool cancel = false;
        OnInterfaceThread([&] {
            cancel = cancel_;
            // After a cancel the logger's texts are held back, so that the message set by `reject`
            // stays in view.
            if (!cancel) ShowStatusText(text);
        });
        return cancel;
    };
    logger.OnTrack = [this](const TCvnBaseTrack& track, const QString& folder) {
        bool exists = false;
        OnInterfaceThread([&] {
            // Counted before the handler runs and whether or not there is one; the handler's
            // answer also goes back to the logger.
            Count(tracks_, 1);
            if (OnTrack) exists = OnTrack(track, folder);
            if (exists) Count(tracksPresent_, 1);
        });
        return exists;
    };
    logger.OnRoute = [this](const TCvnBaseRoute& route, const QString& folder, const QString& name) {
        bool exists = false;
        OnInterfaceThread([&] {
            Count(routes_, 1);
            if (OnRoute) exists = OnRoute(route, folder, name);
            if (exists) Count(routesPresent_, 1);
        });
        return exists;
    };
    logger.OnWaypoints = [this](const TWaypointSelection& waypoints, const QString& folder) {
        int present = 0;
        OnInterfaceThread([&] {
            if (!OnWaypoints) return;
            // One call brings a whole selection: 5 waypoints of which 2 are already there add 5
            // and 2.
            Count(waypoints_, static_cast<int>(waypoints.size()));
            present = OnWaypoints(waypoints, folder);
            Count(waypointsPresent_, present);
        });
        return present;
    };
    // Cleared before the thread starts. Cleared afterwards, it could wipe out the mark of a quick
    // job, and the destructor would wait forever.
    threadDone_ = false;
    // The logger is captured by reference, so it has to outlive the job. Exceptions are turned
    // into text here, because one that leaves a thread's function ends the program.
    thread_ = std::thread([this, &logger, job = std::move(job)] {
        QString error;
        try {
            job(logger);
        } catch (const ECorvane& failure) {
            error = failure.Message();
        } catch (const std::exception& failure) {
            error = QString::fromLocal8Bit(failure.what());
        }
        // Set before `Finished` is queued. That call must not block, as `Finished` joins this
        // thread and the two would wait for each other.
        threadDone_ = true;
        // The error is shown on the interface thread, like everything else the job hands over.
        QMetaObject::invokeMethod(
            this, [this, error] { Finished(error); }, Qt::QueuedConnection);
    });
    return Execute();
}

void TDataLoggerStatusForm::Finished(const QString& error) {
    if (going_) return;
    if (thread_.joinable()) thread_.join();
    // The exchange ends the wait cursor once per job, whether this method or the destructor gets
    // here first.
    if (std::exchange(running_, false)) EndHourglass();
    timer_.Stop();
    ForgetLogger();
    // Comes after the cursor and the callbacks are cleared, as the box waits for the user. The
    // summary then still counts what arrived before the error.
    if (!error.isEmpty()) ShowErrorBox(error);
    status_->setText(SummaryText());
    button_->setText(Translate("Logger.Close", "&Close"));
    if (!pictures_.empty()) picture_->setPixmap(QPixmap::fromImage(pictures_.front()));
}

// The callbacks capture this window, and the logger may outlive it. Both callers join the thread
// first, so no callback is running while it is replaced.
void TDataLoggerStatusForm::ForgetLogger() {
    if (!DataLogger) return;
    DataLogger->OnStatus = {};
    DataLogger->OnTrack = {};
    DataLogger->OnRoute = {};
    DataLogger->OnWaypoints = {};
}

QString TDataLoggerStatusForm::SummaryText() const {
    return Translate("Logger.Finished", "Transfer finished.") +
           Block(tracks_, tracksPresent_, Translate("Logger.OneTrack", "1 Track Downloaded"),
                 Translate("Logger.Tracks", "Tracks Downloaded"),
                 Translate("Logger.OneTrackThere", "1 Track Already Exists"),
                 Translate("Logger.TracksThere", "Tracks Already Exists")) +
           Block(routes_, routesPresent_, Translate("Logger.OneRoute", "1 Route Downloaded"),
                 Translate("Logger.Routes", "Routes Downloaded"),
                 Translate("Logger.OneRouteThere", "1 Route Already Exists"),
                 Translate("Logger.RoutesThere", "Routes Already Exists")) +
           Block(waypoints_, waypointsPresent_, Translate("Logger.OneWaypoint", "1 Waypoint Downloaded"),
                 Translate("Logger.Waypoints", "Waypoints Downloaded"),
                 Translate("Logger.OneWaypointThere", "1 Waypoint Already Exists"),
                 Translate("Logger.WaypointsThere", "Waypoints Already Exists"));
}

void TDataLoggerStatusForm::ShowStatusText(const QString& text) {
    status_->setText(text);
}

void TDataLoggerStatusForm::NextPicture() {
    if (pictures_.empty()) return;
    // Goes round: with 3 pictures 0, 1, 2, then 0 again. The check above keeps the divisor from
    // being 0.
    pictureIndex_ = (pictureIndex_ + 1) % static_cast<int>(pictures_.size());
    picture_->setPixmap(QPixmap::fromImage(pictures_[pictureIndex_]));
}

// Serves the button and Escape alike. Once the job is over it closes the window as accepted, even
// after an error; the outcome is told by the text.
void TDataLoggerStatusForm::reject() {
    if (!running_) {
        done(Accepted);
        return;
    }
    // The logger stops at its next status text; the window stays until it has.
    cancel_ = true;
    status_->setText(Translate("Logger.Ending", "Ending Data Transfer"));
    setWindowTitle(Translate("Logger.Wait", "Please Wait"));
}

void TDataLoggerStatusForm::closeEvent(QCloseEvent* event) {
    if (running_) {
        // Closing now would take the window away from a running job, so the event becomes a cancel
        // request and the user closes again afterwards.
        event->ignore();
        reject();
        return;
    }
    TDialog::closeEvent(event);
}
