#include "fuzz/fuzz_target.h"
#include "fuzz/map_steps.h"
#include "platform/byte_stream.h"
#include "raster/bsb/bsb_map.h"
#include "raster/bsb/chart_records.h"

// A NOS chart: its description (.geo) and the raster file that the description names, split at "--8<--".
CVN_FUZZ_TARGET(nos) {
    const QByteArrayList parts = FuzzParts(data, 2);
    const QString path = FuzzFile(parts[0], "reef.geo");
    FuzzCompanion(parts[1], "reef.nos");
    FuzzRefusable([&] { LoadChartOrEngineRecord(path, {}); });
    TBSBMap map;
    FuzzRefusable([&] {
        map.Open(path);
        ExerciseMap(map);
    });
}

CVN_FUZZ_SEEDS(nos) {
    // A text header, its end mark, a row of three pixels and the row index.
    ByteWriter raster(ByteOrder::Big);
    raster.Bytes("!Rights\nNOS/NA=Reef,\n    RA=0,0,3,1\nIFM/4\nRGB/1,255,0,0\nRGB/2,0,0,255\nRGB/16,1,1,1")
        .U8(26)
        .U8(0)
        .U8(4);
    const std::uint32_t row = raster.Size();
    raster.Bytes(QByteArray::fromHex("01091000"));
    const std::uint32_t end = raster.Size();
    raster.U32(row).U32(end);
    const QByteArray geo =
        "Name=Early\n[Chart]\nBitmap=REEF.NOS\nname = Reef\nScale=1:20000\nUL Latitude=10.5\nUL Longitude=170.5\n"
        "LR Longitude=-170.5\nPoint1=170.5  10.5 0 0\nPoint2=-170.5 10.5 0 190\nPoint3=170.5 0.5 100 0\n"
        "Vertex1=10.5 170.5\nVertex2=10.5 -170.5\nVertex3=0.5 -170.5\n[Inset]\nBitmap=reef.nos\n";
    return {geo + "\n--8<--\n" + raster.Data()};
}
