/*
 * Fills a tile cache past its capacity in bytes and checks which tiles stay.
 */
#include "raster/tiles.h"

#include "support/test_support.h"

TEST(Tiles, TheLeastRecentlyUsedGoWhenTheBytesPassTheCapacity) {
    const QImage small(16, 16, QImage::Format_Indexed8);
    // Room for 1024 bytes: the tall tile takes 512, so two small ones of 256 go. Reading tile 0
    // first has made 1 and 2 the oldest.
    TTiles tiles(4 * small.sizeInBytes());
    for (int column = 0; column < 4; ++column) tiles.PutTile({0, 0, column}, small);
    EXPECT_FALSE(tiles.GetTile({0, 0, 0}).isNull());
    tiles.PutTile({1, 0, 0}, QImage(16, 32, QImage::Format_Indexed8));
    EXPECT_TRUE(tiles.Contains({0, 0, 0}) && tiles.Contains({0, 0, 3}));
    EXPECT_FALSE(tiles.Contains({0, 0, 1}) || tiles.Contains({0, 0, 2}));

    tiles.SetCapacity(0);
    EXPECT_EQ(tiles.Bytes(), 4 * small.sizeInBytes());
    tiles.SetCapacity(2 * small.sizeInBytes());
    EXPECT_TRUE(tiles.Contains({1, 0, 0}));
    EXPECT_EQ(tiles.Bytes(), 2 * small.sizeInBytes());
}
