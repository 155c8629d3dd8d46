#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include "app/instance.h"
#include "bench/bench.h"
#include "platform/user_folders.h"
#include "support/test_support.h"

namespace {

/// The program answers only from its event loop, and has painted by the time that it answers a second request.
void WaitForFirstFrame(QProcess& program) {
    const auto ask = [] { return TRequestChannel::Send(NotifyChannelName, int(InstanceRequest::BringToFront)); };
    while (!ask() && !program.waitForFinished(1)) {
    }
    ask();
}

double PeakMegabytesOf(const QProcess& program) {
    QFile status(QString("/proc/%1/status").arg(program.processId()));
    status.open(QIODevice::ReadOnly);
    return QRegularExpression(R"(VmHWM:\s*(\d+))").match(status.readAll()).captured(1).toDouble() / 1024;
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
        state.counters["peak_mb"] = PeakMegabytesOf(program);
        program.terminate();
        program.waitForFinished();
        if (state.error_occurred()) return;
        state.ResumeTiming();
    }
}

const TBenchmark start("App/Start", Kernels(290), Start, 150);

}  // namespace
