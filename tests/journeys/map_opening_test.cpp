/*
 * Opens maps by file dialog, from the library and at a restart, and checks what is then shown: the
 * file, the view, the positions told and the library's entry. The answers to dialogs are queued on
 * User before the step that raises them, in the order in which they are expected. Tests that lose,
 * move or damage a file work on copies below the home folder, so the samples stay as they are.
 * Restart() is used where the point is what the program remembers.
 */
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>

#include "core/geo/great_circle.h"
#include "maplibrary/import/ui/world_file_grid_dialog.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_window.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/app/journey.h"
#include "support/charts/enc_views.h"
#include "support/mapview/map_view_test.h"
#include "support/vector/img_builder.h"
#include "vector/ui/img_map.h"

namespace {

// The accessors ask App() anew on each call and keep no reference, so the tests can go on using
// them after Restart().
class MapOpening : public Journey {
protected:
    TCvnMap& View() { return App().Get<TCvnMap>(); }
    TMapLibrary& Library() { return App().Get<TMapLibrary>(); }
    // Dereferences what it finds, so the file must be in the library. A test that expects no entry
    // calls FindMapByFileName itself and compares with nullptr.
    TCvnMapInfo& Chart(const QString& file) { return *Library().FindMapByFileName(file); }
    // Raises the library panel's own signal, in place of a user who activates the entry in the
    // window.
    void OpenFromLibrary(TCvnMapInfo& map) { emit App().Get<TCvnLibForm>().Panel().MapActivated(map); }

    // Copies the samples to the home folder before adding them, so that a test can rename the
    // folder away and the library then holds lost charts.
    void AddCharts(const QStringList& names) {
        QStringList files;
        for (const QString& name : names) {
            files << HomePath("charts/") + name;
            CopyFileSafely(SamplePath("bsb/") + name, files.last());
        }
        User.Files(files);
        Run("AddMapFiles");
    }
};

TEST_F(MapOpening, AChartOpenedFromItsFileShowsTheMiddleOfItsPicture) {
    REQUIRE_SAMPLES();
    for (const char* name : {"SanDiego_2.KAP", "14771_1.KAP"}) {
        User.File(SamplePath("bsb/") + name);
        Run("OpenMapFile");
        const auto* window = View().HostAs<TMapScrollBox>();
        ASSERT_TRUE(window) << name;
        Screenshot(Window(), QString("opened_") + name);
        const QSizeF picture = window->Reader().ImageSize();
        // The middle is taken in pixels of the picture and turned into a position by the chart's
        // own record. It must then lie within 2 pixels of the middle of the viewport.
        const TLatLong middle = View().GetMapRecord()->PixelXYToLatLon(picture.width() / 2, picture.height() / 2);
        EXPECT_THAT(View().LatLonToScreen(middle).value(), IsNearPoint(View().Projection().Viewport().center(), 2))
            << name;
    }
}

// A picture beside a world file that names no grid asks for the grid first and opens placed: the cursor at each corner
// of the picture tells the corner's position. Without an answer, or with no world file at all, the user is told that
// the picture has no position.
TEST_F(MapOpening, APictureWithAPlainWorldFileOpensOnTheGridTheUserNames) {
    REQUIRE_SAMPLES();
    QFile expectedFile(SamplePath("worldfile/expected.json"));
    ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly));
    // For each corner the sample data give its pixel in the picture and the position, latitude
    // first, that belongs there.
    const QJsonArray corners = QJsonDocument::fromJson(expectedFile.readAll())["drg.png"]["corners"].toArray();
    User.File(SamplePath("worldfile/drg.png"));
    // The callback fills in the form before it is accepted. The name it is queued under tells
    // which form comes, which is what the cast relies on.
    User.Accept("TFWInfoForm", [](QDialog& form) {
        auto& grid = static_cast<TTFWInfoForm&>(form);
        grid.SelectGrid(4);  // UTM (NAD27)
        grid.SetZone(18, false);
        Screenshot(form, "world_file_grid");
    });
    Run("OpenMapFile");
    EXPECT_TRUE(User.Finished());
    auto* window = View().HostAs<TMapScrollBox>();
    ASSERT_TRUE(window);
    for (const auto& value : corners) {
        const QJsonObject corner = value.toObject();
        const QPointF pixel{corner["x"].toDouble(), corner["y"].toDouble()};
        // The screen point of that pixel of the picture, the pointer on it.
        const QPoint shown = View().LatLonToScreen(View().MapXYToLatLon(pixel)).value().toPoint();
        MoveMouse(View(), shown);
        const QJsonArray wgs84 = corner["wgs84"].toArray();
        const TLatLong expected{wgs84[0].toDouble(), wgs84[1].toDouble()};
        EXPECT_LT(GreatCircleDistanceBearing(View().ScreenToLatLon(shown), expected).Distance, 6)
            << pixel.x() << ", " << pixel.y();
        EXPECT_FALSE(Child<QLabel>(Window(), "CursorPane").text().isEmpty());
    }
    Screenshot(Window(), "world_file_placed");

    // Refusing the grid does not refuse the picture: it opens under its own name, but tells no
    // positions.
    User.File(SamplePath("worldfile/o39075g2.tif")).Reject("TFWInfoForm").Message("no grid was given");
    Run("OpenMapFile");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(View().GetMapFileName(), SamplePath("worldfile/o39075g2.tif"));
    EXPECT_FALSE(View().TellsPositions());

    // The copy has no world file beside it, so no grid dialog is queued here, only the message.
    const QString bare = HomePath("bare.png");
    ASSERT_TRUE(QFile::copy(SamplePath("worldfile/drg.png"), bare));
    User.File(bare).Message("cannot be placed");
    Run("OpenMapFile");
    EXPECT_TRUE(User.Finished());
}

