/*
 * Stores the input as one file and gives it to three readers in turn: the record loader, the
 * container with its pictures and heights, and the opened map. Each has its own refusable block,
 * so a refusal in one still leaves the same bytes to the next. The seeds are files built from a
 * drawn synthetic chart, one for each compression from 0 to 4.
 */
#include "fuzz/fuzz_target.h"
#include "fuzz/map_steps.h"
#include "platform/files.h"
#include "raster/cx4/cx4_container.h"
#include "raster/cx4/cx4_map.h"
#include "raster/cx4/overview_elevation.h"
#include "support/raster/cx4_writer.h"
#include "support/raster/synthetic_map.h"

// A CX4 map or a CPB2 export: its record as the library adds it, the map opened and looked at, and the extras that its
// windows show (overview, logos, overview heights).
CVN_FUZZ_TARGET(cx4) {
    const QString path = FuzzFile(data, "map.cx4");
    FuzzRefusable([&] { LoadCx4Record(path); });
    FuzzRefusable([&] {
        const TCx4Map file(path);
        file.GetOverviewBitmap();
        file.GetAuxBitmap(0);
        file.GetAuxBitmap(1);
        file.ReadOverviewElevation();
    });
    TCp2Map map;
    FuzzRefusable([&] {
        map.Open(path);
        map.ReaderText();
        ExerciseMap(map);
    });
}

CVN_FUZZ_SEEDS(cx4) {
    const TSyntheticChart chart{.Size = {300, 290}, .Marks = {{47.9, -122.8}}};
    QByteArrayList seeds;
    // Only the first row names std::tuple; the list takes its element type from it.
    for (const auto& [compression, trueColour, cpb2, quarter] : {std::tuple{0, false, false, false},
                                                                 {1, false, false, true},
                                                                 {2, true, false, false},
                                                                 {3, true, true, true},
                                                                 {4, false, true, false}}) {
        TSyntheticChart coloured = chart;
        coloured.TrueColour = trueColour;
        TSyntheticMap source(coloured);
        source.Open(FuzzFile("x", "source.syn"));
        TCx4Fixture file{.Picture = source.Draw({{}, chart.Size}), .Record = chart.Record()};
        file.Compression = compression;
        file.Cpb2 = cpb2;
        if (quarter) {
            // A quarter of the chart's size, rounded up: 300 / 4 = 75, and 290 / 4 = 72.5 gives
            // 73.
            file.Quarter = QImage(75, 73, QImage::Format_RGB32);
            file.Quarter.fill(Qt::green);
        }
        seeds << file.Bytes();
    }
    return seeds;
}
