#include "fuzz/fuzz_target.h"
#include "fuzz/map_steps.h"
#include "raster/bsb/bsb_map.h"
#include "raster/bsb/chart_records.h"

// A KAP chart as the library adds it: its record from the header, then the chart itself opened and looked at.
CVN_FUZZ_TARGET(bsb) {
    const QString path = FuzzFile(data, "chart.kap");
    FuzzRefusable([&] { LoadChartRecord(path); });
    TBSBMap map;
    FuzzRefusable([&] {
        map.Open(path);
        ExerciseMap(map);
    });
}
