/*
 * Runs the waypoint library through the program's own windows: placing, dragging, importing,
 * sorting, renaming and editing waypoints, and reading them back after a restart. Answers to
 * dialogs and messages are queued on User before the command or click that brings them up, because
 * the dialog is handled while that call is still running. Each test then lets events settle and
 * checks the library, the list, the map or the pixels shown. Waypoints belong to the library of
 * the running program, so after a restart they are fetched again, and only copied values are
 * compared across it.
 */
#include "libraries/waypoints/waypoint.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>

#include "app/startup.h"
#include "core/objects/observers.h"
#include "core/time/local_time.h"
#include "core/ui/library_browser.h"
#include "core/ui/splash_screen.h"
#include "geodesy/text/display_grid.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint_library.h"
#include "libraries/waypoints/waypoint_markers.h"
#include "maprecord/map_info.h"
#include "mapview/map_view.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/user_folders.h"
#include "support/app/journey.h"
#include "support/mapview/map_view_test.h"
#include "support/scoped_time_zone.h"

using WaypointsJourney = Journey;

TEST_F(WaypointsJourney, AWaypointIsPlacedEditedDraggedAndThereAfterARestart) {
    AddTestKinds(App().Get<TMapKinds>());
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(TTestMap::Path);
    // In this mode a double-click on bare map places a waypoint.
    Run("WaypointMode");
    DoubleClickMouse(view, {200, 150});
    auto& library = App().Get<TWaypointLibrary>();
    ASSERT_EQ(library.ItemCount(), 1);
    TCvnWP& waypoint = *library.AllItems().front();

    Run("Waypoints");
    // Queued before the button is pressed, as the dialog opens and closes within Press.
    User.Accept("SelectIconDlg", [](QDialog& dialog) { Child<QLineEdit>(dialog, "NameEdit").setText("Anchorage"); });
    Press(App().Get<TCvnWPForm>(), "EditButton");
    const TCvnMapObject& marker = *App().Get<TWaypointMarkers>().MapObjectOf(waypoint);
    EXPECT_EQ(marker.Caption(), "Anchorage");

    DragMouse(view, {{200, 150}, {250, 180}, {300, 220}});
    // A copy of the place, as it has to outlast the restart that ends the life of the waypoint
    // itself.
    const TLatLong dropped = waypoint.Location();
    EXPECT_THAT(*view.LatLonToScreen(dropped), IsNearPoint(QPointF(300, 220), 1));
    Press(App().Get<TCvnWPForm>(), "LockedCheckBox");
    // The waypoint is locked now, so this drag must leave it where it was. The comparison with
    // dropped after the restart would show any move.
    DragMouse(view, {{300, 220}, {350, 250}});
    Screenshot(Window(), "main_window_with_waypoint");
    Run("ImageMode");
    // Leaving waypoint mode hides the marker on the map. That must not be saved as the waypoint's
    // own hidden state, which is checked after the restart.
    EXPECT_TRUE(marker.Hidden());

    Restart();
    const std::vector<TCvnWP*> loaded = App().Get<TWaypointLibrary>().AllItems();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0]->Name(), "Anchorage");
    EXPECT_EQ(loaded[0]->Location(), dropped);
    EXPECT_FALSE(loaded[0]->Hidden());
}

// The waypoint file is read as the window starts, with the splash saying so.
TEST_F(WaypointsJourney, TheSplashSaysLoadingWaypointsWhileTheWaypointFileIsRead) {
    // Gives the waypoint file one entry, so that the next start has something to read and exactly
    // one ItemAdded to report.
    App().Get<TWaypointLibrary>().AddWaypointAt({47.05, 8.05});
    Quit();
    Settings::Reload();
    PrepareProgram({GetExecutableFolder() + "Corvane45"});
    const std::unique_ptr<TCvnSplashScreen> splash = ShowSplashScreen();
    ASSERT_TRUE(splash);
    QStringList shown;
    {
        // The window is built here by hand, so that the listener can be attached after
        // construction and before Start. Attached later, it would miss the waypoint being read.
        // The inner scope destroys the window before the journey starts its own program again
        // below.
        TCorvane45Main window;
        window.App().Get<TWaypointLibrary>().On(&TFolderTree::ItemAdded, &window,
                                                [&](TCvnWP&) { shown << splash->StatusText(); });
        window.Start();
        Settle();
        window.close();
    }
    Settle();
    // One waypoint in the file makes one entry. A second would mean that the waypoint was added
    // twice, another text that the splash was not yet up to date.
    EXPECT_EQ(shown, QStringList{"Loading Waypoints"});
    Start();
}

