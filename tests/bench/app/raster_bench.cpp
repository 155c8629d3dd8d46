/*
 * Measures how fast raster maps are opened and painted into a frame: the first picture of a chart
 * at two zooms, and drags across a chart, upright and turned, and across a large TIFF made here.
 * TScene holds the view and the image it is painted into. Pan opens its map itself in its first
 * pass, off the clock, and times only the frames that follow.
 */
#include <tiffio.h>

#include <random>

#include "app/features/raster_formats.h"
#include "bench/bench.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "raster/raster_readers.h"
#include "support/test_support.h"

namespace {

const QString Chart = "bsb/12205_1.KAP";

/// A view of a whole frame that opens raster maps as the program does.
struct TScene {
    TScene() {
        // The list of readers outlives a scene; emptying it keeps a second scene from adding the
        // formats to those of the first.
        RasterReaders() = {};
        RegisterRasterFormats();
        Kinds.SetFallback(MakeHost<TMapScrollBox>);
        View.resize(FrameSize);
    }

    /// The map before it is freed by the event loop.
    void Open(const QString& path) {
        View.OpenFile(path);
        Settle();
    }

    void Paint() { View.render(&Frame, {}, {}, QWidget::DrawChildren); }

    /// Each frame is a brisk drag further along the image's diagonal. At its end the map is opened anew, off the
    /// clock, so that the tiles ahead have never been seen.
    void Pan(
        benchmark::State& state, const QString& path, const std::function<void()>& turn = [] {}) {
        constexpr double PixelsAFrame = 40;
        constexpr double Margin = 1200;
        // A null line has length 0, so the first pass opens the map at once.
        QLineF course;
        double travelled = 0;
        for (auto _ : state) {
            if (travelled >= course.length()) {
                state.PauseTiming();
                Open(path);
                turn();
                const QSize size = Window().Reader().ImageSize();
                // The margin exceeds half the frame's diagonal, about 1101 pixels, so at zoom 1
                // even a turned view stays inside the image. For a side of 20,000 the course is
                // about 24,890 pixels long, or 623 frames.
                course = {Margin, Margin, size.width() - Margin, size.height() - Margin};
                travelled = 0;
                Window().CenterOnImagePoint(course.p1());
                Paint();
                state.ResumeTiming();
            }
            travelled += PixelsAFrame;
            Window().CenterOnImagePoint(course.pointAt(travelled / course.length()));
            Paint();
        }
    }

    // Needs an open map, and is to be called afresh after each Open, which replaces the window.
    TMapScrollBox& Window() { return *View.HostAs<TMapScrollBox>(); }

    TMapKinds Kinds;
    TCvnMap View{Kinds};
    QImage Frame{FrameSize, QImage::Format_RGB32};
};

/// PackBits in strips of one row, with runs as short as those of a topographic sheet.
void WriteLargeTiff(const QString& path, int side) {
    constexpr int Colours = 13;
    constexpr int LongestRun = 24;
    std::mt19937 random(1);
    std::vector<std::uint8_t> pixels;
    while (std::ssize(pixels) < 2 * side) pixels.insert(pixels.end(), 1 + random() % LongestRun, random() % Colours);
    std::array<std::uint16_t, 3 * 256> palette;
    std::ranges::generate(palette, random);

    const std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpen(qPrintable(path), "w"), TIFFClose);
    const std::pair<int, int> fields[] = {{TIFFTAG_IMAGEWIDTH, side},
                                          {TIFFTAG_IMAGELENGTH, side},
                                          {TIFFTAG_BITSPERSAMPLE, 8},
                                          {TIFFTAG_ROWSPERSTRIP, 1},
                                          {TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS},
                                          {TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE}};
    for (const auto& [tag, value] : fields) TIFFSetField(tiff.get(), tag, value);
    TIFFSetField(tiff.get(), TIFFTAG_COLORMAP, &palette[0], &palette[256], &palette[512]);
    // The buffer holds at least two rows, so a row can start at any offset below `side`: for
    // 20,000 the last pixel read is at most number 39,998.
    for (int row = 0; row < side; ++row) TIFFWriteScanline(tiff.get(), &pixels[random() % side], row);
}

void OpenAndPaint(benchmark::State& state, double zoom) {
    // Without the sample the benchmark is marked as skipped and its loop makes no pass.
    const QString path = BenchSample(state, Chart);
    TScene scene;
    for (auto _ : state) {
        scene.Open(path);
        scene.View.SetZoom(zoom);
        scene.Paint();
    }
}

const TBenchmark firstFrame("Raster/KapFirstFrame", Kernels(47),
                            [](benchmark::State& state) { OpenAndPaint(state, 1); });

const TBenchmark whole("Raster/KapWhole", Kernels(220), [](benchmark::State& state) { OpenAndPaint(state, 0.06); });

const TBenchmark pan("Raster/KapPan", Blits(18),
                     [](benchmark::State& state) { TScene().Pan(state, BenchSample(state, Chart)); });

const TBenchmark rotatedPan("Raster/KapRotatedPan", Blits(40), [](benchmark::State& state) {
    TScene scene;
    scene.Pan(state, BenchSample(state, Chart), [&scene] {
        const double bearingAtTop = -scene.View.GetMapRecord()->NorthAngleAt(0, 0);
        // The angle is taken from the map now open, so it has to be set again after each opening.
        scene.View.SetOrientation(CVN_OTHER_UP, bearingAtTop + 30);
    });
});

const TBenchmark tiffPan(
    "Raster/Tiff20kPan", Blits(19),
    [](benchmark::State& state) {
        // Written once ahead of the loop, and so not timed.
        WriteLargeTiff(HomePath("large.tif"), 20'000);
        TScene().Pan(state, HomePath("large.tif"));
    },
    300);

}  // namespace
