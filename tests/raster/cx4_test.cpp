/*
 * Builds chart container files in memory from a synthetic drawing, writes them to the test's home
 * folder and reads them back. TCx4Map is checked as the container itself, with its texts, tiles
 * and conversions, and TCp2Map as the map that draws from it, alone or joined with neighbouring
 * sheets. Flat colours in the optional pictures show which stored source a drawn pixel came from.
 * The joining tests need both the profile setting and the seamless display switched on before the
 * map is opened.
 */
#include <QPainter>
#include <QScopeGuard>

#include "core/graphics/display_mode.h"
#include "core/profile/app_profile.h"
#include "raster/cx4/cx4_map.h"
#include "support/raster/cx4_writer.h"
#include "support/raster/synthetic_map.h"
#include "support/test_support.h"

namespace {

// The sheet shared by these tests. The western neighbours below have the same size and latitudes,
// so that the two can join side by side.
const TSyntheticChart Chart{.Size = {600, 580}, .Marks = {{47.9, -122.8}}};

// Takes the chart by value, so the colour setting changes a copy and not the shared sheet. The
// picture returned is the reference that drawn pixels are compared with.
TCx4Fixture FixtureOf(TSyntheticChart chart, bool trueColour = false) {
    chart.TrueColour = trueColour;
    TSyntheticMap source(chart);
    source.Open(WriteHomeFile("source.syn", "x"));
    return {.Picture = source.Draw({{}, chart.Size}), .Record = chart.Record(), .HeaderName = "Sheet"};
}

// Uses the map's current size, so for joined sheets the image covers all of them.
QImage AllOf(TCvnBaseMap& map) {
    return map.DrawRect({{}, map.ImageSize()});
}

TEST(Cx4, EveryCodingGivesThePixelsAndPositions) {
    for (const auto& [compression, trueColour, cpb2] :
         {std::tuple{0, false, false}, {1, false, false}, {2, true, false}, {3, true, true}, {4, false, true}}) {
        SCOPED_TRACE(compression);
        TCx4Fixture file = FixtureOf(Chart, trueColour);
        file.Compression = compression;
        file.Cpb2 = cpb2;
        TCp2Map map;
        map.Open(WriteHomeFile("map.cx4", file.Bytes()));
        const QImage shown = AllOf(map);
        // Coding 3 isn't held to exact pixels; for it, the mark below is the test of both colour
        // and position. The others are converted to one format first, because images of different
        // formats don't compare equal.
        if (compression != 3) {
            EXPECT_TRUE(shown == file.Picture.convertToFormat(QImage::Format_RGB32));
        }
        const QRgb atMark = shown.pixel(ToQPointF(map.LatLonToPixel(Chart.Marks[0])).toPoint());
        // The mark must be nearly pure red: red may exceed green by 255 at most, so this leaves
        // less than 15 levels for loss in coding.
        EXPECT_GT(qRed(atMark) - qGreen(atMark), 240);
    }
}

TEST(Cx4, ReadsEveryOptionalSectionAndZoomsOutFromTheQuarterTiles) {
    for (const bool cpb2 : {false, true}) {
        TCx4Fixture file = FixtureOf(Chart, true);
        file.Cpb2 = cpb2;
        // A quarter of the sheet each way: 600 / 4 = 150 and 580 / 4 = 145. The green here and the
        // blue of the overview can't be mistaken for one another when read back.
        file.Quarter = QImage(150, 145, QImage::Format_RGB32);
        file.Quarter.fill(Qt::green);
        file.Overview = QImage(150, 145, QImage::Format_RGB32);
        file.Overview.fill(Qt::blue);
        // A triangle, so that a point can lie within its outermost latitudes and longitudes and
        // still be outside. The last check of this test, at 47.82, -122.98, is such a point.
        file.Border = {{47.99, -122.99}, {47.99, -122.61}, {47.81, -122.8}};
        const QString path = WriteHomeFile("map.cx4", file.Bytes());
        const TCx4Map container(path);
        EXPECT_EQ(container.GetOverviewBitmap().size(), QSize(150, 145));
        // The sums are 362 and 512, which no place on earth has, so this checks the arithmetic of
        // the conversion and not a real position.
        EXPECT_EQ(container.PixelToLatLon({2, 0}, false), (TLatLong{20 + 42 + 92 + 208, 30 + 62 + 132 + 288}));
        EXPECT_EQ(container.LatLonToPixel({2, 0}, false).X, 4 + 20 + 72);

        TCp2Map map;
        EXPECT_TRUE(map.GetAuxBitmap1().isNull()) << "nothing is open yet";
        map.Open(path);
        map.OverviewSize = {75, 73};
        EXPECT_EQ(map.GetBitmap().pixel(30, 30), qRgb(0, 0, 255)) << "the stored overview";
        // A quarter view and smaller come from the quarter tiles, not from the full ones.
        for (const double scale : {0.25, 0.125}) {
            // The sheet fills 150 by 145 pixels of the view at a quarter, and 75 by about 72 at an
            // eighth. Pixel (30, 30) therefore lies on the chart at both scales.
            QImage view(60, 60, QImage::Format_RGB32);
            QPainter painter(&view);
            painter.scale(scale, scale);
            map.Paint(painter, view.rect());
            painter.end();
            EXPECT_EQ(view.pixel(30, 30), qRgb(0, 255, 0)) << scale;
        }
        if (cpb2) continue;
        // Joining the texts lets one comparison show which of them differs.
        EXPECT_EQ(container.Name + '|' + container.Copyright + '|' + container.MenuInfo[3], "Sheet|(c) Survey|d");
        EXPECT_FALSE(map.GetAuxBitmap1().isNull());
        EXPECT_EQ(container.ReadOverviewElevation()->GetElevation(99, 9), -4);
        const TCvnMapInfo record = LoadCx4Record(path).value();
        EXPECT_EQ(record.InfoText, "A test sheet");
        EXPECT_EQ(record.Name + '|' + record.RightsNotice, "Sheet|(c) Survey") << "the header's texts";
        EXPECT_TRUE(record.ContainsLatLon({47.9, -122.8}));
        EXPECT_FALSE(record.ContainsLatLon({47.82, -122.98}));
    }
}

TEST(Cx4, ADamagedFileIsRefusedOrShowsItsWholeTiles) {
    TCx4Fixture file = FixtureOf(Chart);
    const QByteArray whole = file.Bytes();
    // Set after `whole` was taken, so of the cases below only the last, which encodes the file
    // again, carries this version. The others each spoil one thing in a good file.
    file.LowestReader = 0x20009;
    const std::pair<QByteArray, const char*> refused[] = {
        {whole.first(5), "Error reading CX4 file information"},
        {QByteArray(whole).replace(0, 1, "D"), "Unrecognized CX4 file"},
        {QByteArray(whole).replace(41, 1, "!"), "Error reading CX4 header"},
        {file.Bytes(), "Unsupported CX4 Version"}};
    for (const auto& [bytes, message] : refused) {
        const QString path = WriteHomeFile("bad.cx4", bytes);
        // The braces matter: with parentheses the statement would declare a variable named path
        // instead of constructing a map from it.
        EXPECT_THAT([&] { TCx4Map{path}; }, testing::ThrowsMessage<ECx4>(message));
    }

    TCp2Map map;
    // Loses the last 200 bytes. The map still opens and draws what is whole, while asking the
    // container directly for a tile that was cut off throws.
    map.Open(WriteHomeFile("cut.cx4", whole.chopped(200)));
    EXPECT_EQ(AllOf(map).pixel(10, 10), file.Picture.pixel(10, 10));
    EXPECT_THROW(TCx4Map(HomePath("cut.cx4")).GetTile(4, 4), ECx4);
}

TEST(Cx4, NeighbouringSheetsJoinIntoOneImage) {
    const TSyntheticChart west{
        .Size = Chart.Size, .NorthWest = {48, -123.4}, .SouthEast = {47.8, -123}, .Marks = {{47.9, -123.1}}};
    // The list names the main sheet itself and a file that doesn't exist. Neither may add a sheet,
    // so two remain.
    const QStringList files = {WriteHomeFile("main.cx4", FixtureOf(Chart).Bytes()),
                               WriteHomeFile("west.cx4", FixtureOf(west).Bytes()), HomePath("missing.cx4")};
    GetAppProfile().ShowSeamlessDisplay = true;
    SeamlessDisplay().Set(true);
    // The callback refers to `files`, which must outlive the map.
    TCp2Map map([&](const TCvnMapInfo&) { return files; });
    map.Open(files.front());

    EXPECT_EQ(map.ImageSize(), QSize(1200, 580));
    // The western sheet takes columns 0 to 599, so the sheet that was opened begins at 600.
    EXPECT_EQ(map.PixelOffset(), QPoint(600, 0));
    EXPECT_EQ(map.Sheets().size(), 2);
    for (const TLatLong& mark : {Chart.Marks[0], west.Marks[0]}) {
        EXPECT_EQ(AllOf(map).pixel(ToQPointF(map.LatLonToPixel(mark)).toPoint()), TSyntheticChart::MarkColour);
    }
}

TEST(Cx4, TheOverviewIsMadeOfTheSheetsOwnPictures) {
    const TSyntheticChart west{.Size = Chart.Size, .NorthWest = {48, -123.4}, .SouthEast = {47.8, -123}};
    const auto sheet = [](const TSyntheticChart& chart, QRgb overview) {
        TCx4Fixture file = FixtureOf(chart, true);
        file.Quarter = QImage(150, 145, QImage::Format_RGB32);
        // Green is there to be noticed: it would show up if an overview were made from the quarter
        // tiles although the sheet has its own picture.
        file.Quarter.fill(Qt::green);
        file.Overview = QImage(30, 29, QImage::Format_RGB32);
        file.Overview.fill(overview);
        return file.Bytes();
    };
    constexpr QRgb Red = qRgb(255, 0, 0);
    constexpr QRgb Blue = qRgb(0, 0, 255);
    const QStringList files = {WriteHomeFile("main.cx4", sheet(Chart, Red)),
                               WriteHomeFile("west.cx4", sheet(west, Blue)),
                               WriteHomeFile("bare.cx4", FixtureOf(Chart).Bytes())};
    GetAppProfile().ShowSeamlessDisplay = true;
    SeamlessDisplay().Set(true);
    TCp2Map joined([&](const TCvnMapInfo&) { return files.first(2); });
    joined.Open(files[0]);
    joined.OverviewSize = {120, 120};
    const QImage overview = joined.GetBitmap();
    // The joined 1200 by 580 pixels shrink to a tenth, keeping their shape within the 120 by 120
    // offered. The western sheet fills columns 0 to 59 and the main one 60 to 119, so columns 20
    // and 100 each fall well inside one sheet.
    ASSERT_EQ(overview.size(), QSize(120, 58));
    EXPECT_EQ(overview.pixel(20, 29), Blue);
    EXPECT_EQ(overview.pixel(100, 29), Red);

    // Without a picture of its own, the main sheet's overview comes from its tiles.
    TCp2Map bare;
    bare.Open(files[2]);
    bare.OverviewSize = {60, 58};
    EXPECT_EQ(bare.GetBitmap().size(), QSize(60, 58));
    EXPECT_NE(bare.GetBitmap().pixel(30, 29), Red);

    // The display mode is shared by the whole program, so the guard puts it back however the test
    // ends.
    const auto restore = qScopeGuard([] { SetDisplayMode(DisplayMode::Day); });
    SetDisplayMode(DisplayMode::Night);
    const QRgb night = joined.GetBitmap().pixel(100, 29);
    const QRgb expected = TransformColor(Red);
    // Adds up the differences of the three channels, so 24 allows, for example, 8 in each.
    EXPECT_LE(std::abs(qRed(night) - qRed(expected)) + std::abs(qGreen(night) - qGreen(expected)) +
                  std::abs(qBlue(night) - qBlue(expected)),
              24);
}

}  // namespace