TEST_F(WaypointsJourney, AWaypointDraggedPastTheEdgeOfAChartScrollsTheChartAfterIt) {
    REQUIRE_SAMPLES();
    User.File(SamplePath("bsb/11361_4.KAP"));
    Run("OpenMapFile");
    auto& view = App().Get<TCvnMap>();
    // The drag begins 60 pixels above the bottom edge, passes 30 above it and ends 40 below it,
    // outside the window.
    const QPoint start(view.width() / 2, view.height() - 60);
    TCvnWP& waypoint = App().Get<TWaypointLibrary>().AddWaypointAt(view.ScreenToLatLon(start));
    Run("WaypointMode");
    const TLatLong before = view.ScreenToLatLon(view.rect().center());
    const QPoint below(start.x(), view.height() + 40);
    DragMouse(view, {start, start + QPoint(0, 30), below});
    Screenshot(Window(), "waypoint_dragged_past_the_edge");
    // The chart has moved up under the window, and the waypoint lies where it was dropped, its icon in sight.
    EXPECT_LT(view.ScreenToLatLon(view.rect().center()).Latitude, before.Latitude);
    // A waypoint that has no place on the screen becomes (-1, -1), which fails the next check
    // instead of reading an empty optional.
    const QPointF dropped = view.LatLonToScreen(waypoint.Location()).value_or(QPointF(-1, -1));
    // The waypoint must end between 4 and 40 pixels above the bottom edge, though the mouse was
    // let go 40 pixels below it.
    EXPECT_GT(dropped.y(), view.height() - 40);
    EXPECT_LT(dropped.y(), view.height() - 4);
    EXPECT_LT(waypoint.Location().Latitude, view.ScreenToLatLon(start).Latitude);
}

TEST_F(WaypointsJourney, APhotoNearAWaypointJoinsItUnlessTheUserWantsANewOne) {
    REQUIRE_SAMPLES();
    const QByteArray photo = ReadWholeFile(SamplePath("photo/lund.jpg"));
    // Three copies of one photo share one position, so the second and the third lie 0 m from the
    // waypoint made by the first.
    const QStringList photos = {WriteHomeFile("a.jpg", photo), WriteHomeFile("b.jpg", photo),
                                WriteHomeFile("c.jpg", photo)};
    Run("Waypoints");
    auto& window = App().Get<TCvnWPForm>();
    auto& library = App().Get<TWaypointLibrary>();
    User.Files({photos[0]});
    Press(window, "ImportButton");
    ASSERT_EQ(library.ItemCount(), 1);
    const QString first = library.AllItems().front()->Name();
    // The answers go to the photos in order. No for b.jpg links it to the first waypoint, Yes for
    // c.jpg makes a second one, which gives the links a and b, then c alone.
    User.Files({photos[1], photos[2]})
        .Message(first + " is less than 50 m from the import image.", QMessageBox::No)
        .Message(first + " is less than 50 m from the import image.", QMessageBox::Yes);
    Press(window, "ImportButton");
    EXPECT_TRUE(User.Finished());
    const std::vector<TCvnWP*> made = library.AllItems();
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0]->Links(), QStringList({photos[0], photos[1]}));
    EXPECT_EQ(made[1]->Links(), QStringList({photos[2]}));
}

