/*
 * Drives the map view through the running application: commands are run by name, and the view, its
 * projection, its drawing and its pixels are then checked. Answers to dialogs are queued on User
 * before the command or restart that raises them, and are used up in that order. Restart carries
 * state from one run to the next through the files below the data folder. The tests around 180
 * degrees fix scale and centre first, since their sampled positions must fall inside the window.
 */
#include "support/mapview/map_view_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include "geodesy/ui/plot_point_window.h"
#include "libraries/routes/route.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "maprecord/map_info.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/user_folders.h"
#include "support/app/journey.h"
#include "support/charts/enc_views.h"

using MapViewJourney = Journey;

TEST_F(MapViewJourney, OpensZoomsAndClosesAMapFile) {
    AddTestKinds(App().Get<TMapKinds>());
    auto& view = App().Get<TCvnMap>();
    User.File(WriteHomeFile("island.tst", "x"));
    Run("OpenMapFile");
    Run("ZoomIn");
    // The scale is kept as a denominator, so zooming in makes it smaller: one step halves it.
    EXPECT_EQ(view.GetVectorScale(), TTestMap::FirstScale / 2);

    User.File(WriteHomeFile("broken.tst", "x")).Message("broken.tst is damaged");
    Run("OpenMapFile");
    // A failed open leaves the earlier map in place, which the steps below still need.
    EXPECT_EQ(view.GetMapFileName(), HomePath("island.tst"));
    Screenshot(Window(), "main_window_with_map");

    emit App().Get<TPlotPtForm>().OnPlot({50, 9}, "Wreck", true);
    // The object is looked up at the middle of the view, so this holds only if plotting has also
    // brought the point there.
    EXPECT_NE(view.MapObjects().ObjectAt(view.rect().center(), view.Projection()), nullptr);

    Run("MapInformation");
    EXPECT_TRUE(Child<QWidget>(Window(), "MapInfoForm").isVisible());
    Run("CloseMap");
    EXPECT_FALSE(App().Commands.Find("ZoomIn")->isEnabled());
}

TEST_F(MapViewJourney, TheDrawingOutlastsARestartAndGoesThroughAFile) {
    App().Get<TCvnMap>().Paths().Add({{{47, 8}, {48, 9}}});
    Restart();
    // Fetched after the restart, so that it refers to the view of the new run.
    const TPathLayer& paths = App().Get<TCvnMap>().Paths();
    ASSERT_EQ(paths.All().size(), 1);

    // The name is given without an extension, yet the file is opened below as plan.cdr, so saving
    // has to add it. The message answers ClearDrawing.
    User.File(HomePath("plan")).Message("Remove all", QMessageBox::Yes);
    Run("SaveDrawing");
    Run("ClearDrawing");
    EXPECT_TRUE(paths.IsEmpty());
    // Three answers serve two commands: the first OpenDrawing takes other.cdr and its message, the
    // second takes plan.cdr.
    User.File(WriteHomeFile("other.cdr", "not a drawing")).Message("holds no drawing").File(HomePath("plan.cdr"));
    Run("OpenDrawing");
    Run("OpenDrawing");
    EXPECT_EQ(paths.All().size(), 1);
}

