/*
 * Drives GMF vector maps through the whole application: importing into the library, opening as the
 * chart, lying over another map as an overlay, printing, exporting and address search. Maps are
 * small text files written into the home folder, which a double of the engine reads. Answers to
 * dialogs, file questions and messages are queued on User before the command that raises them is
 * run, since the dialogs run inside that command. Drawing is judged by the pixels of pictures
 * taken. Where time matters a manual clock is advanced, and Settle lets pending events run before
 * results are read.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "app/maps/map_opener.h"
#include "charts/ui/gmf_chart.h"
#include "charts/ui/s57_map.h"
#include "gps/gps_receiver.h"
#include "maplibrary/map_library.h"
#include "mapview/map_view.h"
#include "platform/clock.h"
#include "platform/component_library.h"
#include "support/app/journey.h"
#include "support/gps/nmea_receiver.h"
#include "support/mapview/map_view_test.h"
#include "support/vector/gmf_fixtures.h"
#include "vector/vmi/map_layers.h"
#include "vector/vmi/ui/address_search_window.h"
#include "vector/vmi/ui/vmi_overlay.h"
#include "vector/vmi/vmi_config.h"

namespace {

// Colours the fixture's map uses. ShowsNear compares the high four bits of a channel, so they must
// differ from the map beneath in at least one of those bits.
const QRgb Road = qRgb(0, 0, 0xAA);
const QRgb Park = qRgb(0, 0xC0, 0);

/// Whether a picture shows the dark blue of the road at a good many pixels, smoothed as they may be.
bool ShowsRoad(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // Bounds instead of an exact colour, because smoothing blends the line with the paper:
            // the pure road (0, 0, 170) counts, and so does a mix with a quarter white, about (64,
            // 64, 191), but a half and half mix, about (128, 128, 213), does not.
            count += qRed(line[x]) < 90 && qGreen(line[x]) < 90 && qBlue(line[x]) > 120;
        }
    }
    return count >= 200;
}

/// The colour near a point of the window, where lines of one or two pixels fall.
bool ShowsNear(const QImage& picture, const QPointF& point, QRgb colour) {
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p = point.toPoint() + QPoint(dx, dy);
            // Points beyond the picture's edge are skipped, as pixel() is not defined there. The
            // mask drops alpha and the low four bits of each channel: for a blue of 0xAA, 0xA0 to
            // 0xAF match and 0xB0 does not, although it is just six steps away.
            if (picture.rect().contains(p) && ((picture.pixel(p) ^ colour) & 0xF0F0F0) == 0) return true;
        }
    }
    return false;
}

class VectorEngineJourney : public Journey {
protected:
    // Fetches the map view from the application at each call instead of keeping a pointer, so a
    // test can go on using it after Restart.
    TCvnMap& View() { return App().Get<TCvnMap>(); }

    // Puts the double in place first, as the import already has the engine read the map's title
    // and text. The reference returned is to the library's own record, so it is good as long as
    // that record stays in the library.
    const TCvnMapInfo& ImportMap() {
        UseVmiDoubles();
        User.Files({WriteGmfMap("streets.gmf", "title\tTest Streets\ntext3\tRoads and parks\n")});
        Run("AddGmfMaps");
        const TCvnMapInfo* record = App().Get<TMapLibrary>().FindMapByFilePath(HomePath("streets.gmf"));
        EXPECT_NE(record, nullptr);
        return *record;
    }
};

TEST_F(VectorEngineJourney, TheWorldBackgroundIsNotOfferedAsAnOverlay) {
    // A map of streets is imported first, so the expected count of one shows that the background
    // was left out of a list that does offer others; an empty list would prove nothing.
    ImportMap();
    User.Files({WriteGmfMap("WorldBackgroundMap.gmf", "title\tWorld\n")});
    Run("AddGmfMaps");
    auto& library = App().Get<TMapLibrary>();
    TCvnMapInfo* background = library.FindMapByFilePath(HomePath("WorldBackgroundMap.gmf"));
    ASSERT_NE(background, nullptr);
    background->Name = "WorldBackgroundMap.gmf  VMAP Level 0";
    QStringList offered;
    User.Reject("SelectOverlayDialog", [&](QDialog& dialog) {
        const auto& list = Child<QTreeWidget>(dialog, "OverlayList");
        for (int row = 0; row < list.topLevelItemCount(); ++row) offered << list.topLevelItem(row)->text(0);
    });
    Run("VectorOverlays");
    ASSERT_EQ(offered.size(), 1) << offered.join(", ").toStdString();
    EXPECT_FALSE(offered.front().contains("WorldBackground"));
}

TEST_F(VectorEngineJourney, AGmfMapOfTheLibraryIsAnOverlayUntilTheUserSwitchesItOff) {
    ImportMap();
    // Looks the overlay up by its object name at each call, since switching and restarting delete
    // and create these objects; a pointer taken once would go stale.
    const auto overlay = [this] { return Window().findChild<TVmiOverlay*>("VmiOverlay"); };
    View().OpenFile(TCvnS57Map::WorldMapPath);
    Restart();
    EXPECT_NE(overlay(), nullptr) << "a map that the user did not switch off";
    User.Accept("SelectOverlayDialog", [](QDialog& dialog) {
        Child<QTreeWidget>(dialog, "OverlayList").topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    });
    Run("VectorOverlays");
    EXPECT_EQ(overlay(), nullptr);
    Restart();
    EXPECT_EQ(overlay(), nullptr) << "switched off, it stays off";

    // Maps installed come as overlays at once.
    User.Files({WriteGmfMap("harbour.gmf", "title\tHarbour Streets\n")});
    Run("AddGmfMaps");
    EXPECT_EQ(overlay(), nullptr);
    emit App().MapsInstalled();
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(Window().findChildren<TVmiOverlay*>("VmiOverlay").size(), 1) << "the one switched off stays off";
}

TEST_F(VectorEngineJourney, EnableAllHidesAndShowsTheChosenOverlaysAndIsKeptForTheNextStart) {
    ImportMap();
    const auto overlay = [this] { return Window().findChild<TVmiOverlay*>("VmiOverlay"); };
    // The states of the commands are brought up to date by Refresh; isChecked read without it
    // could still tell the state before the last run.
    const auto checked = [this] {
        App().Commands.Refresh();
        return App().Commands.Find("EnableAll")->isChecked();
    };
    View().OpenFile(TCvnS57Map::WorldMapPath);
    User.Accept("SelectOverlayDialog", [](QDialog& dialog) {
        Child<QTreeWidget>(dialog, "OverlayList").topLevelItem(0)->setCheckState(0, Qt::Checked);
    });
    Run("VectorOverlays");
    ASSERT_NE(overlay(), nullptr);
    EXPECT_TRUE(checked());
    // Goes null if the overlay is deleted. The comparisons below can thus tell an overlay that was
    // hidden and kept from one that was made anew, even at the same address.
    const QPointer<TVmiOverlay> chosen = overlay();
    Run("EnableAll");
    ASSERT_EQ(overlay(), chosen);
    EXPECT_FALSE(chosen->Visible());
    EXPECT_EQ(chosen->Engine(), nullptr) << "a hidden overlay holds no engine";
    EXPECT_FALSE(checked());
    App().Commands.Refresh();
    EXPECT_FALSE(App().Commands.Find("VectorOverlaySettings")->isEnabled());
    Run("EnableAll");
    ASSERT_EQ(overlay(), chosen) << "the overlays chosen before come back";
    EXPECT_TRUE(chosen->Visible());
    ASSERT_NE(chosen->Engine(), nullptr);
    EXPECT_TRUE(chosen->Engine()->IsOpen()) << "with a fresh engine, its map open again";

    // A map that went bad while its overlay was hidden is named when it is shown again.
    Run("EnableAll");
    // A line starting with error makes the double refuse the file, so the map that opened before
    // now fails when the overlay is shown and needs an engine again.
    WriteHomeFile("streets.gmf", "GMF\nerror\t205\n");
    User.Message("Error opening GMF vector map:");
    Run("EnableAll");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(chosen->Engine(), nullptr);
    EXPECT_TRUE(checked());
    Run("EnableAll");
    WriteGmfMap("streets.gmf", "title\tTest Streets\ntext3\tRoads and parks\n");

    Restart();
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_FALSE(checked());
    Run("EnableAll");
    EXPECT_NE(overlay(), nullptr);
    Restart();
    EXPECT_NE(overlay(), nullptr);
    // Switched on after a start with them off, a map that fails is named too.
    Run("EnableAll");
    Restart();
    WriteHomeFile("streets.gmf", "GMF\nerror\t205\n");
    User.Message("Error opening GMF vector map:");
    Run("EnableAll");
    // Unlike the overlay hidden earlier in the same run, which stayed as an object without an
    // engine, none existed here after the start, so the failed opening leaves none behind.
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(User.Finished());
}

// The message about one map runs an event loop, in which another window or run may delete the maps still to come.
TEST_F(VectorEngineJourney, AnOverlayMapDeletedWhileAFailedOneIsNamedIsPassedOver) {
    UseVmiDoubles();
    User.Files({WriteGmfMap("bay.gmf", "title\tBay Streets\n"), WriteGmfMap("harbour.gmf", "title\tHarbour\n")});
    Run("AddGmfMaps");
    View().OpenFile(TCvnS57Map::WorldMapPath);
    // Turns the overlays off, so the restart tries neither map and the second run of EnableAll is
    // the one that meets both broken files.
    Run("EnableAll");
    Restart();
    auto& library = App().Get<TMapLibrary>();
    ASSERT_TRUE(library.FindMapByFilePath(HomePath("bay.gmf")) && library.FindMapByFilePath(HomePath("harbour.gmf")));
    WriteHomeFile("bay.gmf", "GMF\nerror\t205\n");
    WriteHomeFile("harbour.gmf", "GMF\nerror\t205\n");
    // One handler stands for one message. Whichever map is named first, both records are removed
    // before the box closes, so the command that goes on afterwards must notice that its next map
    // is gone.
    User.Handle("MessageBox", [&](QDialog& message) {
        EXPECT_TRUE(static_cast<QMessageBox&>(message).text().contains("Error opening GMF vector map:"));
        for (const char* file : {"bay.gmf", "harbour.gmf"}) {
            if (TCvnMapInfo* map = library.FindMapByFilePath(HomePath(file))) library.RemoveItem(map);
        }
        message.done(QMessageBox::Ok);
    });
    Run("EnableAll");
    EXPECT_TRUE(User.Finished()) << "the deleted map is not tried";
    EXPECT_EQ(Window().findChild<TVmiOverlay*>("VmiOverlay"), nullptr);
}

}  // namespace

TEST_F(VectorEngineJourney, WithoutTheEngineTheMessageNamesItAndTheMapStays) {
    // Once another test in the same process has made the double reachable it stays so, and the
    // absence of the engine can no longer be tried.
    if (TComponentLibrary::IsAvailable("vmi")) GTEST_SKIP() << "the engine's double was made reachable before";
    View().OpenFile(TCvnS57Map::WorldMapPath);
    User.File(WriteGmfMap("streets.gmf")).Message("libvmi.so:\n\nVMI support library not found.");
    Run("OpenVmiMap");
    EXPECT_EQ(View().GetMapFileName(), TCvnS57Map::WorldMapPath);
}

TEST_F(VectorEngineJourney, AGmfMapOpensFromTheLibraryPansZoomsConvertsPrintsAndExports) {
    const TCvnMapInfo& record = ImportMap();
    // The name is the file name, two spaces and the title line of the map; the text3 line becomes
    // the information text.
    EXPECT_EQ(record.Name, "streets.gmf  Test Streets");
    EXPECT_EQ(record.InfoText, "Roads and parks");
    // Added with the other maps, it goes to the folder of its kind too.
    User.Files({WriteGmfMap("harbour.gmf")});
    Run("AddMapFiles");
    const TCvnMapInfo* added = App().Get<TMapLibrary>().FindMapByFilePath(HomePath("harbour.gmf"));
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(App().Get<TMapLibrary>().PathOf(added).startsWith("\\GMF Vector Maps\\"));
    App().Get<TMapOpener>().OpenLibraryMap(record);
    auto* chart = View().HostAs<TCvnS57Map>();
    ASSERT_TRUE(chart && chart->Gmf());
    EXPECT_TRUE(Window().windowTitle().contains(" - GMF Map")) << Window().windowTitle().toStdString();
    View().SetVectorScale(400'000);
    View().CenterOn({50.5, 10.5});
    Settle();
    const QImage shown = Screenshot(Window(), "gmf_map");
    const QImage frame = View().grab().toImage();
    // The fixture's road runs along latitude 50.5, so this point west of the centre lies on it;
    // the park covers the point south of the centre.
    const auto road = View().LatLonToScreen({50.5, 10.3});
    ASSERT_TRUE(road);
    EXPECT_TRUE(ShowsNear(frame, *road, Road));
    EXPECT_TRUE(ShowsNear(frame, *View().LatLonToScreen({50.4, 10.5}), Park));
    const TLatLong back = View().ScreenToLatLon(*road);
    // A pixel at this scale covers roughly a thousandth of a degree, so agreement to a millionth
    // requires that the screen point keeps its fractions and is not rounded to whole pixels on the
    // way.
    EXPECT_NEAR(back.Latitude, 50.5, 1e-6);
    EXPECT_NEAR(back.Longitude, 10.3, 1e-6);

    View().Pan(TPanDirection::East, TPanStep::Step);
    View().ZoomIn();
    Settle();
    EXPECT_NEAR(View().GetVectorScale(), 200'000, 1);
    EXPECT_GT(View().GetCenter().Longitude, 10.5);
    const QImage moved = View().grab().toImage();
    EXPECT_TRUE(ShowsNear(moved, *View().LatLonToScreen({50.5, View().GetCenter().Longitude}), Road));

    const QString cx4 = HomePath("gmf.cx4");
    User.File(cx4);
    Run("ExportMap");
    const QString png = HomePath("gmf.png");
    Probe({"render", cx4, png});
    const QImage exported(png);
    ASSERT_FALSE(exported.isNull());
    EXPECT_TRUE(ShowsRoad(exported));

    const QString pdf = HomePath("gmf.pdf");
    User.Accept("VectorPrintDlg", [](QDialog& dialog) {
        auto& printers = Child<QComboBox>(dialog, "PrinterComboBox");
        // The last entry of the printers writes to a file, whose name is queued below. Setting the
        // index from code does not emit activated, which Qt keeps for choices by the user, so it
        // is emitted by hand for the dialog to react.
        printers.setCurrentIndex(printers.count() - 1);
        emit printers.activated(printers.currentIndex());
    });
    User.File(pdf);
    Run("Print");
    // Without an output name pdftoppm writes the picture to standard output, from which it is
    // loaded; 100 dots per inch leave the road wide enough for the 200 pixels that ShowsRoad asks
    // for.
    const QImage page = QImage::fromData(RunTool("pdftoppm", {"-r", "100", pdf}));
    EXPECT_TRUE(ShowsRoad(page)) << "on paper";
    (void)shown;
}

// A map that fails to open is named, and the maps chosen after it are added; Cancel at the question about a map of
// the same name ends the import.
TEST_F(VectorEngineJourney, AGmfMapThatFailsToImportIsNamedAndTheOthersAreAdded) {
    UseVmiDoubles();
    const QString broken = WriteHomeFile("broken.gmf", "GMF\nerror\t205\n");
    const QString streets = WriteGmfMap("streets.gmf");
    User.Files({broken, streets, WriteGmfMap("harbour.gmf")}).Message("Error importing GMF vector map:\n\n");
    Run("AddGmfMaps");
    EXPECT_TRUE(User.Finished());
    auto& library = App().Get<TMapLibrary>();
    EXPECT_EQ(library.FindMapByFilePath(broken), nullptr);
    EXPECT_NE(library.FindMapByFilePath(streets), nullptr);
    EXPECT_NE(library.FindMapByFilePath(HomePath("harbour.gmf")), nullptr);

    // The same file name in another folder, which raises the question about replacing. As the path
    // differs, the lookup by path can tell whether the record was replaced.
    const QString again = WriteGmfMap("again/streets.gmf");
    User.Files({again, WriteGmfMap("marina.gmf")}).Message("Replace existing map named:", QMessageBox::Cancel);
    Run("AddGmfMaps");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(library.FindMapByFilePath(again), nullptr);
    EXPECT_EQ(library.FindMapByFilePath(HomePath("marina.gmf")), nullptr) << "the import ended at the Cancel";
}

TEST_F(VectorEngineJourney, AMapThatFailsToOpenLeavesTheOpenOne) {
    UseVmiDoubles();
    View().OpenFile(TCvnS57Map::WorldMapPath);
    // The file is refused while the world map is shown. The name read afterwards is still the
    // world map's, so the view may give up its map only once the new one has opened.
    User.File(WriteHomeFile("broken.gmf", "GMF\nerror\t205\n")).Message("Error opening GMF vector map:");
    Run("OpenVmiMap");
    EXPECT_EQ(View().GetMapFileName(), TCvnS57Map::WorldMapPath);
}

TEST_F(VectorEngineJourney, TheDataSetDecidesWhichLandmarksShow) {
    UseVmiDoubles();
    // The data set's choices apply beside a configuration.
    QDir().mkpath(HomePath("Config"));
    TCvnMapLayers configuration;
    // A configuration that knows one road layer and no landmark. It lies in the Config folder
    // while the map is opened, and must not change what the data set decides.
    configuration.AddLayer({.Name = "\\USA\\Roads\\Local Roads"});
    configuration.SaveToFile(HomePath("Config/all.cvc"));
    // The last line gives the corners of an area as latitude and longitude in turn: a rectangle
    // from 50.6 to 50.7 north and from 10.85 to 10.95 east.
    User.File(WriteGmfMap("canada.gmf",
                          "dataset\t2\t1\n"
                          "layer\t\\Canada\\Landmarks\\Library\t0x0000FF\n"
                          "area\t50.6\t10.85\t50.7\t10.85\t50.7\t10.95\t50.6\t10.95\n"));
    Run("OpenVmiMap");
    View().SetVectorScale(400'000);
    View().CenterOn({50.5, 10.5});
    Settle();
    // The layer's 0x0000FF is red here: the fixture's number holds red in its lowest byte, while
    // qRgb takes red first.
    const QRgb library = qRgb(0xFF, 0, 0);
    const QPointF place = *View().LatLonToScreen({50.65, 10.9});
    EXPECT_TRUE(ShowsNear(View().grab().toImage(), place, library)) << "every layer shows at first";
    User.Accept("GmfDataSetDialog", [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "GMF Map Configuration");
        Screenshot(dialog, "gmf_data_set_dialog");
        Child<QCheckBox>(dialog, "OverrideLandmarks").setChecked(true);
    });
    Run("GmfMapSettings");
    Settle();
    EXPECT_FALSE(ShowsNear(View().grab().toImage(), place, library)) << "libraries are not among Canada's landmarks";
}

TEST_F(VectorEngineJourney, WithAutomaticQueryTheChartQueryOpensWhereThePointerRests) {
    UseVmiDoubles();
    User.File(WriteGmfMap("canada.gmf", "dataset\t2\t1\n"));
    Run("OpenVmiMap");
    View().SetVectorScale(400'000);
    View().CenterOn({50.5, 10.5});
    Settle();
    using namespace std::chrono_literals;
    // Stands in for real time, so the two seconds of rest pass at once. It is put in place before
    // the pointer first moves.
    TManualClock clock;
    // Moves the pointer to a position, lets two seconds pass and returns the query form, or null
    // if there is none. A form may also exist and be hidden, hence the callers test both.
    const auto rest = [&](const TLatLong& position) {
        MoveMouse(View(), View().LatLonToScreen(position)->toPoint());
        clock.Advance(2s);
        Settle();
        return Window().findChild<QWidget*>("S57QueryForm");
    };
    QWidget* query = rest({50.52, 10.48});
    ASSERT_TRUE(query && query->isVisible()) << "on at first, as the data set's box is";
    EXPECT_TRUE(Child<QLabel>(*query, "LocationInfoLabel").text().contains("50")) << "it tells where";
    query->close();
    Settle();

    User.Accept("GmfDataSetDialog", [](QDialog& dialog) {
        auto& box = Child<QCheckBox>(dialog, "AutoQuery");
        EXPECT_TRUE(box.isChecked());
        box.setChecked(false);
    });
    Run("GmfMapSettings");
    EXPECT_TRUE(User.Finished());
    query = rest({50.48, 10.52});
    EXPECT_FALSE(query && query->isVisible()) << "off, the pointer at rest asks nothing";
}

TEST_F(VectorEngineJourney, AGmfMapThatTakesThePlaceOfAnotherOfItsDataSetStartsWhereThatOneWasLeft) {
    UseVmiDoubles();
    User.File(WriteGmfMap("first.gmf", "dataset\t2\t1\n"));
    Run("OpenVmiMap");
    View().SetVectorScale(400'000);
    View().CenterOn({50.55, 10.45});
    Settle();
    User.File(WriteGmfMap("second.gmf", "dataset\t2\t1\n"));
    Run("OpenVmiMap");
    Settle();
    EXPECT_TRUE(View().GetMapFileName().endsWith("second.gmf"));
    EXPECT_NEAR(View().GetCenter().Latitude, 50.55, 1e-3);
    EXPECT_NEAR(View().GetCenter().Longitude, 10.45, 1e-3);
}

TEST_F(VectorEngineJourney, ABoatThatLeavesTheChartWaitsForTheLayersWindowOfItsOverlayToClose) {
    using namespace std::chrono_literals;
    REQUIRE_SAMPLES();
    ImportMap();
    TManualClock clock;
    TSimulatedNmeaReceiver device;
    device.ConnectTo(App().Get<TGpsReceiver>());
    // The view must follow the boat, or the report below would leave the chart in place for
    // another reason than the open window.
    ASSERT_TRUE(App().Commands.Find("CenterGps")->isChecked());
    // Only a switch brings another map for the boat.
    Run("Autoload");
    const auto overlay = [this] { return Window().findChild<TVmiOverlay*>("VmiOverlay"); };
    const QString chart = SamplePath("bsb/SanDiego_2.KAP");
    View().OpenFile(chart);
    User.Accept("SelectOverlayDialog", [](QDialog& dialog) {
        Child<QTreeWidget>(dialog, "OverlayList").topLevelItem(0)->setCheckState(0, Qt::Checked);
    });
    Run("VectorOverlays");
    ASSERT_NE(overlay(), nullptr);
    User.Accept("MapLayersWindow", [&](QDialog& dialog) {
        // Far from the chart: the world map would take its place, and the overlay whose layers are shown would go.
        clock.Advance(10min);
        device.Report({-33.9, 18.4}, 10, 90);
        Settle();
        clock.Advance(1s);
        Settle();
        EXPECT_EQ(View().GetMapFileName(), chart) << "the chart stays while the window is up";
        EXPECT_NE(overlay(), nullptr);
        Screenshot(dialog, "layers_while_the_boat_leaves");
    });
    Run("MapLayers");
    // Closing the window does not change the map at once; the waiting change is made when the
    // clock has moved on by a second and the events have run.
    EXPECT_EQ(View().GetMapFileName(), chart);
    clock.Advance(1s);
    Settle();
    EXPECT_EQ(View().GetMapFileName(), TCvnS57Map::WorldMapPath) << "the boat's map comes once the window is closed";
    // The overlay was chosen over a raster chart and the world map is a vector map, so it goes
    // with the change, as the next test shows for maps opened directly.
    EXPECT_EQ(overlay(), nullptr);
    Screenshot(Window(), "world_after_layers");
}

TEST_F(VectorEngineJourney, OverlaysGoOffWhenARasterMapIsEnteredOrLeft) {
    REQUIRE_SAMPLES();
    ImportMap();
    const auto overlay = [this] { return Window().findChild<TVmiOverlay*>("VmiOverlay"); };
    const auto chooseOverlay = [this] {
        User.Accept("SelectOverlayDialog", [](QDialog& dialog) {
            Child<QTreeWidget>(dialog, "OverlayList").topLevelItem(0)->setCheckState(0, Qt::Checked);
        });
        Run("VectorOverlays");
    };
    View().OpenFile(TCvnS57Map::WorldMapPath);
    chooseOverlay();
    ASSERT_NE(overlay(), nullptr);
    View().OpenFile(SamplePath("bsb/SanDiego_2.KAP"));
    EXPECT_EQ(overlay(), nullptr);
    chooseOverlay();
    ASSERT_NE(overlay(), nullptr);
    // Raster to raster keeps the overlay, while a change between a raster and a vector map removes
    // it in either direction. The test goes from world to raster, raster to raster and raster to
    // world.
    View().OpenFile(SamplePath("bsb/14988_2.KAP"));
    EXPECT_NE(overlay(), nullptr) << "between two raster maps they stay";
    View().OpenFile(TCvnS57Map::WorldMapPath);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(User.Finished());
}

TEST_F(VectorEngineJourney, AGmfMapIsAnOverlayWhoseLayersAreListed) {
    ImportMap();
    View().OpenFile(TCvnS57Map::WorldMapPath);
    View().SetVectorScale(400'000);
    View().CenterOn({50.5, 10.5});
    User.Accept("SelectOverlayDialog", [](QDialog& dialog) {
        auto& list = Child<QTreeWidget>(dialog, "OverlayList");
        ASSERT_EQ(list.topLevelItemCount(), 1);
        list.topLevelItem(0)->setCheckState(0, Qt::Checked);
    });
    Run("VectorOverlays");
    auto* overlay = Window().findChild<TVmiOverlay*>("VmiOverlay");
    ASSERT_NE(overlay, nullptr);
    Settle();
    Screenshot(Window(), "gmf_overlay");
    EXPECT_TRUE(ShowsNear(View().grab().toImage(), *View().LatLonToScreen({50.5, 10.3}), Road));

    User.Accept("MapLayersWindow", [](QDialog& dialog) {
        auto& folders = Child<QTreeWidget>(dialog, "LayerFolders");
        // A layer's path is split into folders and a last part: Roads is found at any depth of the
        // tree, and Local Roads is the entry in its list. value(0) gives null when nothing
        // matches, which the assertion then reports.
        QTreeWidgetItem* roads = folders.findItems("Roads", Qt::MatchRecursive).value(0);
        ASSERT_NE(roads, nullptr);
        folders.setCurrentItem(roads);
        auto& list = Child<QListWidget>(dialog, "LayerList");
        ASSERT_EQ(list.count(), 1);
        EXPECT_EQ(list.item(0)->text(), "Local Roads");
        list.item(0)->setCheckState(Qt::Unchecked);
        Screenshot(dialog, "gmf_map_layers");
    });
    Run("MapLayers");
    Settle();
    EXPECT_FALSE(ShowsNear(View().grab().toImage(), *View().LatLonToScreen({50.5, 10.3}), Road));

    // Hiding gives up the engine and showing creates another, so a pointer to the engine must not
    // be kept across SetVisible; the overlay object itself remains.
    overlay->SetVisible(false);
    EXPECT_EQ(overlay->Engine(), nullptr);
    overlay->SetVisible(true);
    ASSERT_NE(overlay->Engine(), nullptr);
    EXPECT_TRUE(overlay->Engine()->IsOpen()) << "a fresh engine opens the map again";

    User.Accept("SelectOverlayDialog", [](QDialog& dialog) {
        auto& list = Child<QTreeWidget>(dialog, "OverlayList");
        EXPECT_EQ(list.topLevelItem(0)->checkState(0), Qt::Checked);
        list.topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    });
    Run("VectorOverlays");
    EXPECT_EQ(Window().findChild<TVmiOverlay*>("VmiOverlay"), nullptr);
}

TEST_F(VectorEngineJourney, TheLayerListShowsTheOverlayStateAndADoubleClickHidesALayer) {
    ImportMap();
    View().OpenFile(TCvnS57Map::WorldMapPath);
    View().SetVectorScale(400'000);
    View().CenterOn({50.5, 10.5});
    User.Accept("SelectOverlayDialog", [](QDialog& dialog) {
        Child<QTreeWidget>(dialog, "OverlayList").topLevelItem(0)->setCheckState(0, Qt::Checked);
    });
    Run("VectorOverlays");
    auto* overlay = Window().findChild<TVmiOverlay*>("VmiOverlay");
    ASSERT_NE(overlay, nullptr);
    TCvnMapLayers& layers = overlay->Layers();
    User.Accept("MapLayersWindow", [&layers](QDialog& dialog) {
        auto& folders = Child<QTreeWidget>(dialog, "LayerFolders");
        folders.setCurrentItem(folders.findItems("Roads", Qt::MatchRecursive).value(0));
        auto& list = Child<QListWidget>(dialog, "LayerList");
        ASSERT_EQ(list.count(), 1);
        const auto picture = [&] { return list.item(0)->icon().pixmap(36, 16).toImage(); };
        list.setCurrentRow(0);
        auto& overlayBox = Child<QCheckBox>(dialog, "DisplayAsOverlay");
        // Set to false first, whatever the start was, so that the picture kept has a known state
        // and the tick after it is a real change.
        overlayBox.setChecked(false);
        const QImage shown = picture();
        overlayBox.setChecked(true);
        EXPECT_NE(picture(), shown) << "the list tells a layer shown as overlay";
        // A typed detail is read by every update that Auto Update makes.
        Child<QCheckBox>(dialog, "AutoUpdate").setChecked(true);
        Child<QDoubleSpinBox>(dialog, "DetailFactor").setValue(500);
        Child<QCheckBox>(dialog, "GreyScaleMap").toggle();
        // The 500 typed as detail arrives as 100, its upper limit. The toggle of the grey scale
        // made the update that read the detail along with it; the second toggle puts the grey
        // scale back as it was.
        EXPECT_EQ(layers.DetailFactor, 100);
        Child<QCheckBox>(dialog, "GreyScaleMap").toggle();
        Child<QTabWidget>(dialog, "MapLayerPages").setCurrentIndex(1);
        const QPoint name = list.visualItemRect(list.item(0)).center();
        // As a user's double click comes: a click, then the second press.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, name);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, name);
        EXPECT_EQ(list.item(0)->checkState(), Qt::Unchecked);
        EXPECT_FALSE(Child<QCheckBox>(dialog, "DisplayLayer").isChecked());
        EXPECT_NE(picture(), shown);
    });
    Run("MapLayers");
    for (const auto& layer : layers.Layers()) {
        EXPECT_FALSE(layer->Name.endsWith("Local Roads") && layer->Display);
    }
    Settle();
    EXPECT_FALSE(ShowsNear(View().grab().toImage(), *View().LatLonToScreen({50.5, 10.3}), Road));
}

// The layers window of an overlay comes back as it was left, with Auto Update on and the folder and layer chosen; and
// Save As, before any update, writes the detail within its limits.
TEST_F(VectorEngineJourney, TheLayersWindowComesBackAsItWasLeftAndSavesTheDetailWithinItsLimits) {
    ImportMap();
    View().OpenFile(TCvnS57Map::WorldMapPath);
    View().SetVectorScale(400'000);
    View().CenterOn({50.5, 10.5});
    User.Accept("SelectOverlayDialog", [](QDialog& dialog) {
        Child<QTreeWidget>(dialog, "OverlayList").topLevelItem(0)->setCheckState(0, Qt::Checked);
    });
    Run("VectorOverlays");
    ASSERT_NE(Window().findChild<TVmiOverlay*>("VmiOverlay"), nullptr);
    const QString saved = HomePath("saved.cvc");
    User.Accept("MapLayersWindow", [&](QDialog& dialog) {
        // Both values lie outside the limits: 500 is brought down to 100 and 0.01 up to 0.1, as
        // read back from the file. Auto Update is ticked only after the saving, so the saving
        // itself must apply the limits.
        Child<QDoubleSpinBox>(dialog, "DetailFactor").setValue(500);
        Child<QDoubleSpinBox>(dialog, "DetailSize").setValue(0.01);
        User.File(saved);
        Press(dialog, "SaveAsButton");
        TVmiScaleConfig file;
        file.LoadFromFile(saved);
        EXPECT_EQ(file.DetailFactor, 100);
        EXPECT_EQ(file.DetailSize, 0.1);
        Child<QCheckBox>(dialog, "AutoUpdate").setChecked(true);
        Child<QTabWidget>(dialog, "MapLayerPages").setCurrentIndex(1);
        auto& folders = Child<QTreeWidget>(dialog, "LayerFolders");
        folders.setCurrentItem(folders.findItems("Roads", Qt::MatchRecursive).value(0));
        Child<QListWidget>(dialog, "LayerList").setCurrentRow(0);
    });
    Run("MapLayers");
    User.Accept("MapLayersWindow", [&](QDialog& dialog) {
        Screenshot(dialog, "map_layers_as_left");
        EXPECT_TRUE(Child<QCheckBox>(dialog, "AutoUpdate").isChecked());
        EXPECT_EQ(Child<QTabWidget>(dialog, "MapLayerPages").currentIndex(), 1);
        const QTreeWidgetItem* folder = Child<QTreeWidget>(dialog, "LayerFolders").currentItem();
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->text(0), "Roads");
        const auto selected = Child<QListWidget>(dialog, "LayerList").selectedItems();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.front()->text(), "Local Roads");
        EXPECT_TRUE(Child<QCheckBox>(dialog, "DisplayLayer").isEnabled());
    });
    Run("MapLayers");
    EXPECT_TRUE(User.Finished());
}

TEST_F(VectorEngineJourney, TheAddressPagesKeepTheirEditsAndTheListsSortWithoutRegardToCase) {
    ImportMap();
    // The index has the map's base name with the ending SEB and lies beside it. A city ends with
    // longitude and latitude, so fulda is at 50.6 north, 10.4 east.
    WriteHomeFile("streets.SEB",
                  "city\tGermany\tHesse\tfulda\t10.4\t50.6\n"
                  "city\tGermany\tHesse\tFrankfurt\t8.7\t50.1\n"
                  "city\tGermany\tHesse\tGiessen\t8.7\t50.6\n"
                  "city\tGermany\tHesse\tKassel\tnorth\t51.3\n");
    Run("AddressSearch");
    auto* window = Window().findChild<TVmiSearchForm*>("AddressSearchWindow");
    ASSERT_NE(window, nullptr);
    auto& pages = Child<QTabWidget>(*window, "AddressPages");
    pages.setCurrentIndex(1);
    Child<QLineEdit>(*window, "StreetStreetEdit").setText("Markt");
    Child<QLineEdit>(*window, "StreetDistrictEdit").setText("36037");
    pages.setCurrentIndex(0);
    pages.setCurrentIndex(1);
    EXPECT_EQ(Child<QLineEdit>(*window, "StreetStreetEdit").text(), "Markt");
    EXPECT_EQ(Child<QLineEdit>(*window, "StreetDistrictEdit").text(), "36037");

    pages.setCurrentIndex(0);
    Child<QLineEdit>(*window, "CityCityEdit").setText("*");
    // The record with a longitude that is no number is told of; the hits before it stay.
    User.Message("'north' is not a valid floating point value");
    Press(*window, "CitySearchButton");
    auto& hits = Child<QTreeWidget>(*window, "CityHits");
    const auto cities = [&] {
        QStringList names;
        for (int i = 0; i < hits.topLevelItemCount(); ++i) names << hits.topLevelItem(i)->text(0);
        return names;
    };
    // Without regard to case fulda stands between the two capitalised names; an order by character
    // codes would put it last, since small letters come after capitals. Kassel is missing because
    // its longitude could not be read.
    EXPECT_EQ(cities(), QStringList({"Frankfurt", "fulda", "Giessen"}));
    EXPECT_TRUE(hits.header()->isSortIndicatorShown());
    EXPECT_EQ(hits.header()->sortIndicatorOrder(), Qt::AscendingOrder);
    const auto clickCity = [&] {
        // Clicks the header a few pixels inside the first column, at half its height. The viewport
        // position allows for scrolling, so the place is right even if the columns are shifted.
        QTest::mouseClick(hits.header()->viewport(), Qt::LeftButton, {},
                          QPoint(hits.header()->sectionViewportPosition(0) + 5, hits.header()->height() / 2));
    };
    // The first click makes the city the sort column, the second turns the order round.
    clickCity();
    EXPECT_EQ(cities(), QStringList({"Frankfurt", "fulda", "Giessen"}));
    clickCity();
    EXPECT_EQ(cities(), QStringList({"Giessen", "fulda", "Frankfurt"}));
    EXPECT_EQ(hits.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    window->close();
    Settle();
}

TEST_F(VectorEngineJourney, AnAddressIsFoundAndShown) {
    ImportMap();
    WriteHomeFile("streets.SEB",
                  "city\tGermany\tHesse\tFulda\t10.4\t50.6\n"
                  "city\tGermany\tHesse\tFuldatal\t10.5\t50.7\n"
                  "road\tGermany\tHesse\tFulda\t36037\tMarkt\t10.45\t50.55\n");
    Run("AddressSearch");
    auto* window = Window().findChild<TVmiSearchForm*>("AddressSearchWindow");
    ASSERT_NE(window, nullptr);
    Child<QTabWidget>(*window, "AddressPages").setCurrentIndex(0);
    Child<QLineEdit>(*window, "CityCityEdit").setText("Fulda");
    Press(*window, "CitySearchButton");
    auto& hits = Child<QTreeWidget>(*window, "CityHits");
    // Without whole words the text also matches part of a name, so Fulda and Fuldatal are both
    // found; with the box pressed Fulda alone remains. The road record lies in Fulda too but is no
    // city hit.
    EXPECT_EQ(hits.topLevelItemCount(), 2);
    Press(*window, "CityWholeWords");
    Press(*window, "CitySearchButton");
    ASSERT_EQ(hits.topLevelItemCount(), 1);
    Screenshot(*window, "gmf_address_search");
    hits.setCurrentItem(hits.topLevelItem(0));
    // The city lies in the middle part of the view as it opened, so that showing it would leave the view where it is.
    Press(*window, "GoToButton");
    Settle();
    EXPECT_NEAR(View().GetCenter().Latitude, 50.6, 1e-3);
    EXPECT_NEAR(View().GetCenter().Longitude, 10.4, 1e-3);
    EXPECT_EQ(View().GetVectorScale(), 50'000) << "the city scale";

    // A map added while the window is open is searched as well.
    WriteHomeFile("harbour.SEB", "city\tGermany\tHesse\tKassel\t9.5\t51.3\n");
    User.Files({WriteGmfMap("harbour.gmf", "title\tHarbour\n")});
    Run("AddGmfMaps");
    // The window stays open and its hit list is the same object, so the new index must be picked
    // up by the search itself and not when the window is made.
    Child<QLineEdit>(*window, "CityCityEdit").setText("Kassel");
    Press(*window, "CitySearchButton");
    EXPECT_EQ(hits.topLevelItemCount(), 1);
    window->close();
    Settle();
    EXPECT_EQ(Window().findChild<TVmiSearchForm*>("AddressSearchWindow"), nullptr);
}

TEST_F(VectorEngineJourney, AFileHandedOverByASecondStartWaitsForTheLayersWindowOfTheChart) {
    using namespace std::chrono_literals;
    UseVmiDoubles();
    TManualClock clock;
    User.File(WriteGmfMap("streets.gmf"));
    Run("OpenVmiMap");
    const QString chart = View().GetMapFileName();
    const QString other = WriteGmfMap("other.gmf");
    User.Accept("MapLayersWindow", [&](QDialog& dialog) {
        // As when the user opens a map from the file manager while the window is up.
        Window().OpenFiles({other});
        Settle();
        EXPECT_EQ(View().GetMapFileName(), chart) << "the chart stays while its layers are edited";
        Child<QCheckBox>(dialog, "AutoUpdate").setChecked(true);
        Child<QCheckBox>(dialog, "GreyScaleMap").toggle();
        Screenshot(dialog, "layers_while_a_file_waits");
    });
    Run("MapLayers");
    EXPECT_EQ(View().GetMapFileName(), chart);
    // The waiting file is taken up by the clock, as the boat's map was; until the second has
    // passed the chart is still shown.
    clock.Advance(1s);
    Settle();
    EXPECT_EQ(View().GetMapFileName(), other) << "the file opens once the window is closed";
}

TEST_F(VectorEngineJourney, TheChartSettingsOutliveTheirChart) {
    UseVmiDoubles();
    const QString chart = WriteGmfMap("canada.gmf", "dataset\t2\t1\n");
    // A map taken away by a path that does not wait: the windows edit copies and write them back to no other map.
    const auto replaceShown = [this] {
        // Opening on the view replaces the map even with a window up, where Window().OpenFiles
        // would wait. The assertion makes sure that the chart is really gone before the edits
        // follow.
        View().OpenFile(TCvnS57Map::WorldMapPath);
        Settle();
        ASSERT_EQ(View().GetMapFileName(), TCvnS57Map::WorldMapPath);
    };
    for (const auto& [command, window] :
         {std::pair{"MapLayers", "MapLayersWindow"}, std::pair{"GmfMapSettings", "GmfDataSetDialog"}}) {
        SCOPED_TRACE(command);
        View().OpenFile(chart);
        User.Accept(window, [&](QDialog& dialog) {
            replaceShown();
            // Tells the two dialogs apart. The layers window has this box, and ticking it makes
            // the toggle apply while the chart is already gone; the data set's dialog lacks it and
            // gets a change of its own.
            if (auto* autoUpdate = dialog.findChild<QCheckBox*>("AutoUpdate")) {
                autoUpdate->setChecked(true);
                Child<QCheckBox>(dialog, "GreyScaleMap").toggle();
            } else {
                Child<QCheckBox>(dialog, "OverrideLandmarks").toggle();
            }
        });
        Run(command);
        EXPECT_TRUE(User.Finished());
        EXPECT_EQ(View().GetMapFileName(), TCvnS57Map::WorldMapPath);
    }
}

// Return in a field searches as the Search button does; with no search index in the library the search says so, where
// an empty list would say nothing.
TEST_F(VectorEngineJourney, ReturnSearchesAndASearchWithoutIndexesSaysSo) {
    Run("AddressSearch");
    // A QPointer, because Return in a dialog may also press a button that closes it; a window
    // deleted that way is seen as null further down.
    const QPointer<TVmiSearchForm> window = Window().findChild<TVmiSearchForm*>("AddressSearchWindow");
    ASSERT_NE(window, nullptr);
    for (const char* field : {"CityCityEdit", "StreetStreetEdit"}) {
        SCOPED_TRACE(field);
        Child<QTabWidget>(*window, "AddressPages").setCurrentIndex(QString(field).startsWith("City") ? 0 : 1);
        auto& edit = Child<QLineEdit>(*window, field);
        edit.setText("Paris");
        User.Message("no street map in the map library has a search index");
        QTest::keyClick(&edit, Qt::Key_Return);
        EXPECT_TRUE(User.Finished());
        // Runs pending events first, so that a window closed by the key is really deleted by now
        // and the check after it sees that.
        Settle();
        ASSERT_TRUE(window) << "Return searched, and closed nothing";
    }
    window->close();
    Settle();
}
