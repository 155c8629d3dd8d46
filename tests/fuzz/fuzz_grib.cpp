#include "fuzz/fuzz_target.h"
#include "marine/grib/grib_record.h"
#include "marine/grib/grib_set.h"

// GRIB edition 1 files as weather downloads give them: every message decoded, its range and a value looked up; then
// the file opened as the weather layer does, and each kind of weather asked for at its times.
CVN_FUZZ_TARGET(grib) {
    FuzzRefusable([&] {
        for (const TCvnGRIBRecord& record : ReadGribRecords(data, [](int) { return true; })) {
            const TGribGrid& grid = record.Grid;
            if (const auto range = grid.Range()) FuzzExpect(range->first <= range->second, "the range is ordered");
            const TGridShape& shape = grid.Shape;
            FuzzExpect(grid.Cells.empty() || grid.Cells.size() == std::size_t(shape.Rows) * std::size_t(shape.Columns),
                       "the cells fill the grid");
            grid.GetCell(shape.Rows - 1, shape.Columns - 1);
            grid.ValueAt({shape.Latitude(0.5), shape.Longitude(0.5)});
            grid.ValueAt({shape.Latitude(0.5), shape.Longitude(0.5)}, true);
            grid.GetCell(0, 0);
        }
    });
    FuzzRefusable([&] {
        const TCvnGRIB weather = TCvnGRIB::LoadFromFile(FuzzFile(data, "weather.grb"));
        for (const TCvnGRIBFeature& feature : weather.Features()) {
            for (const TDateTime time : feature.ValidTimes()) {
                const TGribGrid* grid = weather.GridAt(feature.Type, time);
                if (!grid) continue;
                const TGridShape& shape = grid->Shape;
                weather.GetValue(feature.Type, {shape.Latitude(0.5), shape.Longitude(0.5)}, time);
            }
        }
    });
}
