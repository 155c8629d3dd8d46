/*
 * Checks the tile cache against the bytes of its file: adding and finding tiles, trimming,
 * compaction, and openings of damaged or interrupted files. The file is a 56-byte header followed
 * by entries, each a 40-byte header with its tile data behind it. A trim only marks entries as
 * deleted, and the next opening compacts the file. Tests therefore close a cache by ending its
 * block, look at or patch the file, and open it again with a new object. The compaction tests
 * share one prepared file, and one of them runs this same program as a child that kills itself
 * midway.
 */
#include "online/maps/tile_cache.h"

#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>

#include <csignal>

#include "platform/byte_stream.h"
#include "platform/clock.h"
#include "support/test_support.h"

namespace {

// An expiry is a day number on the scale of int(NowLocal()); this one keeps a tile from expiring
// in the tests.
constexpr int FarFuture = 80000;

TTileAddress Address(int x, int y = 7) {
    return {.Product = 1, .Layer = 1, .Zoom = 13, .Zone = 14, .X = x, .Y = y};
}

// The number in front tells tiles apart whose fill letter is the same: Tile(1) and Tile(27) are
// both filled with b but start with 1: and 27:. The final cut brings the data back to exactly the
// requested size, on which the file sizes below rely.
QByteArray Tile(int x, int size = 1000) {
    QByteArray data(size, char('a' + x % 26));
    data.prepend(QByteArray::number(x) + ':');
    return data.left(size);
}

QString Folder() {
    return HomePath("Corvane/Maps/Marrowby");
}

QString CachePath() {
    return Folder() + "/Marrowby.cache";
}

// Reads through a handle of its own, so with a cache still open it shows what has really reached
// the file.
QByteArray FileBytes() {
    QFile file(CachePath());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// ReadWrite keeps the rest of the file, where WriteOnly would empty it. Call it while no cache has
// the file open, so that the next opening meets the patched bytes.
void PatchFile(qint64 offset, const QByteArray& bytes) {
    QFile file(CachePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(offset);
    file.write(bytes);
}

TEST(TileCacheTest, KeepsTilesOverAClosingAndOpening) {
    {
        TMarrowbyCache cache(100'000'000);
        cache.Open(Folder());
        EXPECT_TRUE(cache.AddTile(Address(1), FarFuture, Tile(1)));
        EXPECT_TRUE(cache.AddTile(Address(2), FarFuture, Tile(2)));
        // The address alone decides what a duplicate is: the data differ here, and the first copy
        // stays.
        EXPECT_FALSE(cache.AddTile(Address(2), FarFuture, Tile(3))) << "a second copy is not written";
        EXPECT_FALSE(cache.AddTile(Address(4), FarFuture, {}));
        EXPECT_EQ(cache.FindTile(Address(2)), Tile(2));
        EXPECT_EQ(cache.FindTile(Address(5)), std::nullopt);
    }
    // The block above has closed the cache, so the header holds its final values: version at 8,
    // entry count at 12, size of an entry header at 24.
    const QByteArray bytes = FileBytes();
    EXPECT_EQ(bytes.size(), 56 + 2 * (40 + 1000));
    ByteReader header(bytes);
    EXPECT_EQ(header.Seek(8).I32(), 3);
    EXPECT_EQ(header.Seek(12).I32(), 2);
    EXPECT_EQ(header.Seek(24).I32(), 40);
    EXPECT_EQ(header.Seek(28).I32(), 16);
    EXPECT_EQ(header.Seek(56 + 24).I32(), 56 + 40) << "the first entry's data offset";

    TMarrowbyCache cache(100'000'000);
    cache.Open(Folder());
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.FindTile(Address(1)), Tile(1));
}

TEST(TileCacheTest, TrimsTheLeastRecentlyUsedAndCompactsAtTheNextOpening) {
    // 100 tiles of 1040 bytes each with their headers; a limit that keeps 90 % of 60 000 bytes.
    {
        TMarrowbyCache cache(60'000);
        cache.Open(Folder());
        for (int x = 0; x < 100; ++x) cache.AddTile(Address(x), FarFuture, Tile(x));
        // Tile 3 is still found with 104 000 bytes written under a limit of 60 000, so adding does
        // not trim; that waits for the closing. The read also makes tile 3 the most recently used.
        ASSERT_TRUE(cache.FindTile(Address(3)));
    }
    const qint64 trimmedSize = QFileInfo(CachePath()).size();
    EXPECT_EQ(trimmedSize, 56 + 100 * 1040) << "the trim only marks entries";
    TMarrowbyCache cache(60'000);
    cache.Open(Folder());
    // 54 000 bytes less the 56 of the header hold 51 whole entries of 1040. Those are tiles 50 to
    // 99 and tile 3, which makes 53 096 bytes.
    EXPECT_LE(QFileInfo(CachePath()).size(), 54'000);
    EXPECT_GE(QFileInfo(CachePath()).size(), 54'000 - 1040);
    EXPECT_TRUE(cache.FindTile(Address(3))) << "a tile read during the run outlives older ones";
    EXPECT_FALSE(cache.FindTile(Address(4)));
    EXPECT_TRUE(cache.FindTile(Address(99)));
    EXPECT_EQ(cache.FindTile(Address(98)), Tile(98)) << "moved entries keep their data";
}

TEST(TileCacheTest, ALoweredLimitTrimsTheCacheAtOnceAndARaisedOneTrimsNothing) {
    // 100 tiles of 1040 bytes each with their headers, behind the 56 bytes of the file's header.
    TMarrowbyCache cache(100'000'000);
    cache.Open(Folder());
    for (int x = 0; x < 100; ++x) cache.AddTile(Address(x), FarFuture, Tile(x));
    ASSERT_TRUE(cache.FindTile(Address(3)));
    struct TCase {
        qint64 Limit;
        int Kept;
    };
    // 90 % of each limit, less the file's header, in whole tiles: a raised limit gives nothing back, and trims nothing.
    for (const TCase& c : {TCase{60'000, 51}, TCase{30'000, 25}, TCase{100'000'000, 25}}) {
        // For 30 000 the sum is 27 000 - 56 = 26 944 bytes, or 25 whole entries. Lowering the
        // limit trims at once, without waiting for the closing.
        cache.SetSizeLimit(c.Limit);
        EXPECT_EQ(cache.Count(), c.Kept) << c.Limit;
    }
    // The raised limit holds at the trim of the closing: the tiles added under it all stay.
    for (int x = 100; x < 150; ++x) cache.AddTile(Address(x), FarFuture, Tile(x));
    cache.Trim();
    // The 25 survivors are tile 3 and tiles 76 to 99; with the 50 new ones that makes 75. Tile 75
    // is thus the newest one that had to go.
    EXPECT_EQ(cache.Count(), 75);
    EXPECT_EQ(cache.FindTile(Address(3)), Tile(3)) << "a tile read during the run outlives older ones";
    EXPECT_FALSE(cache.FindTile(Address(75)));
    EXPECT_EQ(cache.FindTile(Address(76)), Tile(76));
}

TEST(TileCacheTest, ExpiredEntriesAreForgottenButTrimmedFirst) {
    const int yesterday = int(NowLocal()) - 1;
    {
        TMarrowbyCache cache(100'000'000);
        cache.Open(Folder());
        cache.AddTile(Address(1), yesterday, Tile(1));
        cache.AddTile(Address(2), FarFuture, Tile(2));
        // The limit of this first cache is wide, so its closing trims nothing and both entries
        // reach the next opening.
        EXPECT_TRUE(cache.FindTile(Address(1))) << "expiry is judged at opening";
    }
    {
        TMarrowbyCache cache(2000);  // 90 % is 1800 bytes: one of the two must go.
        cache.Open(Folder());
        EXPECT_FALSE(cache.FindTile(Address(1)));
        // Forgetting an expired entry only hides it from FindTile. Its bytes still count towards
        // the size, which is why the closing of this block has something to trim.
        EXPECT_EQ(FileBytes().size(), 56 + 2 * 1040) << "the expired entry's bytes stay until a trim";
    }
    TMarrowbyCache cache(2000);
    cache.Open(Folder());
    EXPECT_TRUE(cache.FindTile(Address(2))) << "the expired entry went in place of the live one";
    EXPECT_EQ(FileBytes().size(), 56 + 1040);
}

TEST(TileCacheTest, ADamagedFileGivesAClearResult) {
    {
        TMarrowbyCache cache(100'000'000);
        cache.Open(Folder());
        for (int x = 0; x < 3; ++x) cache.AddTile(Address(x), FarFuture, Tile(x));
    }
    // The header still counts three entries, but only 20 of the 40 bytes of the third entry header
    // remain.
    QFile::resize(CachePath(), 56 + 2 * 1040 + 20);  // cut in the third entry's header
    {
        TMarrowbyCache cache(100'000'000);
        cache.Open(Folder());
        EXPECT_EQ(cache.Count(), 2);
        EXPECT_EQ(cache.LastOpening(), TCacheOpening::Truncated);
        EXPECT_THAT(CacheOpeningText(cache.LastOpening(), cache.Count()).toStdString(),
                    testing::HasSubstr("The 2 tiles before the damage were kept"));
        EXPECT_EQ(cache.FindTile(Address(1)), Tile(1));
        // Cutting back to the last whole entry lets the next tile be appended directly behind it,
        // which the reopening below confirms.
        EXPECT_EQ(FileBytes().size(), 56 + 2 * 1040) << "cut at the damaged entry";
        EXPECT_TRUE(cache.AddTile(Address(2), FarFuture, Tile(2)));
    }
    {
        TMarrowbyCache cache(100'000'000);
        cache.Open(Folder());
        EXPECT_EQ(cache.FindTile(Address(2)), Tile(2));
        EXPECT_EQ(cache.LastOpening(), TCacheOpening::Read);
        EXPECT_EQ(CacheOpeningText(cache.LastOpening(), cache.Count()), "");
    }

    // A set busy byte means the contents cannot be relied on, so all tiles are given up and the
    // file starts anew with just its header.
    PatchFile(4, QByteArray(1, 1));  // busy: a compaction was cut short
    {
        TMarrowbyCache cache(100'000'000);
        cache.Open(Folder());
        EXPECT_EQ(cache.Count(), 0);
        EXPECT_EQ(FileBytes().size(), 56);
        EXPECT_EQ(cache.LastOpening(), TCacheOpening::Replaced);
    }

    // The length is passed because the text holds zero bytes; without it the array would end after
    // the first byte.
    PatchFile(28, QByteArray("\x20\0\0\0", 4));  // another layout is set aside, not destroyed
    TMarrowbyCache cache(100'000'000);
    cache.Open(Folder());
    EXPECT_EQ(cache.Count(), 0);
    // The two files are the old one under another name and the fresh cache.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(cache.LastOpening(), TCacheOpening::SetAside);
}

TEST(TileCacheTest, AFileThatCannotBeStartedAnewStaysAsItIsAndClosed) {
    // The replacement reports failure without deleting anything. It is global, so the guard below
    // restores the plain removal however the test ends.
    SetCacheFileRemoval([](const QString&) { return false; });
    const auto plainRemoval = qScopeGuard([] { SetCacheFileRemoval({}); });
    {
        TMarrowbyCache cache(100'000'000);
        cache.Open(Folder());
        cache.AddTile(Address(1), FarFuture, Tile(1));
    }
    PatchFile(8, QByteArray("\2\0\0\0", 4));  // another version, which cannot be deleted
    const QByteArray kept = FileBytes();
    TMarrowbyCache cache(100'000'000);
    cache.Open(Folder());
    EXPECT_EQ(cache.LastOpening(), TCacheOpening::Kept);
    // A cache left closed turns tiles away with false, so callers can go on without it. Clear is
    // different: it throws, because the user asked for something that did not happen.
    EXPECT_FALSE(cache.IsOpen());
    EXPECT_THAT(CacheOpeningText(cache.LastOpening(), cache.Count()).toStdString(),
                testing::HasSubstr("was left as it is"));
    EXPECT_FALSE(cache.AddTile(Address(2), FarFuture, Tile(2)));
    // Clearing it fails the same way, and leaves it closed.
    EXPECT_THROW(cache.Clear(), EFileError);
    EXPECT_FALSE(cache.AddTile(Address(3), FarFuture, Tile(3)));
    EXPECT_EQ(FileBytes(), kept);
}

/// 30 tiles of 1040 bytes with their headers, trimmed at close to 90 % of 20 000 bytes: the 13 oldest are marked
/// deleted, and the file waits for its compaction at the next opening.
void FillForCompaction() {
    // The trim happens when the cache goes out of scope at the end. It leaves 18 000 - 56 = 17 944
    // bytes for entries, which is 17 whole ones out of 30.
    TMarrowbyCache cache(20'000);
    cache.Open(Folder());
    for (int x = 0; x < 30; ++x) cache.AddTile(Address(x), FarFuture, Tile(x));
}

// Tiles 0 to 12 are the marked ones. The number follows from the limit and tile size in
// FillForCompaction and has to change with them.
constexpr int FirstKept = 13;
constexpr qint64 FilledSize = 56 + 30 * 1040;
constexpr qint64 CompactedSize = 56 + (30 - FirstKept) * 1040;

// The deleted tiles are checked as well as the kept ones, so a compaction that brought an old
// entry back would fail here.
void ExpectEveryKeptTile(TMarrowbyCache& cache) {
    EXPECT_EQ(cache.LastOpening(), TCacheOpening::Read);
    EXPECT_EQ(cache.Count(), 30 - FirstKept);
    for (int x = 0; x < 30; ++x) {
        EXPECT_EQ(cache.FindTile(Address(x)), x < FirstKept ? std::nullopt : std::optional(Tile(x))) << "tile " << x;
    }
}

/// Opens the cache in CVN_CACHE_FOLDER and kills itself at the CVN_KILL_AT-th step of the compaction.
TEST(TileCacheChild, DISABLED_IsKilledWhileItCompacts) {
    // The DISABLED_ prefix keeps this out of ordinary runs; the test below starts it by name in a
    // process of its own. SIGKILL cannot be caught, so no destructor runs and the file stays just
    // as the compaction left it.
    int steps = 0;
    TMarrowbyCache cache(20'000);
    cache.Open(qEnvironmentVariable("CVN_CACHE_FOLDER"), [&](int, int) {
        if (++steps == qEnvironmentVariableIntValue("CVN_KILL_AT")) raise(SIGKILL);
    });
}

TEST(TileCacheTest, ACompactionCutShortByAKillLeavesEveryKeptTile) {
    // The compaction steps through the 17 kept entries and then once more when it is done.
    for (const int killAt : {1, 9, 17, 18}) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt));
        QDir(Folder()).removeRecursively();
        FillForCompaction();
        ASSERT_EQ(QFileInfo(CachePath()).size(), FilledSize);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child has a home of its own, so it must be told where the prepared file lies.
        environment.insert("CVN_CACHE_FOLDER", Folder());
        environment.insert("CVN_KILL_AT", QString::number(killAt));
        // A killed child cannot remove its temporary home; under this test's home it goes with it.
        environment.insert("TMPDIR", HomePath());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=TileCacheChild.*"});
        ASSERT_TRUE(child.waitForFinished(60'000));
        // A normal exit would mean the compaction never reached that step, and the checks below
        // would prove nothing.
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().data();

        // Looked at before this process opens the cache, so that opening cannot have tidied
        // anything away.
        EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList{"Marrowby.cache"}) << "no copy is left behind";
        TMarrowbyCache cache(100'000'000);  // trims nothing at close
        cache.Open(Folder());
        ExpectEveryKeptTile(cache);
        EXPECT_EQ(QFileInfo(CachePath()).size(), CompactedSize) << "compacted at this opening, or the last";
    }
}

TEST(TileCacheTest, WithoutRoomForTheCompactedCopyTheFileWaitsForALaterOpening) {
    FillForCompaction();
    {
        // Writes that would make a file larger than 10 000 bytes fail, as on a full disk.
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit was = limit;
        // Only the soft limit is lowered, since a process may raise that again up to the hard one.
        // The compacted copy needs 17 736 bytes and so cannot be written.
        limit.rlim_cur = 10'000;
        // The default action of SIGXFSZ ends the process. Ignored, it lets the write fail with an
        // error that the cache can handle. The old handler returns only after the limit has been
        // lifted.
        const auto signal = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
        TMarrowbyCache cache(100'000'000);
        EXPECT_NO_THROW(cache.Open(Folder()));
        setrlimit(RLIMIT_FSIZE, &was);
        std::signal(SIGXFSZ, signal);
        ExpectEveryKeptTile(cache);
        EXPECT_EQ(QFileInfo(CachePath()).size(), FilledSize) << "left as it was";
        EXPECT_EQ(FileBytes()[32], 1) << "still marked for compaction";
    }
    std::vector<std::pair<int, int>> steps;
    // The wide limit of both openings keeps their closings from trimming, so any change of size
    // comes from the compaction alone.
    TMarrowbyCache cache(100'000'000);
    cache.Open(Folder(), [&](int done, int of) { steps.emplace_back(done, of); });
    ExpectEveryKeptTile(cache);
    EXPECT_EQ(QFileInfo(CachePath()).size(), CompactedSize);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), std::pair(30, 30)) << "the range is every entry of the file";
    // The total counts deleted entries too, so it stays at 30 although only 17 are moved.
    EXPECT_TRUE(std::ranges::all_of(steps, [](const auto& step) { return step.second == 30; }));
    const QByteArray bytes = FileBytes();
    ByteReader header(bytes);
    EXPECT_EQ(header.Seek(4).U8(), 0) << "busy";
    EXPECT_EQ(header.Seek(12).I32(), 30 - FirstKept);
    EXPECT_EQ(header.Seek(32).U8(), 0) << "compaction";
    // Byte 16 of an entry header is the tile's X, here 13 for the first kept tile. Its data offset
    // must be rewritten along with the move, or it would still point to the old place.
    EXPECT_EQ(header.Seek(56 + 16).I32(), FirstKept) << "the first kept entry moved to the front";
    EXPECT_EQ(header.Seek(56 + 24).I32(), 56 + 40) << "with its data offset";
}

TEST(TileCacheTest, AnAppendCutShortBeforeItWasCountedLeavesNoEntryBehind) {
    {
        TMarrowbyCache cache(100'000'000);
        cache.Open(Folder());
        cache.AddTile(Address(1), FarFuture, Tile(1));
    }
    // A kill while tile 3 was written: its whole header and half its data are there, the count is not raised.
    ByteWriter header;
    // The fields add up to the 40 bytes of an entry header. The data offset is 56 + 1040 + 40 =
    // 1136, right behind this header, and the size of 1000 promises twice the data that follows.
    header.I32(2).U8(1).U8(1).U16(0).I32(13).I32(14).I32(3).I32(7).I32(56 + 1040 + 40).I32(1000).I32(0).I32(FarFuture);
    PatchFile(56 + 1040, header.Data() + Tile(3).left(500));
    {
        TMarrowbyCache cache(100'000'000);
        cache.Open(Folder());
        EXPECT_EQ(cache.Count(), 1);
        // The count in the header decides where the file ends. If the 540 extra bytes stayed, the
        // next tile would land behind them and could be read as the rest of tile 3.
        EXPECT_EQ(FileBytes().size(), 56 + 1040) << "the stub is cut off";
        EXPECT_TRUE(cache.AddTile(Address(2), FarFuture, Tile(2)));
    }
    TMarrowbyCache cache(100'000'000);
    cache.Open(Folder());
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.FindTile(Address(1)), Tile(1));
    EXPECT_EQ(cache.FindTile(Address(2)), Tile(2));
    EXPECT_EQ(cache.FindTile(Address(3)), std::nullopt) << "no tile is made of the stub and what followed it";
}

TEST(TileCacheTest, TilesBeyondThirtyOneBitOffsetsAreNotStored) {
    TMarrowbyCache cache(100'000'000);
    cache.Open(Folder());
    // The file grows after the opening, because an opening would cut off bytes beyond the counted
    // entries. Only 256 bytes remain below the 31-bit limit: the data offset, 40 bytes further on,
    // would still fit, but the end of the entry would not.
    ASSERT_TRUE(QFile::resize(CachePath(), 0x7FFF'FF00LL));  // sparse
    EXPECT_FALSE(cache.AddTile(Address(1), FarFuture, Tile(1)));
    EXPECT_FALSE(cache.FindTile(Address(1)));
    EXPECT_EQ(QFileInfo(CachePath()).size(), 0x7FFF'FF00LL);
}

TEST(TileCacheTest, ClearingEmptiesTheFile) {
    TMarrowbyCache cache(100'000'000);
    cache.Open(Folder());
    cache.AddTile(Address(1), FarFuture, Tile(1));
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_FALSE(cache.FindTile(Address(1)));
    // The cache is still open here, so Clear itself must have brought the file down to its bare
    // header.
    EXPECT_EQ(FileBytes().size(), 56);
}

}  // namespace
