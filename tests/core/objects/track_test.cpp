/*
 * Tests the track file format and the editing of tracks. One file written out by hand is the
 * reference: variants of it are loaded and saved again, and the result must equal the reference
 * byte for byte. The editing tests place points on the equator, so that a leg can be read as a
 * whole number of degrees. An update lock holds back the change signal until it is released.
 */
#include <QBuffer>

#include "core/objects/base_track.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace {

// A float, because leg lengths are compared in that precision.
constexpr float DegreeOnEquator = 111319.49F;
// Where the points begin in the file below: 36 bytes of fixed fields and the four letters of the
// description. Each point takes 48 bytes.
constexpr int PointsAt = 40;

/// "Tour", hidden and with the spare flag; a differential segment start at 0 N 0 E, then a point at 0 N 1 E.
const QByteArray HandBuiltFile = QByteArray::fromHex(
    "43564e54524bffff 28000000 02000000 0100 0600 0300 ffff ff000000 0f000080 04000000 546f7572"
    "03073000 0000c842 00000000 00000000 00000000 efbeadde 0000000000000000 0000000000000000 0000000000f9e540"
    "00ff0000 809618cb bf6bd947 00002041 0000b442 00000000 0000000000000000 000000000000f03f 0000000010f9e540");

// The bytes are taken by value because QBuffer needs an array that it may change and that lives as
// long as the stream.
void Load(TCvnBaseTrack& track, QByteArray bytes) {
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    track.LoadFromStream(stream);
}

QByteArray Rewritten(const QByteArray& bytes) {
    TCvnBaseTrack track;
    Load(track, bytes);
    track.SaveToFile(HomePath("out.trk"));
    return ReadWholeFile(HomePath("out.trk"));
}

TCvnTrackPoint PointAt(double longitude, bool startsSegment = false) {
    // Bit 0 of the flags marks the start of a segment. Times are in days, and a degree east is an
    // hour later, so one degree gives about 111.3 km/h.
    return {.Flags = startsSegment, .Location = {0, longitude}, .Time = 45000 + longitude / 24};
}

std::vector<long> LegsInDegrees(const TCvnBaseTrack& track) {
    std::vector<long> legs;
    for (const TCvnTrackPoint& point : track.Points()) legs.push_back(std::lround(point.LegDistance / DegreeOnEquator));
    return legs;
}

TEST(TrackFile, ReadsAndWritesBackByteForByte) {
    TCvnBaseTrack track;
    track.LoadFromFile(WriteHomeFile("tour.trk", HandBuiltFile));
    EXPECT_EQ(track.Description, "Tour");
    EXPECT_EQ(track.Style(), (TStoredLineStyle{0xFF, 0x8000000F, 3, 65535, true}));
    ASSERT_EQ(track.Count(), 2);
    // The numbers are stored with the low byte first: ef be ad de reads as 0xDEADBEEF, and
    // 0000c842 is the float 100.
    EXPECT_EQ(track.GetPoint(0), (TCvnTrackPoint{3, 7, 48, 100, 0, 0, 0, 0xDEADBEEF, {0, 0}, 45000}));
    EXPECT_EQ(track.GetPoint(1), (TCvnTrackPoint{0, 255, 0, -1e7, DegreeOnEquator, 10, 90, 0, {0, 1}, 45000.5}));
    EXPECT_EQ(Rewritten(HandBuiltFile), HandBuiltFile);
}

TEST(TrackFile, ReadsTheVariantsThatItNeverWrites) {
    EXPECT_EQ(Rewritten(QByteArray(HandBuiltFile).replace(0, 6, "cvntrk")), HandBuiltFile);
    // Raising the flags from 6 to 7 goes with four extra bytes before the description. They are
    // skipped on reading and not written again.
    EXPECT_EQ(Rewritten(QByteArray(HandBuiltFile).replace(18, 1, "\x07").insert(36, "more")), HandBuiltFile);

    QByteArray scrambled = QByteArray(HandBuiltFile).replace(18, 1, "\x0E");
    char key = 0x5A;
    // The last point is scrambled first and the key runs on into the one before it, so a reader
    // must follow the same order.
    for (const int start : {PointsAt + 48, PointsAt}) {
        // The next key is the inverse of the byte just scrambled. From the key 5A, the bytes 00 FF
        // at the start of the second point become 5A 5A: 00 with 5A, then FF with A5.
        for (int index = start; index < start + 48; ++index) key = ~(scrambled[index] ^= key);
    }
    EXPECT_EQ(Rewritten(scrambled), HandBuiltFile);
}

