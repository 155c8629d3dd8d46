#include "bench/bench.h"

#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTextStream>

#include <array>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>

#include "support/environment.h"
#include "support/test_support.h"

namespace {

struct TLimits {
    TLimit Time;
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

/// The unit K: a fixed amount of integer and floating-point work in a table of 16 KB, with a branch that the data
/// decides, as parsing and searching have. About a millisecond on the development machine.
void Kernel(benchmark::State& state) {
    constexpr std::uint32_t Mask = 4095;
    std::array<std::uint32_t, Mask + 1> table{};
    for (auto _ : state) {
        for (std::uint32_t index = 0; index <= Mask; ++index) table[index] = index * 2654435761u;
        std::uint32_t x = 2463534242u;
        double growing = 0.5;
        double sum = 0;
        for (int step = 0; step < 1 << 17; ++step) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            const std::uint32_t value = table[x & Mask];
            table[(x >> 12) & Mask] = value + x;
            if (value & 1)
                growing = growing * 1.0000001 + 0.3;
            else
                sum += std::sqrt(growing) / (1.0 + double(value & 255));
        }
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(growing);
        benchmark::DoNotOptimize(sum);
    }
}

/// The name of a reference's benchmark, and of its unit.
const char* ReferenceName(TReference reference) {
    return reference == TReference::Blit ? "Blit" : "Kernel";
}
const char* UnitName(TReference reference) {
    return reference == TReference::Blit ? "B" : "K";
}

/// One line of a benchmark's results: a repetition (no aggregate) or a mean, median, ...
struct TResult {
    QString Name;
    QString TimeType;
    QString Aggregate;
    /// A spread in per cent has the unit "percentage"; anything else is in milliseconds.
    bool InPercent = false;
    qint64 Iterations = 0;
    qint64 Repetitions = 1;
    qint64 RepetitionIndex = -1;
    double RealMs = 0;
    double CpuMs = 0;
    double PeakMb = 0;

    QString ToLine() const {
        return QStringList{Name,
                           TimeType,
                           Aggregate,
                           QString::number(InPercent),
                           QString::number(Iterations),
                           QString::number(Repetitions),
                           QString::number(RepetitionIndex),
                           QString::number(RealMs, 'g', 17),
                           QString::number(CpuMs, 'g', 17),
                           QString::number(PeakMb, 'g', 17)}
            .join('\t');
    }

    static std::optional<TResult> FromLine(const QString& line) {
        const QStringList cells = line.split('\t');
        if (cells.size() != 10) return std::nullopt;
        return TResult{cells[0],
                       cells[1],
                       cells[2],
                       cells[3] == "1",
                       cells[4].toLongLong(),
                       cells[5].toLongLong(),
                       cells[6].toLongLong(),
                       cells[7].toDouble(),
                       cells[8].toDouble(),
                       cells[9].toDouble()};
    }

    static TResult FromRun(const benchmark::BenchmarkReporter::Run& run) {
        const auto peak = run.counters.find("peak_mb");
        return {QString::fromStdString(run.run_name.function_name),
                QString::fromStdString(run.run_name.time_type),
                QString::fromStdString(run.aggregate_name),
                run.aggregate_unit == benchmark::kPercentage,
                run.iterations,
                run.repetitions,
                run.repetition_index,
                run.aggregate_unit == benchmark::kPercentage ? run.real_accumulated_time : run.GetAdjustedRealTime(),
                run.aggregate_unit == benchmark::kPercentage ? run.cpu_accumulated_time : run.GetAdjustedCPUTime(),
                peak == run.counters.end() ? 0.0 : double(peak->second)};
    }

    /// As the library's reporters take it, in milliseconds. `units` becomes the counter "B" or "K".
    benchmark::BenchmarkReporter::Run ToRun(std::int64_t family,
                                            std::optional<std::pair<const char*, double>> units) const {
        using Run = benchmark::BenchmarkReporter::Run;
        Run run;
        run.run_name.function_name = Name.toStdString();
        run.run_name.time_type = TimeType.toStdString();
        run.family_index = family;
        run.per_family_instance_index = 0;
        run.run_type = Aggregate.isEmpty() ? Run::RT_Iteration : Run::RT_Aggregate;
        run.aggregate_name = Aggregate.toStdString();
        run.aggregate_unit = InPercent ? benchmark::kPercentage : benchmark::kTime;
        run.iterations = Iterations;
        run.repetitions = Repetitions;
        run.repetition_index = RepetitionIndex;
        run.time_unit = benchmark::kMillisecond;
        // The reporters divide the accumulated seconds by the iterations.
        const double seconds = InPercent ? 1 : std::max<qint64>(Iterations, 1) / 1000.0;
        run.real_accumulated_time = RealMs * seconds;
        run.cpu_accumulated_time = CpuMs * seconds;
        run.statistics = nullptr;
        if (PeakMb > 0) run.counters.emplace("peak_mb", PeakMb);
        if (units) run.counters.emplace(units->first, units->second);
        return run;
    }
};

/// The usual tables, keeping each result.
class TResultReporter : public benchmark::ConsoleReporter {
public:
    TResultReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred) results_.push_back(TResult::FromRun(run));
        }
    }

    const std::vector<TResult>& Results() const { return results_; }

