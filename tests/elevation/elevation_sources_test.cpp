/*
 * Checks elevation sources from the single file up to the list that answers height queries.
 * Samples are opened through the readers and compared with known posts, while the list tests write
 * tiny flat grids whose constant height tells which source has answered. The list is followed
 * through adding, querying, locking, limiting its open files, saving and loading. The DEM tests
 * build damaged or oversized files and run the open under a cap on the process's address space, so
 * that a huge allocation fails at once. The height query tests work on the one shared list, which
 * they must leave empty.
 */
#include "elevation/data/elevation_sources.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QFile>

#include "elevation/data/elevation_units.h"
#include "elevation/data/height_query.h"
#include "elevation/data/reader_libraries.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "support/elevation/elevation_samples.h"
#include "support/elevation/single_source.h"
#include "support/environment.h"
#include "support/test_support.h"

namespace {

class ReaderSamples : public testing::TestWithParam<const char*> {};

// Every sample, read as the program reads it: heights in metres at the expected posts, none far outside.
TEST_P(ReaderSamples, GiveTheExpectedHeights) {
    REQUIRE_SAMPLES();
    const auto source = OpenElevationSource(ElevationSample(GetParam()));
    ASSERT_TRUE(source);
    const auto posts = ExpectedPosts(GetParam());
    ASSERT_FALSE(posts.empty());
    for (const TExpectedPost& post : posts) {
        // The factor turns the source's own unit into unit 2, metres, so samples stored in other
        // units can be held against the same expected posts.
        const auto height = FoundHeight(source->GetElevation(post.Position) * UnitConversionFactor(source->Units, 2));
        ASSERT_TRUE(height) << post.Position.Latitude << ' ' << post.Position.Longitude;
        EXPECT_NEAR(*height, post.Height, 0.05) << post.Position.Latitude << ' ' << post.Position.Longitude;
    }
    // This point lies far from the samples, so a source that clamps to its edge instead of
    // answering nothing would fail here.
    EXPECT_FALSE(FoundHeight(source->GetElevation({-40, 100})));
}

INSTANTIATE_TEST_SUITE_P(Samples, ReaderSamples,
                         testing::Values("N43E007.hgt.zip", "N55W003.hgt.zip", "monaco.bil", "colorado_srtm.asc",
                                         "monaco.dem", "SainteHelens.dem", "n43.dt0", "sdts_1107834/1107CATD.DDF"));

// Both archive endings are cut whole and in either case before the new extension is added, while a
// plain .gz file is no SDTS archive and keeps its name.
TEST(ElevationSources, NameTheLibraryCopyOfAnSdtsArchive) {
    EXPECT_EQ(LibraryNameOf("n37w122_tar.gz"), "n37w122.ced");
    EXPECT_EQ(LibraryNameOf("n37w122.TAR.GZ"), "n37w122.ced");
    EXPECT_EQ(LibraryNameOf("n37w122.gz"), "n37w122.gz");
    EXPECT_EQ(LibraryNameOf("1107CATD.DDF"), "1107CATD.ced");
}

TEST(ElevationSources, KeepOnlyTheirOwnZoneAndHemisphere) {
    TDemElevHeader source;
    source.SetDatumCode(3);
    source.SetZone(33);
    // A box around 15 E, 45 N in zone 33.
    source.SetCorners({TDoublePoint{400000, 5100000}, {600000, 5100000}, {400000, 4900000}, {600000, 4900000}});
    EXPECT_TRUE(source.Contains({45, 15}));
    // The zone numbers alone would not tell this point apart: 45 S has a UTM northing of about
    // 5017000, which also falls between 4900000 and 5100000. Only the hemisphere rules it out.
    EXPECT_FALSE(source.Contains({-45, 15}));
    // 8.9 E belongs to zone 32, where its easting of about 492000 would fit the box as well, so
    // the zone itself has to be compared.
    EXPECT_FALSE(source.Contains({45, 8.9}));
}

/// A grid source of one arc-minute square, 2 x 2 posts, its heights all `height`.
QString WriteFlatGrid(const QString& name, double latitude, double longitude, std::int16_t height) {
    ByteWriter samples;
    for (int i = 0; i < 4; ++i) samples.I16(height);
    // The header must share the data file's base name. ULXMAP and ULYMAP place the north-west
    // post, so a grid at 45, 6 reaches south to 44.99 and east to 6.01, and the tests ask at its
    // middle, 44.995, 6.005.
    WriteHomeFile(name + ".hdr", QString("BYTEORDER I\nLAYOUT BIL\nNROWS 2\nNCOLS 2\nNBITS 16\nULXMAP %1\nULYMAP %2\n"
                                         "XDIM 0.01\nYDIM 0.01\n")
                                     .arg(longitude)
                                     .arg(latitude)
                                     .toLatin1());
    return WriteHomeFile(name + ".bil", samples.Data());
}

TEST(SourceList, AnswersFromTheLastCoveringSourceInTheAskedUnit) {
    TElevHeadersList list;
    ASSERT_TRUE(list.AddSource(WriteFlatGrid("low", 45, 6, 100), SourceKind::Bil));
    ASSERT_TRUE(list.AddSource(WriteFlatGrid("high", 45, 6, 1000), SourceKind::Bil));
    // Both grids cover the point, and the one added later wins: 1000, not 100.
    EXPECT_NEAR(list.GetElevation({44.995, 6.005}, 2), 1000, 1e-9);
    EXPECT_NEAR(list.GetElevation({44.995, 6.005}, 1), 1000 / 0.3048, 1e-6);
    // A source in feet answers in metres.
    list.Sources().back()->Units = 1;
    // The stored 1000 now counts as feet, and 1000 * 0.3048 = 304.8 metres.
    EXPECT_NEAR(list.GetElevation({44.995, 6.005}, 2), 304.8, 1e-9);
    EXPECT_EQ(list.GetElevation({10, 10}, 2), SourcesNoData);
}

TEST(SourceList, GoesOnPastASourceThatCannotBeOpened) {
    TElevHeadersList list;
    ASSERT_TRUE(list.AddSource(WriteFlatGrid("good", 45, 6, 100), SourceKind::Bil));
    ASSERT_TRUE(list.AddSource(WriteFlatGrid("gone", 45, 6, 500), SourceKind::Bil));
    // The file goes after the source was added but before the first query, so it is the query that
    // meets the failed open and has to fall back to the earlier grid.
    QFile::remove(HomePath("gone.bil"));
    EXPECT_NEAR(list.GetElevation({44.995, 6.005}, 2), 100, 1e-9);
    QFile::remove(HomePath("good.bil"));
    TElevHeadersList failing;
    ASSERT_TRUE(failing.AddSource(WriteFlatGrid("other", 10, 10, 7), SourceKind::Bil));
    QFile::remove(HomePath("other.bil"));
    // With no other source to fall back on, the failed open has its own answer, distinct from the
    // one for a point that nothing covers.
    EXPECT_EQ(failing.GetElevation({9.995, 10.005}, 2), SourceOpenFailed);
}

TEST(SourceList, KeepsAtMostTwentySourcesOpen) {
    TElevHeadersList list;
    for (int i = 0; i < 25; ++i) {
        // The grids lie one degree apart and are only 0.01 degree wide, so exactly one covers each
        // queried point, and its height i shows which one was read.
        ASSERT_TRUE(list.AddSource(WriteFlatGrid(QString("g%1").arg(i), 10 + i, 10, static_cast<std::int16_t>(i)),
                                   SourceKind::Bil));
    }
    // The second round asks again for sources that had to be closed to make room during the first,
    // so it proves that a closed source is reopened and still gives its own height.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 25; ++i) ASSERT_NEAR(list.GetElevation({10 + i - 0.005, 10.005}, 2), i, 1e-9) << i;
    }
    const auto open = std::ranges::count_if(list.Sources(), [](const auto& source) { return source->IsOpen(); });
    EXPECT_EQ(open, TElevHeadersList::MaxOpenSources);
}

