#include "fuzz/fuzz_target.h"
#include "maprecord/map_info.h"
#include "support/maplibrary/library_maps.h"

// The stored record of one map, as library files, CX4 maps and exchanges carry it: read, used to place a point both
// ways, and stored and read again; and the same bytes read as the record's XML metadata.
CVN_FUZZ_TARGET(map_record) {
    FuzzRefusable([&] {
        TCvnMapInfo record;
        record.ReadRecord(data);
        const TDoublePoint pixel = record.LatLonToPixel({50.5, 8.5});
        record.FloatPixelToLatLon(pixel);
        record.ContainsLatLon({50.5, 8.5});
        TCvnMapInfo again;
        again.ReadRecord(record.WriteRecord());
        FuzzExpect(again.BorderPolygon.size() == record.BorderPolygon.size() &&
                       again.RefPoints.size() == record.RefPoints.size(),
                   "a stored record keeps its border and points");
    });
    FuzzRefusable([&] {
        TCvnMapInfo record;
        record.ReadXmlMetadata(data);
        record.WriteXmlMetadata();
    });
}

CVN_FUZZ_SEEDS(map_record) {
    const TCvnMapInfo bay = SquareMap("Bay", {51, 8}, 1);
    return {bay.WriteRecord(), SquareMap("Wide", {60, -10}, 20).WriteRecord(), bay.WriteXmlMetadata()};
}