private:
    std::vector<TResult> results_;
};

/// The fastest run of a reference with the given aggregate (a mean, median, ... or none): the one least slowed by
/// other work on the machine.
std::optional<TResult> FastestOf(TReference reference, const QString& aggregate, const std::vector<TResult>& results) {
    std::optional<TResult> fastest;
    for (const TResult& result : results)
        if (result.Name == ReferenceName(reference) && result.Aggregate == aggregate &&
            (!fastest || result.RealMs < fastest->RealMs))
            fastest = result;
    if (fastest && fastest->RealMs <= 0) return std::nullopt;
    return fastest;
}

/// The unit of a result, a declared benchmark's or a reference's own; none for another name.
std::optional<TReference> UnitOf(const TResult& result) {
    for (const TReference reference : {TReference::Blit, TReference::Kernel})
        if (result.Name == ReferenceName(reference)) return reference;
    const auto limits = Limits().find(result.Name.toStdString());
    if (limits == Limits().end()) return std::nullopt;
    return limits->second.Time.Reference;
}

/// The fastest reference of a result's unit with the same aggregate in the run, and the unit. None for a spread,
/// which says nothing in a unit.
std::optional<std::pair<TReference, TResult>> ReferenceOf(const TResult& result, const std::vector<TResult>& results) {
    if (result.Aggregate == "stddev" || result.Aggregate == "cv") return std::nullopt;
    const std::optional<TReference> unit = UnitOf(result);
    if (!unit) return std::nullopt;
    const TReference reference = *unit;
    const auto fastest = FastestOf(reference, result.Aggregate, results);
    if (!fastest) return std::nullopt;
    return std::pair{reference, *fastest};
}

std::optional<std::pair<const char*, double>> UnitsOf(const TResult& result, const std::vector<TResult>& results) {
    const auto reference = ReferenceOf(result, results);
    if (!reference) return std::nullopt;
    return std::pair{UnitName(reference->first), result.RealMs / reference->second.RealMs};
}

/// Each result in its unit beside its limit.
void PrintLimitTable(const std::vector<TResult>& results, std::FILE* out = stdout) {
    std::fprintf(out, "\n%-34s %9s %10s %10s %9s\n", "", "figure", "processor", "limit", "peak_mb");
    for (const TResult& result : results) {
        const auto reference = ReferenceOf(result, results);
        if (!reference || !Limits().contains(result.Name.toStdString())) continue;
        const auto& [unit, base] = *reference;
        const auto [limit, memoryLimit] = Limits().at(result.Name.toStdString());
        const double figure = result.RealMs / base.RealMs;
        const bool missed = figure > limit.Value || (memoryLimit > 0 && result.PeakMb > memoryLimit);
        const std::string name =
            result.Name.toStdString() + (result.Aggregate.isEmpty() ? "" : ' ' + result.Aggregate.toStdString());
        std::fprintf(out, "%-34s %7.2f %s %8.2f %s %8.0f %s %9.0f%s\n", name.c_str(), figure, UnitName(unit),
                     result.CpuMs / base.CpuMs, UnitName(unit), limit.Value, UnitName(unit), result.PeakMb,
                     missed ? "  over its limit" : "");
    }
    std::fprintf(out, "\n");
    for (const TReference reference : {TReference::Blit, TReference::Kernel}) {
        if (const auto median = FastestOf(reference, "median", results))
            std::fprintf(out, "%s: a %s median of %.3f ms\n", UnitName(reference), ReferenceName(reference),
                         median->RealMs);
        else if (const auto single = FastestOf(reference, {}, results))
            std::fprintf(out, "%s: a %s of %.3f ms\n", UnitName(reference), ReferenceName(reference), single->RealMs);
    }
}