TEST_F(WaypointsJourney, AClickedHeaderSortsTheListAndTheNextOneKeepsItsDirection) {
    auto& library = App().Get<TWaypointLibrary>();
    // The days are chosen so that each of the four sort orders below differs from the others and
    // from the order of adding. A click that did nothing cannot pass for one that sorted.
    for (const auto& [name, day] : std::vector<std::pair<QString, int>>{{"Bay", 3}, {"Anchorage", 1}, {"Cove", 2}}) {
        library.AddWaypoint(nullptr, name, {47, 8}).Time = ToDateTime(QDate(2026, 6, day));
    }
    Run("Waypoints");
    auto& window = App().Get<TCvnWPForm>();
    QHeaderView& header = *window.Browser().ItemView().header();
    // Clicks the middle of a header section. The event goes to the header's viewport, since that
    // is the widget that takes mouse input in a Qt scroll area, and the coordinates are relative
    // to it.
    const auto click = [&](int column) {
        const QPoint at(header.sectionViewportPosition(column) + header.sectionSize(column) / 2, header.height() / 2);
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, at);
        Settle();
    };
    const auto listed = [&] {
        QStringList names;
        for (const TCvnWP* waypoint : window.ListedWaypoints()) names << waypoint->Name();
        return names;
    };
    click(1);
    EXPECT_EQ(listed(), (QStringList{"Anchorage", "Cove", "Bay"})) << "by date";
    click(1);
    EXPECT_EQ(listed(), (QStringList{"Bay", "Cove", "Anchorage"})) << "by date, turned round";
    // A click on another column changes only what is sorted by. The direction was descending and
    // stays so until the same header is clicked again.
    click(0);
    EXPECT_EQ(listed(), (QStringList{"Cove", "Bay", "Anchorage"})) << "by name, still descending";
    click(0);
    EXPECT_EQ(listed(), (QStringList{"Anchorage", "Bay", "Cove"}));

    // The folder's menu has both Hide All and Show All; the one that would change nothing is disabled.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        EXPECT_TRUE(Child<QAction>(*menu, "HideAllAction").isEnabled());
        EXPECT_FALSE(Child<QAction>(*menu, "ShowAllAction").isEnabled());
        menu->close();
    });
    emit window.Browser().FolderMenuRequested(window.mapToGlobal(QPoint(40, 40)));
    Settle();

    // The count and the selection have a pane each, and the window keeps its least size.
    window.SelectWaypoint(*library.AllItems().front());
    Settle();
    EXPECT_EQ(Child<QLabel>(window, "CountLabel").text(), "3 Waypoints");
    EXPECT_EQ(Child<QLabel>(window, "SelectedLabel").text(), "1 Selected");
    // Asks for far less than the window allows; it must stop at its least width and height.
    window.resize(100, 100);
    EXPECT_GE(window.width(), 356);
    EXPECT_GE(window.height(), 400);
    Screenshot(window, "waypoints_sorted");
}

TEST_F(WaypointsJourney, ADroppedPhotoIsAWaypointAtOnceAndAPhotoWithoutAPlaceIsToldOrPassedOver) {
    REQUIRE_SAMPLES();
    const QByteArray photo = ReadWholeFile(SamplePath("photo/lund.jpg"));
    const QString first = WriteHomeFile("a.jpg", photo);
    const QString second = WriteHomeFile("b.jpg", photo);
    const QString plain = HomePath("plain.jpg");
    // A freshly painted image saved as JPEG carries no position.
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(plain, "JPG"));
    const QString other = WriteHomeFile("other.gpx", "<gpx version=\"1.1\"><wpt lat=\"1\" lon=\"2\"/></gpx>");
    Run("Waypoints");
    auto& window = App().Get<TCvnWPForm>();
    auto& library = App().Get<TWaypointLibrary>();

    // Through the window's button, each photo without a position is told of, the first with why the camera's own
    // position text could not be read.
    ASSERT_FALSE(TComponentLibrary::IsAvailable("ImageIO"));
    // The same file without a position is given twice, around one that has a position. The reason
    // is told with the first only, and a.jpg makes its waypoint without any message.
    User.Files({plain, first, plain})
        .Message("plain.jpg: No Georeferencing Information\n\nCannot find Kodak support library")
        .Message("plain.jpg: No Georeferencing Information");
    Press(window, "ImportButton");
    EXPECT_TRUE(User.Finished());
    ASSERT_EQ(library.ItemCount(), 1);

    // Dropped, a photo makes its waypoint without a question, even beside another; with no row selected the photo
    // without a position is told of, as it can be linked to nothing, and a file that is no waypoint file is passed
    // over.
    window.Browser().Select({});
    User.Message("plain.jpg: No Georeferencing Information, and no waypoint is selected to link it to");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(second), QUrl::fromLocalFile(plain), QUrl::fromLocalFile(other)});
    window.Browser().Drop(data, *library.CurrentFolder());
    Settle();
    EXPECT_TRUE(User.Finished());
    // The waypoint from before plus the one of b.jpg. The point inside other.gpx would have made
    // it three.
    ASSERT_EQ(library.ItemCount(), 2);
    EXPECT_EQ(library.AllItems().back()->Links(), QStringList({second}));
}

