#include "fuzz/fuzz_target.h"
#include "receivers/garmin/garmin_records.h"

namespace {

void DecodeRecord(const QByteArray& record, const TGarminFormatSet& formats) {
    FuzzRefusable([&] {
        TGarminWaypoint waypoint;
        DecodeGarminWaypoint(record, formats, waypoint);
    });
    FuzzRefusable([&] {
        TCvnTrackPoint point;
        DecodeGarminTrackPoint(record, formats, point);
    });
    FuzzRefusable([&] { DecodeCourseLimits(record, formats); });
}

}  // namespace

// The records of every data type that Garmin receivers send, on both links: the first byte picks the data type, the
// rest is the record, decoded as a waypoint, a track point and course limits. The rest is also read as a protocol
// array, and the record decoded as each family that it announces.
CVN_FUZZ_TARGET(garmin_records) {
    if (data.isEmpty()) return;
    constexpr int count = static_cast<int>(TGarminFormat::Count);
    const auto format = static_cast<TGarminFormat>(std::uint8_t(data[0]) % count);
    const QByteArray record = data.mid(1);
    DecodeRecord(record, {format});
    TGarminCapabilities announced;
    FuzzRefusable([&] { AddProtocolArray(record, announced); });
    for (const TGarminFormatSet* family : {&announced.Waypoints, &announced.Routes, &announced.Tracks}) {
        if (!family->IsEmpty()) DecodeRecord(record, *family);
    }
}

CVN_FUZZ_SEEDS(garmin_records) {
    QByteArrayList seeds;
    // A D108 waypoint laid out with a name and a comment, and protocol arrays announcing A100 with D108, A300 with
    // D301.
    const QByteArray waypoint = QByteArray(48, '\x01') + "HOME\0Jetty\0\0\0\0";
    for (int format = 0; format < static_cast<int>(TGarminFormat::Count); format += 3) {
        seeds << char(format) + waypoint;
    }
    seeds << QByteArray(
        "\x00"
        "A\x64\x00"
        "D\x6C\x00"
        "A\x2C\x01"
        "D\x2D\x01",
        13);
    return seeds;
}
