/*
 * Drives the map view together with the windows beside it and checks which side follows the other.
 * A position sent by the traffic window or a marina double-clicked in the list can move the view,
 * a click or double click on a chart marker chooses an entry in a list, and a moved view is kept
 * in the library's record of a collection. The fixture supplies the view, the library and a chart
 * with a facilities file, and the tests act through commands, signals and mouse events. Centres
 * and screen positions are read after Settle, once the preceding moves have taken effect.
 */
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "app/maps/map_opener.h"
#include "core/geo/lat_long_box.h"
#include "libraries/waypoints/waypoint_icons.h"
#include "maplibrary/map_library.h"
#include "maprecord/map_info.h"
#include "mapview/map_view.h"
#include "marine/ais/ui/ais_dashboard.h"
#include "platform/component_library.h"
#include "raster/bsb/ui/chart_photos_window.h"
#include "raster/bsb/ui/marine_window.h"
#include "support/app/journey.h"
#include "support/charts/enc_views.h"

namespace {

/// What follows the map as the user moves it, and what the map follows in the windows beside it.
class MapFollowers : public Journey {
protected:
    TMapLibrary& Library() { return App().Get<TMapLibrary>(); }
    TCvnMap& View() { return App().Get<TCvnMap>(); }

    /// A chart of the Mississippi delta, linked under a product tree as the discs lay it down.
    TCvnMapInfo& ImportDeltaChart(const QByteArray& facilities) {
        const QString products = HomePath("Charts");
        // EXPECT rather than ASSERT here, since GoogleTest's ASSERT macros return without a value
        // and this function returns a reference.
        EXPECT_TRUE(QDir().mkpath(products + "/BSB_ROOT/11361") && QDir().mkpath(products + "/BSB_ROOT/MARINE"));
        // A link keeps the sample where it is while giving the chart a path under BSB_ROOT, next
        // to the MARINE folder that holds the facilities.
        EXPECT_TRUE(QFile::link(SamplePath("bsb/11361_4.KAP"), products + "/BSB_ROOT/11361/11361_4.KAP"));
        WriteHomeFile("Charts/BSB_ROOT/MARINE/DELTA.MFF", facilities);
        TCvnMapInfo* chart = Library().ImportMapFile(products + "/BSB_ROOT/11361/11361_4.KAP", "BSB");
        EXPECT_NE(chart, nullptr);
        return *chart;
    }

