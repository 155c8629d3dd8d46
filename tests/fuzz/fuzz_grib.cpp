#include "fuzz/fuzz_target.h"
#include "marine/grib/grib_record.h"

// GRIB edition 1 files as weather downloads give them: every message decoded, its range and a value looked up.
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
}