TEST(SourceList, TurnsAConcurrentQueryAwayAtOnce) {
    TElevHeadersList list;
    ASSERT_TRUE(list.AddSource(WriteFlatGrid("grid", 45, 6, 100), SourceKind::Bil));
    ASSERT_TRUE(list.TryLock());
    // The lock is held by this same thread, so a query that waited for it would never return. A
    // busy list gives the same answer as an uncovered point, and callers cannot tell the two
    // apart.
    EXPECT_EQ(list.GetElevation({44.995, 6.005}, 2), SourcesNoData);
    list.Unlock();
    EXPECT_NEAR(list.GetElevation({44.995, 6.005}, 2), 100, 1e-9);
}

TEST(SourceList, ReadsBackWhatItSaved) {
    TElevHeadersList list;
    ASSERT_TRUE(list.AddSource(WriteFlatGrid("grid", 45, 6, 100), SourceKind::Bil));
    // The path is longer than 255 characters, so its length does not fit in one byte and the long
    // form of a string has to be written.
    TDtedGroupInfo group{HomePath(QString(300, 'x')), 46, 8, 7, 45, '1', 123456};
    ASSERT_TRUE(list.AddSource({}, SourceKind::Dted, &group));
    list.Sources().front()->Comment = QString::fromUtf8("Höhe");
    const QByteArray saved = list.SaveToBytes();
    // A long name has its own tag, then its length in four bytes.
    const QByteArray longName = group.Path.toLatin1();
    const qsizetype at = saved.indexOf(longName);
    // Five bytes, the tag and the length, must precede the name; a name that was not found gives
    // -1 and stops the test here.
    ASSERT_GE(at, 5);
    EXPECT_EQ(saved.mid(at - 5, 5), ByteWriter().U8(12).U32(longName.size()).Data());
    EXPECT_TRUE(saved.contains(QString::fromUtf8("Höhe").toUtf8()));

    TElevHeadersList read;
    read.LoadFromBytes(saved);
    ASSERT_EQ(read.Sources().size(), 2u);
    const TElevHeader& grid = *read.Sources()[0];
    EXPECT_EQ(grid.Kind, SourceKind::Bil);
    EXPECT_EQ(grid.FileName, HomePath("grid.bil"));
    EXPECT_EQ(grid.Comment, QString::fromUtf8("Höhe"));
    EXPECT_NEAR(read.GetElevation({44.995, 6.005}, 2), 100, 1e-9);
    const TElevHeader& dted = *read.Sources()[1];
    EXPECT_EQ(dted.Kind, SourceKind::Dted);
    EXPECT_EQ(dted.FileName.size(), group.Path.size());
    EXPECT_EQ(dted.GetSize(), 123456);
    // A DTED group has no file to open in this test, so its extent must come back from the saved
    // bytes alone.
    EXPECT_TRUE(dted.Contains({45.5, 7.5}));
}