TEST_F(WaypointsJourney, ADoubleClickOnAWaypointOnTheMapEditsIt) {
    AddTestKinds(App().Get<TMapKinds>());
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(TTestMap::Path);
    Run("WaypointMode");
    DoubleClickMouse(view, {200, 150});
    auto& library = App().Get<TWaypointLibrary>();
    ASSERT_EQ(library.ItemCount(), 1);

    User.Accept("SelectIconDlg", [](QDialog& dialog) { Child<QLineEdit>(dialog, "NameEdit").setText("Anchorage"); });
    // The same spot as before, but now a waypoint lies there, so the double-click reaches it and
    // opens its editor.
    DoubleClickMouse(view, {200, 150});
    EXPECT_TRUE(User.Finished());
    ASSERT_EQ(library.ItemCount(), 1) << "the double-click on the waypoint places none";
    EXPECT_EQ(library.AllItems().front()->Name(), "Anchorage");
}

TEST_F(WaypointsJourney, ADoubleClickOnTheLinkMarkerAloneOpensTheAttachments) {
    const QString photo = HomePath("view.jpg");
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(photo, "JPG"));
    TCvnWP& bay = App().Get<TWaypointLibrary>().AddWaypoint(nullptr, "Bay", {47, 8});
    bay.AddWaypointLink(photo);
    Run("Waypoints");
    auto& window = App().Get<TCvnWPForm>();
    window.SelectWaypoint(bay);
    Settle();
    QTreeView& list = window.Browser().ItemView();
    const int middle = list.visualRect(list.model()->index(0, 0)).center().y();
    // Looks the viewer up at each call, as its window may not exist until the first photo is
    // opened.
    const auto viewer = [this] {
        auto* shown = Window().findChild<QWidget*>("JpegForm");
        return shown && shown->isVisible();
    };
    // 16 pixels from the edge lies past the marker.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(16, middle));
    Settle();
    EXPECT_FALSE(viewer());
    // A single click over the marker and then Enter, with or without a walk through the rows, is no double click.
    using TKeys = std::vector<Qt::Key>;
    for (const TKeys& keys : {TKeys{Qt::Key_Return}, TKeys{Qt::Key_Down, Qt::Key_Up, Qt::Key_Enter}}) {
        // Leaves the last click over the marker at x = 10. Enter also activates a row in a Qt
        // view, so the position of that click alone must not be taken for a double-click there.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, middle));
        for (const Qt::Key key : keys) QTest::keyClick(&list, key);
        Settle();
        EXPECT_FALSE(viewer()) << keys.size() << " keys";
    }
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, middle));
    Settle();
    EXPECT_TRUE(viewer());
}

