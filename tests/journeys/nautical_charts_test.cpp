/*
 * Drives the running program through its electronic chart features and checks what a user would
 * see: object queries, display settings, the cell cache, chart collections and refused files. The
 * tests open sample cells, run commands by name and read the child widgets of the windows that
 * come up. Answers to modal dialogs are queued on User before the command that opens the dialog,
 * because the command does not return to the test while the dialog is up. What must outlive a run
 * is checked after Restart(), where library entries are looked up again by path. Tests that need
 * sample cells begin with REQUIRE_SAMPLES().
 */
#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include "app/maps/map_opener.h"
#include "charts/engine/cell_opening.h"
#include "charts/engine/enc_query.h"
#include "charts/iso8211/iso8211.h"
#include "charts/s57/s57_codes.h"
#include "charts/ui/s57_map.h"
#include "core/profile/app_profile.h"
#include "core/units/measurement_text.h"
#include "geodesy/entry/measurement_edits.h"
#include "geodesy/text/location_text.h"
#include "journeys/night_pixels.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint_library.h"
#include "maprecord/record_loaders.h"
#include "mapview/map_view.h"
#include "platform/files.h"
#include "support/app/journey.h"
#include "support/charts/enc_views.h"

namespace {

// View() fetches the map from the current App() on each call instead of keeping a reference, so
// the helpers still work after a Restart() within a test.
class NauticalCharts : public Journey {
protected:
    TCvnMap& View() { return App().Get<TCvnMap>(); }
    // A picture of the view as it stands now. Tests compare two of them pixel by pixel, so the
    // view must have the same size, place and scale for both.
    QImage Chart() { return View().grab().toImage(); }
    // Opens the Tacoma cell at the harbour at 1:10,000. value() throws if the record did not load,
    // which ends the test here and not at a later, less clear check.
    void OpenTacoma() { View().OpenMapRecordAt(LoadMapRecord(SamplePath(TacomaCell)).value(), TacomaHarbour, 10'000); }
};

// Compares the probe's printed features with a stored description of the same cell: first the
// count, then the names that the updates add and remove, then a sample of features in detail.
TEST_F(NauticalCharts, TheProbeListsEveryFeatureWithTheUpdatesApplied) {
    REQUIRE_SAMPLES();
    const QJsonObject expected = ReadSampleJson("s57/tacoma/expected.json").object();
    const QJsonArray printed = Probe({"enc", SamplePath(TacomaCell), "--features"});
    EXPECT_EQ(printed.size(), expected["updates_applied"]["features"].toInt());
    // Features are keyed by class and record number, such as "BOYLAT 123". Two lines with the same
    // key would leave one entry here, so the count is checked on the printed array and not on this
    // map.
    std::map<QString, QJsonObject> byName;
    for (const QJsonValue& line : printed) {
        byName[line["class"].toString() + ' ' + QString::number(line["rcid"].toInteger())] = line.toObject();
    }
    const QJsonObject changed = expected["changed_by_updates"].toObject();
    for (const QJsonValue name : changed["inserted"].toArray()) EXPECT_TRUE(byName.contains(name.toString()));
    for (const QJsonValue name : changed["deleted"].toArray()) EXPECT_FALSE(byName.contains(name.toString()));
    int points = 0;
    for (const QJsonValue sample : expected["updates_applied"]["sample_features"].toArray()) {
        const QString name = sample["class"].toString() + ' ' + QString::number(sample["rcid"].toInteger());
        ASSERT_TRUE(byName.contains(name)) << name.toStdString();
        const QJsonObject& line = byName[name];
        const QString geometry = sample["geometry"].toString();
        EXPECT_EQ(line["geometry"].toString(), geometry) << name.toStdString();
        // Only points have their position compared, latitude at index 0 and longitude at index 1.
        // The tolerance of 1e-7 degrees is about one centimetre on the ground.
        if (sample.toObject().contains("lat_lon") && geometry == "POINT") {
            ++points;
            for (int i : {0, 1}) EXPECT_NEAR(line["first"][i].toDouble(), sample["lat_lon"][i].toDouble(), 1e-7);
        }
        // The probe keys attributes by their number while the expected file uses the acronym, so
        // OBJNAM is turned into its numeric code before the lookup.
        if (sample["attributes"].toObject().contains("OBJNAM")) {
            EXPECT_EQ(line["attributes"][QString::number(static_cast<int>(S57Attr::OBJNAM))],
                      sample["attributes"]["OBJNAM"]);
        }
    }
    // Without this the position check could pass by never having run, if the sample held no points
    // with coordinates.
    EXPECT_GT(points, 0);
}

// Follows the highlight through its whole life: absent when the query opens, drawn when an object
// is picked in the tree, and gone when the window closes.
TEST_F(NauticalCharts, ABuoyIsQueriedAndHighlighted) {
    REQUIRE_SAMPLES();
    OpenTacoma();
    // Taken before query mode starts, as the reference for the later pictures. Nothing between
    // here and the last comparison may move or rescale the view.
    const QImage plain = Chart();
    Run("QueryMode");
    const QPoint buoy = View().LatLonToScreen({47.2783889, -122.4161667})->toPoint();
    QTest::mouseClick(&View().Host(), Qt::LeftButton, {}, buoy);
    auto& window = Child<QWidget>(Window(), "S57QueryForm");
    EXPECT_EQ(window.windowTitle(), GetAppProfile().GetApplicationTitle() + " - Chart Query");
    // The first chart's objects are open, with its "Chart Info" closed, and none is picked yet.
    auto& tree = Child<QTreeWidget>(window, "TreeView");
    const QTreeWidgetItem* chart = tree.topLevelItem(0);
    ASSERT_TRUE(chart && chart->childCount() > 1);
    EXPECT_TRUE(chart->isExpanded());
    EXPECT_FALSE(chart->child(chart->childCount() - 1)->isExpanded());
    auto& list = Child<QListWidget>(window, "AttributeList");
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(tree.currentItem());
    EXPECT_TRUE(Chart() == plain) << "nothing is highlighted before the user picks an object";
    // Clicks the row in the tree's viewport as a user would, so the test covers the mouse path
    // too. visualItemRect() is in viewport coordinates, which is why the click goes there and not
    // to the tree itself.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(chart->child(0)).center());
    EXPECT_EQ(list.findItems("Blair Waterway", Qt::MatchContains).size(), 1);
    // Looks 8 pixels left of the buoy's position, beside the point itself, for a pixel that the
    // highlight has changed.
    EXPECT_NE(Chart().pixel(buoy - QPoint(8, 0)), plain.pixel(buoy - QPoint(8, 0)));
    Screenshot(window, "enc_query");
    Screenshot(Window(), "enc_highlight");
    window.close();
    EXPECT_TRUE(Chart() == plain);
    // An open query window goes with its map.
    View().QueryFeaturesAt(TacomaHarbour);
    // Showing another map must take the query window with it. The search is for the object itself,
    // so a window that was only hidden would still be found and fail the check.
    Run("WorldMap");
    Settle();
    EXPECT_FALSE(Window().findChild<QWidget*>("S57QueryForm"));
}

// A value too long for the list shows in full over the list's right part, beside its name, by day and by night.
TEST_F(NauticalCharts, ALongValueShowsInFullBesideItsName) {
    REQUIRE_SAMPLES();
    const TLatLong area{47.2636538, -122.4313825};
    const QString name = "Restriction = ";
    const QString value = "anchoring prohibited, dredging prohibited, drilling prohibited, dragging prohibited";
    View().OpenMapRecordAt(LoadMapRecord(SamplePath(TacomaCell)).value(), area, 10'000);
    // The picture is thrown away. Taking it makes the view draw itself at the new place before the
    // query is made there.
    Chart();
    Run("QueryMode");
    QTest::mouseClick(&View().Host(), Qt::LeftButton, {}, View().LatLonToScreen(area)->toPoint());
    auto& window = Child<QWidget>(Window(), "S57QueryForm");
    auto& tree = Child<QTreeWidget>(window, "TreeView");
    auto& list = Child<QListWidget>(window, "AttributeList");
    QListWidgetItem* line = nullptr;
    // Selecting an object refills the attribute list, so the objects are tried in turn until one
    // has the line. The loop then stops before another selection, which matters because a refill
    // could delete the item that `line` points to.
    for (QTreeWidgetItemIterator item(&tree); *item && !line; ++item) {
        tree.setCurrentItem(*item);
        const QList<QListWidgetItem*> found = list.findItems(name + value, Qt::MatchExactly);
        if (!found.isEmpty()) line = found.front();
    }
    ASSERT_TRUE(line);
    auto& memo = Child<QPlainTextEdit>(window, "ValueMemo");
    // Selecting the object is not enough to show the full value; the click on its line does that.
    EXPECT_FALSE(memo.isVisible());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(line).center());
    ASSERT_TRUE(memo.isVisible());
    EXPECT_EQ(memo.toPlainText(), value);
    const int nameWidth = list.fontMetrics().horizontalAdvance(name);
    // Puts the list and the memo in window coordinates and compares their edges. Top, bottom and
    // right must coincide. The left edge must lie at or after the end of the name without its
    // trailing space, and at most 8 pixels beyond the name with it.
    const auto expectBesideTheName = [&](const char* when) {
        const QRect box(list.mapTo(&window, QPoint()), list.size());
        const QRect over(memo.mapTo(&window, QPoint()), memo.size());
        EXPECT_EQ(over.top(), box.top()) << when;
        EXPECT_EQ(over.bottom(), box.bottom()) << when;
        EXPECT_EQ(over.right(), box.right()) << when;
        EXPECT_GE(over.left(), box.left() + list.fontMetrics().horizontalAdvance(name.trimmed())) << when;
        EXPECT_LE(over.left(), box.left() + nameWidth + 8) << when;
    };
    expectBesideTheName("as it opens");
    // The memo is still open while the window grows, so it has to follow the list's new size and
    // not keep the geometry it opened with.
    window.resize(window.size() + QSize(160, 80));
    Settle();
    expectBesideTheName("after the window grew");
    Screenshot(window, "enc_query_long_value");
    Run("Night");
    Settle();
    EXPECT_EQ(BrightPixels(Screenshot(window, "night-enc_query_long_value"), NightCeiling(View().Projection())), "");
}

// Needs no sample cells, since the point is that a query works where there is no chart: the window
// opens, gives the position and lists no objects.
TEST_F(NauticalCharts, AQueryOnTheWorldMapTellsWhereTheClickWas) {
    Run("WorldMap");
    Settle();
    View().CenterOn({50, -20});
    Settle();
    Run("QueryMode");
    // The halves are whole pixels, so a width of 801 gives 400. The same point is used for the
    // conversion and for the click, and the rounding therefore cannot make the two positions
    // differ.
    const QPoint middle(View().width() / 2, View().height() / 2);
    const TLatLong clicked = View().ScreenToLatLon(middle);
    QTest::mouseClick(&View().Host(), Qt::LeftButton, {}, middle);
    auto* window = Window().findChild<QWidget*>("S57QueryForm");
    ASSERT_TRUE(window) << "the query window opens without charts";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Child<QLabel>(*window, "LocationInfoLabel").text(), FormatLocation(clicked));
    EXPECT_EQ(Child<QTreeWidget>(*window, "TreeView").topLevelItemCount(), 0);
    Screenshot(*window, "world_map_query");
}

// Queries known places and looks for attribute lines in which coded values, including lists of
// several, are spelled out in words.
TEST_F(NauticalCharts, AQueryNamesRestrictionsAndObstructionsInWords) {
    REQUIRE_SAMPLES();
    struct TCase {
        const char* Cell;
        TLatLong At;
        const char* Line;
    };
    const TCase cases[] = {
        {TacomaCell, {47.2949178, -122.4299068}, "Category of obstruction = boom"},
        {TacomaCell, {47.2949178, -122.4299068}, "Water level effect = floating"},
        {TacomaCell,
         {47.2636538, -122.4313825},
         "Restriction = anchoring prohibited, dredging prohibited, drilling prohibited, dragging prohibited"},
        {MauiCell, {20.75, -156.6}, "Restriction = discharging prohibited"},
    };
    for (const TCase& query : cases) {
        View().OpenMapRecordAt(LoadMapRecord(SamplePath(query.Cell)).value(), query.At, 10'000);
        Chart();
        View().QueryFeaturesAt(query.At);
        auto& window = Child<QWidget>(Window(), "S57QueryForm");
        auto& tree = Child<QTreeWidget>(window, "TreeView");
        // Gathers the lines of every object in the tree, so a case need not say which object at
        // the position carries its attribute.
        QStringList lines;
        for (QTreeWidgetItemIterator item(&tree); *item; ++item) {
            tree.setCurrentItem(*item);
            const QListWidget& list = Child<QListWidget>(window, "AttributeList");
            for (int row = 0; row < list.count(); ++row) lines << list.item(row)->text();
        }
        // Closed before the next case opens its map and asks for a window of the same name.
        window.close();
        // On failure the message lists just the lines holding " = ", which are the name and value
        // pairs, to show what the query did give.
        EXPECT_TRUE(lines.contains(query.Line)) << query.Line << "\n" << lines.filter(" = ").join('\n').toStdString();
    }
}

TEST_F(NauticalCharts, TheAdvancedSettingsAddRawDataToQueriesAndEmptyTheCache) {
    REQUIRE_SAMPLES();
    OpenTacoma();
    // Searches the disk again on each call, so it can be asked before and after the cache is
    // cleared. A cached cell is recognised by a path that ends in 28 upper-case hexadecimal
    // digits.
    const auto cachedCells = [] {
        return FindFiles(EncCacheFolder(), "*", Search::Recursive).filter(QRegularExpression("[0-9A-F]{28}$"));
    };
    // Opening the chart must have put something in the cache; otherwise the later check that it is
    // empty would prove nothing.
    ASSERT_FALSE(cachedCells().isEmpty());
    // Queries the buoy afresh and returns the captions of the whole tree as one text. The window
    // is closed again, so each call builds its captions under the settings of that moment.
    const auto buoyCaptions = [&] {
        View().QueryFeaturesAt({47.2783889, -122.4161667});
        auto& window = Child<QWidget>(Window(), "S57QueryForm");
        QStringList captions;
        for (QTreeWidgetItemIterator item(&Child<QTreeWidget>(window, "TreeView")); *item; ++item) {
            captions << (*item)->text(0);
        }
        window.close();
        return captions.join('\n');
    };
    // Matches a decimal number and eight upper-case hexadecimal digits in brackets, such as "[17,
    // 0012ABCD]".
    const QRegularExpression rawCodes("\\[\\d+, [0-9A-F]{8}\\]");
    EXPECT_FALSE(buoyCaptions().contains(rawCodes)) << "no raw codes by default";

    User.Accept("S57AdvancedDlg", [&](QDialog& dialog) {
        Child<QCheckBox>(dialog, "RawDataCheckBox").setChecked(true);
        Press(dialog, "ClearCacheButton");
        // Checked inside the script, while the dialog is still open: the button clears the cache
        // at once and does not wait for the dialog to be accepted.
        EXPECT_TRUE(cachedCells().isEmpty());
    });
    Run("EncAdvancedSettings");
    EXPECT_TRUE(EncRawObjectData.Get());
    EXPECT_TRUE(buoyCaptions().contains(rawCodes));
}

// The same command switches chart support off and on again. Each change needs a restart, so the
// test checks the state before and after it.
TEST_F(NauticalCharts, ChartsCanBeSwitchedOffUntilTheNextStart) {
    REQUIRE_SAMPLES();
    User.Message("started again");
    Run("EnableEncSupport");
    EXPECT_TRUE(App().Commands.Find("EncDisplaySettings")) << "the change waits for the next start";
    Restart();
    EXPECT_FALSE(App().Commands.Find("EncDisplaySettings"));
    // With charts off, opening the cell brings a message that names it, and the map in view stays.
    // The message is queued first because OpenFiles() does not return until it is answered.
    User.Message(TacomaCell);
    Window().OpenFiles({SamplePath(TacomaCell)});
    EXPECT_NE(View().GetMapFileName(), SamplePath(TacomaCell));

    User.Message("started again");
    Run("EnableEncSupport");
    Restart();
    Window().OpenFiles({SamplePath(TacomaCell)});
    EXPECT_EQ(View().GetMapFileName(), SamplePath(TacomaCell));
}

TEST_F(NauticalCharts, SettingsAndDisplayModesShowAtOnce) {
    REQUIRE_SAMPLES();
    OpenTacoma();
    const QImage before = Chart();
    // The dialog is left by rejecting it, so a change in the picture can only come from the Apply
    // button.
    User.Reject("S57SettingsDlg", [&](QDialog& dialog) {
        Child<TCvnAltEdit>(dialog, "SafetyContourEdit").SetDistance(9);
        Press(dialog, "LightsCheckBox");
        Press(dialog, "ApplyButton");
    });
    Run("EncDisplaySettings");
    const TLatLong openWater{47.275, -122.435};
    // Finds the pixel anew on each call, because the place of a position on the screen depends on
    // the scale, which the loop below changes.
    const auto water = [&](const QImage& chart) {
        return chart.pixelColor(View().LatLonToScreen(openWater)->toPoint());
    };
    EXPECT_EQ(water(Chart()), QColor(216, 244, 225));
    EXPECT_NE(water(before), water(Chart()));
    // The order matters for the check after the loop: it ends in night mode at 1:10,000, the scale
    // at which the first picture was taken.
    for (const QString mode : {"Day", "Night"}) {
        Run(mode);
        for (const int scale : {50'000, 10'000}) {
            View().SetVectorScale(scale);
            Screenshot(Window(), "enc_" + mode + QString::number(scale));
        }
    }
    EXPECT_EQ(water(Chart()), QColor(7, 7, 7));
    Run("Day");
    User.Reject("EncLegendDlg",
                [](QDialog& legend) { Screenshot(Child<QWidget>(legend, "LegendPage"), "enc_legend"); });
    Run("EncLegend");
}

TEST_F(NauticalCharts, AnEditedCollectionIsShownInPlaceAndKept) {
    REQUIRE_SAMPLES();
    // Queues an edit that adds one chart: the button in the edit dialog, then the file for the
    // chooser it opens. The script is returned so that a caller can add the name dialog, which
    // comes only while the collection has no name yet.
    const auto addChart = [&](const char* cell) -> TDialogScript& {
        return User.Accept("S57EditDialog", [](QDialog& dialog) { Press(dialog, "AddCharts"); })
            .Files({SamplePath(cell)});
    };
    const auto shownCharts = [&] { return View().HostAs<TCvnS57Map>()->Engine().Charts().size(); };
    View().OpenMap({.Path = SamplePath(TacomaCell), .Position = TacomaHarbour, .TargetScale = 10'000});
    addChart(MauiCell).Accept("S57NameDialog",
                              [](QDialog& dialog) { Child<QLineEdit>(dialog, "NameEdit").setText("Pacific"); });
    Run("EditEncCollection");
    EXPECT_EQ(shownCharts(), 2);
    // Adding a chart far away must not move the view: scale and centre stay as they were. The
    // tolerance of 1e-4 degrees of longitude is about 7.5 m at this latitude.
    EXPECT_EQ(View().GetVectorScale(), 10'000);
    EXPECT_NEAR(View().GetCenter().Longitude, TacomaHarbour.Longitude, 1e-4);

    Restart();
    // The entry's path is made of the ENC folder and the name typed into the name dialog.
    const TCvnMapInfo* kept = App().Get<TMapLibrary>().FindMapByPath("\\ENC\\Pacific");
    ASSERT_TRUE(kept);
    App().Get<TMapOpener>().OpenLibraryMap(*kept);
    EXPECT_EQ(shownCharts(), 2);
    addChart(AlaskaCell);
    Run("EditEncCollection");
    EXPECT_EQ(shownCharts(), 3);
    // `kept` was found before the edit and is read after it, so the edit has to change the library
    // entry in place. Its file name is now that of the chart added last.
    EXPECT_EQ(kept->FileName, SamplePath(AlaskaCell));
}

// The edit dialog is accepted with nothing changed in it, and the cell that was opened from its
// file still becomes a named collection.
TEST_F(NauticalCharts, ACellOpenedFromItsFileIsKeptAsACollectionByOkAlone) {
    REQUIRE_SAMPLES();
    View().OpenMap({.Path = SamplePath(TacomaCell), .Position = TacomaHarbour, .TargetScale = 10'000});
    User.Accept("S57EditDialog").Accept("S57NameDialog", [](QDialog& dialog) {
        Child<QLineEdit>(dialog, "NameEdit").setText("Harbour");
    });
    Run("EditEncCollection");
    EXPECT_TRUE(User.Finished());
    const TCvnMapInfo* kept = App().Get<TMapLibrary>().FindMapByPath("\\ENC\\Harbour");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->FileName, SamplePath(TacomaCell));
}

TEST_F(NauticalCharts, ACollectionOpensWhereItWasLeft) {
    REQUIRE_SAMPLES();
    View().OpenMap({.Path = SamplePath(TacomaCell), .Position = TacomaHarbour, .TargetScale = 10'000});
    User.Accept("S57EditDialog", [](QDialog& dialog) { Press(dialog, "AddCharts"); })
        .Files({SamplePath(MauiCell)})
        .Accept("S57NameDialog", [](QDialog& dialog) { Child<QLineEdit>(dialog, "NameEdit").setText("Tacoma"); });
    Run("EditEncCollection");
    // A small shift in both directions, far larger than the 1e-4 degrees allowed below, so
    // reopening at the original position would fail.
    const TLatLong moved{TacomaHarbour.Latitude + 0.01, TacomaHarbour.Longitude - 0.02};
    View().CenterOn(moved);
    View().SetVectorScale(25'000);

    Restart();
    const TCvnMapInfo* kept = App().Get<TMapLibrary>().FindMapByPath("\\ENC\\Tacoma");
    ASSERT_TRUE(kept);
    // The view is stored without any command for it in the test; moving the map and closing the
    // program in order is enough.
    ASSERT_TRUE(kept->SavedView);
    App().Get<TMapOpener>().OpenLibraryMap(*kept);
    EXPECT_EQ(View().GetVectorScale(), 25'000);
    EXPECT_NEAR(View().GetCenter().Latitude, moved.Latitude, 1e-4);
    EXPECT_NEAR(View().GetCenter().Longitude, moved.Longitude, 1e-4);
}

// Alters the cell's own data description and leaves the records alone, then checks that the cell
// is refused with a message naming the file and the reason.
TEST_F(NauticalCharts, ACellWhoseDescriptionGivesItsCoordinatesInAnotherFormIsRefusedByName) {
    REQUIRE_SAMPLES();
    TIso8211 cell;
    cell.LoadFromFile(SamplePath(TacomaCell));
    ASSERT_THAT(cell.DDR.GetVariables("SG2D"), testing::Each(testing::Field(&TIso8211Variable::Format, "b24")))
        << "as S-57 stores them";
    TIso8211Field* coordinates = cell.DDR.FindField("SG2D");
    ASSERT_TRUE(coordinates);
    // The same records, with a description that would have their coordinates read as text.
    const std::string_view description = coordinates->Data;
    // The format controls follow the last unit terminator of the description. If there were none,
    // rfind() would give npos and adding 1 would wrap to 0, so the whole description would be
    // replaced.
    const std::size_t formats = description.rfind(UnitTerminator) + 1;
    // Replaces the tail with two text numbers of twelve characters and the field terminator that
    // has to end the field. `description` looks into this same string, so it must not be used
    // after this line.
    coordinates->Data.replace(formats, description.size() - formats, "(2R(12))\x1E");
    const QString changed = HomePath("US5WA22M.000");
    cell.SaveToFile(changed);

    // A refused file must leave the current map alone, so its name is kept for the comparison at
    // the end.
    const QString before = View().GetMapFileName();
    User.Message("US5WA22M.000: The cell stores its coordinates in a form that cannot be read");
    Window().OpenFiles({changed});
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(View().GetMapFileName(), before);
}

// Sets up the settings as a run would leave them if it ended while opening a cell. Answering Yes
// at the next start marks the file as faulty, and the second restart has no message queued for it.
TEST_F(NauticalCharts, ACellThatEndedTheLastRunCanBePassedOver) {
    const QString cell = WriteHomeFile("bad.000", "x");
    EncSettingsKey().WriteString("Opening", cell);
    User.Message("critical error", QMessageBox::Yes);
    Restart();
    EXPECT_TRUE(IsErrorFile(cell));
    Restart();
}

}  // namespace

TEST_F(NauticalCharts, ACellOpenedFromItsFileShowsThatCellAfterItJoinedACollection) {
    REQUIRE_SAMPLES();
    const TLatLong lahaina{20.87, -156.69};
    // Opens through the command and its file chooser, the way a user does, and not through
    // View().OpenMap().
    const auto openFile = [&](const char* cell) {
        User.File(SamplePath(cell));
        Run("OpenMapFile");
        EXPECT_TRUE(User.Finished());
        Settle();
    };
    // True when the map is the Maui cell itself: its file name, bounds that take in Lahaina, and a
    // caption without the scale 1:15,000.
    const auto showsMaui = [&] {
        return View().GetMapFileName() == SamplePath(MauiCell) &&
               LatLongBoxContains(LatLongBoxOfPoint(lahaina), View().GetMapBounds()) &&
               !Window().windowTitle().contains(FormatScale(15'000));
    };
    // Tacoma is opened last, so it is the map being edited when Maui is added to the collection.
    openFile(MauiCell);
    openFile(TacomaCell);
    User.Accept("S57EditDialog", [](QDialog& dialog) { Press(dialog, "AddCharts"); })
        .Files({SamplePath(MauiCell)})
        .Accept("S57NameDialog", [](QDialog& dialog) { Child<QLineEdit>(dialog, "NameEdit").setText("Pacific"); });
    Run("EditEncCollection");
    ASSERT_TRUE(User.Finished());
    Settle();
    // Over Tacoma the caption gives the name of the collection, and no scale of one of its charts.
    EXPECT_EQ(Window().windowTitle(), GetAppProfile().GetApplicationTitle() + " - Pacific");

    // Maui now exists both as a file and as a member of the collection. Opening the file must show
    // that cell, and the restart must bring back the cell too.
    openFile(MauiCell);
    EXPECT_TRUE(showsMaui()) << qPrintable(Window().windowTitle());
    Restart();
    EXPECT_TRUE(showsMaui()) << qPrintable(Window().windowTitle());

    // Find Map offers the collection for a waypoint off Lahaina at the scale of its chart there.
    TCvnWP& mark = App().Get<TWaypointLibrary>().AddWaypoint(nullptr, "Roads", lahaina);
    Run("Waypoints");
    App().Get<TCvnWPForm>().SelectWaypoint(mark);
    Settle();
    QString listed;
    User.Reject("MapSelectDlg", [&](QDialog& dialog) {
        // value(0) gives a null pointer when the list has no such row. `listed` then stays empty
        // and the comparison at the end fails without a crash inside the dialog's script.
        const auto* row = Child<QTreeWidget>(dialog, "ListView").findItems("Pacific", Qt::MatchExactly).value(0);
        if (row) listed = row->text(1);
    });
    Press(App().Get<TCvnWPForm>(), "FindMapAction");
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(listed, FormatScale(80'000));
}
