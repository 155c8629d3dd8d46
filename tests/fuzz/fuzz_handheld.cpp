#include "fuzz/fuzz_target.h"
#include "handheld/palm/palm_bitmap.h"
#include "handheld/palm/palm_records.h"
#include "handheld/pathaway/pathaway.h"
#include "handheld/pocketpc/pocketpc_records.h"

namespace {

/// Reads one organiser record, stores it again and reads that back, as a sync does.
template <class TRecord>
void ReadPalmRecord(const QByteArray& bytes) {
    FuzzRefusable([&] {
        TRecord record;
        record.LoadFromString(bytes);
        TRecord again;
        again.LoadFromString(record.SaveToString());
    });
}

}  // namespace

// What the handhelds hand over, split at "--8<--": the organiser's waypoint, route, track and map records and a
// map picture of its own format, the Pocket PC's track file, waypoint dump and route dump, and a PathAway time.
CVN_FUZZ_TARGET(handheld) {
    const QByteArrayList parts = FuzzParts(data, 9);
    ReadPalmRecord<TPalmWaypoint>(parts[0]);
    ReadPalmRecord<TPalmRoute>(parts[1]);
    ReadPalmRecord<TPalmTrack>(parts[2]);
    ReadPalmRecord<TPalmMapRec>(parts[3]);
    FuzzRefusable([&] {
        TPalmBmp picture;
        picture.LoadFromBytes(parts[4]);
        FuzzExpect(picture.Width() >= 0 && picture.Height() >= 0, "a picture has a size");
    });
    FuzzRefusable([&] {
        const TCETrack track = ReadTrackFile(parts[5]);
        FuzzExpect(ReadTrackFile(WriteTrackFile(track)).Points.size() == track.Points.size(),
                   "a track file written again keeps its points");
    });
    FuzzRefusable([&] { ReadWaypointDump(parts[6]); });
    FuzzRefusable([&] { ReadRouteDump(parts[7], "Route"); });
    ParsePathAwayTime(QString::fromLatin1(parts[8]));
}

CVN_FUZZ_SEEDS(handheld) {
    const QByteArray cut = "\n--8<--\n";
    TPalmWaypoint waypoint;
    waypoint.Latitude = 475000000;
    waypoint.Longitude = 85000000;
    TCETrack track;
    track.Name = "Morning";
    for (int i = 0; i < 3; ++i) {
        TCETrackPoint point;
        point.Index = i;
        point.SegmentStart = i == 0;
        point.Latitude = 47.5 + i * 0.01;
        point.Longitude = 8.5;
        point.Time = 45000.5 + i / 1440.0;
        track.Points.push_back(point);
    }
    return {waypoint.SaveToString() + cut + TPalmRoute().SaveToString() + cut + TPalmTrack().SaveToString() + cut +
            TPalmMapRec().SaveToString() + cut + cut + WriteTrackFile(track) + cut + cut + cut + "123045.500 01062024"};
}
