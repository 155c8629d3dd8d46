#include "fuzz/fuzz_target.h"
#include "fuzz/map_steps.h"
#include "platform/byte_stream.h"
#include "raster/bsb/bsb_map.h"
#include "raster/bsb/chart_records.h"

// A KAP chart as the library adds it: its record from the header, then the chart itself opened and looked at.
CVN_FUZZ_TARGET(bsb) {
    const QString path = FuzzFile(data, "chart.kap");
    FuzzRefusable([&] { LoadChartOrEngineRecord(path, {}); });
    TBSBMap map;
    FuzzRefusable([&] {
        map.Open(path);
        ExerciseMap(map);
    });
}

CVN_FUZZ_SEEDS(bsb) {
    // A text header, its end mark, rows of runs and the row index: the first row red then blue past its end, the second
    // a count without end.
    const QByteArray text =
        "BSB/NA=Fixture,RA=200,2\nIFM/4\nRGB/1,255,0,0\nRGB/2,0,0,255\nKNP/SC=20000,GD=WGS84,"
        "PR=MERCATOR,PP=48.0\nREF/1,0,0,48.1,-91.6\nREF/2,200,0,48.1,-91.5\nREF/3,0,2,48.0,-91.6\n"
        "PLY/1,48.1,-91.6\nPLY/2,48.1,-91.5\nPLY/3,48.0,-91.5\n";
    ByteWriter out(ByteOrder::Big);
    out.Bytes(text).U8(26).U8(0).U8(4);
    std::vector<std::uint32_t> offsets;
    for (const char* row : {"01 8900 97ff7f 00", "02 8fffffffffffffffffffffff"}) {
        offsets.push_back(out.Size());
        out.Bytes(QByteArray::fromHex(row));
    }
    offsets.push_back(out.Size());
    for (const std::uint32_t offset : offsets) out.U32(offset);
    return {out.Data()};
}
