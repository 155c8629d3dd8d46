/*
 * Drives the map import commands from end to end and checks what reaches the library, the map view
 * and the marine facilities window. A journey queues its answers to the coming dialogs on User,
 * runs a command by its id, and then looks at the results; answers have to be queued before the
 * command that raises the dialogs. Handlers work on the real dialog and pass findings out through
 * variables captured by reference. Where a dialog raises another one, the handler holds a
 * TDialogScript of its own for the inner one. Charts come from the sample folder, while records,
 * facility lists and settings are written under the journey's home folder.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "app/maps/map_opener.h"
#include "core/ui/library_browser.h"
#include "core/units/display_settings.h"
#include "geodesy/datums/datum_registry.h"
#include "geodesy/ui/datum_dialog.h"
#include "gps/gps_receiver.h"
#include "maplibrary/import/ui/drg_import_dialog.h"
#include "maplibrary/import/ui/import_map_dialog.h"
#include "maplibrary/import/ui/world_file_grid_dialog.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_panel.h"
#include "maplibrary/ui/library_window.h"
#include "mapview/map_view.h"
#include "mapview/objects/map_object.h"
#include "mapview/objects/object_layer.h"
#include "platform/byte_stream.h"
#include "platform/paths.h"
#include "raster/bsb/ui/marine_window.h"
#include "support/app/journey.h"

namespace {

/// An older-generation record of a Mercator map of 1000 x 800 pixels between 9 and 10 degrees north, 0 and 1 east.
QByteArray LegacyRecord(const QByteArray& name, const QByteArray& image) {
    // The record has a fixed size of 1024 bytes, zero wherever nothing is put. Each put overwrites
    // as many bytes as it writes, so the length holds as long as a value ends inside the record.
    QByteArray record(1024, 0);
    const auto put = [&](int at, const ByteWriter& out) { record.replace(at, out.Size(), out.Data()); };
    // Texts are stored as one length byte followed by the characters. The image path starts at 2
    // and the name at 131, which leaves the path 128 bytes; a longer one would have its tail
    // overwritten by the name, as the name is written later.
    const auto text = [&](int at, const QByteArray& value) { put(at, ByteWriter().U8(value.size()).Bytes(value)); };
    text(2, image);
    text(131, name);
    put(294, ByteWriter().I16(1));
    // Pixel rows count upwards from the south here: y 800 belongs to latitude 10 and y 0 to
    // latitude 9. The locations give latitude first.
    const double pixels[3][2] = {{0, 800}, {1000, 800}, {0, 0}};
    const double locations[3][2] = {{10, 0}, {10, 1}, {9, 0}};
    for (int i = 0; i < 3; ++i) {
        // A pixel entry takes 1 + 8 + 8 = 17 bytes, so the three start at 494, 511 and 528 and end
        // where the locations begin, at 545. A location takes 16 bytes, which puts those at 545,
        // 561 and 577.
        put(494 + 17 * i, ByteWriter().U8(0).F64(pixels[i][0]).F64(pixels[i][1]));
        put(545 + 16 * i, ByteWriter().F64(locations[i][0]).F64(locations[i][1]));
    }
    put(723, ByteWriter().I32(1000).I32(800));
    return record;
}

// Gives the journeys short access to the library and the map view, both looked up in the running
// application at each call.
class MapImportJourney : public Journey {
protected:
    TMapLibrary& Library() { return App().Get<TMapLibrary>(); }
    TCvnMap& View() { return App().Get<TCvnMap>(); }
};

TEST_F(MapImportJourney, ChartsOfAFolderAreImportedUnderBsbAndOpen) {
    REQUIRE_SAMPLES();
    int listed = 0;
    User.Accept("ImportMapDlg", [&](QDialog& dialog) {
        auto& import = static_cast<TImportMapDlg&>(dialog);
        import.ScanFolder(SamplePath("bsb"));
        // Counted inside the handler, while the dialog exists, and checked after the command has
        // returned.
        listed = import.RowCount();
        auto* list = import.findChild<QTreeWidget*>("MapList");
        // Two charts are selected out of a folder that lists at least six, so the count of before
        // + 2 further down also shows that unselected charts are left alone.
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QString file = list->topLevelItem(i)->text(0);
            list->topLevelItem(i)->setSelected(file == "11361_4.KAP" || file == "SanDiego_2.KAP");
        }
        auto* tree = import.findChild<QTreeView*>("FolderTree");
        // Scanning a folder from the program must also move the folder tree to it.
        EXPECT_EQ(tree->currentIndex().data().toString(), "bsb");
        Screenshot(dialog, "import_bsb_charts");
    });
    // The library need not be empty at the start, so the import is measured as a difference.
    const std::size_t before = Library().ItemCount();
    Run("ImportBsbCharts");
    ASSERT_TRUE(User.Finished());
    EXPECT_GE(listed, 6);
    ASSERT_EQ(Library().ItemCount(), before + 2);
    TCvnMapInfo* chart = Library().FindMapByFileName("11361_4.KAP");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Name, "11361_4  HEAD OF PASSES");
    EXPECT_TRUE(Library().PathOf(chart).contains("BSB")) << Library().PathOf(chart).toStdString();

    App().Get<TMapOpener>().OpenLibraryMap(*chart);
    EXPECT_EQ(FileNameOf(View().GetMapFileName()), "11361_4.KAP");
    Screenshot(Window(), "import_bsb_opened");

    // The folder is remembered for the next import.
    User.Reject("ImportMapDlg", [&](QDialog& dialog) {
        // Canonical paths are compared, so that a symbolic link or another spelling of the same
        // folder makes no difference.
        EXPECT_EQ(QFileInfo(static_cast<TImportMapDlg&>(dialog).LastFolder()).canonicalFilePath(),
                  QFileInfo(SamplePath("bsb")).canonicalFilePath());
    });
    Run("ImportBsbCharts");
}

TEST_F(MapImportJourney, WorldFileImagesAreImportedUnderDrgWithTheirGrid) {
    REQUIRE_SAMPLES();
    int asked = 0;
    User.Accept("ImportDRGDlg", [&](QDialog& dialog) {
        auto& import = static_cast<TImportDRGDlg&>(dialog);
        // The picture scan and the TIFF scan each ask once, and take the answer for all their files.
        TDialogScript user;
        // Both answers must be queued before ListFolder, because the scans ask their questions
        // while it runs. The counter then proves that two questions were asked, rather than one
        // for each file or a single one for the folder.
        for (int scan = 0; scan < 2; ++scan) {
            user.Accept("TFWInfoForm", [&](QDialog& grid) {
                ++asked;
                auto& form = static_cast<TTFWInfoForm&>(grid);
                form.SelectGrid(4);
                // The zone given here is read back from the imported sheet's projection below,
                // which shows that the answer reached the map record.
                form.SetZone(18, false);
                Screenshot(grid, "world_file_grid");
            });
        }
        import.ListFolder(SamplePath("worldfile"));
        // A failed ASSERT in a handler leaves the handler alone; the journey goes on to the checks
        // after Run.
        ASSERT_EQ(import.RowCount(), 2);
        import.findChild<QTreeWidget*>("ListView")->selectAll();
        Screenshot(dialog, "import_drg");
    });
    const std::size_t before = Library().ItemCount();
    Run("ImportDrgCharts");
    ASSERT_TRUE(User.Finished());
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(Library().ItemCount(), before + 2);
    TCvnMapInfo* sheet = Library().FindMapByFileName("o39075g2.tif");
    ASSERT_NE(sheet, nullptr);
    // Dropping the last section removes the map's own name: a path of the form \DRG\name becomes
    // \DRG.
    EXPECT_EQ(Library().PathOf(sheet).section('\\', 0, -2), "\\DRG");
    EXPECT_EQ(sheet->Projection()->Params().Zone, 18);
    // The world file gives the centres of the pixels, so the outer corners of the sheet lie half a pixel beyond.
    for (const QJsonValue corner : ReadSampleJson("worldfile/expected.json")["o39075g2.tif"]["corners"].toArray()) {
        // The expected positions are stored as latitude, then longitude, in WGS 84, while the
        // sheet has its own grid; the comparison therefore covers the datum shift as well as the
        // projection.
        const TDoublePoint pixel = sheet->LatLonToPixel({corner["wgs84"][0].toDouble(), corner["wgs84"][1].toDouble()});
        // The tolerance is a tenth of the half pixel between a pixel's centre and its edge, so
        // mixing up the two would fail here.
        EXPECT_NEAR(pixel.X, corner["x"].toDouble(), 0.05);
        EXPECT_NEAR(pixel.Y, corner["y"].toDouble(), 0.05);
    }
    App().Get<TMapOpener>().OpenLibraryMap(*sheet);
    EXPECT_EQ(FileNameOf(View().GetMapFileName()), "o39075g2.tif");
}

TEST_F(MapImportJourney, APictureOpenedBeforeItWasImportedWithItsGridOpensPlacedFromTheLibrary) {
    REQUIRE_SAMPLES();
    // The grid is asked for, and not given.
    User.File(SamplePath("worldfile/drg.png")).Reject("TFWInfoForm").Message("no grid was given");
    Run("OpenMapFile");
    // Declining the grid must not stop the picture from opening; it is shown without positions.
    ASSERT_EQ(FileNameOf(View().GetMapFileName()), "drg.png");
    ASSERT_FALSE(View().TellsPositions()) << "a world file alone names no grid";
    User.Accept("ImportDRGDlg", [&](QDialog& dialog) {
        auto& import = static_cast<TImportDRGDlg&>(dialog);
        TDialogScript user;
        // The same folder raises the same two questions as in the journey above, one from each
        // scan.
        for (int scan = 0; scan < 2; ++scan) {
            user.Accept("TFWInfoForm", [&](QDialog& grid) {
                auto& form = static_cast<TTFWInfoForm&>(grid);
                form.SelectGrid(4);
                form.SetZone(18, false);
            });
        }
        import.ListFolder(SamplePath("worldfile"));
        import.findChild<QTreeWidget*>("ListView")->selectAll();
    });
    Run("ImportDrgCharts");
    ASSERT_TRUE(User.Finished());
    TCvnMapInfo* picture = Library().FindMapByFileName("drg.png");
    ASSERT_NE(picture, nullptr);

    // Opened from the library, the same picture now has its place.
    Run("MapLibrary");
    // The signal is emitted by the journey itself, so whatever is connected to it runs as if the
    // user had activated the item.
    emit App().Get<TCvnLibForm>().Panel().Browser().ItemActivated(picture);
    Settle();
    ASSERT_EQ(FileNameOf(View().GetMapFileName()), "drg.png");
    EXPECT_TRUE(View().TellsPositions());
    EXPECT_FALSE(Window().windowTitle().contains("the map has no position")) << Window().windowTitle().toStdString();
    // The fifth entry of the expected points is used, a single point being enough to show that the
    // picture is now placed.
    const QJsonValue middle = ReadSampleJson("worldfile/expected.json")["drg.png"]["corners"][4];
    const TLatLong expected{middle["wgs84"][0].toDouble(), middle["wgs84"][1].toDouble()};
    // The record is dereferenced on the next line, so a null one has to end the journey here.
    ASSERT_NE(View().GetMapRecord(), nullptr);
    const TDoublePoint pixel = View().GetMapRecord()->LatLonToPixel(expected);
    EXPECT_NEAR(pixel.X, middle["x"].toDouble(), 0.05);
    EXPECT_NEAR(pixel.Y, middle["y"].toDouble(), 0.05);
}

TEST_F(MapImportJourney, MarineFacilitiesOfTheLibrarysChartsAreListed) {
    REQUIRE_SAMPLES();
    // The facility list lies in a MARINE folder beside the chart's own folder under BSB_ROOT. The
    // chart is linked into that layout and imported by the link's path, so that the list can be
    // found from it; the sample folder itself is left unchanged.
    const QString products = HomePath("Charts");
    ASSERT_TRUE(QDir().mkpath(products + "/BSB_ROOT/11361") && QDir().mkpath(products + "/BSB_ROOT/MARINE"));
    ASSERT_TRUE(QFile::link(SamplePath("bsb/11361_4.KAP"), products + "/BSB_ROOT/11361/11361_4.KAP"));
    QFile facilities(products + "/BSB_ROOT/MARINE/GULF.MFF");
    ASSERT_TRUE(facilities.open(QIODevice::WriteOnly));
    // Thirty-two service flags, one character each, all off. Venice Marina gets flags 7 and 8 and
    // Pilottown Dock gets flag 0. The copies matter because replace changes the array it is called
    // on.
    const QByteArray services(32, '0');
    facilities.write(
        "*Marinas of the Gulf\r\n"
        "0000101~Venice Marina~504-555-0101~29.2740~-89.3550~" +
        QByteArray(services).replace(7, 2, "11") + "~0\r\n0000102~Pilottown Dock~504-555-0102~29.1790~-89.2590~" +
        QByteArray(services).replace(0, 1, "1") + "~0\r\n");
    // Closing writes out the buffered text before the import and the window come to read it.
    facilities.close();
    ASSERT_NE(Library().ImportMapFile(products + "/BSB_ROOT/11361/11361_4.KAP", "BSB"), nullptr);
    // The boat's position came before the window: its distances are there when it opens.
    App().Get<TGpsReceiver>().Simulate({29.25, -89.30}, 0, 0);

    Run("BsbFacilities");
    auto* window = Window().findChild<TCvnBSBMarineForm*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // With no service ticked the search leaves nothing out, so both facilities count as found.
    EXPECT_EQ(window->GetFoundFacilityCount(), 2);
    const auto& list = Child<QTreeWidget>(*window, "FacilitiesListView");
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        // Column 2 holds the distance and column 3 the bearing; both read n/a while there is no
        // position to measure from.
        EXPECT_NE(list.topLevelItem(row)->text(2), "n/a") << row;
        EXPECT_NE(list.topLevelItem(row)->text(3), "n/a") << row;
    }
    Screenshot(*window, "marine_facilities");
    // Ticking the first service is enough to run the search again. It stands for flag 0, which
    // only Pilottown Dock has.
    Child<QTreeWidget>(*window, "ServicesSearchListView").topLevelItem(0)->setCheckState(0, Qt::Checked);
    ASSERT_EQ(window->GetFoundFacilityCount(), 1);
    EXPECT_EQ(window->GetFoundFacility(0)->Name, "Pilottown Dock");
    // The command works as a switch: run while the window is visible, it hides it.
    Run("BsbFacilities");
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MapImportJourney, MarineFacilitiesAreDrawnOnTheChartWithBearingsAsTheUserChose) {
    REQUIRE_SAMPLES();
    MagneticBearings.Set(true);
    // A westerly variation is negative, and the magnetic bearing is the true one minus the
    // variation: 180 - (-2.5) = 182.5.
    UserVariation.Set(-2.5);
    const QString products = HomePath("Charts");
    ASSERT_TRUE(QDir().mkpath(products + "/BSB_ROOT/11361") && QDir().mkpath(products + "/BSB_ROOT/MARINE"));
    ASSERT_TRUE(QFile::link(SamplePath("bsb/11361_4.KAP"), products + "/BSB_ROOT/11361/11361_4.KAP"));
    WriteHomeFile("Charts/BSB_ROOT/MARINE/DELTA.MFF",
                  "*Marinas of the Delta\r\n0000101~Pilottown Dock~504-555-0102~29.1500~-89.2600~" +
                      QByteArray(32, '0').replace(0, 1, "1") + "~0\r\n");
    TCvnMapInfo* chart = Library().ImportMapFile(products + "/BSB_ROOT/11361/11361_4.KAP", "BSB");
    ASSERT_NE(chart, nullptr);
    App().Get<TMapOpener>().OpenLibraryMap(*chart);
    const TLatLong dock{29.15, -89.26};
    // Centring on the dock keeps its marker and the name beside it within the view, where the
    // pictures below are cut out.
    View().CenterOn(dock);
    Settle();

    Run("BsbFacilities");
    auto* window = Window().findChild<TCvnBSBMarineForm*>();
    ASSERT_NE(window, nullptr);
    // The reference shares the dock's longitude and lies 0.01 degrees north of it, which makes the
    // dock exactly due south.
    window->SetReferencePosition(29.16, -89.26);
    // Due south, true 180, is 182.5 magnetic with the variation 2.5 W.
    const QString bearing = Child<QTreeWidget>(*window, "FacilitiesListView").topLevelItem(0)->text(3);
    EXPECT_EQ(bearing, "182.5\u00B0 M");
    // The marker has to stay on the chart after the window is hidden; the first picture is taken
    // in that state.
    window->hide();
    Settle();

    const QPoint at = View().LatLonToScreen(dock).value().toPoint();
    // The cut-out starts 20 pixels left of and above the dock and is 160 by 40, so most of it lies
    // to the right, where the name is drawn.
    const QRect around(at - QPoint(20, 20), QSize(160, 40));
    // The dock's place is in the view's coordinates and the screenshot shows the whole window, so
    // the rectangle is moved by the view's offset within the window.
    const QImage shown =
        Screenshot(Window(), "marine_facility_on_chart").copy(around.translated(View().mapTo(&Window(), QPoint())));
    Child<QCheckBox>(*window, "CheckBox1").setChecked(false);
    Settle();
    const QImage hidden = Window().grab().toImage().copy(around.translated(View().mapTo(&Window(), QPoint())));
    // Both pictures are cut with the same rectangle and can be compared pixel by pixel. Each
    // comparison adds 0 or 1, up to 160 x 40 = 6400; the marker's drawing is the one thing the
    // switch should have changed.
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) differing += shown.pixel(x, y) != hidden.pixel(x, y);
    }
    // The marina's icon and its name beside it.
    EXPECT_GT(differing, 200);
}

TEST_F(MapImportJourney, TheChosenMarinaKeepsItsBoxedNameWhileTheUserSearchesSortsAndSails) {
    REQUIRE_SAMPLES();
    const QString products = HomePath("Charts");
    ASSERT_TRUE(QDir().mkpath(products + "/BSB_ROOT/11361") && QDir().mkpath(products + "/BSB_ROOT/MARINE"));
    ASSERT_TRUE(QFile::link(SamplePath("bsb/11361_4.KAP"), products + "/BSB_ROOT/11361/11361_4.KAP"));
    const QByteArray none(32, '0');
    WriteHomeFile("Charts/BSB_ROOT/MARINE/DELTA.MFF",
                  "*Marinas of the Delta\r\n0000101~Pilottown Dock~504-555-0102~29.1500~-89.2600~" +
                      QByteArray(none).replace(0, 1, "1") + "~0\r\n0000102~Venice Marina~504-555-0101~29.1620~" +
                      "-89.2540~" + QByteArray(none).replace(7, 1, "1") + "~0\r\n");
    TCvnMapInfo* chart = Library().ImportMapFile(products + "/BSB_ROOT/11361/11361_4.KAP", "BSB");
    ASSERT_NE(chart, nullptr);
    App().Get<TMapOpener>().OpenLibraryMap(*chart);
    // The point midway between the two marinas: 29.150 and 29.162 give 29.156, -89.260 and -89.254
    // give -89.257.
    View().CenterOn({29.156, -89.257});
    Settle();

    Run("BsbFacilities");
    auto* window = Window().findChild<TCvnBSBMarineForm*>();
    ASSERT_NE(window, nullptr);
    // Finds a marker by its caption and returns the first match, or null when there is none.
    const auto markerOf = [&](const QString& name) -> TCvnMapObject* {
        for (TCvnMapObject* object : View().MapObjects().All()) {
            if (object->Caption() == name) return object;
        }
        return nullptr;
    };
    // The pointer is kept for the whole journey, so that the later checks tell a marker that was
    // kept from one that was made anew.
    TCvnMapObject* venice = markerOf("Venice Marina");
    ASSERT_NE(venice, nullptr);
    auto& facilities = Child<QTreeWidget>(*window, "FacilitiesListView");
    // Without a match value(0) is null, which leaves no row current, and the check of the boxed
    // caption then fails.
    facilities.setCurrentItem(facilities.findItems("Venice Marina", Qt::MatchExactly).value(0));
    ASSERT_EQ(venice->CaptionStyle(), TCaptionStyle::Box);

    // A search that leaves it out hides it, the next one shows it again as it was.
    QTreeWidgetItem* gasoline = Child<QTreeWidget>(*window, "ServicesSearchListView").topLevelItem(0);
    gasoline->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(venice->Hidden());
    EXPECT_FALSE(markerOf("Pilottown Dock")->Hidden());
    gasoline->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(venice->Hidden());
    // A click on the distance column, then fixes that change the order.
    emit facilities.header()->sectionClicked(2);
    // The two fixes reverse the order by distance. From 29.17 Venice Marina is nearer, 0.008
    // degrees of latitude away against 0.020 for the dock; from 29.14 the dock is nearer, 0.010
    // against 0.022.
    window->SetReferencePosition(29.17, -89.25);
    window->SetReferencePosition(29.14, -89.26);
    // Sorting again must move rows without replacing markers; a new marker would have lost the
    // box.
    EXPECT_EQ(markerOf("Venice Marina"), venice);
    EXPECT_EQ(venice->CaptionStyle(), TCaptionStyle::Box);
    EXPECT_EQ(markerOf("Pilottown Dock")->CaptionStyle(), TCaptionStyle::Outlined);
    window->hide();
    Settle();
    Screenshot(Window(), "marine_facility_chosen");

    // A click here and setChecked below, since a click also emits clicked while setChecked emits
    // just the change of state; the markers have to follow either way.
    Child<QCheckBox>(*window, "CheckBox1").click();
    EXPECT_FALSE(window->IsShownOnMap());
    EXPECT_TRUE(venice->Hidden() && markerOf("Pilottown Dock")->Hidden());
    Child<QCheckBox>(*window, "CheckBox1").setChecked(true);
    EXPECT_TRUE(window->IsShownOnMap());
    EXPECT_FALSE(venice->Hidden());
}

TEST_F(MapImportJourney, ChoosingAMarinaMarksItWhereTheChartIsAndTheSwitchCanBeTurnedByTheProgram) {
    REQUIRE_SAMPLES();
    const QString products = HomePath("Charts");
    ASSERT_TRUE(QDir().mkpath(products + "/BSB_ROOT/11361") && QDir().mkpath(products + "/BSB_ROOT/MARINE"));
    ASSERT_TRUE(QFile::link(SamplePath("bsb/11361_4.KAP"), products + "/BSB_ROOT/11361/11361_4.KAP"));
    const QByteArray none(32, '0');
    WriteHomeFile("Charts/BSB_ROOT/MARINE/DELTA.MFF",
                  "*Marinas of the Delta\r\n0000101~Pilottown Dock~504-555-0102~29.1500~-89.2600~" +
                      QByteArray(none).replace(0, 1, "1") + "~0\r\n0000102~Venice Marina~504-555-0101~29.1750~" +
                      "-89.2500~" + QByteArray(none).replace(7, 2, "11") + "~0\r\n");
    TCvnMapInfo* chart = Library().ImportMapFile(products + "/BSB_ROOT/11361/11361_4.KAP", "BSB");
    ASSERT_NE(chart, nullptr);
    App().Get<TMapOpener>().OpenLibraryMap(*chart);
    // The centre is off both marinas, by 0.025 and 0.05 degrees of latitude, so a chart that moved
    // to a chosen marina would be noticed.
    View().CenterOn({29.125, -89.275});
    Settle();
    // Read back from the view after it has settled, so that chartStayed compares with the centre
    // the view really took.
    const TLatLong centre = View().GetCenter();

    Run("BsbFacilities");
    auto* window = Window().findChild<TCvnBSBMarineForm*>();
    ASSERT_NE(window, nullptr);
    const auto markerOf = [&](const QString& name) -> TCvnMapObject* {
        for (TCvnMapObject* object : View().MapObjects().All()) {
            if (object->Caption() == name) return object;
        }
        return nullptr;
    };
    auto& facilities = Child<QTreeWidget>(*window, "FacilitiesListView");
    // Gives the middle of a row in the viewport's coordinates, which is why the click goes to the
    // viewport and not to the list. An unknown name gives a null point, which QTest takes as the
    // middle of the widget.
    const auto rowOf = [&](const QString& name) {
        QTreeWidgetItem* item = facilities.findItems(name, Qt::MatchExactly).value(0);
        return item ? facilities.visualItemRect(item).center() : QPoint();
    };
    // Compares within 1e-9 degrees, about a tenth of a millimetre on the ground: rounding passes,
    // a shift of the chart does not.
    const auto chartStayed = [&] {
        const TLatLong now = View().GetCenter();
        return std::abs(now.Latitude - centre.Latitude) < 1e-9 && std::abs(now.Longitude - centre.Longitude) < 1e-9;
    };
    // The receiver has no fix: no distance is measured from anywhere.
    for (int row = 0; row < facilities.topLevelItemCount(); ++row) {
        EXPECT_EQ(facilities.topLevelItem(row)->text(2), "n/a") << row;
        EXPECT_EQ(facilities.topLevelItem(row)->text(3), "n/a") << row;
    }
    // A click, then the arrow key: each marina chosen is boxed on the chart, which stays where it was.
    QTest::mouseClick(facilities.viewport(), Qt::LeftButton, {}, rowOf("Venice Marina"));
    Settle();
    EXPECT_EQ(markerOf("Venice Marina")->CaptionStyle(), TCaptionStyle::Box);
    EXPECT_TRUE(chartStayed());
    // There are two rows and their order depends on the sorting, so the key is picked to lead to
    // the other one: down from the first row, up from the second.
    QTest::keyClick(&facilities, facilities.currentIndex().row() == 0 ? Qt::Key_Down : Qt::Key_Up);
    Settle();
    EXPECT_EQ(markerOf("Pilottown Dock")->CaptionStyle(), TCaptionStyle::Box);
    EXPECT_EQ(markerOf("Venice Marina")->CaptionStyle(), TCaptionStyle::Outlined);
    EXPECT_TRUE(chartStayed());
    // Chosen in the list of those found, it is chosen among all, and the chart still stays.
    auto& found = Child<QTreeWidget>(*window, "FacilitiesFoundListView");
    // Selecting in the list of found facilities must carry over to the marker, just as selecting
    // in the full list does.
    found.setCurrentItem(found.findItems("Venice Marina", Qt::MatchExactly).value(0));
    EXPECT_EQ(markerOf("Venice Marina")->CaptionStyle(), TCaptionStyle::Box);
    EXPECT_TRUE(chartStayed());
    Screenshot(Window(), "marine_facility_chosen_in_place");

    // The program may turn the switch as the user does: the box and the markers follow.
    window->SetShownOnMap(false);
    Settle();
    EXPECT_FALSE(Child<QCheckBox>(*window, "CheckBox1").isChecked());
    EXPECT_TRUE(markerOf("Venice Marina")->Hidden() && markerOf("Pilottown Dock")->Hidden());
    window->SetShownOnMap(true);
    EXPECT_FALSE(markerOf("Venice Marina")->Hidden() || markerOf("Pilottown Dock")->Hidden());
}

TEST_F(MapImportJourney, TheOlderGenerationsMapsAreImportedOnce) {
    // The index is the bare records one after the other, 1024 bytes each, with nothing before or
    // between them.
    const QString index = WriteHomeFile("Corvane2/index.cvn", LegacyRecord("Harbour", "C:\\Maps\\harbour.tif") +
                                                                  LegacyRecord("Approach", "C:\\Maps\\approach.tif"));
    const std::size_t before = Library().ItemCount();
    User.File(index);
    Run("ImportLegacyLibrary");
    ASSERT_TRUE(User.Finished());
    ASSERT_EQ(Library().ItemCount(), before + 2);
    const TFolder* folder = Library().FindFolder("\\Corvane 2");
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->HasItemNamed("Harbour") && folder->HasItemNamed("Approach"));

    // The same library again adds nothing.
    User.File(index);
    Run("ImportLegacyLibrary");
    // The total is still compared with the count from before the first import, so a duplicate from
    // the second run would show as more than two.
    EXPECT_EQ(Library().ItemCount(), before + 2);
}

TEST_F(MapImportJourney, AnOlderGenerationsMapOpensFromTheLibraryItsSettingsNameReadOnceARun) {
    QImage picture(1000, 800, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString image = HomePath("Corvane2/harbour.png");
    // Writing an empty file first creates the folder, which QImage::save does not do; the picture
    // then replaces the empty file.
    WriteHomeFile("Corvane2/harbour.png", "");
    ASSERT_TRUE(picture.save(image));
    const QString index = WriteHomeFile("Corvane2/index.cvn", LegacyRecord("Harbour", image.toUtf8()));
    const QString settings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Corvane.ini";
    // The settings path comes from the system's standard locations. It must lie under the
    // journey's home folder, both to keep the user's own settings untouched and because the next
    // line cuts that prefix off to get a relative path.
    ASSERT_TRUE(settings.startsWith(HomePath("")));
    WriteHomeFile(settings.mid(HomePath("").size()), "[Config]\nLibDir=" + HomePath("Corvane2").toUtf8() + "\n");

    // Opens the first map offered and checks the whole way. It runs twice, the second time without
    // the index file, so it must not depend on anything from the first run.
    const auto openHarbour = [&] {
        QStringList offered;
        User.Accept("SelectCvn2Dlg", [&](QDialog& dialog) {
            auto& list = Child<QTreeWidget>(dialog, "MapListView");
            for (int row = 0; row < list.topLevelItemCount(); ++row) offered << list.topLevelItem(row)->text(0);
            // With an empty list nothing is selected, and the comparison of the offered names
            // below reports the failure.
            if (!offered.isEmpty()) list.setCurrentItem(list.topLevelItem(0));
        });
        Run("OpenLegacyMap");
        EXPECT_TRUE(User.Finished()) << "no file is asked for";
        EXPECT_EQ(offered, QStringList{"Harbour"});
        EXPECT_EQ(View().GetMapFileName(), image);
    };
    openHarbour();
    // The library stays read: the index file is not read again.
    ASSERT_TRUE(QFile::remove(index));
    // Closing the map first keeps the second check honest: otherwise the file name could still be
    // the one left from the first opening.
    Run("CloseMap");
    openHarbour();
}

TEST_F(MapImportJourney, AnOlderGenerationsMapWhoseImageMovedIsLookedForInItsOldFolder) {
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString moved = HomePath("Corvane2/new/harbour.png");
    WriteHomeFile("Corvane2/new/harbour.png", "");
    ASSERT_TRUE(picture.save(moved));
    // The old folder has to exist for the file chooser to start in it, though the image is no
    // longer there; this file serves to create it.
    WriteHomeFile("Corvane2/old/readme.txt", "");
    const QString index =
        WriteHomeFile("Corvane2/index.cvn", LegacyRecord("Harbour", HomePath("Corvane2/old/harbour.png").toUtf8()));
    const QString settings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Corvane.ini";
    WriteHomeFile(settings.mid(HomePath("").size()), "[Config]\nLibDir=" + HomePath("Corvane2").toUtf8() + "\n");

    User.Accept("SelectCvn2Dlg", [](QDialog& dialog) {
        auto& list = Child<QTreeWidget>(dialog, "MapListView");
        ASSERT_EQ(list.topLevelItemCount(), 1);
        list.setCurrentItem(list.topLevelItem(0));
    });
    // The message comes first and the file chooser after it, so the answers are queued in that
    // order.
    User.Message("The map image was not found", QMessageBox::Ok);
    User.File(moved, {}, [](QDialog& dialog) {
        const auto& chooser = static_cast<QFileDialog&>(dialog);
        // The chooser starts in the folder of the path stored in the record, not in the library's
        // folder or the image's new one.
        EXPECT_EQ(chooser.directory().absolutePath(), HomePath("Corvane2/old"));
        EXPECT_EQ(chooser.windowTitle(), "Find Map Image");
    });
    Run("OpenLegacyMap");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(View().GetMapFileName(), moved);
}

}  // namespace

// A picture with only a world file: Add Map Files says which imports ask for its grid, and the question of the DRG
// import names the UTM datum that the user chose.
TEST_F(MapImportJourney, AWorldFilePictureIsReferredToTheImportsThatAskAndTheGridFollowsTheDatumChosen) {
    QImage plain(64, 48, QImage::Format_RGB32);
    plain.fill(Qt::darkCyan);
    const QString picture = HomePath("sheets/plain.tif");
    QDir().mkpath(FolderOf(picture));
    ASSERT_TRUE(plain.save(picture));
    // The six lines are the pixel width, two rotations, the negative pixel height, and the easting
    // and northing of the upper left pixel's centre. With 10 units a pixel the picture covers 640
    // by 480. Neither zone nor datum is stated, so the import has to ask.
    WriteHomeFile("sheets/plain.tfw", "10\n0\n0\n-10\n500000\n4500000\n");
    User.Files({picture}).Message("Install Maps and Data");
    Run("AddMapFiles");
    ASSERT_TRUE(User.Finished());

    const TDatum* nad27 = DatumRegistry().FindDatum("North American 1927 (Mean Con US)");
    ASSERT_NE(nad27, nullptr);
    User.Accept("ImportDRGDlg", [&](QDialog& dialog) {
        TDialogScript user;
        // One answer is enough here: the folder holds a single TIFF, while the sample folder's PNG
        // and TIFF raise a question in each scan.
        user.Accept("TFWInfoForm", [&](QDialog& grid) {
            static_cast<TTFWInfoForm&>(grid).SelectGrid(5);
            TDialogScript picker;
            // Handle leaves the closing to the handler. The datum is set before done, so that it
            // is in place when the grid dialog reads the outcome.
            picker.Handle("DatumDlg", [nad27](QDialog& datums) {
                static_cast<TDatumDlg&>(datums).SelectedDatum = nad27;
                datums.done(QDialog::Accepted);
            });
            // The picker must be ready before the press, which opens the datum dialog; the labels
            // are read once that dialog has closed.
            Press(grid, "DatumButton");
            EXPECT_EQ(Child<QComboBox>(grid, "ProjectionComboBox").currentText(), "UTM (NAD27)");
            EXPECT_EQ(Child<QLabel>(grid, "DatumLabel").text(), nad27->GetName());
            Screenshot(grid, "world_file_grid_follows_datum");
        });
        static_cast<TImportDRGDlg&>(dialog).ListFolder(FolderOf(picture));
        dialog.findChild<QTreeWidget*>("ListView")->selectAll();
    });
    Run("ImportDrgCharts");
    ASSERT_TRUE(User.Finished());
    const TCvnMapInfo* placed = Library().FindMapByFilePath(picture);
    ASSERT_NE(placed, nullptr);
    // The datum chosen in the nested dialog has to arrive in the stored map, not just in the
    // labels of the question.
    EXPECT_EQ(placed->Projection()->GetDatum().GetName(), nad27->GetName());
}
