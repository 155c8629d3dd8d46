#include "fuzz/fuzz_target.h"
#include "maplibrary/legacy/legacy_library.h"
#include "platform/byte_stream.h"

// The older generation's library, "index.cvn" with "Poly.Cvn" beside it, split at "--8<--": read as the import reads
// it, and each map turned into a record of today's library.
CVN_FUZZ_TARGET(legacy_library) {
    const QByteArrayList parts = FuzzParts(data, 2);
    const QString index = FuzzFile(parts[0], "index.cvn");
    FuzzCompanion(parts[1], "Poly.Cvn");
    TCvn2Lib library;
    FuzzRefusable([&] { library.LoadFromFile(index); });
    for (const auto& map : library.Maps) {
        FuzzRefusable([&] { LegacyMapRecord(*map).FloatPixelToLatLon({10, 10}); });
        FuzzRefusable([&] { map->ScaleToImageSize(500, 400); });
    }
}

namespace {

/// One record as the older library wrote it: names, projection, corners, datum, three tie points, the size of the
/// image, and where its border lies in Poly.Cvn.
QByteArray LegacyRecord(const QByteArray& fileName, int borderPoints) {
    QByteArray record(LegacyRecordSize, 0);
    const auto text = [&](int at, const QByteArray& value) {
        record[at] = char(value.size());
        record.replace(at + 1, value.size(), value);
    };
    const auto put = [&](int at, const ByteWriter& out) { record.replace(at, out.Size(), out.Data()); };
    text(2, fileName);
    text(131, "Harbour");
    text(196, "Description");
    put(294, ByteWriter().I16(1));
    put(296, ByteWriter().I16(0).I16(0).I16(1000).I16(0).I16(0).I16(800).I16(1000).I16(800));
    text(312, "WGS 84");
    const QPointF pixels[] = {{0, 800}, {1000, 800}, {0, 0}};
    const TLatLong locations[] = {{10, 0}, {10, 1}, {9, 0}};
    for (int i = 0; i < 3; ++i) {
        put(494 + 17 * i, ByteWriter().U8(0).F64(pixels[i].x()).F64(pixels[i].y()));
        put(545 + 16 * i, ByteWriter().F64(locations[i].Latitude).F64(locations[i].Longitude));
    }
    put(723, ByteWriter().I32(1000).I32(800));
    put(812, ByteWriter().I16(borderPoints).I32(0));
    return record;
}

}  // namespace

CVN_FUZZ_SEEDS(legacy_library) {
    const QByteArray border = ByteWriter().I16(0).I16(800).I16(1000).I16(800).I16(0).I16(0).Data();
    return {LegacyRecord("C:\\Maps\\chart.tif", 0) + LegacyRecord("C:\\Maps\\other.tif", 0),
            LegacyRecord("C:\\Maps\\chart.kap", 3) + "\n--8<--\n" + border};
}
