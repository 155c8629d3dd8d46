/*
 * Times turning a frame of random pixels to night colours.
 */
#include <QRandomGenerator>

#include "bench/bench.h"
#include "core/graphics/display_mode.h"

namespace {

const TBenchmark nightFrame("Colour/NightFrame", Blits(13), [](benchmark::State& state) {
    QImage day(FrameSize, QImage::Format_RGB32);
    // The fixed seed repeats the same pixels on every run. One 32-bit value fills one pixel, as
    // RGB32 rows have no padding.
    QRandomGenerator(1).fillRange(reinterpret_cast<QRgb*>(day.bits()), day.width() * day.height());
    for (auto _ : state) {
        state.PauseTiming();
        // The lookup table changes the frame in place, so each pass needs a fresh day picture,
        // copied while the clock is stopped.
        QImage frame = day.copy();
        state.ResumeTiming();
        ApplyColorLookupTable(frame, DisplayMode::Night);
        benchmark::DoNotOptimize(frame.constBits());
    }
});

}  // namespace
