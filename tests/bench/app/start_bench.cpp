/*
 * Measures a start of the program as a separate process, from launch until it has painted its
 * first frame, once with empty libraries and once with large ones. Start launches it on an
 * offscreen screen of the frame's size, waits for its answers, then reads its memory and ends it
 * with the clock stopped.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include "app/instance.h"
#include "bench/bench.h"
#include "core/profile/program_folders.h"
#include "libraries/routes/route_library.h"
#include "libraries/waypoints/waypoint_file.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/files.h"
#include "platform/user_folders.h"
#include "support/test_support.h"

namespace {

/// The program answers only from its event loop, and has painted by the time that it answers a second request.
void WaitForFirstFrame(QProcess& program) {
    const auto ask = [] { return TRequestChannel::Send(NotifyChannelName, int(InstanceRequest::BringToFront)); };
    // The wait of a millisecond is the pause between tries, and ends the loop if the program
    // exits.
    while (!ask() && !program.waitForFinished(1)) {
    }
    ask();
}

double PeakMegabytesOf(const QProcess& program) {
    // Linux keeps this file only while the process lives, so it is read before the program is
    // ended.
    QFile status(QString("/proc/%1/status").arg(program.processId()));
    status.open(QIODevice::ReadOnly);
    // VmHWM is the peak resident memory in kilobytes.
    return QRegularExpression(R"(VmHWM:\s*(\d+))").match(status.readAll()).captured(1).toDouble() / 1024;
}

/// A busy user's libraries: waypoints over a chart's area, and routes through them, each point of which the start
/// links to its waypoint by position and name.
void WriteLargeLibraries() {
    constexpr int WaypointCount = 60'000;
    constexpr int RouteCount = 300;
    constexpr int PointsPerRoute = 35;
    ForgetProgramFolders();
    TWaypointLibrary waypoints;
    for (int i = 0; i < WaypointCount; ++i) {
        waypoints.AddWaypointAt({36.4 + i % 250 * 0.0025, -76.1 + i / 250 * 0.002}, 0);
    }
    SaveFile(GetWaypointsFolder() + "CURRENT.WPT", EncodeWaypointFile(waypoints));
    const std::vector<TCvnWP*> all = waypoints.AllItems();
    TRouteLibrary routes(waypoints);
    for (int r = 0; r < RouteCount; ++r) {
        TCvnRoute& route = routes.NewRouteInSelectedFolder();
        // The step of 1,009 keeps the 35 points of a route distinct, as 34 x 1,009 = 34,306 is
        // below 60,000; the remainder wraps later routes round to the first waypoints.
        for (int p = 0; p < PointsPerRoute; ++p) route.AddWaypoint(*all[(r * 197 + p * 1'009) % all.size()]);
    }
    routes.SaveRouteLibrary(GetRoutesFolder());
}

void Start(benchmark::State& state) {
    const QJsonObject screen{{"width", FrameSize.width()}, {"height", FrameSize.height()}};
    const QString screens =
        WriteHomeFile("screens.json", QJsonDocument(QJsonObject{{"screens", QJsonArray{screen}}}).toJson());
    for (auto _ : state) {
        QProcess program;
        program.start(GetExecutableFolder() + "Corvane45", {"/Splash", "-platform", "offscreen:configfile=" + screens});
        WaitForFirstFrame(program);
        state.PauseTiming();
        if (program.state() != QProcess::Running) state.SkipWithError("The program did not start.");
        // Set here, so that the figure is the program's and not that of the benchmark's own
        // process.
        state.counters["peak_mb"] = PeakMegabytesOf(program);
        program.terminate();
        // The next pass must not get its answer from the program of this one.
        program.waitForFinished();
        if (state.error_occurred()) return;
        state.ResumeTiming();
    }
}

const TBenchmark start("App/Start", Kernels(290), Start, 150);

const TBenchmark startLarge(
    "App/StartLargeLibraries", Kernels(2'500),
    [](benchmark::State& state) {
        WriteLargeLibraries();
        Start(state);
    },
    400);

}  // namespace
