/*
 * Runs the data logger status window against two scripted loggers and checks what it shows,
 * returns and hands on. The window's transfer call blocks in a dialog while the logger works on a
 * thread of its own, so each test queues a dialog handler before the call. The handler waits for a
 * status text, acts, and lets the logger go through its atomic `Go`. Tracks and routes come back
 * through callbacks that the window sets on the logger, and a true result from ReportStatus tells
 * the logger to stop.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "libraries/routes/route.h"
#include "libraries/tracks/track.h"
#include "libraries/waypoints/waypoint.h"
#include "receivers/data_logger/ui/status_window.h"
#include "receivers/suunto/suunto_x9.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

/// Delivers two tracks and then, on demand, fails; it waits between its steps until it is let go.
class TScriptedLogger : public TCvnDataLogger {
public:
    // Set by the dialog handler while the logger's thread spins on it, hence atomic.
    std::atomic<bool> Go = false;
    bool Fails = false;
    std::atomic<int> Steps = 0;

    void DownloadAll() override {
        TCvn3Track track;
        track.Add({});
        for (int index = 0; index < 2; ++index) {
            // True means cancelled. It is asked before a track begins, so a cancel during a track
            // still lets that track be delivered.
            if (ReportStatus("Downloading Track " + QString::number(index + 1))) return;
            while (!Go) std::this_thread::sleep_for(1ms);
            if (OnTrack) OnTrack(track, "\\Tracks\\Logger");
            // Counted after delivery: 1 means that the first track was handed over and the second
            // was never started.
            ++Steps;
        }
        TCvnRoute route;
        if (OnRoute) OnRoute(route, "\\Routes\\Logger", "R");
        // Thrown after both tracks and the route are out, so the summary has full counts to show
        // beside the error.
        if (Fails) throw ESuunto("No Suunto X9 device found.");
    }
};

/// Reads the route it is given only once it is let go, as a device that is slow to answer.
class TSlowUploader : public TCvnDataLogger {
public:
    std::atomic<bool> Go = false;
    // Filled on the logger's thread without a lock, so read it only once the transfer has ended.
    QStringList Sent;

    void UploadRoute(const QString& name, const TCvnBaseRoute& route) override {
        // The status goes out before the route is touched, so a test that sees it knows that no
        // point has been read yet.
        if (ReportStatus("Uploading " + name)) return;
        while (!Go) std::this_thread::sleep_for(1ms);
        for (const TCvnRoutePoint& point : route.Points()) {
            Sent << (point.Waypoint() ? point.Waypoint()->Name() : point.Name) +
                        QString(" %1").arg(point.Location().Latitude);
        }
    }
};

QString StatusOf(QDialog& dialog) {
    return Child<QLabel>(dialog, "StatusLabel").text();
}

TEST(DataLoggerStatus, CountsWhatArrivedAndSumsItUp) {
    TScriptedLogger logger;
    TDataLoggerStatusForm window(nullptr);
    EXPECT_THROW(window.DownloadAll(), ECorvane) << "no device";
    window.DataLogger = &logger;
    int tracks = 0;
    window.OnTrack = [&](const TCvnBaseTrack&, const QString& folder) {
        EXPECT_EQ(folder, "\\Tracks\\Logger");
        // True for the second track alone; the summary counts that one under "Already Exists".
        return ++tracks == 2;
    };
    TDialogScript user;
    user.Handle("DataLoggerStatusForm", [&](QDialog& dialog) {
        EXPECT_TRUE(WaitUntil([&] { return StatusOf(dialog) == "Downloading Track 1"; }));
        // The wait cursor while the device works, and not after.
        ASSERT_TRUE(QApplication::overrideCursor());
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Pressed while the logger is still held, so the cancel is in place before it asks for its
        // second status. Letting it go first would make the outcome a race.
        Press(dialog, "CancelButton");
        logger.Go = true;
        EXPECT_TRUE(WaitUntil([&] { return !window.IsRunning(); }));
        EXPECT_FALSE(QApplication::overrideCursor());
        EXPECT_EQ(StatusOf(dialog), "Transfer finished.\r\n\r\n1 Track Downloaded");
        Screenshot(dialog, "data_logger_status");
        // With the transfer over, the same button closes the dialog and DownloadAll returns.
        Press(dialog, "CancelButton");
    });
    // True even for a cancelled transfer that had ended when the dialog closed; the next test
    // closes it earlier and gets false.
    EXPECT_TRUE(window.DownloadAll());
    EXPECT_EQ(logger.Steps, 1) << "Cancel stops the logger at its next status text";

    logger.Steps = 0;
    logger.Fails = true;
    // Starts the count over, so that the second track is again the existing one. `Go` is still
    // true from the first run, so the logger does not wait this time.
    tracks = 0;
    user.Handle("DataLoggerStatusForm",
                [&](QDialog& dialog) {
                    EXPECT_TRUE(WaitUntil([&] { return !window.IsRunning(); }, 10s));
                    EXPECT_EQ(StatusOf(dialog),
                              "Transfer finished.\r\n\r\n2 Tracks Downloaded\r\n    1 Track Already Exists"
                              "\r\n\r\n1 Route Downloaded");
                    dialog.close();
                })
        .Message("No Suunto X9 device found.");
    EXPECT_TRUE(window.DownloadAll());
    EXPECT_TRUE(user.Finished());
    // A device is set here, unlike at the first throw, but TScriptedLogger overrides only
    // DownloadAll.
    EXPECT_THROW(window.UploadWaypoints(), ECorvane);
}

TEST(DataLoggerStatus, AWindowThatGoesMidTransferStopsTheLoggerTakesWhatCameAndLeavesItNothingOfItself) {
    // The logger and the counter stand outside the block because they are checked after the
    // window's destructor has run.
    TScriptedLogger logger;
    int tracks = 0;
    {
        TDataLoggerStatusForm window(nullptr);
        window.DataLogger = &logger;
        window.OnTrack = [&](const TCvnBaseTrack&, const QString&) {
            ++tracks;
            return false;
        };
        TDialogScript user;
        user.Handle("DataLoggerStatusForm", [&](QDialog& dialog) {
            EXPECT_TRUE(WaitUntil([&] { return StatusOf(dialog) == "Downloading Track 1"; }));
            // As when the application ends, and every modal loop with it.
            dialog.done(QDialog::Rejected);
        });
        EXPECT_FALSE(window.DownloadAll());
        EXPECT_TRUE(user.Finished());
        // DownloadAll has returned while the logger still spins on `Go`, so the destructor meets a
        // transfer in progress.
        EXPECT_TRUE(window.IsRunning());
        // The logger goes on now, and hands over a track while the window is being destroyed.
        logger.Go = true;
    }
    EXPECT_EQ(tracks, 1);
    // Reading this straight after the block relies on the destructor having waited for the
    // logger's thread.
    EXPECT_EQ(logger.Steps, 1) << "the logger stops at its next status text";
    // A callback left behind would call into a destroyed window the next time the logger ran.
    EXPECT_FALSE(logger.OnStatus || logger.OnTrack || logger.OnRoute || logger.OnWaypoints);
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST(DataLoggerStatus, ARouteUploadSendsTheRouteAsItWasWhenTheLibraryChangesMeanwhile) {
    TSlowUploader logger;
    TDataLoggerStatusForm window(nullptr);
    window.DataLogger = &logger;
    auto waypoint = std::make_unique<TCvnWP>();
    waypoint->SetName("Quay");
    waypoint->SetLocation({50, 1});
    auto route = std::make_unique<TCvnRoute>();
    route->Name = "Trip";
    route->AddWaypoint(*waypoint);
    route->AddPoint({51, 1}, "Buoy");
    TDialogScript user;
    user.Handle("DataLoggerStatusForm", [&](QDialog& dialog) {
        EXPECT_TRUE(WaitUntil([&] { return StatusOf(dialog) == "Uploading Trip"; }));
        // The user's library drops the route and its waypoint, as a sync with another device may, while the device
        // has not yet read them.
        waypoint->SetName("Pier");
        // UploadRoute was given a reference to this route and has not returned yet, so the logger
        // can only work from a copy.
        route.reset();
        waypoint.reset();
        logger.Go = true;
        EXPECT_TRUE(WaitUntil([&] { return !window.IsRunning(); }));
        Press(dialog, "CancelButton");
    });
    EXPECT_TRUE(window.UploadRoute("Trip", *route));
    EXPECT_TRUE(user.Finished());
    // A copy that still shared the waypoint would give "Pier" or read freed memory; "Quay" shows
    // that the name was taken at the call.
    EXPECT_EQ(logger.Sent, (QStringList{"Quay 50", "Buoy 51"}));
}

}  // namespace
