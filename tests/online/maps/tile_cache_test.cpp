#include "online/maps/tile_cache.h"

#include <QDir>
#include <QFile>

#include "platform/byte_stream.h"
#include "platform/clock.h"
#include "support/test_support.h"

namespace {

constexpr int FarFuture = 80000;

TTileAddress Address(int x, int y = 7) {
    return {.Product = 1, .Layer = 1, .Zoom = 13, .Zone = 14, .X = x, .Y = y};
}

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

QByteArray FileBytes() {
    QFile file(CachePath());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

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
        EXPECT_FALSE(cache.AddTile(Address(2), FarFuture, Tile(3))) << "a second copy is not written";
        EXPECT_FALSE(cache.AddTile(Address(4), FarFuture, {}));
        EXPECT_EQ(cache.FindTile(Address(2)), Tile(2));
        EXPECT_EQ(cache.FindTile(Address(5)), std::nullopt);
    }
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
        ASSERT_TRUE(cache.FindTile(Address(3)));
    }
    const qint64 trimmedSize = QFileInfo(CachePath()).size();
    EXPECT_EQ(trimmedSize, 56 + 100 * 1040) << "the trim only marks entries";
    TMarrowbyCache cache(60'000);
    cache.Open(Folder());
    EXPECT_LE(QFileInfo(CachePath()).size(), 54'000);
    EXPECT_GE(QFileInfo(CachePath()).size(), 54'000 - 1040);
    EXPECT_TRUE(cache.FindTile(Address(3))) << "a tile read during the run outlives older ones";
    EXPECT_FALSE(cache.FindTile(Address(4)));
    EXPECT_TRUE(cache.FindTile(Address(99)));
    EXPECT_EQ(cache.FindTile(Address(98)), Tile(98)) << "moved entries keep their data";
}

TEST(TileCacheTest, ExpiredEntriesAreForgottenButTrimmedFirst) {
    const int yesterday = int(NowLocal()) - 1;
    {
        TMarrowbyCache cache(100'000'000);
        cache.Open(Folder());
        cache.AddTile(Address(1), yesterday, Tile(1));
        cache.AddTile(Address(2), FarFuture, Tile(2));
        EXPECT_TRUE(cache.FindTile(Address(1))) << "expiry is judged at opening";
    }
    {
        TMarrowbyCache cache(2000);  // 90 % is 1800 bytes: one of the two must go.
        cache.Open(Folder());
        EXPECT_FALSE(cache.FindTile(Address(1)));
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
    QFile::resize(CachePath(), 56 + 2 * 1040 + 20);  // cut in the third entry's header
    {
        TMarrowbyCache cache(100'000'000);
        cache.Open(Folder());
        EXPECT_EQ(cache.Count(), 2);
        EXPECT_EQ(cache.LastOpening(), TCacheOpening::Truncated);
        EXPECT_THAT(CacheOpeningText(cache.LastOpening(), cache.Count()).toStdString(),
                    testing::HasSubstr("The 2 tiles before the damage were kept"));
        EXPECT_EQ(cache.FindTile(Address(1)), Tile(1));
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

    PatchFile(4, QByteArray(1, 1));  // busy: a compaction was cut short
    {
        TMarrowbyCache cache(100'000'000);
        cache.Open(Folder());
        EXPECT_EQ(cache.Count(), 0);
        EXPECT_EQ(FileBytes().size(), 56);
        EXPECT_EQ(cache.LastOpening(), TCacheOpening::Replaced);
    }

    PatchFile(28, QByteArray("\x20\0\0\0", 4));  // another layout is set aside, not destroyed
    TMarrowbyCache cache(100'000'000);
    cache.Open(Folder());
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(cache.LastOpening(), TCacheOpening::SetAside);
}

TEST(TileCacheTest, AnAppendCutShortBeforeItWasCountedLeavesNoEntryBehind) {
    {
        TMarrowbyCache cache(100'000'000);
        cache.Open(Folder());
        cache.AddTile(Address(1), FarFuture, Tile(1));
    }
    // A kill while tile 3 was written: its whole header and half its data are there, the count is not raised.
    ByteWriter header;
    header.I32(2).U8(1).U8(1).U16(0).I32(13).I32(14).I32(3).I32(7).I32(56 + 1040 + 40).I32(1000).I32(0).I32(FarFuture);
    PatchFile(56 + 1040, header.Data() + Tile(3).left(500));
    {
        TMarrowbyCache cache(100'000'000);
        cache.Open(Folder());
        EXPECT_EQ(cache.Count(), 1);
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
    EXPECT_EQ(FileBytes().size(), 56);
}

}  // namespace