TEST_F(WaypointsJourney, AWaypointsPhotosOpenInOneViewerThatTakesEachPhotosSizeWhereItStands) {
    REQUIRE_SAMPLES();
    const QString harbour = WriteHomeFile("photos/harbour.jpg", ReadWholeFile(SamplePath("photo/lund.jpg")));
    // An image of known size and a single colour, so that the viewer's size and every sampled
    // pixel can be predicted.
    QImage green(320, 200, QImage::Format_RGB32);
    green.fill(QColor(40, 140, 60));
    const QString quay = HomePath("photos/quay.jpg");
    ASSERT_TRUE(green.save(quay, "JPG", 95));
    TCvnWP& bay = App().Get<TWaypointLibrary>().AddWaypoint(nullptr, "Bay", {55.7, 13.2});
    bay.AddWaypointLink(harbour);
    bay.AddWaypointLink(quay);
    Run("Waypoints");
    auto& window = App().Get<TCvnWPForm>();
    window.SelectWaypoint(bay);
    window.Browser().List().CatchUp();
    Settle();
    QTreeView& list = window.Browser().ItemView();
    const QPoint marker(10, list.visualRect(list.model()->index(0, 0)).center().y());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, marker);
    Settle();
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, marker);
    Settle();
    auto* viewer = Window().findChild<QWidget*>("JpegForm");
    ASSERT_TRUE(viewer && viewer->isVisible());
    // Height of the thumbnail strip that is added to the photo area: 768 + 64 = 832 for the first
    // photo and 200 + 64 = 264 for the second.
    constexpr int Strip = 64;
    EXPECT_EQ(viewer->size(), QSize(1024, 768 + Strip));
    EXPECT_EQ(viewer->windowTitle(), "harbour.jpg");
    Screenshot(*viewer, "photo_viewer_two_photos");

    // Puts the window at a known place, so that the later check of its position shows that
    // changing the photo resizes it without moving it.
    viewer->move(100, 50);
    Settle();
    // Thumbnails are numbered from 0, so this is the second photo.
    auto& second = Child<QAbstractButton>(*viewer, "Thumbnail1");
    EXPECT_EQ(second.toolTip(), "quay.jpg");
    QTest::mouseClick(&second, Qt::LeftButton);
    Settle();
    EXPECT_EQ(viewer->windowTitle(), "quay.jpg");
    EXPECT_EQ(viewer->size(), QSize(320, 200 + Strip));
    EXPECT_EQ(viewer->pos(), QPoint(100, 50));
    // The whole photo area shows the photo, with no blank margin.
    const QImage shown = viewer->grab(QRect(0, 0, 320, 200)).toImage();
    int off = 0;
    for (int y = 0; y < shown.height(); y += 4) {
        for (int x = 0; x < shown.width(); x += 4) {
            const QColor pixel = shown.pixelColor(x, y);
            off += std::abs(pixel.red() - 40) > 12 || std::abs(pixel.green() - 140) > 12 ||
                   std::abs(pixel.blue() - 60) > 12;
        }
    }
    EXPECT_EQ(off, 0);
}

TEST_F(WaypointsJourney, F2RenamesTheSelectedWaypointWhicheverOfItsCellsWasClicked) {
    auto& library = App().Get<TWaypointLibrary>();
    TCvnWP& buoy = library.AddWaypoint(&library.MainFolder(), "Buoy", {50.1, -5.1});
    buoy.SetComment("Red");
    Run("Waypoints");
    auto& window = App().Get<TCvnWPForm>();
    QTreeView& list = window.Browser().ItemView();
    window.Browser().List().CatchUp();
    Settle();
    // Two cells other than the name are clicked in turn. In either case F2 has to edit the name,
    // and the second round starts from the name given in the first.
    for (const auto& [column, name] : {std::pair(1, "Outer buoy"), {3, "Fairway buoy"}}) {
        const QModelIndex cell = list.model()->index(0, column);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(cell).center());
        EXPECT_EQ(list.currentIndex().column(), 0) << "the row's name stays the current cell";
        QTest::keyClick(&list, Qt::Key_F2);
        // The line edit exists only while a cell is being edited. Settling at the end of each
        // round lets the finished editor go, so that the next search does not find the old one.
        auto* editor = list.findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << column;
        EXPECT_EQ(editor->text(), buoy.Name());
        editor->selectAll();
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        Settle();
        EXPECT_EQ(buoy.Name(), name);
    }
    Screenshot(window, "waypoints_renamed");
}