TEST_F(MapViewJourney, ADrawingFileThatCannotBeReadIsSetAsideOnceAndTheNewDrawingIsKept) {
    const QString current = GetAppDataFolder() + "Corvane/Current.cdr";
    const QString aside = GetAppDataFolder() + "Corvane/Current (unreadable 1).cdr";
    const QByteArray line = WritePaths({{{{47, 8}, {48, 9}}}});
    // A path whose end marker is lost.
    const QByteArray unmarked = QByteArray(line).replace(line.size() - 4, 4, QByteArray(4, '\0'));
    const struct {
        const char* Name;
        std::function<void()> Damage;
        QString Told;
        // How many paths survive the damage. In the second case the file holds one whole path, one
        // without its marker and a stub of nine bytes: one is read, and two parts are reported.
        std::size_t Read;
    } cases[] = {
        // A folder in its place cannot be read, as a file without permission cannot.
        {"unreadable", [&] { QDir().mkpath(current); }, "The file was kept as " + aside, 0},
        {"in part", [&] { SaveFile(current, line + unmarked + line.left(9)); },
         "2 parts of the drawing could not be read", 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        // Both names are cleared before each case, because the first case leaves a folder set
        // aside and the second expects the number 1 to be free again. One call removes a folder,
        // the other a plain file.
        for (const QString& file : {current, aside}) {
            QDir(file).removeRecursively();
            QFile::remove(file);
        }
        each.Damage();
        // Stays empty when a folder stands in for the file, which skips the byte comparisons
        // below.
        const QByteArray damaged = QFileInfo(current).isFile() ? ReadWholeFile(current) : QByteArray();
        // Queued before the restart, as the message comes up while the program starts.
        User.Handle("MessageBox", [&](QDialog& box) {
            EXPECT_TRUE(static_cast<QMessageBox&>(box).text().contains(each.Told))
                << static_cast<QMessageBox&>(box).text().toStdString();
            Screenshot(box, QString("drawing_set_aside_") + (each.Read ? "part" : "whole"));
            box.accept();
        });
        Restart();
        EXPECT_TRUE(User.Finished());
        EXPECT_EQ(App().Get<TCvnMap>().Paths().All().size(), each.Read);
        ASSERT_TRUE(QFileInfo::exists(aside));
        if (!damaged.isEmpty()) {
            EXPECT_EQ(ReadWholeFile(aside), damaged);
        }
        App().Get<TCvnMap>().Paths().Add({{{50, 1}, {51, 2}}});
        // The next start finds this run's drawing, and says nothing more.
        Restart();
        // The paths that were read plus the new one: 0 + 1 in the first case, 1 + 1 in the second.
        EXPECT_EQ(App().Get<TCvnMap>().Paths().All().size(), each.Read + 1);
        if (!damaged.isEmpty()) {
            // The second start must neither overwrite nor replace what was set aside.
            EXPECT_EQ(ReadWholeFile(aside), damaged);
        }
    }
}

TEST_F(MapViewJourney, TheWorldMapAcross180DegreesShowsWhatLiesOnEitherSide) {
    auto& view = App().Get<TCvnMap>();
    Run("WorldMap");
    ASSERT_EQ(view.GetMapFileName(), WorldMapPath);
    auto& waypoints = App().Get<TWaypointLibrary>();
    waypoints.AddWaypoint(nullptr, "Suva", {-18.14, 178.44});
    waypoints.AddWaypoint(nullptr, "Nuku'alofa", {-21.14, -175.2});
    TCvn3Track& track = App().Get<TTrackLibrary>().NewTrackInSelectedFolder("Kadavu Passage");
    track.SetLineColor(Qt::red);
    track.SetLineWidth(4);
    // The step from 179.5 to -179.5 is one degree across the meridian; taken as plain numbers it
    // would be 359 degrees the other way.
    for (const double longitude : {177.0, 178.5, 179.5, -179.5, -178.0, -176.5}) {
        track.Add(TrackPointAt({-20.5, longitude}));
    }
    TCvnRoute& route = App().Get<TRouteLibrary>().NewRouteInSelectedFolder("Lau Group");
    route.AddWaypoint(waypoints.AddWaypoint(nullptr, "Yasawa", {-16.5, 177.5}));
    route.AddWaypoint(waypoints.AddWaypoint(nullptr, "Lau", {-16.5, -177}));
    route.SetLineColor(Qt::magenta);
    route.SetLineWidth(4);

    // Fourteen degrees across, centred just west of 180.
    const double metresPerPixel = 14 * 111'000.0 / view.width();
    // Turns metres per pixel into a scale denominator by way of pixels per inch and 0.0254 metres
    // per inch. A view 1000 pixels wide has 1554 metres to a pixel, which at 96 dpi would give
    // about 5.9 million.
    view.SetVectorScale(metresPerPixel * TMapProjection::DefaultDpi / 0.0254);
    view.CenterOn({-19, 179.5});
    Screenshot(Window(), "main_window_across_180");
    const QImage picture = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto colourAt = [&](const TLatLong& position) {
        const QPoint at = view.LatLonToScreen(position).value_or(QPointF(-1, -1)).toPoint();
        // A position outside the picture gives 0, whose alpha is 0. Pixels of an RGB32 image read
        // as opaque, so this matches none of the colours compared below.
        return picture.rect().contains(at) ? picture.pixel(at) : QRgb(0);
    };
    // These lie midway between neighbouring track points, so the line itself is tested and not its
    // vertices: 180 is halfway from 179.5 to -179.5.
    for (const double longitude : {177.75, 180.0, -178.75, -177.25}) {
        EXPECT_EQ(colourAt({-20.5, longitude}), qRgb(255, 0, 0)) << "track at " << longitude;
    }
    for (const double longitude : {178.5, 180.0, -178.0}) {
        EXPECT_EQ(colourAt({-16.5, longitude}), qRgb(255, 0, 255)) << "route at " << longitude;
    }
    for (const TCvnWP* waypoint : waypoints.AllItems()) {
        const auto at = view.LatLonToScreen(waypoint->Location());
        ASSERT_TRUE(at && view.rect().contains(at->toPoint())) << qPrintable(waypoint->Name());
        EXPECT_NE(view.MapObjects().ObjectAt(at->toPoint(), view.Projection()), nullptr)
            << qPrintable(waypoint->Name());
    }
    // Land east of 180 is drawn in the colour of Viti Levu, taken beside its name.
    const QRgb land = colourAt({-18.0, 177.6});
    const int meridian = Round(view.LatLonToScreen({-19, 180})->x());
    qint64 eastern = 0;
    for (int y = 0; y < picture.height(); ++y) {
        // Counting starts two columns east of the meridian, so that land reaching up to it from
        // the west adds nothing.
        for (int x = meridian + 2; x < picture.width(); ++x) eastern += picture.pixel(x, y) == land;
    }
    EXPECT_GT(eastern, 20);

    // A box drawn across 180 degrees zooms in there, not half a world away.
    view.ZoomToArea(view.ScreenToLatLon(QPoint(meridian - 150, 300)), view.ScreenToLatLon(QPoint(meridian + 50, 400)));
    // The box reaches 150 pixels west and 50 east of the meridian, so its middle is 50 pixels west
    // of it. The absolute value accepts a centre on either side of 180.
    EXPECT_NEAR(std::abs(view.GetCenter().Longitude), 179.5, 0.5);
    EXPECT_LT(view.GetVectorScale(), 3'000'000);
}

TEST_F(MapViewJourney, ADragEastwardFrom179EGoesOnAcrossTheMeridianToTaveuni) {
    auto& view = App().Get<TCvnMap>();
    Run("WorldMap");
    // Three degrees across, centred on 179 E, off the north coast of Vanua Levu.
    view.SetVectorScale(3 * 111'000.0 / view.width() * TMapProjection::DefaultDpi / 0.0254);
    view.CenterOn({-16.8, 179});
    Run("GrabMode");
    // Each drag to the left by a third of the window moves the map a degree eastward.
    const QPoint middle = view.rect().center();
    const QPoint third(view.width() / 3, 0);
    // Read before dragging, since a drag changes the projection. Two thirds of three degrees east
    // of 179 is 181, that is -179, half a degree beyond the window's right edge.
    const double there = view.ScreenToLatLon(middle + 2 * third).Longitude;
    // Both drags use the same whole-pixel offset as the point read above, so rounding the third
    // cannot make the two differ.
    for (int drag = 0; drag < 2; ++drag) DragMouse(view, {middle, middle - third / 2, middle - third});
    EXPECT_NEAR(there, -179, 0.2);
    EXPECT_NEAR(view.GetCenter().Longitude, there, 0.01);
    Screenshot(Window(), "world_map_dragged_across_180");

    // Taveuni, just east of 180, is drawn where it lies, in the colour of the land west of the meridian.
    const QImage picture = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto colourAt = [&](const TLatLong& position) {
        const QPoint at = view.LatLonToScreen(position).value_or(QPointF(-1, -1)).toPoint();
        return picture.rect().contains(at) ? picture.pixel(at) : QRgb(0);
    };
    // After the drags the window spans about 179.5 to -177.5, which holds all three sampled
    // positions.
    const QRgb sea = colourAt({-17.5, -178.5});
    EXPECT_NE(colourAt({-16.84, -179.97}), sea);
    EXPECT_EQ(colourAt({-16.84, -179.97}), colourAt({-16.38, 179.67})) << "Taveuni and Vanua Levu";
}

TEST_F(MapViewJourney, TheOverviewIsOfferedForTheKindsThatHaveOne) {
    REQUIRE_SAMPLES();
    auto& view = App().Get<TCvnMap>();
    // The commands are refreshed first, so that their state follows the map just opened. An
    // unknown id counts as not offered; the first case expects both commands, so both ids have to
    // exist.
    const auto offered = [&](const char* id) {
        App().Commands.Refresh();
        const TCommand* command = App().Commands.Find(id);
        return command && command->isEnabled();
    };
    struct TCase {
        QString File;
        bool Menu;
        bool ToolBar;
    };
    // The tool bar's button is not offered for a Garmin map, whose dashboard shows its surroundings; neither is
    // offered for a nautical chart.
    for (const TCase& c :
         {TCase{SamplePath("bsb/12205_1.KAP"), true, true}, TCase{SamplePath("img/monaco_6bit.img"), true, false},
          TCase{SamplePath(TacomaCell), false, false}}) {
        view.OpenFile(c.File);
        Settle();
        // Stops here if the file did not open, as the commands would then be judged against the
        // map before it.
        ASSERT_EQ(view.GetMapFileName(), c.File);
        EXPECT_EQ(offered("Overview"), c.Menu) << c.File.toStdString();
        EXPECT_EQ(offered("OverviewTool"), c.ToolBar) << c.File.toStdString();
    }
    Screenshot(Window(), "overview_not_offered_for_a_chart");
}