// A map file left open comes back at the next start only when it tells positions of its own: a picture placed on the
// grid that the user named, or one that cannot be placed at all, gives way to the start without a last map, with no
// question asked; a GeoTIFF opens again.
TEST_F(MapOpening, OnlyAMapFileThatTellsItsOwnPositionsOpensAgainAtTheNextStart) {
    REQUIRE_SAMPLES();
    const QString bare = HomePath("bare.png");
    ASSERT_TRUE(QFile::copy(SamplePath("worldfile/drg.png"), bare));
    const QString geoTiff = SamplePath("geotiff/utm.tif");
    // The GeoTIFF stands last because the checks after the loop go on from it as the map left
    // open.
    const struct {
        QString File;
        bool OpensAgain;
    } cases[] = {{SamplePath("worldfile/drg.png"), false}, {bare, false}, {geoTiff, true}};
    for (const auto& map : cases) {
        SCOPED_TRACE(map.File.toStdString());
        User.File(map.File);
        if (map.File == bare) User.Message("cannot be placed");
        if (map.File == SamplePath("worldfile/drg.png")) {
            User.Accept("TFWInfoForm", [](QDialog& form) {
                auto& grid = static_cast<TTFWInfoForm&>(form);
                grid.SelectGrid(4);
                grid.SetZone(18, false);
            });
        }
        Run("OpenMapFile");
        ASSERT_TRUE(User.Finished());
        ASSERT_EQ(View().GetMapFileName(), map.File);
        // The picture placed by the user's grid tells positions here just as the GeoTIFF does; the
        // two differ only after the restart.
        ASSERT_EQ(View().TellsPositions(), map.File != bare);

        Restart();
        EXPECT_TRUE(User.Finished()) << "nothing is asked at start";
        // Compares two truths: the file must be back when OpensAgain is true, and must not be back
        // when it is false.
        EXPECT_EQ(View().GetMapFileName() == map.File, map.OpensAgain) << View().GetMapFileName().toStdString();
        // Holds for the refused files too, since the map shown in their place tells positions.
        EXPECT_TRUE(View().TellsPositions());
        EXPECT_FALSE(Window().windowTitle().contains("the map has no position"))
            << Window().windowTitle().toStdString();
    }
    EXPECT_EQ(View().GetMapFileName(), geoTiff);
    // This time the program opened the map by itself, not the user through a dialog, and it must
    // still be remembered.
    Restart();
    EXPECT_EQ(View().GetMapFileName(), geoTiff) << "a map left open by the start stays the last map";
}