TEST_F(WaypointsJourney, FindMapTakesTheOnlyMapListedAndShowsTheWaypointsPlaceOnIt) {
    auto& view = App().Get<TCvnMap>();
    TCvnWP& reef = App().Get<TWaypointLibrary>().AddWaypoint(nullptr, "Reef", {10, 10});
    Run("Waypoints");
    auto& window = App().Get<TCvnWPForm>();
    window.SelectWaypoint(reef);
    Settle();
    // Where the library has no chart, the world map is the one map listed, and it is chosen as the list comes up.
    QStringList offered;
    // The handler only notes the rows and selects nothing, so accepting the dialog works only if a
    // map is already chosen.
    User.Accept("MapSelectDlg", [&](QDialog& dialog) {
        auto& list = Child<QTreeWidget>(dialog, "ListView");
        for (int row = 0; row < list.topLevelItemCount(); ++row) offered << list.topLevelItem(row)->text(0);
        Screenshot(dialog, "find_map_world_only");
    });
    Press(window, "FindMapAction");
    Settle();
    EXPECT_TRUE(User.Finished()) << "OK needs no map picked first";
    EXPECT_EQ(offered, QStringList{"World Map"});
    EXPECT_EQ(view.GetMapFileName(), WorldMapPath);
    // Its place, not the whole world.
    EXPECT_LE(view.GetVectorScale(), 5'000'000);
    const auto shown = view.LatLonToScreen(reef.Location());
    ASSERT_TRUE(shown);
    // QRectF is used because the centre of a QRect is rounded to whole pixels. The waypoint must
    // be within 2 pixels of the true centre.
    EXPECT_LT(QLineF(*shown, QRectF(view.rect()).center()).length(), 2.0);
    Screenshot(Window(), "find_map_world_place");
}

TEST_F(WaypointsJourney, AWaypointWithoutADateSaysSoWhenEditedAndKeepsNoneUntilOneIsGiven) {
    // The dialog shows local time, here two hours ahead of UTC.
    const TScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    auto& library = App().Get<TWaypointLibrary>();
    TCvnWP& waypoint = library.AddWaypointAt({47.05, 8.05});
    // Zero stands for no date.
    waypoint.Time = 0;
    Run("Waypoints");
    auto& window = App().Get<TCvnWPForm>();
    window.SelectWaypoint(waypoint);
    User.Accept("SelectIconDlg", [](QDialog& dialog) {
        EXPECT_FALSE(Child<QCheckBox>(dialog, "DateCheckBox").isChecked());
        for (const char* picker : {"DatePicker", "TimePicker"}) {
            EXPECT_EQ(Child<QDateTimeEdit>(dialog, picker).text(), "n/a") << picker;
            EXPECT_FALSE(Child<QDateTimeEdit>(dialog, picker).isEnabled()) << picker;
        }
        Screenshot(dialog, "waypoint_without_date");
    });
    Press(window, "EditButton");
    // Accepting the dialog untouched must not fill in a date, such as the current one.
    EXPECT_EQ(waypoint.Time, 0);

    // Ticking the box gives the waypoint the date and time entered.
    User.Accept("SelectIconDlg", [](QDialog& dialog) {
        // The box is ticked first, because the pickers are disabled while it is clear.
        Child<QCheckBox>(dialog, "DateCheckBox").setChecked(true);
        Child<QDateEdit>(dialog, "DatePicker").setDate(QDate(2010, 8, 5));
        Child<QTimeEdit>(dialog, "TimePicker").setTime(QTime(14, 23, 59));
        Screenshot(dialog, "waypoint_date_given");
    });
    Press(window, "EditButton");
    // 14:23:59 entered as local time, less two hours, is stored as 12:23:59 UTC.
    EXPECT_EQ(ToQDateTime(waypoint.Time), QDateTime(QDate(2010, 8, 5), QTime(12, 23, 59), Qt::UTC));
    User.Accept("SelectIconDlg", [](QDialog& dialog) {
        EXPECT_TRUE(Child<QCheckBox>(dialog, "DateCheckBox").isChecked());
        EXPECT_EQ(Child<QTimeEdit>(dialog, "TimePicker").text(), "14:23:59");
        // Clearing the box takes the date away again, and the time then formats as "n/a".
        Child<QCheckBox>(dialog, "DateCheckBox").setChecked(false);
    });
    Press(window, "EditButton");
    EXPECT_EQ(FormatDateTimeOrNA(waypoint.Time), "n/a");
}