TEST(SourceList, ReadsAFloatStoredAsAnInteger) {
    TElevHeadersList list;
    ASSERT_TRUE(list.AddSource(WriteFlatGrid("grid", 45, 6, 100), SourceKind::Bil));
    QByteArray saved = list.SaveToBytes();
    // The first corner float (tag 5, ten bytes) becomes the integer 45 (tag 2).
    const qsizetype at = saved.indexOf(char(5));
    // Eleven bytes, the tag and its ten-byte float, give way to two: tag 2 and 0x2D, which is 45.
    // The reader must go by the tag to stay in step with the bytes that follow.
    saved.replace(at, 11, QByteArray("\x02\x2D", 2));
    TElevHeadersList read;
    read.LoadFromBytes(saved);
    EXPECT_EQ(read.Sources().front()->Corners[0].X, 45);
}

TEST(HeightQuery, GivesMetresOrNothing) {
    // The shared list outlives a single test, so it is emptied before use, lest an earlier source
    // answer, and again at the end.
    SharedSourceList().Clear();
    ASSERT_TRUE(SharedSourceList().AddSource(WriteFlatGrid("grid", 45, 6, 321), SourceKind::Bil));
    // A missing height becomes 0 here and so fails the comparison with 321.
    EXPECT_NEAR(HeightAt({44.995, 6.005}).value_or(0), 321, 1e-9);
    EXPECT_EQ(QueryElevationAt({10, 10}).Height, UnknownHeight);
    EXPECT_FALSE(HeightAt({10, 10}));
    SharedSourceList().Clear();
}

}  // namespace

