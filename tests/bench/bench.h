#pragma once

#include <benchmark/benchmark.h>

#include <QImage>

/// The size of a frame, and of the `Blit` that is the unit B.
inline constexpr QSize FrameSize{1920, 1080};

/// Declares a benchmark with its limits, which the report holds it against:
/// `const TBenchmark utm("Geodesy/Utm100k", 140, [](benchmark::State& state) { for (auto _ : state) ... });`.
/// Each run starts in an empty HOME and gets the counter `peak_mb`, unless it sets that itself.
struct TBenchmark {
    using TBody = void (*)(benchmark::State&);

    TBenchmark(const char* name, double limitInBlits, TBody body, double limitInMegabytes = 0);
};

/// The path of a sample file. When it is missing, marks the benchmark as skipped and gives an empty text.
QString BenchSample(benchmark::State& state, const QString& name);