// The altitude keeps its height whatever unit the user chooses for it: 66 m reads 216.5 feet, and is saved as 66 m.
TEST_F(WaypointsJourney, TheAltitudeKeepsItsHeightInTheUnitChosen) {
    auto& library = App().Get<TWaypointLibrary>();
    TCvnWP& waypoint = library.AddWaypointAt({47.05, 8.05});
    waypoint.Altitude = 66;
    Run("Waypoints");
    auto& window = App().Get<TCvnWPForm>();
    window.SelectWaypoint(waypoint);
    User.Accept("SelectIconDlg", [](QDialog& dialog) {
        auto& altitude = Child<QWidget>(dialog, "AltitudeEdit");
        auto& number = Child<QLineEdit>(altitude, "DistanceEdit");
        auto& units = Child<QComboBox>(altitude, "UnitsCombo");
        ASSERT_EQ(units.currentText(), "metres");
        ASSERT_EQ(number.text(), "66.0");
        units.setCurrentIndex(units.findText("feet"));
        // 66 / 0.3048 = 216.535, shown with one decimal.
        EXPECT_EQ(number.text(), "216.5");
        Screenshot(dialog, "waypoint_altitude_in_feet");
        units.setCurrentIndex(units.findText("metres"));
        EXPECT_EQ(number.text(), "66.0");
        // The dialog is accepted with feet chosen. Reading the text back would give 216.5 × 0.3048
        // = 65.989 m, so the tolerance of 1e-9 passes only if the height itself is kept and not
        // the rounded number shown.
        units.setCurrentIndex(units.findText("feet"));
    });
    Press(window, "EditButton");
    ASSERT_TRUE(User.Finished());
    EXPECT_NEAR(waypoint.Altitude, 66, 1e-9);
}