    // The tolerance of 1e-4 degrees is about 11 metres of latitude. The marinas lie 0.012 degrees
    // of latitude apart, so the check tells them from each other and from the places between them.
    void ExpectCentreNear(const TLatLong& expected, const char* why) {
        EXPECT_NEAR(View().GetCenter().Latitude, expected.Latitude, 1e-4) << why;
        EXPECT_NEAR(View().GetCenter().Longitude, expected.Longitude, 1e-4) << why;
    }
};

TEST_F(MapFollowers, AVesselShownFromTheTrafficIsBroughtIntoViewWithoutMovingAViewThatHoldsIt) {
    Run("WorldMap");
    View().SetVectorScale(5'000'000);
    View().CenterOn({50, -20});
    Settle();
    const TLatLong before = View().GetCenter();
    auto& traffic = App().Get<TAISDashFrame>();
    // The position is taken from the screen, 60 pixels right of the centre and 40 below, so it
    // lies in view at whatever scale and centre the map has.
    emit traffic.OnShowPosition(View().ScreenToLatLon(View().rect().center() + QPoint(60, 40)));
    Settle();
    ExpectCentreNear(before, "a vessel in view");
    const TLatLong far{44, -9};
    // The far position must start outside the view, or the last check would pass without the map
    // having moved.
    ASSERT_FALSE(PointInLatLongBox(far, View().Projection().VisibleBox()));
    emit traffic.OnShowPosition(far);
    Settle();
    EXPECT_TRUE(PointInLatLongBox(far, View().Projection().VisibleBox()));
}

TEST_F(MapFollowers, AMarinaDoubleClickedInTheListIsBroughtToTheMiddleOfTheChartOnce) {
    REQUIRE_SAMPLES();
    // Each marina's record takes a copy of these 32 characters with one set to 1: index 0 for
    // Pilottown Dock, index 7 for Venice Marina. The copy is needed because replace changes the
    // array it is called on.
    const QByteArray none(32, '0');
    App().Get<TMapOpener>().OpenLibraryMap(
        ImportDeltaChart("*Marinas of the Delta\r\n0000101~Pilottown Dock~504-555-0102~29.1500~-89.2600~" +
                         QByteArray(none).replace(0, 1, "1") + "~0\r\n0000102~Venice Marina~504-555-0101~29.1620~" +
                         "-89.2540~" + QByteArray(none).replace(7, 1, "1") + "~0\r\n"));
    // Close enough in that the chart's edges leave the view free to move.
    View().SetZoom(4);
    View().CenterOn({29.156, -89.257});
    Settle();

    Run("BsbFacilities");
    auto* window = Window().findChild<TCvnBSBMarineForm*>();
    ASSERT_NE(window, nullptr);
    auto& facilities = Child<QTreeWidget>(*window, "FacilitiesListView");
    const auto doubleClick = [&](const QString& name) {
        // An unknown name gives an empty list, for which value(0) is a null pointer. The ASSERT
        // that follows leaves only this lambda, not the test.
        QTreeWidgetItem* item = facilities.findItems(name, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr);
        // A user's double click begins with a click.
        const QPoint at = facilities.visualItemRect(item).center();
        QTest::mouseClick(facilities.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(facilities.viewport(), Qt::LeftButton, {}, at);
        Settle();
    };
    // Choosing the row without a mouse must leave the chart alone; only the double clicks below
    // may move it.
    facilities.setCurrentItem(facilities.findItems("Venice Marina", Qt::MatchExactly).value(0));
    Settle();
    ExpectCentreNear({29.156, -89.257}, "a marina only chosen");
    doubleClick("Venice Marina");
    ExpectCentreNear({29.162, -89.254}, "a marina double-clicked");
    doubleClick("Pilottown Dock");
    ExpectCentreNear({29.15, -89.26}, "the next one");

    // The boat's fixes sort the list again; the chart stays where the user moved it.
    const TLatLong moved{29.155, -89.265};
    View().CenterOn(moved);
    emit facilities.header()->sectionClicked(2);
    // The two fixes swap which marina is nearer. In latitude the first is 0.008 degrees from
    // Venice Marina and 0.020 from Pilottown Dock, the second 0.022 and 0.010.
    window->SetReferencePosition(29.17, -89.25);
    window->SetReferencePosition(29.14, -89.26);
    Settle();
    ExpectCentreNear(moved, "after a new order");
}

TEST_F(MapFollowers, ACollectionRemembersEachViewAsTheUserMovesIt) {
    REQUIRE_SAMPLES();
    View().OpenMap({.Path = SamplePath(TacomaCell), .Position = TacomaHarbour, .TargetScale = 10'000});
    // The answers to both dialogs are queued before the command that brings them up. The name
    // typed here becomes the last part of the library path looked up below.
    User.Accept("S57EditDialog").Accept("S57NameDialog", [](QDialog& dialog) {
        Child<QLineEdit>(dialog, "NameEdit").setText("Tacoma");
    });
    Run("EditEncCollection");
    ASSERT_TRUE(User.Finished());
    // The pointer is fetched once and read after each move, so the test also expects the library
    // to update this same record in place.
    const TCvnMapInfo* kept = Library().FindMapByPath("\\ENC\\Tacoma");
    ASSERT_TRUE(kept);
    // Neither saved nor closed: a program that ends out of order still opens the collection here.
    for (const auto& [moved, scale] : {std::pair{TLatLong{47.282, -122.44}, 25'000}, {TacomaHarbour, 12'000}}) {
        // The second round returns to the harbour where the cell was opened, but at 12,000 instead
        // of 10,000, so the saved scale differs from both earlier ones.
        View().SetVectorScale(scale);
        View().CenterOn(moved);
        Settle();
        ASSERT_TRUE(kept->SavedView);
        EXPECT_EQ(kept->SavedView->Scale, scale);
        EXPECT_NEAR(kept->SavedView->Centre.Latitude, moved.Latitude, 1e-4);
        EXPECT_NEAR(kept->SavedView->Centre.Longitude, moved.Longitude, 1e-4);
    }
}

// A marina's marker on the chart brings up the facilities window at a click, and chooses that marina there at a
// double click.
TEST_F(MapFollowers, AMarinasMarkerOnTheChartAnswersAClickAndADoubleClick) {
    REQUIRE_SAMPLES();
    // As they are once the program has run a while: the marker's picture among them.
    for (TWaypointIconInstaller icons; icons.Step();) {
    }
    const QByteArray none(32, '0');
    App().Get<TMapOpener>().OpenLibraryMap(
        ImportDeltaChart("*Marinas of the Delta\r\n0000101~Pilottown Dock~504-555-0102~29.1500~-89.2600~" +
                         QByteArray(none).replace(0, 1, "1") + "~0\r\n0000102~Venice Marina~504-555-0101~29.1620~" +
                         "-89.2540~" + QByteArray(none).replace(7, 1, "1") + "~0\r\n"));
    // The same position as in the first record above, so the marker can be found on the screen
    // from it.
    const TLatLong pilottown{29.15, -89.26};
    View().SetZoom(4);
    View().CenterOn(pilottown);
    Run("BsbFacilities");
    auto* window = Window().findChild<TCvnBSBMarineForm*>();
    ASSERT_NE(window, nullptr);
    // The command toggles the window. Hiding it again leaves the object in place, and its being
    // visible later can then only come from the click on the marker.
    Run("BsbFacilities");
    ASSERT_FALSE(window->isVisible());
    Run("ZoomMode");
    Settle();
    // Beside the centre, so that a click that the chart took would move it.
    View().CenterOn({pilottown.Latitude + 0.002, pilottown.Longitude + 0.002});
    Settle();
    // Worked out after the view has settled, since the marker's pixel depends on the centre and
    // the zoom.
    const QPoint marker = View().LatLonToScreen(pilottown)->toPoint();
    ASSERT_TRUE(View().rect().contains(marker));
    const TLatLong centre = View().GetCenter();
    QTest::mouseClick(&View().Host(), Qt::LeftButton, {}, marker);
    Settle();
    EXPECT_TRUE(window->isVisible()) << "a click on the marker";
    ExpectCentreNear(centre, "a click on a marker is no click on the chart");
    // The single click has already opened the window, so what this adds is the choice of the
    // marina in its list.
    QTest::mouseDClick(&View().Host(), Qt::LeftButton, {}, marker);
    Settle();
    const QTreeWidgetItem* chosen = Child<QTreeWidget>(*window, "FacilitiesListView").currentItem();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->text(0), "Pilottown Dock");
}

TEST_F(MapFollowers, ThePhotographsOfAChartAreFoundInAFolderOfAnyCaseAndChosenFromTheChart) {
    REQUIRE_SAMPLES();
    // The loop body is empty because Step does the work and ends the loop when it returns false.
    for (TWaypointIconInstaller icons; icons.Step();) {
    }
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    QFile sample(SamplePath("bsb/SanDiego_2.KAP"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    // The chart is copied into BSB_ROOT, so that the Pictures folder written next lies beside its
    // parent folder.
    const QString chart = WriteHomeFile("Charts/BSB_ROOT/SanDiego_2.KAP", sample.readAll());
    // The position line starts with 32.62 -117.12, which is where the test later looks for the
    // marker.
    WriteHomeFile("Charts/Pictures/ballast.gph",
                  "PHOTO\nBallast Point\nThe light at the narrows\n\n40 30\n32.62 -117.12 32.62 -117.11\n0\n");
    Window().OpenFiles({chart});
    Settle();
    ASSERT_EQ(View().GetMapFileName(), chart);
    auto* photos = Window().findChild<TMaptechPicturesForm*>("MaptechPicturesForm");
    ASSERT_NE(photos, nullptr) << "a copy of the disc with its folder in other case";
    EXPECT_EQ(photos->GetPictureCount(), 1);

    // A click on the photograph's marker chooses it in the list.
    auto& list = Child<QTreeWidget>(*photos, "ListView");
    // With no current item beforehand, the final check can succeed only if the click chose the
    // photograph.
    list.setCurrentItem(nullptr);
    Run("ZoomMode");
    // Centred 0.001 degrees off in both directions, so the marker is in view but not at the exact
    // middle.
    View().CenterOn({32.621, -117.121});
    Settle();
    const QPoint marker = View().LatLonToScreen({32.62, -117.12})->toPoint();
    ASSERT_TRUE(View().rect().contains(marker));
    QTest::mouseClick(&View().Host(), Qt::LeftButton, {}, marker);
    Settle();
    EXPECT_EQ(list.currentItem(), list.topLevelItem(0)) << "the photograph was not chosen";
}

}  // namespace