namespace {

/// A file with a DEM's record A whose south-east corner fields hold these texts.
QString DemHead(const QString& name, const QByteArray& longitude, const QByteArray& latitude, int size = 1024) {
    QByteArray bytes(size, ' ');
    // The two fields are 13 characters wide and adjoin, 109 + 13 = 122. Each holds four characters
    // of degrees, two of minutes and seven of seconds: "-122 730.0000" is 122 degrees, 7 minutes
    // and 30 seconds west.
    bytes.replace(109, longitude.size(), longitude);
    bytes.replace(122, latitude.size(), latitude);
    return WriteHomeFile(name, bytes);
}

TEST(DemFileTest, TakesOnlyACornerInRange) {
    struct TCase {
        QByteArray Longitude;
        QByteArray Latitude;
        int Size;
        bool Valid;
    };
    // After one good corner, each case breaks a single rule: longitude beyond 180, latitude beyond
    // 90, a file shorter than the 1024-byte record, and a letter among the digits.
    for (const TCase& c :
         {TCase{"-122 730.0000", "  46 730.0000", 1024, true}, TCase{" 181 0 0.0000", "  46 0 0.0000", 1024, false},
          TCase{"  10 0 0.0000", "  91 0 0.0000", 1024, false}, TCase{"  10 0 0.0000", "  46 0 0.0000", 500, false},
          TCase{"  1X 0 0.0000", "  46 0 0.0000", 1024, false}}) {
        EXPECT_EQ(IsValidDemFile(DemHead("head", c.Longitude, c.Latitude, c.Size)), c.Valid) << c.Longitude.constData();
    }
    // Without an extension the test decides; a short file is refused before the reader is asked.
    EXPECT_EQ(DEMOpen(DemHead("short.dem", "", "", 500)), -1);
    EXPECT_EQ(DEMOpen(DemHead("noextension", " 181 0 0.0000", "", 1024)), -1);
}

/// Without the sanitizer, which reserves terabytes of address space, the address space is held to a little above
/// what the test maps already, so that an allocation of gigabytes fails.
class TAddressSpaceCap {
public:
    explicit TAddressSpaceCap([[maybe_unused]] rlim_t headroom) {
#if !defined(__SANITIZE_ADDRESS__)
        getrlimit(RLIMIT_AS, &before_);
        QFile status("/proc/self/statm");
        // The first number in statm is the size of the process's address space in pages, so it is
        // multiplied by the page size to get bytes.
        const rlim_t mapped = status.open(QIODevice::ReadOnly)
                                  ? status.readAll().split(' ').value(0).toULongLong() * sysconf(_SC_PAGESIZE)
                                  : 0;
        rlimit capped = before_;
        // Only the soft limit is lowered. It may not exceed the hard limit, which stays as it was
        // so that the destructor can raise the soft one again.
        capped.rlim_cur = std::min(before_.rlim_max, mapped + headroom);
        setrlimit(RLIMIT_AS, &capped);
#endif
    }
    ~TAddressSpaceCap() {
#if !defined(__SANITIZE_ADDRESS__)
        // The limit holds for the whole process, so without this the tests that run later would
        // stay under the cap.
        setrlimit(RLIMIT_AS, &before_);
#endif
    }
    // A copy would restore the limits a second time, possibly while another cap is still in force.
    TAddressSpaceCap(const TAddressSpaceCap&) = delete;
    TAddressSpaceCap& operator=(const TAddressSpaceCap&) = delete;

private:
    rlimit before_{};
};

// A header of a few kilobytes that declares millions of posts was given room for all of them before the read failed.
TEST(DemFileTest, AHeaderThatDeclaresMorePostsThanItsFileHoldsIsRefusedBeforeTheyAreAllocated) {
    REQUIRE_SAMPLES();
    // The reader is loaded first: its libraries take address space of their own.
    DTEDClose(DTEDOpen(ElevationSample("n43.dt0"), 0));
    QByteArray dem = ReadWholeFile(ElevationSample("SainteHelens.dem")).left(2048);
    // The twelve characters at 852 hold the profile count, right-aligned. At 468 posts each,
    // 1800000 profiles make about 842 million posts, declared by a file of two kilobytes.
    dem.replace(852, 12, "     1800000");
    QByteArray dted = ReadWholeFile(ElevationSample("n43.dt0")).left(80 + 648 + 2700);
    // The label's counts of longitude lines and of points per line stand side by side with four
    // digits each, so this declares 9999 by 9999 posts, while the cut leaves the header records
    // with no heights after them.
    dted.replace(47, 8, "99999999");
    const QString demPath = WriteHomeFile("profiles.dem", dem);
    const QString dtedPath = WriteHomeFile("posts.dt0", dted);
    // The cap of 256 MiB comes after the samples are read and the files written, so that it bears
    // on the two opens below.
    const TAddressSpaceCap cap(rlim_t{256} << 20);
    EXPECT_LE(DEMOpen(demPath), 0);
    EXPECT_LE(DTEDOpen(dtedPath, 0), 0);
}

// A file as large as its header says, whose posts need more memory than there is, fails its open by name.
TEST(DemFileTest, AModelTooLargeForMemoryFailsItsOpenWithAMessage) {
    REQUIRE_SAMPLES();
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves the address space that the cap would need";
#endif
    DTEDClose(DTEDOpen(ElevationSample("n43.dt0"), 0));
    QByteArray dem = ReadWholeFile(ElevationSample("SainteHelens.dem")).left(2048);
    // 800000 profiles of 468 posts: 1.5 GB of heights, in a file that is as long as they need, and sparse.
    dem.replace(852, 12, "      800000");
    QFile file(WriteHomeFile("large.dem", dem));
    // The length must match the declared posts at two bytes each, or the open would be refused for
    // a short file and never reach the allocation.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(qint64{800000} * 468 * 2 + 4096));
    file.close();
    const TAddressSpaceCap cap(rlim_t{256} << 20);
    try {
        DEMOpen(file.fileName());
        // Reached only when the open returns normally; without it a missing exception would pass
        // unnoticed.
        ADD_FAILURE() << "opened";
    } catch (const ECorvane& error) {
        EXPECT_EQ(error.Message(), "large.dem: There is not enough memory.");
    }
}

}  // namespace

namespace {

TEST(SourceList, RefusesADamagedListByName) {
    TElevHeadersList list;
    ASSERT_TRUE(list.AddSource(WriteFlatGrid("grid", 45, 6, 100), SourceKind::Bil));
    const QByteArray good = list.SaveToBytes();
    // Each shorter prefix of the saved list is tried. It may load or throw EBadData, but any other
    // exception fails the test, and no more than the one saved source may appear.
    for (qsizetype size = 0; size < good.size(); ++size) {
        TElevHeadersList read;
        try {
            read.LoadFromBytes(good.left(size));
        } catch (const EBadData&) {
        }
        EXPECT_LE(read.Sources().size(), 1u);
    }
    QByteArray huge = good;
    huge[1] = 0x7F;  // a count of sources that the bytes cannot hold
    TElevHeadersList read;
    EXPECT_THROW(read.LoadFromBytes(huge), EBadData);
}

}  // namespace