// A number typed beyond its field's range is kept as typed and refused by name; no waypoint is made of it.
TEST_F(WaypointsJourney, AKeyOutOfRangeIsRefusedAndAnOutOfRangePositionMakesNoWaypoint) {
    struct TCase {
        const char* Field;
        const char* Typed;
        const char* Kept;
    };
    // Each text has one key too many: after "9" the 5 would make 95 degrees of latitude, after
    // "19" the 0 would make 190 of longitude. That key is dropped and the digits before it stay.
    const TCase cases[] = {
        {"LatDegEdit", "95", "9"},
        {"LatMinEdit", "75", "7"},
        {"LongDegEdit", "190", "19"},
        {"LongSecEdit", "61", "6"},
    };
    for (const TCase& entry : cases) {
        SCOPED_TRACE(entry.Field);
        User.Handle("SelectIconDlg", [&](QDialog& dialog) {
            auto& field = Child<QLineEdit>(dialog, entry.Field);
            // Qt emits inputRejected for a key that the line edit does not accept, so the count of
            // 1 shows that just the last key was refused.
            const QSignalSpy beeps(&field, &QLineEdit::inputRejected);
            field.setFocus();
            field.selectAll();
            QTest::keyClicks(&field, entry.Typed);
            EXPECT_EQ(field.text(), entry.Kept);
            EXPECT_EQ(beeps.count(), 1);
            // The handler closes the dialog itself, and by rejecting it makes no waypoint.
            dialog.reject();
        });
        Run("NewWaypoint");
        EXPECT_TRUE(User.Finished());
    }
    // Fields each in range may still make no position; it is refused and the dialog stays.
    User.Handle("SelectIconDlg", [&](QDialog& dialog) {
        auto& degrees = Child<QLineEdit>(dialog, "LatDegEdit");
        auto& minutes = Child<QLineEdit>(dialog, "LatMinEdit");
        degrees.selectAll();
        // 90 degrees and 30 minutes are both within their own fields, but together make 90.5,
        // beyond the pole. This can be found only when the whole position is read, on Return.
        QTest::keyClicks(&degrees, "90");
        minutes.setFocus();
        minutes.selectAll();
        QTest::keyClicks(&minutes, "30");
        // Queued from inside the handler, since the message comes up during the key press that
        // follows.
        User.Message("A latitude ends at 90");
        QTest::keyClick(&minutes, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(degrees.text() + ' ' + minutes.text(), "90 30");
        dialog.reject();
    });
    Run("NewWaypoint");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(App().Get<TWaypointLibrary>().ItemCount(), 0);
}

// On the grid page a zone is taken with all its digits; one that the grid does not have is refused, where the old
// position was kept without a word.
TEST_F(WaypointsJourney, AZoneOutOfRangeOnTheGridPageIsRefused) {
    struct TCase {
        DisplayGrid Grid;
        const char* Said;
        /// A new waypoint without a fix lies at 0°, 0°, outside some grids: the page then starts at the grid's own.
        bool Outside = false;
    };
    const TCase cases[] = {
        {DisplayGrid::UtmWgs84, "Zone must be from 1 to 60"},
        {DisplayGrid::GaussKruger, "The grid numbers entered give no position", true},
    };
    for (const TCase& entry : cases) {
        SCOPED_TRACE(int(entry.Grid));
        // The grid is set and its observers told before the dialog opens, so that the grid page
        // comes up for the grid of this case.
        LocationGrid.Set(entry.Grid);
        SettingsObservers().Notify();
        User.Handle("SelectIconDlg", [&](QDialog& dialog) {
            // Switching to the grid page raises this message where 0°, 0° has no place in the
            // grid, so it is queued ahead of the switch.
            if (entry.Outside) User.Message("Invalid location for the current grid", QMessageBox::Cancel);
            Child<QTabWidget>(dialog, "PageControl").setCurrentIndex(1);
            auto& zone = Child<QLineEdit>(dialog, "ZoneEdit");
            zone.setFocus();
            zone.selectAll();
            QTest::keyClicks(&zone, "1234");
            // All four digits stay in the field, unlike in the degree fields, where a key too many
            // is dropped. The zone is judged on Return, and the dialog stays open after the
            // refusal.
            EXPECT_EQ(zone.text(), "1234");
            User.Message(entry.Said);
            QTest::keyClick(&zone, Qt::Key_Return);
            EXPECT_TRUE(dialog.isVisible());
            dialog.reject();
        });
        Run("NewWaypoint");
        EXPECT_TRUE(User.Finished());
    }
    EXPECT_EQ(App().Get<TWaypointLibrary>().ItemCount(), 0);
}

// Two waypoints of one name at one place both come back after a restart, each with what was its own.
TEST_F(WaypointsJourney, TwoNewWaypointsOfOneNameAtOnePlaceBothComeBackAfterARestart) {
    // Both rounds give the same name and leave the position as the dialog proposes it, so name and
    // place cannot tell the two apart.
    for (int made = 0; made < 2; ++made) {
        User.Accept("SelectIconDlg", [](QDialog& dialog) { Child<QLineEdit>(dialog, "NameEdit").setText("Camp"); });
        Run("NewWaypoint");
        ASSERT_TRUE(User.Finished());
    }
    const std::vector<TCvnWP*> made = App().Get<TWaypointLibrary>().AllItems();
    ASSERT_EQ(made.size(), 2);
    // The link is the one difference between them. After the restart it must be on the second
    // alone; had the two been matched by name and place, one could be lost or the link could land
    // on the wrong one.
    made[1]->AddWaypointLink("photos/camp.jpg");

    Restart();
    const std::vector<TCvnWP*> loaded = App().Get<TWaypointLibrary>().AllItems();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0]->Name(), "Camp");
    EXPECT_EQ(loaded[1]->Name(), "Camp");
    EXPECT_EQ(loaded[0]->Links(), QStringList());
    EXPECT_EQ(loaded[1]->Links(), QStringList("photos/camp.jpg"));
}
