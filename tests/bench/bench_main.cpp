#include "bench/bench.h"

#include <malloc.h>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>

#include <map>

#include "support/environment.h"
#include "support/test_support.h"

namespace {

struct TLimits {
    double Blits;
    double Megabytes;
};

std::map<std::string, TLimits>& Limits() {
    static std::map<std::string, TLimits> limits;
    return limits;
}

void ResetPeakMemory() {
    malloc_trim(0);
    QFile control("/proc/self/clear_refs");
    if (control.open(QIODevice::WriteOnly)) control.write("5");
}

double PeakMegabytes() {
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    return QRegularExpression(R"(VmHWM:\s*(\d+))").match(status.readAll()).captured(1).toDouble() / 1024;
}

void Blit(benchmark::State& state) {
    QImage source(FrameSize, QImage::Format_RGB32);
    QImage target(FrameSize, QImage::Format_RGB32);
    source.fill(Qt::darkCyan);
    target.fill(Qt::white);
    for (auto _ : state) QPainter(&target).drawImage(0, 0, source);
}

/// The usual table, then each result in B beside its limit.
class TLimitReporter : public benchmark::ConsoleReporter {
public:
    TLimitReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        std::ranges::copy_if(runs, std::back_inserter(runs_), [](const Run& run) { return !run.error_occurred; });
    }

    void Finalize() override {
        std::printf("\n%-28s %10s %10s %10s %9s\n", "", "B", "processor", "limit", "peak_mb");
        for (const Run& run : runs_) {
            const auto limits = Limits().find(run.run_name.function_name);
            // A spread says nothing in B; a mean or median is set against the Blit of the same kind.
            if (limits == Limits().end() || run.aggregate_name == "stddev" || run.aggregate_name == "cv") continue;
            const auto blit = std::ranges::find_if(runs_, [&run](const Run& other) {
                return other.run_name.function_name == "Blit" && other.aggregate_name == run.aggregate_name;
            });
            if (blit == runs_.end()) continue;
            const double blits = run.GetAdjustedRealTime() / blit->GetAdjustedRealTime();
            const double megabytes = run.counters.at("peak_mb");
            const auto [blitLimit, memoryLimit] = limits->second;
            const bool missed = blits > blitLimit || (memoryLimit > 0 && megabytes > memoryLimit);
            const std::string name = limits->first + (run.aggregate_name.empty() ? "" : ' ' + run.aggregate_name);
            std::printf("%-28s %10.2f %10.2f %10.0f %9.0f%s\n", name.c_str(), blits,
                        run.GetAdjustedCPUTime() / blit->GetAdjustedCPUTime(), blitLimit, megabytes,
                        missed ? "  over its limit" : "");
        }
    }

private:
    std::vector<Run> runs_;
};

}  // namespace

TBenchmark::TBenchmark(const char* name, double limitInBlits, TBody body, double limitInMegabytes) {
    Limits()[name] = {limitInBlits, limitInMegabytes};
    const auto measure = [body](benchmark::State& state) {
        UseEmptyHome();
        ResetPeakMemory();
        body(state);
        state.counters.emplace("peak_mb", PeakMegabytes());
    };
    benchmark::RegisterBenchmark(name, measure)->Unit(benchmark::kMillisecond)->UseRealTime();
}

QString BenchSample(benchmark::State& state, const QString& name) {
    if (QFile::exists(SamplePath(name))) return SamplePath(name);
    state.SkipWithError("The sample file is not there.");
    return {};
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    UseEmptyHome();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);

    benchmark::RegisterBenchmark("Blit", Blit)->Unit(benchmark::kMillisecond);
    const std::string filter = benchmark::GetBenchmarkFilter();
    TLimitReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter, filter.empty() ? "." : "^Blit$|" + filter);
}