TEST(TrackFile, DamageYieldsWholePointsOrAnError) {
    TCvnBaseTrack track;
    // Without its last byte the second point is incomplete and is dropped; the first is kept.
    Load(track, HandBuiltFile.chopped(1));
    EXPECT_EQ(track.Count(), 1);
    // The count claims over two billion points. Reading stops at the two that are there.
    Load(track, QByteArray(HandBuiltFile).replace(12, 4, "\xFF\xFF\xFF\x7F"));
    EXPECT_EQ(track.Count(), 2);
    // In turn: a broken signature, an end within the fixed fields, an end within the description,
    // and a description length of -1. Each leaves the track empty and not stuck in an update,
    // though it held two points before the first.
    for (const QByteArray& bad : {HandBuiltFile.mid(1), HandBuiltFile.first(30), HandBuiltFile.first(38),
                                  QByteArray(HandBuiltFile).replace(32, 4, "\xFF\xFF\xFF\xFF")}) {
        EXPECT_THROW(Load(track, bad), EBadData);
        EXPECT_EQ(track.Count(), 0);
        EXPECT_FALSE(track.IsUpdating());
    }
}

TEST(TrackFile, AFailedSaveKeepsTheOldFile) {
    const QString path = WriteHomeFile("tour.trk", HandBuiltFile);
    TCvnBaseTrack track;
    track.SetPoints(std::vector<TCvnTrackPoint>(1000));
    {
        // A thousand points need 48,000 bytes, more than the full disk lets through. The block
        // ends that state before the file is read back.
        const TFullDisk full(100);
        EXPECT_THROW(track.SaveToFile(path), EFileError);
    }
    EXPECT_EQ(ReadWholeFile(path), HandBuiltFile);
}

TEST(Track, EveryEditKeepsTheLegsCurrent) {
    using testing::ElementsAre;
    TCvnBaseTrack track;
    for (const TCvnTrackPoint& point : {PointAt(1), PointAt(4), PointAt(10, true)}) track.Add(point);
    EXPECT_EQ(track.Revision(), 0u);
    // An index beyond either end is brought to that end. The longitudes become 0, 1, 2, 4, 10 and
    // 12, and the leg to 10 is zero because a segment starts there.
    track.Insert(99, PointAt(12));
    track.Insert(-5, PointAt(0));
    track.Insert(2, PointAt(2));
    EXPECT_THAT(LegsInDegrees(track), ElementsAre(0, 1, 1, 2, 0, 2));
    EXPECT_NEAR(track.GetLength(), 6 * DegreeOnEquator, 0.1);
    track.SetPoint(2, PointAt(3));
    // Joining the segments gives the leg from 4 to 10 its six degrees.
    track.ClearSegmentStart(4);
    EXPECT_THAT(LegsInDegrees(track), ElementsAre(0, 1, 2, 1, 6, 2));
    track.DeletePoints(1, 2);
    EXPECT_THAT(LegsInDegrees(track), ElementsAre(0, 4, 6, 2));
    // The first point counts as a start although its flag isn't set. For an index past the end the
    // answer is no, where GetPoint throws.
    EXPECT_TRUE(track.IsSegmentStart(0));
    EXPECT_FALSE(track.IsSegmentStart(4));
    EXPECT_THROW(track.GetPoint(4), ECorvane);
    EXPECT_THROW(track.SetPoint(-1, {}), ECorvane);
}

TEST(Track, SpeedsSpanSegmentsAndUpdatesReportOnce) {
    TCvnBaseTrack track;
    int changes = 0;
    QObject::connect(&track, &TCvnBaseTrack::OnChange, [&] { ++changes; });
    {
        const TUpdateLock lock(track);
        for (const TCvnTrackPoint& point : {PointAt(0), PointAt(1, true), PointAt(1)}) track.Add(point);
        track.RecalcLegsAndSpeeds();
        // Within the lock the leg is measured across the gap between the segments, which is what
        // the speed is worked out from. Releasing the lock sets the leg to zero and leaves the
        // speed.
        EXPECT_FLOAT_EQ(track.GetPoint(1).LegDistance, DegreeOnEquator);
        EXPECT_EQ(changes, 0);
    }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(track.GetPoint(1).LegDistance, 0);
    EXPECT_FLOAT_EQ(track.GetPoint(1).Speed, 111.31949F);
    // Same place and same time as the point before: the speed is zero, not a division by zero.
    EXPECT_EQ(track.GetPoint(2).Speed, 0);
}

}  // namespace
