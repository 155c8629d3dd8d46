#pragma once

#include <benchmark/benchmark.h>

#include <QImage>

/// The size of a frame, and of the `Blit` that is the unit B.
inline constexpr QSize FrameSize{1920, 1080};

/// What a benchmark's time is set against. `Blit`, the unit B, is one unscaled frame copied between RGB32 images:
/// bound by memory, it suits work that moves whole frames of pixels. `Kernel`, the unit K, is a fixed amount of
/// integer and floating-point work with unpredictable branches, all within the first-level cache: it suits work that
/// computes, parses or follows pointers, which scales with the processor's speed rather than the memory's.
enum class TReference { Blit, Kernel };

struct TLimit {
    TReference Reference;
    double Value;
};

/// A limit in B, for work bound by memory.
constexpr TLimit Blits(double value) {
    return {TReference::Blit, value};
}
/// A limit in K, for work bound by the processor.
constexpr TLimit Kernels(double value) {
    return {TReference::Kernel, value};
}

/// Declares a benchmark with its limits, which the report holds it against:
/// `const TBenchmark utm("Geodesy/Utm100k", Kernels(70), [](benchmark::State& state) { for (auto _ : state) ... });`.
/// Each run starts in an empty HOME and gets the counter `peak_mb`, unless it sets that itself.
struct TBenchmark {
    using TBody = void (*)(benchmark::State&);

    TBenchmark(const char* name, TLimit limit, TBody body, double limitInMegabytes = 0);
};

/// The path of a sample file. When it is missing, marks the benchmark as skipped and gives an empty text.
QString BenchSample(benchmark::State& state, const QString& name);

/// The first six bytes of the image's digest, which a double holds exactly: a change of any pixel changes it, so
/// that the frames of two builds can be compared in the counters.
double FrameDigest(const QImage& image);
