/*
 * Draws a chart in memory, wraps the picture and its map record in a CX4 file, and gives that file
 * to the application as a user would. Each journey names the file on User before Run starts the
 * command that asks for it. The result is then read back from the map view, the overview window or
 * the library. Colours known beforehand, at positions the view itself computes, show whether
 * picture and georeference still agree.
 */
#include "maplibrary/map_library.h"
#include "mapview/map_view.h"
#include "support/app/journey.h"
#include "support/raster/cx4_writer.h"
#include "support/raster/synthetic_map.h"

TEST_F(Journey, ACx4MapKeepsItsMarkUnderItsPositionWhenTurned) {
    const TSyntheticChart chart{.Size = {900, 700}, .Marks = {{47.92, -122.75}}};
    TSyntheticMap source(chart);
    source.Open(WriteHomeFile("source.syn", "x"));
    User.File(WriteHomeFile("Sheet.CX4", TCx4Fixture{source.Draw({{}, chart.Size}), chart.Record()}.Bytes()));
    Run("OpenMapFile");

    auto& view = App().Get<TCvnMap>();
    view.SetOrientation(CVN_OTHER_UP, 30);
    // Centring on the mark keeps it inside the frame, so its screen position can be dereferenced
    // and its pixel read from the screenshot.
    view.CenterOn(chart.Marks[0]);
    const QImage frame = Screenshot(view, "cx4_map");
    EXPECT_EQ(frame.pixel(view.LatLonToScreen(chart.Marks[0])->toPoint()), TSyntheticChart::MarkColour);
}

TEST_F(Journey, APortableMapSetGoesIntoItsOwnFolderAndOpens) {
    const TSyntheticChart chart{.Size = {600, 500}, .Marks = {{47.9, -122.7}}};
    TSyntheticMap source(chart);
    source.Open(WriteHomeFile("source.syn", "x"));
    const QString path = WriteHomeFile("Trip.CP2", TCx4Fixture{source.Draw({{}, chart.Size}), chart.Record()}.Bytes());
    User.File(path);
    Run("AddMapFiles");
    auto& library = App().Get<TMapLibrary>();
    const auto maps = library.ListMaps([&](const TCvnMapInfo& map) { return map.FileName == path; });
    // Exactly one match rules out a file added twice, and stopping here keeps front() off an empty
    // list.
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(library.PathOf(maps.front()), "\\Corvane Portable\\" + maps.front()->Name);

    auto& view = App().Get<TCvnMap>();
    view.OpenFile(path);
    view.CenterOn(chart.Marks[0]);
    EXPECT_EQ(Screenshot(view, "portable_map").pixel(view.LatLonToScreen(chart.Marks[0])->toPoint()),
              TSyntheticChart::MarkColour);
}

TEST_F(Journey, TheOverviewOfACx4MapIsThePictureItCarries) {
    const TSyntheticChart chart{.Size = {900, 700}, .Marks = {{47.92, -122.75}}};
    TSyntheticMap source(chart);
    source.Open(WriteHomeFile("source.syn", "x"));
    TCx4Fixture file{source.Draw({{}, chart.Size}), chart.Record()};
    // Each picture gets its own flat colour: a green centre would mean the quarter-size picture
    // (900/4 by 700/4) was shown, blue only the 90 by 70 overview.
    file.Quarter = QImage(225, 175, QImage::Format_RGB32);
    file.Quarter.fill(Qt::green);
    file.Overview = QImage(90, 70, QImage::Format_RGB32);
    file.Overview.fill(Qt::blue);
    User.File(WriteHomeFile("Sheet.CX4", file.Bytes()));
    Run("OpenMapFile");
    Run("Overview");
    Settle();
    auto& overview = Child<QWidget>(Window(), "Overview");
    ASSERT_TRUE(overview.isVisible());
    const QImage shown = Screenshot(Child<QWidget>(overview, "OverviewPanel"), "cx4_overview");
    EXPECT_EQ(shown.pixel(shown.rect().center()), qRgb(0, 0, 255));
}

TEST_F(Journey, ACx4MapIsListedUnderTheNameAndRightsOfItsHeader) {
    const TSyntheticChart chart{.Size = {600, 500}};
    TSyntheticMap source(chart);
    source.Open(WriteHomeFile("source.syn", "x"));
    // The record, the header and the file name all disagree ("Name inside", "Sheet", "Harbour"),
    // so finding the map under "Sheet" shows which one was used.
    TCvnMapInfo record = chart.Record();
    record.Name = "Name inside";
    record.RightsNotice = "Rights inside";
    const TCx4Fixture file{.Picture = source.Draw({{}, chart.Size}), .Record = record, .HeaderName = "Sheet"};
    User.Files({WriteHomeFile("Harbour.CX4", file.Bytes())});
    Run("AddMapFiles");
    const TCvnMapInfo* added = App().Get<TMapLibrary>().FindMapByPath("\\Corvane CX4\\Sheet");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->RightsNotice, "(c) Survey");
    EXPECT_EQ(added->InfoText, "A test sheet");
}
