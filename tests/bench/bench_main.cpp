#include "bench/bench.h"

#include <malloc.h>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTextStream>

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

/// The benchmarks in the order they were declared in.
std::vector<std::string>& Names() {
    static std::vector<std::string> names;
    return names;
}

/// Set to a file, a process runs the benchmarks that its filter selects and appends their results to that file;
/// set to anything else, it runs them and prints the table itself, which profiling a benchmark wants.
constexpr char InProcess[] = "CVN_BENCH_IN_PROCESS";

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

/// One line of a benchmark's results: a repetition (no aggregate) or a mean, median, ...
struct TResult {
    QString Name;
    QString Aggregate;
    double RealMs = 0;
    double CpuMs = 0;
    double PeakMb = 0;

    QString ToLine() const {
        return QStringList{Name, Aggregate, QString::number(RealMs, 'g', 10), QString::number(CpuMs, 'g', 10),
                           QString::number(PeakMb, 'g', 10)}
            .join('\t');
    }

    static std::optional<TResult> FromLine(const QString& line) {
        const QStringList cells = line.split('\t');
        if (cells.size() != 5) return std::nullopt;
        return TResult{cells[0], cells[1], cells[2].toDouble(), cells[3].toDouble(), cells[4].toDouble()};
    }
};

/// The usual tables, keeping each result.
class TResultReporter : public benchmark::ConsoleReporter {
public:
    TResultReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const auto peak = run.counters.find("peak_mb");
            results_.push_back({QString::fromStdString(run.run_name.function_name),
                                QString::fromStdString(run.aggregate_name), run.GetAdjustedRealTime(),
                                run.GetAdjustedCPUTime(), peak == run.counters.end() ? 0.0 : double(peak->second)});
        }
    }

    const std::vector<TResult>& Results() const { return results_; }

private:
    std::vector<TResult> results_;
};

/// Each result in B beside its limit. A mean or median is set against the fastest Blit of the same kind in the run:
/// the Blit is bound by memory, and slows down the most when other work shares the machine.
void PrintLimitTable(const std::vector<TResult>& results) {
    std::printf("\n%-28s %10s %10s %10s %9s\n", "", "B", "processor", "limit", "peak_mb");
    const auto blitOf = [&results](const QString& aggregate) {
        std::optional<TResult> fastest;
        for (const TResult& result : results)
            if (result.Name == "Blit" && result.Aggregate == aggregate && (!fastest || result.RealMs < fastest->RealMs))
                fastest = result;
        return fastest;
    };
    for (const TResult& result : results) {
        const auto limits = Limits().find(result.Name.toStdString());
        // A spread says nothing in B.
        if (limits == Limits().end() || result.Aggregate == "stddev" || result.Aggregate == "cv") continue;
        const std::optional<TResult> blit = blitOf(result.Aggregate);
        if (!blit) continue;
        const double blits = result.RealMs / blit->RealMs;
        const auto [blitLimit, memoryLimit] = limits->second;
        const bool missed = blits > blitLimit || (memoryLimit > 0 && result.PeakMb > memoryLimit);
        const std::string name =
            limits->first + (result.Aggregate.isEmpty() ? "" : ' ' + result.Aggregate.toStdString());
        std::printf("%-28s %10.2f %10.2f %10.0f %9.0f%s\n", name.c_str(), blits, result.CpuMs / blit->CpuMs, blitLimit,
                    result.PeakMb, missed ? "  over its limit" : "");
    }
    if (const auto blit = blitOf("median"))
        std::printf("\nB: a Blit median of %.3f ms\n", blit->RealMs);
    else if (const auto single = blitOf({}))
        std::printf("\nB: a Blit of %.3f ms\n", single->RealMs);
}

/// Runs the benchmarks that the filter selects, and the Blit, here.
std::vector<TResult> RunInProcess(const std::string& filter) {
    benchmark::RegisterBenchmark("Blit", Blit)->Unit(benchmark::kMillisecond);
    TResultReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter, filter.empty() ? "." : "^Blit$|" + filter);
    return reporter.Results();
}

/// The declared benchmarks that a filter selects, read as the library reads it: a leading '-' selects the others.
std::vector<std::string> Selected(const std::string& filter) {
    if (filter.empty() || filter == "all") return Names();
    const bool negative = filter.starts_with('-');
    const QRegularExpression selection(QString::fromStdString(negative ? filter.substr(1) : filter));
    std::vector<std::string> names;
    std::ranges::copy_if(Names(), std::back_inserter(names), [&](const std::string& name) {
        return selection.match(QString::fromStdString(name + "/real_time")).hasMatch() != negative;
    });
    return names;
}

/// Runs each benchmark in a process of its own, beside a Blit of its own, so that what one leaves behind (caches,
/// fonts, the allocator's arenas of threads that have ended) neither slows the next nor counts in its peak memory.
/// Gives whether all of them ran.
bool RunEachApart(const QStringList& arguments, const std::string& filter) {
    QStringList passed = arguments;
    passed.removeIf([](const QString& argument) { return argument.startsWith("--benchmark_filter"); });
    QTemporaryFile file;
    if (!file.open()) {
        std::fprintf(stderr, "There is no room for a temporary file of results.\n");
        return false;
    }
    bool succeeded = true;
    for (const std::string& name : Selected(filter)) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(InProcess, file.fileName());
        run.setProcessEnvironment(environment);
        // Names are letters, digits and slashes.
        run.start(QCoreApplication::applicationFilePath(),
                  QStringList(passed) << QString::fromStdString("--benchmark_filter=^" + name + "/"));
        if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
            std::fprintf(stderr, "%s did not run to its end.\n", name.c_str());
            succeeded = false;
        }
    }
    std::vector<TResult> results;
    QTextStream lines(&file);
    while (!lines.atEnd())
        if (const auto result = TResult::FromLine(lines.readLine())) results.push_back(*result);
    PrintLimitTable(results);
    return succeeded;
}

}  // namespace

TBenchmark::TBenchmark(const char* name, double limitInBlits, TBody body, double limitInMegabytes) {
    Limits()[name] = {limitInBlits, limitInMegabytes};
    Names().emplace_back(name);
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
    QStringList arguments;
    for (int index = 1; index < argc; ++index) arguments << QString::fromLocal8Bit(argv[index]);
    benchmark::Initialize(&argc, argv);
    UseEmptyHome();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);

    const std::string filter = benchmark::GetBenchmarkFilter();
    const QString inProcess = qEnvironmentVariable(InProcess);
    if (!inProcess.isEmpty() && inProcess.contains('/')) {
        QFile file(inProcess);
        if (!file.open(QIODevice::Append | QIODevice::Text)) return EXIT_FAILURE;
        for (const TResult& result : RunInProcess(filter)) file.write((result.ToLine() + '\n').toUtf8());
        return file.flush() ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    if (!inProcess.isEmpty() || arguments.filter(QRegularExpression("^--benchmark_list_tests")).size() > 0) {
        PrintLimitTable(RunInProcess(filter));
        return EXIT_SUCCESS;
    }
    return RunEachApart(arguments, filter) ? EXIT_SUCCESS : EXIT_FAILURE;
}