// Zoom All shows every corner of a chart, also of one that is turned so that north is up and then needs less than
// the lowest zoom that zooming out stops at.
TEST_F(MapOpening, ZoomAllShowsTheWholeChartTurnedOrNot) {
    REQUIRE_SAMPLES();
    // The turned round comes second, since the orientation chosen there is not set back within the
    // test.
    for (const bool northUp : {false, true}) {
        if (northUp) {
            User.Accept("CvnOrientationDlg", [](QDialog& dialog) { Press(dialog, "NorthUpRadioButton"); });
            Run("Orientation");
        }
        User.File(SamplePath("bsb/14771_1.KAP"));
        Run("OpenMapFile");
        // Zooms in first, so that Zoom All has work to do and cannot pass merely because the chart
        // opened at a fitting zoom.
        Run("ZoomIn");
        Run("ZoomAll");
        auto* window = View().HostAs<TMapScrollBox>();
        ASSERT_TRUE(window);
        const TRasterGeometry geometry = window->Geometry();
        // Makes sure that the two rounds really differ: the chart is turned in the second and only
        // there.
        EXPECT_EQ(geometry.Rotation() != 0, northUp);
        // Half a pixel of room on each side for rounding: in a window 800 wide a corner at 800.4
        // still counts as shown, one at 800.6 does not.
        const QRectF shown = QRectF(window->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
        // The picture's outline is mapped as a polygon and not as a rectangle, because a turned
        // chart has its corners elsewhere than its bounding box.
        const QPolygonF corners = geometry.ImageToWindow().map(QPolygonF(QRectF({}, geometry.ImageSize)));
        for (const QPointF& corner : corners) {
            EXPECT_TRUE(shown.contains(corner))
                << "north up " << northUp << ": corner " << corner.x() << ", " << corner.y() << " outside "
                << window->width() << " x " << window->height();
        }
        // And fills the window along one side, to a step of the zoom.
        const QRectF bounds = corners.boundingRect();
        // The larger of the two ratios counts, as a chart seldom has the window's shape. Bounds of
        // 600 x 588 in a window of 800 x 600 give 0.75 and 0.98, which passes.
        EXPECT_GT(std::max(bounds.width() / window->width(), bounds.height() / window->height()), 0.95);
        Screenshot(Window(), northUp ? "zoom_all_north_up" : "zoom_all");
    }
}

TEST_F(MapOpening, OnlyTheOpenedChartIsMovedWhenTheOthersAreNotToBe) {
    REQUIRE_SAMPLES();
    AddCharts({"14988_2.KAP", "19347_2.KAP"});
    // Renaming the folder loses both charts at once, so there is another lost map to be asked
    // about.
    ASSERT_TRUE(QFile::rename(HomePath("charts"), HomePath("moved")));
    // The dialog offers the lost file by its name.
    User.File(HomePath("moved/14988_2.KAP"), "Map File (14988_2.KAP)")
        .Message("Update other lost maps?", QMessageBox::No);
    OpenFromLibrary(Chart("14988_2.KAP"));
    EXPECT_EQ(View().GetMapFileName(), HomePath("moved/14988_2.KAP"));
    // The opened chart's entry now points to the new place, while the other one keeps the old path
    // although nothing is there any more.
    EXPECT_TRUE(Chart("14988_2.KAP").FileExists());
    EXPECT_EQ(Chart("19347_2.KAP").FileName, HomePath("charts/19347_2.KAP"));
}

TEST_F(MapOpening, AChartThatFailsToOpenIsNeitherShownNorRemembered) {
    REQUIRE_SAMPLES();
    AddCharts({"SanDiego_2.KAP"});
    OpenFromLibrary(Chart("SanDiego_2.KAP"));
    const QString caption = Window().windowTitle();
    // A copy of the good chart's record, so that the new entry differs only in its name and in the
    // file, which is cut short.
    TCvnMapInfo damaged = Chart("SanDiego_2.KAP");
    damaged.Name = "Damaged";
    damaged.FileName = WriteHomeFile("charts/Damaged.KAP", ReadWholeFile(SamplePath("bsb/rgbsmall_truncated.kap")));
    Library().AddMapToFolder("\\Maps", damaged);

    User.Message("The chart is damaged");
    OpenFromLibrary(Chart("Damaged.KAP"));
    // The failed opening must leave the chart from before in place, with its caption.
    EXPECT_EQ(View().GetMapFileName(), Chart("SanDiego_2.KAP").FileName);
    EXPECT_EQ(Window().windowTitle(), caption);

    // The restart shows which chart was remembered as the last one: the one that opened, not the
    // one tried after it.
    Restart();
    EXPECT_EQ(View().GetMapFileName(), Chart("SanDiego_2.KAP").FileName);
}

TEST_F(MapOpening, ALostCapChartIsReportedAndNotSearchedFor) {
    REQUIRE_SAMPLES();
    AddCharts({"SanDiego_2.KAP"});
    const QString before = View().GetMapFileName();
    TCvnMapInfo record = Chart("SanDiego_2.KAP");
    record.Name = "Lost Chart";
    // Nothing was written at this path, so the chart is lost from the outset. Only a message is
    // queued and no file, because no search is expected.
    record.FileName = HomePath("gone/CHART.CAP");
    Library().AddMapToFolder("\\Maps", record);
    User.Message("BSB CAP files cannot be moved");
    OpenFromLibrary(Chart("CHART.CAP"));
    EXPECT_EQ(View().GetMapFileName(), before);
}

TEST_F(MapOpening, AFishingChartOpensAtTwiceItsScale) {
    REQUIRE_SAMPLES();
    AddCharts({"SanDiego_2.KAP", "14988_2.KAP"});
    // Chart() gives a reference to the library's own record, so the number is there when the chart
    // is opened from it.
    Chart("14988_2.KAP").Sku = "TD-FENWOLD-0042";
    OpenFromLibrary(Chart("14988_2.KAP"));
    EXPECT_EQ(View().GetZoom(), 2.0);
    // The ordinary chart comes second, which also shows that the doubled zoom is not carried over
    // to the next map.
    OpenFromLibrary(Chart("SanDiego_2.KAP"));
    EXPECT_NE(View().GetZoom(), 2.0);
}

TEST_F(MapOpening, AGarminMapOpensWithTheGarminMapsOfItsLibraryFolder) {
    REQUIRE_SAMPLES();
    User.Files({SamplePath("img/monaco_route.img"), SamplePath("img/helsinki_latin1.img")});
    Run("AddImgMaps");
    // The file names of the maps shown together, sorted so that the order of loading does not
    // matter. The list is empty when no Garmin map is open.
    const auto shownMaps = [this] {
        QStringList names;
        if (auto* map = View().HostAs<TGarminImgMap>()) {
            for (int i = 0; i < map->Dashboard().Maps().MapCount(); ++i)
                names << FileNameOf(map->Dashboard().Maps().GetMap(i).Record.FileName);
        }
        names.sort();
        return names;
    };
    OpenFromLibrary(Chart("monaco_route.img"));
    EXPECT_EQ(shownMaps(), (QStringList{"helsinki_latin1.img", "monaco_route.img"}));

    // With the two maps in different folders, each must now open without the other.
    Library().MoveMaps({&Chart("helsinki_latin1.img")}, Library().FolderOfPath("\\Finland"));
    OpenFromLibrary(Chart("helsinki_latin1.img"));
    EXPECT_EQ(shownMaps(), QStringList{"helsinki_latin1.img"});
    OpenFromLibrary(Chart("monaco_route.img"));
    EXPECT_EQ(shownMaps(), QStringList{"monaco_route.img"});
}

TEST_F(MapOpening, TheChartThatIsOpenIsNotOpenedAgain) {
    REQUIRE_SAMPLES();
    AddCharts({"SanDiego_2.KAP"});
    OpenFromLibrary(Chart("SanDiego_2.KAP"));
    // A zoom and centre that would be lost if the chart were opened afresh; both must outlast the
    // second activation.
    View().SetZoom(0.5);
    const TLatLong centre = View().GetCenter();
    OpenFromLibrary(Chart("SanDiego_2.KAP"));
    EXPECT_EQ(View().GetZoom(), 0.5);
    EXPECT_EQ(View().GetCenter(), centre);
}

TEST_F(MapOpening, TheWorldMapGivesWayToAChartWhenZoomedInFarEnough) {
    REQUIRE_SAMPLES();
    AddCharts({"SanDiego_2.KAP"});
    ASSERT_EQ(View().GetMapFileName(), WorldMapPath);
    const TLatLong bay{32.62, -117.12};
    // The wide scale comes first, because the near one replaces the world map by the chart. The
    // 20,000,000 below merely parts the two cases: 60,000,000 lies above it and keeps the world,
    // 10,000,000 lies below it and brings the chart.
    for (const double scale : {60'000'000.0, 10'000'000.0}) {
        View().SetVectorScale(scale);
        View().CenterOn(bay);
        const QPoint there = View().LatLonToScreen(bay)->toPoint();
        // The drag starts and ends on the same point, so it does not itself pull the view away
        // from the bay.
        DragMouse(View(), {there, there});
        Settle();
        EXPECT_EQ(View().GetMapFileName(), scale > 20'000'000 ? WorldMapPath : Chart("SanDiego_2.KAP").FileName)
            << scale;
    }
}

TEST_F(MapOpening, ACollectionKeepsItsOwnViewAfterAnotherChartIsShown) {
    REQUIRE_SAMPLES();
    View().OpenMap({.Path = SamplePath(TacomaCell), .Position = TacomaHarbour, .TargetScale = 10'000});
    // Answers in the order the command needs them: the collection's dialog, the files for its
    // button, then the name under which the collection is found below.
    User.Accept("S57EditDialog", [](QDialog& dialog) { Press(dialog, "AddCharts"); })
        .Files({SamplePath(MauiCell)})
        .Accept("S57NameDialog", [](QDialog& dialog) { Child<QLineEdit>(dialog, "NameEdit").setText("Tacoma"); });
    Run("EditEncCollection");
    // Away from the place and scale the cell was opened at (10,000), so that a kept view cannot be
    // mistaken for the opening one.
    const TLatLong left{TacomaHarbour.Latitude + 0.01, TacomaHarbour.Longitude - 0.02};
    View().CenterOn(left);
    View().SetVectorScale(25'000);

    AddCharts({"SanDiego_2.KAP"});
    OpenFromLibrary(Chart("SanDiego_2.KAP"));
    // The other chart is moved before saving, so a view wrongly taken from the map now on screen
    // would differ from the expected one.
    View().CenterOn({32.6, -117.1});
    Run("SaveLibraries");

    const TCvnMapInfo* kept = Library().FindMapByPath("\\ENC\\Tacoma");
    ASSERT_TRUE(kept && kept->SavedView);
    EXPECT_EQ(kept->SavedView->Scale, 25'000);
    // In latitude, 1e-4 degrees is about 11 metres, far less than the 0.01 degrees by which the
    // view was moved.
    EXPECT_NEAR(kept->SavedView->Centre.Latitude, left.Latitude, 1e-4);
    EXPECT_NEAR(kept->SavedView->Centre.Longitude, left.Longitude, 1e-4);
}

/// A map that is opened at the start, where its file was lost, asks for the file; its entry may go while the user looks
/// for it, and the file found then opens alone.
TEST_F(MapOpening, AGarminMapWhoseEntryGoesWhileItsLostFileIsSoughtOpensFromTheFileFound) {
    User.Files({WriteHomeFile("maps/street.img", TImgBuilder().Build())});
    Run("AddImgMaps");
    OpenFromLibrary(Chart("street.img"));
    ASSERT_TRUE(View().HostAs<TGarminImgMap>());
    ASSERT_TRUE(QFile::rename(HomePath("maps"), HomePath("moved")));
    const QString found = HomePath("moved/street.img");
    // The callback runs while the file is being asked for, within Restart(), so the entry goes
    // between the question and its answer.
    User.File(found, "Map File (street.img)", [&](QDialog&) { Library().RemoveItem(&Chart("street.img")); })
        .Message("Update other lost maps?", QMessageBox::No);
    Restart();
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(Library().FindMapByFileName("street.img"), nullptr);
    EXPECT_EQ(View().GetMapFileName(), found);
    ASSERT_TRUE(View().HostAs<TGarminImgMap>());
    // With its entry gone the map has no library folder to bring further maps from, so it stands
    // alone.
    EXPECT_EQ(View().HostAs<TGarminImgMap>()->Dashboard().Maps().MapCount(), 1);
    Screenshot(Window(), "garmin_map_opened_from_the_file_found");
}

}  // namespace