/// The value of an option `--name=value` of the library's, or `fallback`.
QString OptionValue(const QStringList& arguments, const QString& name, const QString& fallback) {
    for (const QString& argument : arguments)
        if (argument.startsWith("--" + name + '=')) return argument.section('=', 1);
    return fallback;
}

/// The library's reporter for "console", "json" or "csv"; null for another name.
std::unique_ptr<benchmark::BenchmarkReporter> ReporterFor(const QString& format, bool toTerminal) {
    if (format == "console") {
        return std::make_unique<benchmark::ConsoleReporter>(toTerminal ? benchmark::ConsoleReporter::OO_Defaults
                                                                       : benchmark::ConsoleReporter::OO_Tabular);
    }
    if (format == "json") return std::make_unique<benchmark::JSONReporter>();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (format == "csv") return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
    return nullptr;
}

/// Hands the results of every process to a reporter of the library, as one run of them all would have.
void Report(benchmark::BenchmarkReporter& reporter, const std::vector<TResult>& results) {
    benchmark::BenchmarkReporter::Context context;
    for (const TResult& result : results)
        context.name_field_width = std::max<std::size_t>(context.name_field_width, result.Name.size() + 16);
    if (!reporter.ReportContext(context)) return;
    std::map<QString, std::int64_t> families;
    std::vector<benchmark::BenchmarkReporter::Run> runs;
    for (const TResult& result : results) {
        const std::int64_t family = families.emplace(result.Name, std::int64_t(families.size())).first->second;
        runs.push_back(result.ToRun(family, UnitsOf(result, results)));
    }
    reporter.ReportRuns(runs);
    reporter.Finalize();
}

/// Runs the benchmarks that the filter selects, and both references, here.
std::vector<TResult> RunInProcess(const std::string& filter) {
    benchmark::RegisterBenchmark("Blit", Blit)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Kernel", Kernel)->Unit(benchmark::kMillisecond);
    TResultReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter, filter.empty() ? "." : "^Blit$|^Kernel$|" + filter);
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

/// Runs each benchmark in a process of its own, beside references of its own, so that what one leaves behind (caches,
/// fonts, the allocator's arenas of threads that have ended) neither slows the next nor counts in its peak memory.
/// Gives whether all of them ran.
bool RunEachApart(const QStringList& arguments, const std::string& filter) {
    // The reports are made here, of all the processes' results; a process prints only its own table.
    const QString format = OptionValue(arguments, "benchmark_format", "console");
    const QString out = OptionValue(arguments, "benchmark_out", {});
    const QString outFormat = OptionValue(arguments, "benchmark_out_format", "json");
    auto display = ReporterFor(format, isatty(fileno(stdout)) != 0);
    auto fileReporter = ReporterFor(outFormat, false);
    if (!display || (!out.isEmpty() && !fileReporter)) {
        std::fprintf(stderr, "The formats are console, json and csv.\n");
        return false;
    }
    QStringList passed = arguments;
    passed.removeIf([](const QString& argument) {
        return argument.startsWith("--benchmark_filter") || argument.startsWith("--benchmark_format") ||
               argument.startsWith("--benchmark_out");
    });
    QTemporaryFile file;
    if (!file.open()) {
        std::fprintf(stderr, "There is no room for a temporary file of results.\n");
        return false;
    }
    bool succeeded = true;
    for (const std::string& name : Selected(filter)) {
        QProcess run;
        if (format == "console") {
            run.setProcessChannelMode(QProcess::ForwardedChannels);
        } else {
            run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            run.setStandardOutputFile(QProcess::nullDevice());
        }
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
    if (format == "console") {
        PrintLimitTable(results);
    } else {
        Report(*display, results);
        std::fflush(stdout);
        PrintLimitTable(results, stderr);
    }
    if (!out.isEmpty()) {
        std::ofstream stream(out.toStdString());
        fileReporter->SetOutputStream(&stream);
        fileReporter->SetErrorStream(&std::cerr);
        Report(*fileReporter, results);
        if (!stream.flush()) {
            std::fprintf(stderr, "%s could not be written.\n", qPrintable(out));
            succeeded = false;
        }
    }
    return succeeded;
}

}  // namespace

TBenchmark::TBenchmark(const char* name, TLimit limit, TBody body, double limitInMegabytes) {
    Limits()[name] = {limit, limitInMegabytes};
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

double FrameDigest(const QImage& image) {
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Sha1);
    double value = 0;
    for (int i = 0; i < 6; ++i) value = value * 256 + static_cast<unsigned char>(digest[i]);
    return value;
}
