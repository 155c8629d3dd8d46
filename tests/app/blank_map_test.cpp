/*
 * Draws blank maps and compares their pixels, their saved files and the positions that their
 * records compute.
 */
#include "app/new_map/blank_map.h"

#include "platform/files.h"
#include "support/test_support.h"

namespace {

TEST(BlankMap, HasItsGraticuleWhereItsRecordSays) {
    TBlankMap map{.MapName = "Sound", .Area = {60.5, -5, 59.5, -3}, .GridInterval = 0.4};
    map.FitHeight();
    // Around latitude 60 a degree of longitude is half as long as one of latitude, so 2 degrees
    // across and 1 degree down give a square of 800 pixels.
    EXPECT_EQ(map.MapHeight, 800);
    const QImage picture = map.Draw();
    QList<int> lines;
    // Column 400 lies between the vertical lines at 320 and 480, so only horizontal lines and the
    // edges are met.
    for (int y = 0; y < picture.height(); ++y) {
        if (picture.pixel(400, y) == qRgb(0, 0, 0)) lines << y;
    }
    // The lines count from the southern edge: 59.5 + 0.4 = 59.9 lies 0.6 degrees below the top, at
    // row 480.
    EXPECT_EQ(lines, (QList{0, 160, 480, 799}));

    EXPECT_TRUE(SaveBlankMap(picture).endsWith("/NEW.BMP"));
    const QString second = SaveBlankMap(picture);
    EXPECT_TRUE(second.endsWith("/NEW00001.BMP"));
    constexpr int BitsPerPixelOffset = 28;
    EXPECT_EQ(ReadWholeFile(second).at(BitsPerPixelOffset), 4);

    TCvnMapInfo stored;
    stored.ReadRecord(map.MakeRecord(second).WriteRecord());
    EXPECT_NEAR(stored.LatLonToPixel({59.9, -4.6}).X, 160, 1);
    EXPECT_NEAR(stored.LatLonToPixel({59.9, -4.6}).Y, 480, 1);
    EXPECT_FALSE(stored.ContainsLatLon({60.6, -4}));

    const TBlankMap world{.MapName = "World", .Area = {90, -180, -90, 180}, .MapWidth = 361, .MapHeight = 181};
    // 361 pixels span 360 degrees, one step per degree, so longitude 100 falls on 100 + 180 = 280.
    EXPECT_NEAR(world.MakeRecord(second).LatLonToPixel({45, 100}).X, 280, 0.01);
    EXPECT_NEAR(world.MakeRecord(second).LatLonToPixel({45, 100}).Y, 45, 0.01);
}

TEST(BlankMap, ShadesLandAndMarksMissingHeights) {
    const TBlankMap map{.MapName = "Hills", .Area = {1, 0, 0, 4}, .BackgroundColor = Qt::blue};
    // Each strip is one degree or 200 pixels wide, and the samples below hit the middles.
    const std::optional<double> strips[] = {std::nullopt, -20, 400, 1000};
    const QImage picture = map.Draw([&](const TLatLong& at) { return strips[static_cast<int>(at.Longitude)]; });
    EXPECT_EQ(
        (QList{picture.pixel(100, 300), picture.pixel(300, 300), picture.pixel(500, 300), picture.pixel(700, 300)}),
        (QList{qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(105, 105, 105), qRgb(255, 255, 255)}));
}

}  // namespace
