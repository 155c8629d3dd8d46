#include "fuzz/fuzz_target.h"
#include "marine/grib/grib_record.h"
#include "marine/grib/grib_set.h"
#include "platform/byte_stream.h"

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

CVN_FUZZ_SEEDS(grib) {
    // One message of edition 1, big-endian: indicator, product section (parameter 7), a grid of three columns and two
    // rows a degree apart, six 8-bit values above the reference value 1, and the end.
    ByteWriter out(ByteOrder::Big);
    const int dataSize = 11 + 6;
    out.Bytes("GRIB").U24(8 + 28 + 32 + dataSize + 4).U8(1);
    out.U24(28).Fill(4).U8(0x80).U8(7).U24(0).U8(24).U8(6).U8(1).U16(0).U8(1).U8(0).U8(0).U8(0).Fill(3).U8(21).Fill(3);
    out.U24(32).Fill(3).U16(3).U16(2).U24(0).U24(0).U8(0).U24(1000).U24(2000).U32(0xFFFFFFFF).U8(0x40).Fill(4);
    out.U24(dataSize).U8(0).U16(0).U32(0x41100000).U8(8);
    for (int value = 0; value < 6; ++value) out.U8(value);
    return {out.Bytes("7777").Data()};
}
