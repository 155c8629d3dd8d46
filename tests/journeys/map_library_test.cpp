/*
 * Drives the running program through its map library and its waypoint, route and track folders,
 * then reads back windows, records, settings and files. A test queues its answers on User before
 * the action that raises the dialogs, since a modal dialog blocks the call that opens it, and
 * User.Finished() then tells whether the queue was used up. Restart(), or Quit() and Start(),
 * stands between a change and the check that it was stored. Records and folders belong to the
 * library, so a test that goes on after a restart or reload looks them up again and does not keep
 * its old pointers.
 */
#include "maplibrary/map_library.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <csignal>
#include <future>
#include <map>

#include "app/instance.h"
#include "app/maps/map_opener.h"
#include "core/profile/program_folders.h"
#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "core/ui/splash_screen.h"
#include "geodesy/ui/plot_point_window.h"
#include "gps/gps_receiver.h"
#include "libraries/routes/route_library.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/track_library.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint_file.h"
#include "libraries/waypoints/waypoint_library.h"
#include "maplibrary/ui/library_window.h"
#include "mapview/map_view.h"
#include "online/maps/map_links.h"
#include "online/maps/marrowby_settings.h"
#include "online/maps/online_products.h"
#include "online/maps/ui/marrowby_map.h"
#include "online/service/products/chart_products.h"
#include "online/service/products/product_info.h"
#include "platform/component_library.h"
#include "platform/date_time.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/termination.h"
#include "platform/user_folders.h"
#include "raster/krenlow/krenlow_maps.h"
#include "support/app/journey.h"
#include "support/gps/nmea_receiver.h"
#include "support/maplibrary/library_maps.h"
#include "support/maplibrary/map_pick.h"

using namespace std::chrono_literals;

namespace {

// The accessors ask App() at each call and keep no reference, so a test can go on using them after
// Restart(). References that a test has taken itself do not have that quality and are fetched
// anew.
class MapLibraryJourney : public Journey {
protected:
    TCvnMap& View() { return App().Get<TCvnMap>(); }
    TMapLibrary& Library() { return App().Get<TMapLibrary>(); }
    TCvnLibForm& Form() { return App().Get<TCvnLibForm>(); }
    TLibraryBrowser& Browser() { return Form().Panel().Browser(); }
    // The result of the lookup is dereferenced unchecked, so the file must be in the library; a
    // test that is in doubt calls FindMapByFileName itself. The key is the file's name, not the
    // map's, so a chart is still found after it was renamed. What comes back is the live record,
    // and a direct change to it has to be announced with NotifyItemChanged.
    TCvnMapInfo& Chart(const QString& file) { return *Library().FindMapByFileName(file); }
    // Takes the middle pixel of the chart and converts it with the chart's own calibration, which
    // gives a position that lies on the chart without writing coordinates into the tests.
    TLatLong CentreOf(const QString& file) { return Chart(file).PixelToLatLon(Chart(file).GetCenterPixel()); }
    QString OpenFile() { return FileNameOf(View().GetMapFileName()); }
    /// The maps that the user brought and the world map; the program makes the online ones by itself.
    int ListedMaps() {
        // The online folder may be absent, and then nothing is taken off. After AddCharts the
        // count is 5: four charts and the world map.
        TFolder* online = Library().FindFolder("\\" + OnlineFolderName());
        return int(Library().ItemCount()) - (online ? int(Library().AllItems(online).size()) : 0);
    }

    /// The icon that the list shows beside the map, as drawn.
    QImage IconOf(const TCvnMapInfo& map) {
        TItemListModel& list = Browser().List();
        // The row is read straight from the model and not through a painted view, so the model is
        // brought up to date before it is asked where the map stands.
        list.CatchUp();
        const QIcon icon =
            list.index(list.RowOf(const_cast<TCvnMapInfo*>(&map)), 0).data(Qt::DecorationRole).value<QIcon>();
        return icon.pixmap(16).toImage();
    }
    // Rendered at the same size of 16 as in IconOf, because the two images are compared as
    // QImages, where a different size alone would make them unequal.
    static QImage Drawn(const QString& icon) { return ToolIcon(icon).pixmap(16).toImage(); }
    /// Whether the icon beside a map shows nothing.
    static bool IsBlank(const QImage& icon) {
        // One pixel that is not fully transparent is enough to say that something is drawn.
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                if (qAlpha(icon.pixel(x, y)) != 0) return false;
            }
        }
        // A null image has no pixels, so the loops above find nothing in it. Without this test an
        // icon that was not delivered would pass for a blank one.
        return !icon.isNull();
    }

    void ShowFolder(const QString& path) {
        // The folder must exist, as the result of FindFolder is dereferenced. The tests pass paths
        // both with a leading backslash, as "\Maps", and without, as "Coast".
        Library().SetCurrentFolder(*Library().FindFolder(path));
        Settle();
    }

    /// Chooses the item of the menu that `request` pops up.
    static void ChooseInMenu(const std::function<void()>& request, const QString& action) {
        bool chosen = false;
        // Queued before the request, because a menu that runs its own event loop does not return
        // until it is closed; the timer fires inside that loop. With no popup on screen the menu
        // is null, chosen stays false, and the expectation at the end names the action.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QAction* item = menu ? menu->findChild<QAction*>(action) : nullptr;
            // The item is looked up first and the menu closed before the item is triggered, so
            // that a name editor or a question opened by the action does not have to compete with
            // a popup that holds the mouse and keyboard. A disabled item counts as not offered.
            if (menu) menu->close();
            if (!item || !item->isEnabled()) return;
            chosen = true;
            item->trigger();
        });
        request();
        Settle();
        EXPECT_TRUE(chosen) << qPrintable(action) << " is not offered";
    }
    void ChooseInFolderMenu(const QString& action) {
        QTreeView& folders = Browser().FolderView();
        // The signal carries a screen position and no folder, so a test makes the folder it means
        // the current one with ShowFolder before it comes here.
        ChooseInMenu([&] { emit Browser().FolderMenuRequested(folders.mapToGlobal(QPoint(20, 20))); }, action);
    }
    /// Types the name into the folder's name as it is being edited.
    void TypeFolderName(const QString& name) {
        QTreeView& folders = Browser().FolderView();
        // An item view makes its editors as children of its viewport, which is why the search
        // starts there. Hidden editors do not count, since a view may keep a closed one until its
        // deferred deletion.
        auto* editor = folders.viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor && editor->isVisible()) << "the name is open for typing";
        // The old name is selected so that the typing replaces it; without this the keys would be
        // added to the name in place. Return then commits the text.
        editor->selectAll();
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        Settle();
    }

    /// A map with a picture that opens.
    TCvnMapInfo* AddPictureMap(const QString& folder, const QString& name) {
        // The file name comes from the record made by SquareMap, so the folder and the picture are
        // created where the record points, and before the map is added. The pointer returned is
        // the library's own record and not this local copy; tests compare it by address.
        const TCvnMapInfo map = SquareMap(name, {50, 8}, 1);
        QDir().mkpath(FolderOf(map.FileName));
        QImage picture(1000, 1000, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        EXPECT_TRUE(picture.save(map.FileName));
        return Library().AddMapToFolder(folder, map);
    }

    void AddCharts() {
        QStringList files;
        // The samples are copied to the home folder because tests rename the folder of the charts,
        // and the samples must stay as they are.
        for (const char* name : {"12205_1.KAP", "14988_2.KAP", "SanDiego_2.KAP", "19347_2.KAP"}) {
            files << HomePath("charts/") + name;
            CopyFileSafely(SamplePath("bsb/") + name, files.last());
        }
        // The fifth file is empty and no chart: it is refused with a message that names it, while
        // the four charts beside it are still added. Each caller of this helper therefore sees
        // that message answered, and has four maps more than before.
        User.Files(files << WriteHomeFile("charts/photo.png", {})).Message("photo.png");
        Run("AddMapFiles");
    }
};

TEST_F(MapLibraryJourney, ChartsAreAddedArrangedFoundAndThereAfterARestart) {
    REQUIRE_SAMPLES();
    AddCharts();
    // Four charts and the world map; photo.png was refused.
    ASSERT_EQ(ListedMaps(), 5);
    Run("MapLibrary");
    Browser().ItemView().setFocus();
    QTest::keyClick(&Browser().ItemView(), Qt::Key_C, Qt::ControlModifier);
    // Four line ends for five names: they stand between the names and there is none after the
    // last.
    EXPECT_EQ(QGuiApplication::clipboard()->text().count('\n'), 4) << "the names of all five maps, one a line";
    Browser().RenameItem(&Chart("SanDiego_2.KAP"), "Home Port");
    // FolderOfPath makes a folder that is not there yet, where FindFolder would give null; that is
    // how "\Maps\Pacific" comes into being here. Chart() still finds the map after the renaming
    // above, as its file name did not change.
    Browser().Drop(TLibraryDrag(Library(), {&Chart("SanDiego_2.KAP")}), Library().FolderOfPath("\\Maps\\Pacific"));
    Screenshot(Form(), "map_library");
    // The search is in small letters and for a part of the name: "home" has to find "Home Port",
    // in a folder other than the one it was added to.
    Child<QLineEdit>(Form(), "SearchEdit").setText("home");
    Press(Form(), "SearchToolButton");
    EXPECT_EQ(Form().Panel().SelectedMap(), &Chart("SanDiego_2.KAP"));

    Restart();
    // The path is made of the folder and the name, so this one lookup shows that both the move and
    // the new name were stored.
    ASSERT_TRUE(Library().FindMapByPath("\\Maps\\Pacific\\Home Port"));
    Run("MapOutlines");
    // The view is put over the middle of one chart at a small scale, so that the command for a
    // larger scale has a chart to find there and the one for a smaller scale afterwards has none.
    View().CenterOn(CentreOf("12205_1.KAP"));
    View().SetVectorScale(1'000'000);
    Screenshot(Window(), "map_outlines");
    Run("LargerScaleMap");
    EXPECT_EQ(OpenFile(), "12205_1.KAP");
    Run("SmallerScaleMap");
    // This message comes in a window owned by the main window and is not queued on User, so it is
    // found as a child and its text is read directly.
    EXPECT_EQ(Child<QLabel>(Child<QDialog>(Window(), "TimedMessageForm"), "MessageLabel").text(),
              "No smaller scale maps found");

    User.Accept("MapSelectDlg", [](QDialog& dialog) {
        Child<QTreeWidget>(dialog, "ListView").selectAll();
        Child<QTreeWidget>(dialog, "ListView").topLevelItem(0)->setSelected(true);
    });
    emit App().Get<TPlotPtForm>().OnFindMap(CentreOf("SanDiego_2.KAP"), {}, true);
    EXPECT_EQ(OpenFile(), "SanDiego_2.KAP");

    // While the question is open a scan refills the list and another map comes to be selected: only the map that
    // was chosen goes.
    Browser().Select({&Chart("SanDiego_2.KAP")});
    TCvnMapInfo* other = &Chart("12205_1.KAP");
    // The two maps have to be in different folders: going to the other map's folder refills the
    // list and drops the selection on which the question was asked. Were both in one folder, the
    // test would pass without trying that.
    ASSERT_NE(Library().FolderOf(other), Library().FolderOf(&Chart("SanDiego_2.KAP")));
    User.Handle("MessageBox", [&](QDialog& box) {
        EXPECT_TRUE(static_cast<QMessageBox&>(box).text().contains("Delete selected maps?"));
        Library().SetCurrentFolder(*Library().FolderOf(other));
        Browser().Select({other});
        EXPECT_EQ(Browser().SelectedIds(), std::vector<TItemId>{other});
        // Pressed while the other map is the selected one. A deletion that read the selection
        // again after the answer would remove 12205_1.KAP.
        static_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
    });
    emit Browser().DeleteItemsRequested();
    EXPECT_EQ(ListedMaps(), 4);
    EXPECT_NE(Library().FolderOf(other), nullptr) << "the map selected during the question stays";
    // The chart on screen is the one just deleted from the library. Zooming makes the view draw it
    // again, now without a record to lean on.
    View().ZoomOut();
    Screenshot(Window(), "deleted_map_stays_open");
}

TEST_F(MapLibraryJourney, AChartCutShortIsRefusedByNameAndTheGoodOneOfItsNameStays) {
    REQUIRE_SAMPLES();
    const QString good = HomePath("charts/SanDiego_2.KAP");
    CopyFileSafely(SamplePath("bsb/SanDiego_2.KAP"), good);
    User.Files({good});
    Run("AddMapFiles");
    ASSERT_NE(Library().FindMapByFilePath(good), nullptr);
    const QByteArray bytes = ReadWholeFile(good);
    // Half of the good chart's bytes, under the same file name but in another folder. The names
    // clash as in a replacement, while the full paths differ, so the two lookups by path at the
    // end can tell which of the files the library holds.
    const QString cut = WriteHomeFile("half/SanDiego_2.KAP", bytes.left(bytes.size() / 2));
    // No question of replacing: the damaged chart is refused first.
    User.Files({cut}).Message("SanDiego_2.KAP: The chart is damaged or incomplete");
    Run("AddMapFiles");
    EXPECT_TRUE(User.Finished());
    EXPECT_NE(Library().FindMapByFilePath(good), nullptr);
    EXPECT_EQ(Library().FindMapByFilePath(cut), nullptr);
}

TEST_F(MapLibraryJourney, CancelAtTheQuestionOfAMapOfTheSameNameEndsTheImportAndSaysSo) {
    REQUIRE_SAMPLES();
    const QString first = HomePath("a/SanDiego_2.KAP");
    const QString again = HomePath("b/SanDiego_2.KAP");
    const QString other = HomePath("b/14988_2.KAP");
    CopyFileSafely(SamplePath("bsb/SanDiego_2.KAP"), first);
    CopyFileSafely(SamplePath("bsb/SanDiego_2.KAP"), again);
    CopyFileSafely(SamplePath("bsb/14988_2.KAP"), other);
    User.Files({first});
    Run("AddMapFiles");
    ASSERT_NE(Library().FindMapByFilePath(first), nullptr);
    // The clashing file is first in the list, so Cancel is given while 14988_2.KAP is still to
    // come. That chart would be acceptable by itself; its absence afterwards shows that Cancel
    // ends the whole import and does not just pass over one file.
    User.Files({again, other})
        .Message("Replace existing map named:", QMessageBox::Cancel)
        .Handle("MessageBox", [](QDialog& box) {
            EXPECT_EQ(static_cast<QMessageBox&>(box).text(), "Cancel Import");
            Screenshot(box, "cancel_import");
            box.accept();
        });
    Run("AddMapFiles");
    EXPECT_TRUE(User.Finished());
    EXPECT_NE(Library().FindMapByFilePath(first), nullptr) << "the map of the name stays";
    EXPECT_EQ(Library().FindMapByFilePath(other), nullptr) << "the import ended there";
}

TEST_F(MapLibraryJourney, MovedFilesAreFoundAgainAndADamagedLibraryIsReported) {
    REQUIRE_SAMPLES();
    AddCharts();
    // Renaming the folder makes the four charts lost at one stroke, while they still lie side by
    // side in the new place.
    ASSERT_TRUE(QFile::rename(HomePath("charts"), HomePath("moved")));
    Restart();
    // The answers stand in the order in which the program asks: the pick of the lost chart, the
    // file dialog for its new place, then the offer to look for the other lost maps beside it.
    OpenInMapPick(User,
                  [&](QWidget& pick) {
                      Child<TLibraryBrowser>(pick, "Browser").Select({&Chart("14988_2.KAP")});
                      Screenshot(pick, "open_map");
                  })
        .File(HomePath("moved/14988_2.KAP"))
        .Message("Update other lost maps?", QMessageBox::Yes);
    Run("OpenMap");
    EXPECT_EQ(OpenFile(), "14988_2.KAP");
    // Nobody pointed to this chart; it was found through the Yes to the last question.
    EXPECT_TRUE(Chart("19347_2.KAP").FileExists());

    const QString file = GetMapLibraryFolder() + "MapIndex.Cvn";
    // The folder's maps stand in the file in the order that the pick listed them in, which put the world map last:
    // it goes first again, so that a chart is the last map of the file.
    TFolder* maps = Library().FindFolder("\\Maps");
    ASSERT_TRUE(maps);
    std::vector<TItemId> order = maps->ItemIds();
    // Rotating about the last element brings it to the front and moves the others back by one: a,
    // b, c, d, world becomes world, a, b, c, d. The list must not be empty, as end() - 1 is taken.
    std::ranges::rotate(order, order.end() - 1);
    Library().ArrangeItems(*maps, order);
    // The rearranged record is announced as changed, since Quit() below has to write the file in
    // the new order for the cut to fall on the intended map.
    Library().NotifyItemChanged(order.front());
    // Copied as a string now, because the record behind the pointer is gone once the program has
    // quit.
    const QString last = static_cast<const TCvnMapInfo*>(order.back())->FileName;
    Quit();
    // The file is cut after Quit(), when the program will not write it again. Nine bytes off the
    // end reach into the last record, so of the five maps listed before, four are left.
    SaveFile(file, ReadWholeFile(file).chopped(9));
    User.Message("could not be read in full");
    // The message is queued before this call because the library is read during the start, and
    // that is where the damage is reported.
    Start();
    // The damage lies in the last map of the file, in "Maps", the last of the folders in name order; the maps before
    // it are kept, and the online maps, which the program makes again, are there.
    EXPECT_EQ(ListedMaps(), 4);
    EXPECT_FALSE(Library().FindMapByFilePath(last));
    EXPECT_TRUE(Library().FindMapByPath("\\" + OnlineFolderName() + R"(\German Topo Map\German Topo Map)"));
}

TEST_F(MapLibraryJourney, AnEncCellStaysInTheLibraryAndOpensFromIt) {
    REQUIRE_SAMPLES();
    User.Files({SamplePath("s57/tacoma/US5WA22M/US5WA22M.000")});
    Run("AddMapFiles");
    Restart();
    ASSERT_TRUE(Library().FindMapByFileName("US5WA22M.000"));
    // The cell was added without a choice of folder, and the map takes the file's name without its
    // extension.
    EXPECT_TRUE(Library().FindMapByPath("\\Maps\\US5WA22M")) << "no folder given: where a set of cells goes";
    EXPECT_EQ(Chart("US5WA22M.000").Name, "US5WA22M");
    EXPECT_EQ(Chart("US5WA22M.000").Scale, 15'000);
    // The browser sends this signal for a map that the user activates; sending it here spares
    // finding and clicking the row. Directly connected slots run inside the emit, so the view can
    // be asked on the next line.
    emit Browser().ItemActivated(&Chart("US5WA22M.000"));
    EXPECT_EQ(OpenFile(), "US5WA22M.000");
    EXPECT_EQ(View().MapKind(), TMapKind::Vector);
}

TEST_F(MapLibraryJourney, SeveralEncCellsBecomeOneNamedCollection) {
    REQUIRE_SAMPLES();
    const QStringList cells{SamplePath("s57/alaska/ENC_ROOT/US1AK90M/US1AK90M.000"),
                            SamplePath("s57/maui/ENC_ROOT/US4HA23M/US4HA23M.000")};
    // The name is typed with a blank at either side, and the collection is looked up below as
    // "\Maps\Pacific", so the blanks have to be trimmed off.
    User.Files(cells).Accept("S57NameDialog",
                             [](QDialog& dialog) { Child<QLineEdit>(dialog, "NameEdit").setText(" Pacific "); });
    Run("AddMapFiles");
    Restart();
    // Two and not three: both cells went into one record beside the world map.
    ASSERT_EQ(ListedMaps(), 2) << "the collection beside the world map";
    // No folder was given: it goes to the one that the library window shows.
    TCvnMapInfo* collection = Library().FindMapByPath("\\Maps\\Pacific");
    ASSERT_TRUE(collection);
    EXPECT_TRUE(collection->IsEncCellMap());
    // The collection's record carries the names of its cells in SourceData, which makes it
    // possible to see that both of them came in.
    for (const QString& cell : cells) EXPECT_TRUE(collection->SourceData.contains(FileNameOf(cell).toLatin1()));
    emit Browser().ItemActivated(collection);
    EXPECT_EQ(View().MapKind(), TMapKind::Vector);

    User.Files(cells).Reject("S57NameDialog");
    Run("AddMapFiles");
    EXPECT_EQ(ListedMaps(), 2) << "no name, no collection";

    // The first 3000 bytes of a real cell make a file that begins well and breaks off, which is
    // refused later than one that is no cell at all.
    const QString cut = WriteHomeFile("cut/US9CUT.000", ReadWholeFile(cells.front()).first(3000));
    // The dialog is accepted without typing, as two files were given and a collection is still
    // expected. One of them then fails, and the single cell left is listed under its own name,
    // US4HA23M, with nothing of the cut one in its source data.
    User.Files({cells.back(), cut}).Accept("S57NameDialog").Message("The following errors occurred");
    Run("AddMapFiles");
    TCvnMapInfo* kept = Library().FindMapByPath("\\Maps\\US4HA23M");
    ASSERT_TRUE(kept) << "the cell that could be read is kept";
    EXPECT_FALSE(kept->SourceData.contains("US9CUT"));
}

TEST_F(MapLibraryJourney, AGarminMapGoesToTheGarminFolder) {
    REQUIRE_SAMPLES();
    User.Files({SamplePath("img/monaco_6bit.img")});
    Run("AddMapFiles");
    Restart();
    const auto maps = Library().ListImgMapsInFolder(TMapLibrary::GarminFolder);
    ASSERT_EQ(maps.size(), 1);
    EXPECT_TRUE(maps.front()->IsVectorMap);
    // The bounds may be absent and are tested before they are read. Monaco lies a little north of
    // 43.7 degrees, so bounds that were not taken from the file would hardly pass.
    EXPECT_TRUE(maps.front()->Bounds && maps.front()->Bounds->North > 43.7);
}

TEST_F(MapLibraryJourney, HelpOpensTheGuideAtTheWindowsSection) {
    Run("MapLibrary");
    Press(Form(), "HelpToolButton");
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The projection compares the object names of the widgets, so the iterator gives a pointer to
    // the window, hence the double dereference below.
    const auto guide = std::ranges::find(windows, "Guide", &QObject::objectName);
    ASSERT_NE(guide, windows.end());
    Screenshot(**guide, "guide");
    auto& text = Child<QTextBrowser>(**guide, "GuideText");
    // The text at a point close to the upper left corner of the viewport is the first line in
    // sight. It is the section's heading just when the guide has been scrolled to that section,
    // and not merely opened.
    EXPECT_EQ(text.cursorForPosition({50, 10}).block().text(), "The map library");
    // The guide is a top-level window, so it is deleted by hand and does not stay among the
    // application's windows after the test.
    delete *guide;
}

TEST_F(MapLibraryJourney, TheChartUnderTheBoatOpensByItself) {
    REQUIRE_SAMPLES();
    TManualClock clock;
    TSimulatedNmeaReceiver device;
    AddCharts();
    device.ConnectTo(App().Get<TGpsReceiver>());
    Run("Autoload");
    for (const char* chart : {"14988_2.KAP", "19347_2.KAP"}) {
        // The clock is moved by hand, so the reports come four seconds apart without the test's
        // waiting for that long. WaitUntil then lets events run until the chart has been opened.
        // The second round shows that a chart opened by itself gives way to the next one under the
        // boat.
        clock.Advance(std::chrono::seconds(4));
        device.Report(CentreOf(chart));
        EXPECT_TRUE(WaitUntil([&] { return OpenFile() == chart; })) << chart;
    }
}

TEST_F(MapLibraryJourney, AChartLoadedByItselfKeepsTheDisplayScaleWhenAsked) {
    REQUIRE_SAMPLES();
    TManualClock clock;
    TSimulatedNmeaReceiver device;
    AddCharts();
    device.ConnectTo(App().Get<TGpsReceiver>());
    Run("Autoload");
    // The scale denominator as seen on screen. A chart of 1:40 000 at zoom 0.5 is drawn at half
    // its size and so shows 1:80 000: 40 000 / 0.5.
    const auto displayScale = [&] { return View().GetMapRecord()->Scale / View().GetZoom(); };
    // Gives the result of the wait back, so that the caller can stop at once when the chart did
    // not open; the scales read after that would belong to another chart.
    const auto sail = [&](const char* chart) {
        clock.Advance(std::chrono::seconds(4));
        device.Report(CentreOf(chart));
        return WaitUntil([&] { return OpenFile() == chart; });
    };
    ASSERT_TRUE(sail("14988_2.KAP"));
    View().SetZoom(0.5);
    // Taken as the measure for the second half, where the same chart is brought to the same zoom
    // again.
    const double before = displayScale();

    ASSERT_TRUE(sail("19347_2.KAP"));
    EXPECT_NEAR(View().GetZoom(), 1, 1e-9) << "without the switch a chart opens at its own scale";

    Run("PreserveScale");
    ASSERT_TRUE(sail("14988_2.KAP"));
    // Needed a second time: the chart has just been opened with the switch on and has taken over
    // the scale in force, so its zoom is no longer 0.5 of itself. After this line the display
    // scale equals the one kept in before.
    View().SetZoom(0.5);
    ASSERT_TRUE(sail("19347_2.KAP"));
    // The new chart has to open at the zoom that gives the old display scale. With 1:80 000 on
    // screen, a chart of 1:20 000 would open at 0.25. One per cent is left for rounding.
    EXPECT_NEAR(displayScale(), before, before * 0.01);
}

TEST_F(MapLibraryJourney, AChangedRecordOfTheMapOnScreenOpensItAgainWhereItWas) {
    REQUIRE_SAMPLES();
    AddCharts();
    App().Get<TMapOpener>().OpenLibraryMap(Chart("14988_2.KAP"));
    View().SetZoom(2);
    const TLatLong centre = View().GetCenter();
    int opened = 0;
    // Counted, since an open map that is opened again in the same place would look no different
    // from one that was left alone.
    QObject::connect(&View(), &TCvnMap::OnMapChange, &View(), [&] { ++opened; });
    // Writes the new name into the live record and then announces it; the announcement is what the
    // view can react to. The file name stays, so Chart() and OpenFile() go on working with the
    // same key.
    const auto update = [&](const QString& file) {
        TCvnMapInfo& record = Chart(file);
        record.Name += " (new edition)";
        Library().NotifyItemChanged(&record);
    };
    // A changed record of a map that is not on screen must not disturb the view.
    update("12205_1.KAP");
    EXPECT_EQ(opened, 0);
    update("14988_2.KAP");
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(OpenFile(), "14988_2.KAP");
    EXPECT_DOUBLE_EQ(View().GetZoom(), 2);
    // Within 1e-4 of a degree, about 11 metres in latitude. The centre is allowed this small shift
    // as the map is opened anew, while the zoom has to come back exactly.
    EXPECT_NEAR(View().GetCenter().Latitude, centre.Latitude, 1e-4);
    EXPECT_NEAR(View().GetCenter().Longitude, centre.Longitude, 1e-4);
}

TEST_F(MapLibraryJourney, TheLibraryMapOfTheLastRunOpensAgainUnlessTheRunBrokeOff) {
    REQUIRE_SAMPLES();
    AddCharts();
    App().Get<TMapOpener>().OpenLibraryMap(Chart("14988_2.KAP"));
    Restart();
    EXPECT_EQ(OpenFile(), "14988_2.KAP");
    // Read while the program runs: the entry is empty during a run and is filled at an orderly
    // end, as the check after Quit() shows. A run that ends in any other way therefore leaves
    // nothing behind to open.
    EXPECT_EQ(AppSettings("Map").ReadString("Last"), QString())
        << "a run that breaks off opens no map at the next start";
    // Fetched before Quit(), as neither the library nor the record can be asked afterwards.
    const QString path = Library().GetLibraryPathOfMap(Chart("14988_2.KAP"));
    EXPECT_TRUE(path.startsWith('\\')) << path.toStdString();
    Quit();
    EXPECT_EQ(AppSettings("Map").ReadString("Last"), path);
    // The program is started again so that the test ends with it running, as the other tests do.
    Start();
}

TEST_F(MapLibraryJourney, TheMapsMoveToAnotherFolderAtTheNextStartTheWaypointsAndRoutesAtOnce) {
    // Writing a file into the folder makes the folder. It holds no map library, so the dialog is
    // given an existing place with nothing to read there.
    WriteHomeFile("boat/readme", {});
    User.Accept("LibrariesDlg",
                [](QDialog& dialog) {
                    Child<QLineEdit>(dialog, "MapDirectoryEdit").setText(HomePath("boat"));
                    Screenshot(dialog, "library_folders");
                })
        .Message("Restart now?", QMessageBox::No);
    Run("LibraryFolders");
    Restart();
    EXPECT_EQ(GetMapLibraryFolder(), HomePath("boat/"));

    // The waypoints are the file CURRENT.WPT of their folder; a folder that the user browses from is made first.
    const QString routes = HomePath("boat/routes");
    WriteHomeFile("boat/CURRENT.WPT", {});
    // The two dialogs queued after this one open from inside its handler: the first button asks
    // for a file, the second for a folder. Their answers are taken while the handler is still
    // waiting in Press(), so they stand in the order of the two presses.
    User.Accept("LibrariesDlg",
                [&](QDialog& dialog) {
                    auto& waypoints = Child<QLineEdit>(dialog, "WPFileEdit");
                    EXPECT_EQ(waypoints.text(), GetWaypointsFolder() + "CURRENT.WPT");
                    Press(dialog, "WPFileEditButton");
                    EXPECT_EQ(waypoints.text(), HomePath("boat/CURRENT.WPT"));
                    Child<QLineEdit>(dialog, "RouteDirectoryEdit").setText(routes);
                    Press(dialog, "RouteDirectoryEditButton");
                })
        .File(HomePath("boat/CURRENT.WPT"))
        .Accept("DirSelectDlg", [&](QDialog&) { EXPECT_TRUE(QFileInfo(routes).isDir()); });
    Run("LibraryFolders");
    EXPECT_TRUE(User.Finished());
    // The dialog shows the waypoint file, but what is stored is the folder that holds it, with a
    // slash at the end.
    EXPECT_EQ(AppSettings("Directory").ReadString("Waypoint"), HomePath("boat/"));
    EXPECT_EQ(AppSettings("Directory").ReadString("Route"), routes + '/');
    EXPECT_EQ(GetWaypointsFolder(), HomePath("boat/"));
    EXPECT_EQ(GetRoutesFolder(), routes + '/');

    // A folder that holds no waypoint file yet takes one, once the user agrees.
    QDir().mkpath(HomePath("dinghy"));
    User.Accept("LibrariesDlg",
                [&](QDialog& dialog) {
                    Press(dialog, "WPFileEditButton");
                    EXPECT_EQ(Child<QLineEdit>(dialog, "WPFileEdit").text(), HomePath("dinghy/CURRENT.WPT"));
                })
        .File(HomePath("dinghy/CURRENT.WPT"))
        .Message("does not exist.\nDo you want to create it?", QMessageBox::Yes);
    Run("LibraryFolders");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(AppSettings("Directory").ReadString("Waypoint"), HomePath("dinghy/"));
    EXPECT_TRUE(QFile::exists(HomePath("dinghy/CURRENT.WPT")));
}

TEST_F(MapLibraryJourney, WaypointsRoutesAndTracksMoveAtOnceAndNoFileIsWrittenOverOrLost) {
    // The references are used on both sides of the change of folders, which is part of the test:
    // the libraries have to stay the same objects while their folders change. After Restart()
    // further down they are fetched anew.
    auto& waypoints = App().Get<TWaypointLibrary>();
    auto& routes = App().Get<TRouteLibrary>();
    auto& tracks = App().Get<TTrackLibrary>();
    waypoints.AddWaypoint(nullptr, "Buoy", {50, 1});
    TCvn3Track& bike = tracks.NewTrackInSelectedFolder("Bike");
    // Two points are saved with the track here. A third is added before the change of folders and
    // a fourth after it, which makes the four that are counted at the end.
    bike.SetPoints({TrackPointAt({50, 1}), TrackPointAt({50.01, 1.01})});
    Run("SaveLibraries");
    const QString oldTracks = GetTracksFolder();
    const QString oldRoutes = GetRoutesFolder();
    // Another boat's libraries: its waypoint file with the same buoy, a track of its own, and a file under the name
    // of the library's track that no library can read.
    const QString boat = HomePath("boat/");
    QDir().mkpath(boat + "Tracks");
    QDir().mkpath(boat + "Routes");
    CopyFileSafely(GetWaypointsFolder() + "CURRENT.WPT", boat + "CURRENT.WPT");
    // Kept to be compared byte for byte later, when this file must not have been touched.
    const QByteArray otherBoatsWaypoints = ReadWholeFile(boat + "CURRENT.WPT");
    // A copy of the saved track under another name gives the other boat a track of its own, with
    // two points.
    CopyFileSafely(oldTracks + "Bike.TRK", boat + "Tracks/Walk.TRK");
    QDir().mkpath(boat + "Tracks/Photos");
    WriteHomeFile("boat/Tracks/Bike.TRK", "another program's file");
    // Changes not saved yet, shown in the windows and on the map.
    waypoints.AddWaypoint(nullptr, "Pier", {50.02, 1.02});
    TCvnRoute& leg = routes.NewRouteInSelectedFolder("Leg");
    leg.AddPoint({50, 1});
    leg.AddPoint({50.01, 1.01});
    bike.Add(TrackPointAt({50.02, 1.02}));
    // A folder that the user made and has open, with nothing in it yet.
    TFolder& trips = tracks.AddNewFolder(tracks.RootFolder());
    Run("Tracks");
    // The track is put on show in its window, and the route in its own, so that windows that hold
    // on to the objects are up while the folders change.
    App().Get<TGPSTrackForm>().Browser().Select({&bike});
    tracks.SetCurrentFolder(trips);
    Run("Routes");
    App().Get<TCvnRouteForm>().SelectRoute(leg);
    App().Get<TCvnMap>().CenterOn({50.01, 1.01});
    {
        // The routes' folder cannot be written: the routes stay where they are.
        const TReadOnlyFolder locked(boat + "Routes");
        User.Accept("LibrariesDlg",
                    [&](QDialog& dialog) {
                        Child<QLineEdit>(dialog, "WPFileEdit").setText(boat + "CURRENT.WPT");
                        Child<QLineEdit>(dialog, "RouteDirectoryEdit").setText(boat + "Routes");
                        Child<QLineEdit>(dialog, "TrackDirectoryEdit").setText(boat + "Tracks");
                    })
            .Message("The library stays where it was")
            .Message("took new names");
        Run("LibraryFolders");
    }
    EXPECT_TRUE(User.Finished());
    // Two of the three libraries have moved. The routes' folder is the old one, and no setting for
    // it was written, so the next start looks for them where they are.
    EXPECT_EQ(GetWaypointsFolder(), boat);
    EXPECT_EQ(GetTracksFolder(), boat + "Tracks/");
    EXPECT_EQ(GetRoutesFolder(), oldRoutes);
    EXPECT_EQ(AppSettings("Directory").ReadString("Route"), QString());
    // Nothing was written over: the other file keeps its name and bytes, and the old folders keep theirs.
    EXPECT_EQ(ReadWholeFile(boat + "Tracks/Bike.TRK"), "another program's file");
    EXPECT_EQ(ReadWholeFile(boat + "CURRENT.WPT"), otherBoatsWaypoints);
    EXPECT_FALSE(QFile::exists(boat + "CURRENT.WPT.kept"));
    // The old folder keeps its file: the track was written to the new place and not taken from the
    // old one. Its own name was in use there, so it was given a number.
    EXPECT_TRUE(QFile::exists(oldTracks + "Bike.TRK"));
    EXPECT_TRUE(QFile::exists(boat + "Tracks/Bike (002).TRK"));
    // The objects on show are the same ones, and go on working.
    EXPECT_EQ(bike.Name, "Bike (002)");
    // Compared by address and not by name. The open folder has no track in it, so nothing on disk
    // would bring it back; it has to have been carried over as the object that it is. The lookup
    // by path must lead to the same one.
    EXPECT_EQ(tracks.CurrentFolder(), &trips);
    EXPECT_EQ(&tracks.FolderOfPath(trips.Path()), &trips);
    EXPECT_EQ(tracks.FindFolder(R"(\Tracks\Photos)"), nullptr) << "a directory without tracks is no folder";
    // Changes the track once more under its new name and then draws the map and the tracks window
    // at once with grab(). A pointer into objects that had been thrown away would be used here,
    // and not at some later repaint.
    bike.Add(TrackPointAt({50.03, 1.03}));
    App().Get<TCvnMap>().grab();
    App().Get<TGPSTrackForm>().grab();
    Screenshot(Window(), "library_folders_moved");

    // The next start reads the new folders, and names again the file that it leaves as it is.
    User.Message("Bike.TRK");
    Restart();
    EXPECT_TRUE(User.Finished());
    std::map<QString, int> pointsOfTrack;
    for (const TCvn3Track* track : App().Get<TTrackLibrary>().AllItems()) {
        // Tracks without points are left out, so an empty one that the program keeps does not
        // spoil the comparison.
        if (track->Count() > 0) pointsOfTrack[track->Name] = track->Count();
    }
    // Bike (002) has its two saved points, the one not saved before the change and the one added
    // after it; Walk has the two of the copied file.
    EXPECT_EQ(pointsOfTrack, (std::map<QString, int>{{"Bike (002)", 4}, {"Walk", 2}}));
    // One waypoint, the buoy of the boat's own file. The Pier was added to the other library and
    // has not got into this one.
    EXPECT_EQ(App().Get<TWaypointLibrary>().ItemCount(), 1u) << "the boat's own waypoint file was read";
    // The route was read from the old folder, where it stayed, although it had not been saved
    // before the folders were changed.
    ASSERT_EQ(App().Get<TRouteLibrary>().AllItems().size(), 1u);
    EXPECT_EQ(App().Get<TRouteLibrary>().AllItems().front()->Name, "Leg");
}

// One data folder a vessel: choosing the other one shows its waypoints, on the map and in the window, and choosing the
// first again brings its own back; neither file is written.
TEST_F(MapLibraryJourney, ChoosingAWaypointFolderThatHoldsALibraryShowsThatLibrary) {
    auto& waypoints = App().Get<TWaypointLibrary>();
    TCvnWP& buoy = waypoints.AddWaypoint(nullptr, "Buoy", {50, 1});
    TCvnRoute& leg = App().Get<TRouteLibrary>().NewRouteInSelectedFolder("Leg");
    // The first point of the route is tied to the waypoint and the second is a bare position. The
    // tie is what the change of library puts to the test.
    leg.AddWaypoint(buoy);
    leg.AddPoint({50.01, 1.01});
    Run("SaveLibraries");
    const QString home = GetWaypointsFolder() + "CURRENT.WPT";
    const QByteArray homeFile = ReadWholeFile(home);
    // A library outside the program, filled just to be encoded into the bytes of a valid waypoint
    // file.
    TWaypointLibrary other;
    other.AddWaypoint(nullptr, "Pier", {50.02, 1.02});
    other.AddWaypoint(nullptr, "Fuel Dock", {50.03, 1.03});
    const QByteArray boatFile = EncodeWaypointFile(other);
    WriteHomeFile("boat/CURRENT.WPT", boatFile);
    // Not saved by the test. It has to be written to the old folder before the other library takes
    // its place, or it would be lost.
    waypoints.AddWaypoint(nullptr, "Anchorage", {50.04, 1.04});
    Run("Waypoints");
    Run("Routes");
    App().Get<TCvnRouteForm>().SelectRoute(leg);
    App().Get<TCvnMap>().CenterOn({50.02, 1.02});
    const auto choose = [&](const QString& file) {
        User.Accept("LibrariesDlg", [&](QDialog& dialog) { Child<QLineEdit>(dialog, "WPFileEdit").setText(file); });
        Run("LibraryFolders");
        EXPECT_TRUE(User.Finished());
    };
    // Reads the names from the model behind the window's list, so it tells what the user sees and
    // not what the library holds. They are sorted, so the comparison does not depend on the order
    // of the rows.
    const auto listed = [&] {
        const QAbstractItemModel& rows = *App().Get<TCvnWPForm>().Browser().ItemView().model();
        QStringList names;
        for (int row = 0; row < rows.rowCount(); ++row) names << rows.index(row, 0).data().toString();
        names.sort();
        return names;
    };
    choose(HomePath("boat/CURRENT.WPT"));
    EXPECT_EQ(GetWaypointsFolder(), HomePath("boat/"));
    EXPECT_EQ(listed(), QStringList({"Fuel Dock", "Pier"}));
    EXPECT_EQ(ReadWholeFile(HomePath("boat/CURRENT.WPT")), boatFile);
    ASSERT_EQ(leg.Count(), 2);
    // The waypoint left with its library. The route point must let go of it and not point to a
    // deleted object, but it keeps the name to show.
    EXPECT_EQ(leg.GetPoint(0).Waypoint(), nullptr);
    EXPECT_EQ(leg.GetPoint(0).DisplayName(), "Buoy");
    // Draws the map and the route window now, so that a leftover tie to the old waypoints would be
    // followed here.
    App().Get<TCvnMap>().grab();
    App().Get<TCvnRouteForm>().grab();
    Screenshot(App().Get<TCvnWPForm>(), "waypoint_folder_switched");
    Screenshot(Window(), "waypoint_folder_switched_window");

    choose(home);
    EXPECT_EQ(listed(), QStringList({"Anchorage", "Buoy"}));
    // The home file is different from the one saved at the beginning because the Anchorage was
    // written into it at the switch.
    EXPECT_NE(ReadWholeFile(home), homeFile) << "the change not saved before the switch was lost";
    EXPECT_EQ(ReadWholeFile(HomePath("boat/CURRENT.WPT")), boatFile);
    Restart();
    EXPECT_EQ(App().Get<TWaypointLibrary>().ItemCount(), 2u);
}

TEST_F(MapLibraryJourney, ARenameThatCouldNotBeSavedOutlivesAReloadAskedByAnotherRun) {
    REQUIRE_SAMPLES();
    AddCharts();
    const QString folder = GetMapLibraryFolder();
    // The place where the changes are expected to be kept when the library's own folder takes no
    // file.
    const QString copy = GetMyDocumentsFolder() + "MapIndex.Cvn.unsaved-1";
    TRunningInstance instance;
    ASSERT_TRUE(instance.Claim());
    // From here on a request sent through the channel is answered by this program, in the event
    // loop of the main thread.
    instance.Serve(Window());
    QString told;
    {
        // With the folder locked, the renaming below changes the library in memory while the file
        // keeps the old name. The lock holds until the reload has been done, so the change cannot
        // reach the file in between.
        const TReadOnlyFolder locked(folder);
        User.Message("could not be saved; its changes are kept until it can be.");
        Run("MapLibrary");
        Browser().RenameItem(&Chart("SanDiego_2.KAP"), "Home Port");
        Settle();
        ASSERT_TRUE(User.Finished());

        User.Accept("MessageBox", [&](QDialog& box) {
            told = static_cast<QMessageBox&>(box).text();
            Screenshot(box, "library_kept_aside");
        });
        // Send() gives back an answer that this thread's event loop has to produce, so called
        // directly it would wait for itself. The policy std::launch::async forces a thread of its
        // own; a deferred call would not start before get(), and the polling below would not see
        // it ready.
        auto asked = std::async(std::launch::async, [] {
            return TRequestChannel::Send(NotifyChannelName, int(InstanceRequest::ReloadMapLibrary));
        });
        // Asked with a time of zero, the future answers at once and does not block, so events go
        // on being handled between two looks. After that get() returns without waiting.
        ASSERT_TRUE(WaitUntil([&] { return asked.wait_for(0s) == std::future_status::ready; }));
        EXPECT_TRUE(asked.get());
        Settle();
        EXPECT_TRUE(User.Finished());
    }
    EXPECT_TRUE(told.contains("kept in " + copy)) << told.toStdString();
    // The file never took the new name, so the library read from it knows the chart by its old
    // one.
    EXPECT_FALSE(Library().FindMapByPath("\\Maps\\Home Port")) << "the library was read again from its file";
    // The copy kept aside is loaded into a library of its own, which shows that it is a complete
    // library file and holds the renaming.
    TMapLibrary kept;
    kept.LoadLibrary(copy);
    EXPECT_TRUE(kept.FindMapByPath("\\Maps\\Home Port"));
    Screenshot(Form(), "library_after_reload");
}

// A chooser of maps holds records of the library: a reload that another run asks for waits until it has closed.
TEST_F(MapLibraryJourney, AReloadAskedByAnotherRunWaitsForTheModalWindowUp) {
    REQUIRE_SAMPLES();
    AddCharts();
    // Saved first, because the reload replaces what is in memory with the file, and the chart is
    // looked for again at the end.
    Library().SaveLibrary();
    TRunningInstance instance;
    ASSERT_TRUE(instance.Claim());
    instance.Serve(Window());
    // Counted, not told by the records' addresses: a record read anew may take the place that the old one left.
    int loads = 0;
    QObject::connect(&Library(), &TMapLibrary::Loaded, &Window(), [&loads] { ++loads; });
    bool keptWhileUp = false;
    User.Handle("MapSelectDlg", [&](QDialog& dialog) {
        auto asked = std::async(std::launch::async, [] {
            return TRequestChannel::Send(NotifyChannelName, int(InstanceRequest::ReloadMapLibrary));
        });
        // Waiting here runs events while the dialog is up: the request arrives and is answered
        // during the modal state, not after it.
        ASSERT_TRUE(WaitUntil([&] { return asked.wait_for(0s) == std::future_status::ready; }));
        EXPECT_TRUE(asked.get());
        Settle();
        // Noted after the request was accepted and the pending events were handled. A reload that
        // did not wait for the dialog would have raised the count by now.
        keptWhileUp = loads == 0;
        dialog.reject();
    });
    emit App().Get<TPlotPtForm>().OnFindMap(CentreOf("SanDiego_2.KAP"), {}, true);
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(keptWhileUp);
    // Read again once it has closed.
    EXPECT_TRUE(WaitUntil([&] { return loads == 1; }));
    EXPECT_EQ(Chart("SanDiego_2.KAP").FileName, HomePath("charts/SanDiego_2.KAP"));
}

TEST_F(MapLibraryJourney, TheDatumCheckAtTheStartComesUpOverTheSplashScreen) {
    const auto suspect = MapWithSuspectDatum("Bay");
    ASSERT_TRUE(suspect);
    Library().AddMapToFolder("\\Maps\\Charts", *suspect);
    Library().SaveLibrary();
    // The program file, its right to be run and the InstallDir that leads to it are in place
    // before the program is started, as the map saved above is.
    const QString program = WriteHomeFile("install/CvnCalibrate45.EXE", "#!/bin/sh\n");
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    Settings(R"(SOFTWARE\Corvane\Corvane4)", SettingsScope::Machine).WriteString("InstallDir", HomePath("install"));
    Quit();

    // The splash screen stays on top of the windows that the main window owns while the program starts.
    const std::unique_ptr<TCvnSplashScreen> splash = ShowSplashScreen();
    // Made before Start() and kept here, so the splash screen is up during the start and still
    // exists when the owner is compared with it.
    ASSERT_TRUE(splash);
    const QWidget* owner = nullptr;
    User.Reject("SelectMapDlg", [&](QDialog& dialog) {
        // Noted in the handler because the dialog may be gone by the time of the comparison. The
        // address alone is compared; nothing is read through it.
        owner = dialog.parentWidget();
        // The window has to be exposed before the screen is grabbed, or the picture may be taken
        // before it has appeared. The whole screen is taken since dialog and splash screen are
        // separate windows, and a picture of one would not show which lies on top.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        if (const QString folder = qEnvironmentVariable("CVN_SCREENSHOTS"); !folder.isEmpty())
            screen.save(folder + "/datum_check_over_splash.png");
    });
    // The settings are read anew before the start, so that the folder written above is seen by it.
    Settings::Reload();
    Start();
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(owner, splash.get()) << "the datum check is owned by the splash screen while that is up";
}

TEST_F(MapLibraryJourney, TheWindowKeepsItsPlaceWhereEveryEditionFindsIt) {
    Run("MapLibrary");
    Form().setGeometry(140, 120, 520, 380);
    Form().close();
    // The place is written when the window is closed, so it is closed and the events are handled
    // before the settings are read. The default of -1 shows a value that was not stored, as none
    // of the four expected is negative.
    Settle();
    const Settings shared = CommonSettings("MapLibForm");
    for (const auto& [name, value] : {std::pair{"Left", 140}, {"Top", 120}, {"Width", 520}, {"Height", 380}}) {
        EXPECT_EQ(shared.ReadInt(name, -1), value) << name;
    }
    EXPECT_FALSE(AppSettings("MapLibForm").Exists()) << "not under the edition's own key";

    // A place that another edition stored is where the window opens.
    shared.WriteInt("Left", 200);
    shared.WriteInt("Width", 480);
    Restart();
    Run("MapLibrary");
    Settle();
    // Left and width are the values just written, top and height those of the first closing. The
    // window was closed before the change, and the restart does not write its old place over the
    // new values.
    EXPECT_EQ(Form().geometry(), QRect(200, 120, 480, 380));
}

TEST_F(MapLibraryJourney, TopLevelFoldersAreMadeNamedMovedAndDeletedAsAnyOther) {
    Run("MapLibrary");
    ChooseInFolderMenu("NewTopFolderAction");
    TypeFolderName("Coast");
    // Escape gives up the typing but not the folder, which keeps the name it was made with. Three
    // in a row give "New Folder", "New Folder (1)" and "New Folder (2)".
    for (int made = 0; made < 3; ++made) {
        ChooseInFolderMenu("NewTopFolderAction");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        Settle();
    }
    for (const char* name : {"Coast", "New Folder", "New Folder (1)", "New Folder (2)"})
        EXPECT_TRUE(Library().FindFolder(name)) << name;
    Screenshot(Form(), "library_new_folders");

    ShowFolder("Coast");
    // Queued before the typing, as the question comes when the name is committed. "MAPS" clashes
    // with "Maps": folder names are compared without regard to upper and lower case.
    User.Message("A folder with this name already exists");
    ChooseInFolderMenu("RenameFolderAction");
    TypeFolderName("MAPS");
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(Library().FindFolder("Coast"));

    // A drag with an empty list of maps and a folder carries the folder itself. Dropped on "Maps"
    // it becomes a sub-folder and leaves the top level, which the checks after the restart look at
    // from both sides.
    Browser().Drop(TLibraryDrag(Library(), {}, Library().FindFolder("Coast")), *Library().FindFolder("Maps"));
    EXPECT_TRUE(Library().FindFolder("\\Maps\\Coast"));
    ShowFolder("New Folder (1)");
    User.Message("Erase New Folder (1) and ALL its contents?");
    ChooseInFolderMenu("DeleteFolderAction");
    EXPECT_TRUE(User.Finished());

    Restart();
    EXPECT_TRUE(Library().FindFolder("\\Maps\\Coast"));
    EXPECT_FALSE(Library().FindFolder("Coast"));
    EXPECT_FALSE(Library().FindFolder("New Folder (1)"));
    // The folder with the number 2 keeps its name although number 1 is gone; the names are not
    // closed up.
    EXPECT_TRUE(Library().FindFolder("New Folder (2)"));
}

TEST_F(MapLibraryJourney, ALostMapShowsAsFoundOnceItsFileIsBack) {
    REQUIRE_SAMPLES();
    AddCharts();
    Run("MapLibrary");
    ShowFolder("\\Maps");
    const TCvnMapInfo& chart = Chart("12205_1.KAP");
    // A map that opens is marked with nothing.
    EXPECT_TRUE(IsBlank(IconOf(chart)));
    // The files are looked for when a folder is shown, so after the renaming the list is taken to
    // another folder and back again. Staying in "\Maps" would leave the icons as they were.
    const auto away = [&](const QString& from, const QString& to) {
        ASSERT_TRUE(QFile::rename(HomePath(from), HomePath(to)));
        ShowFolder("\\" + OnlineFolderName());
        ShowFolder("\\Maps");
    };
    away("charts", "disc");
    EXPECT_EQ(IconOf(chart), Drawn("circle-alert")) << "the file went while the program ran";
    away("disc", "charts");
    EXPECT_TRUE(IsBlank(IconOf(chart))) << "the disc is back in";
    const QString folderOfOnline = "\\" + OnlineFolderName();
    const TCvnMapInfo* online = Library().FindMapByPath(folderOfOnline + R"(\German Topo Map\German Topo Map)");
    ASSERT_TRUE(online);
    ShowFolder(folderOfOnline + R"(\German Topo Map)");
    EXPECT_TRUE(IsBlank(IconOf(*online))) << "an online map has no file to be found";
}

// A map whose file goes while its folder stays the current one is marked at the next showing of the library window,
// and of its pick.
TEST_F(MapLibraryJourney, AMapWhoseFileWentIsMarkedAtTheNextShowingOfTheSameFolder) {
    for (const char* name : {"Bay", "Cove"})
        ASSERT_TRUE(Library().AddMapToFolder("\\Maps\\Harbour", InstalledMap(name, {50, 8}, 1)));
    const TCvnMapInfo& bay = *Library().FindMapByPath("\\Maps\\Harbour\\Bay");
    const TCvnMapInfo& cove = *Library().FindMapByPath("\\Maps\\Harbour\\Cove");
    Run("MapLibrary");
    ShowFolder("\\Maps\\Harbour");
    EXPECT_TRUE(IsBlank(IconOf(bay)));
    Form().close();
    // The file goes while the window is closed and its folder remains the current one, so no
    // change of folder can bring the mark: the showing of the window has to.
    ASSERT_TRUE(QFile::remove(HomePath("maps/Bay.png")));
    Run("MapLibrary");
    EXPECT_EQ(IconOf(bay), Drawn("circle-alert")) << "the library window";
    Screenshot(Form(), "library_window_file_gone");
    Form().close();
    ASSERT_TRUE(QFile::remove(HomePath("maps/Cove.png")));
    // The icon is taken while the pick is up and is compared after it has closed, so what is kept
    // is the image itself.
    QImage inPick;
    CancelMapPick(User, [&](QWidget& pick) {
        inPick = IconOf(cove);
        Screenshot(pick, "library_pick_file_gone");
    });
    Run("OpenMap");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(inPick, Drawn("circle-alert")) << "its pick";
}

// The pick of a map is the library window, shown modally and locked at its first use: it offers the window's own
// tools and tips, and changes nothing in the library, not even with the keys.
TEST_F(MapLibraryJourney, ThePickIsTheLibraryWindowLockedAtFirstAndChangesNothingInTheLibrary) {
    TCvnMapInfo* bay = Library().AddMapToFolder("\\Maps\\Harbour", InstalledMap("Bay", {50, 8}, 1));
    ASSERT_TRUE(bay);
    ASSERT_TRUE(Library().AddMapToFolder("\\Maps\\Harbour", InstalledMap("Cove", {50, 8}, 1)));
    TFolder& harbour = *Library().FindFolder("\\Maps\\Harbour");
    const bool ticked = harbour.Checked();
    CancelMapPick(User, [&](QWidget& pick) {
        // The same object, not a second window that looks like it; this is why Form() and
        // Browser() can be used inside the handlers of a pick as well.
        EXPECT_EQ(&pick, &Form());
        ShowFolder("\\Maps\\Harbour");
        EXPECT_TRUE(Child<QCheckBox>(pick, "LockCheckBox").isChecked()) << "locked at its first use";
        QStringList tools;
        for (const QAction* tool : Child<QToolBar>(pick, "ToolBar").actions()) {
            // Actions without a name, as separators are, and hidden ones are passed over. What is
            // left is the row of tools that the user sees, in its order.
            if (tool->isVisible() && !tool->objectName().isEmpty())
                tools << tool->objectName() + (tool->isEnabled() ? "" : " (disabled)");
        }
        EXPECT_EQ(tools, QStringList({"AddMapFiles (disabled)", "FolderUpToolButton", "FolderNewToolButton",
                                      "SearchToolButton (disabled)", "HelpToolButton"}))
            << "the library window's tools, with nothing to add while locked but a new folder, and no name to look "
               "for yet";
        EXPECT_TRUE(Child<QLineEdit>(pick, "SearchEdit").isVisible());
        auto& browser = Child<TLibraryBrowser>(pick, "Browser");
        QTreeView& list = browser.ItemView();
        QTreeView& folders = browser.FolderView();
        browser.Select({bay});
        Screenshot(pick, "open_map_dialog");
        EXPECT_EQ(browser.List().index(0, 0).data(Qt::ToolTipRole).toString(), QDir::toNativeSeparators(bay->FileName))
            << "the row's tip names the file, as in the library window";
        EXPECT_EQ(browser.List().columnCount(), 2) << "name and scale";
        EXPECT_FALSE(list.dragEnabled());
        EXPECT_FALSE(folders.dragEnabled());
        // Typing a name, deleting and ticking are not offered, not even with the keys.
        QTest::keyClick(&list, Qt::Key_F2);
        QTest::keyClick(&list, Qt::Key_Delete);
        // No editor may exist anywhere below the view, which shows that F2 did not open the name.
        // The Delete key would have raised a question that is not queued.
        EXPECT_EQ(list.findChild<QLineEdit*>(), nullptr);
        folders.setFocus();
        QTest::keyClick(&folders, Qt::Key_F2);
        QTest::keyClick(&folders, Qt::Key_Space);
        QTest::keyClick(&folders, Qt::Key_Delete);
        EXPECT_EQ(folders.findChild<QLineEdit*>(), nullptr);
        const QRect row = folders.visualRect(Library().IndexOf(&harbour));
        // Clicks near the left edge of the folder's row, at half its height, where its tick box is
        // drawn. The tick is compared with the one noted before the pick.
        QTest::mouseClick(folders.viewport(), Qt::LeftButton, {}, row.topLeft() + QPoint(8, row.height() / 2));
    });
    Run("OpenMap");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(harbour.Checked(), ticked);
    EXPECT_EQ(Library().FindMapByPath("\\Maps\\Harbour\\Bay"), bay);
    EXPECT_TRUE(Library().FindMapByPath("\\Maps\\Harbour\\Cove"));
}

// The pick looks for a map by name as the library window does: Enter in the box finds the first, F3 the next, in
// whatever folder they are, and OK opens the one found.
TEST_F(MapLibraryJourney, ThePickFindsMapsByNameInOtherFoldersAndOpensTheOneFound) {
    for (const auto& [folder, name] : {std::pair{"\\Maps\\Harbour", "Bay"}, std::pair{"\\Maps\\Offshore", "North Reef"},
                                       std::pair{"\\Maps\\Sound", "South Reef"}}) {
        ASSERT_TRUE(AddPictureMap(folder, name));
    }
    QStringList found;
    OpenInMapPick(User, [&](QWidget& dialog) {
        ShowFolder("\\Maps\\Harbour");
        // Gives an empty text when no map is selected, so a search without a result shows up in
        // the list of results and does not crash the handler.
        const auto chosen = [&] {
            const TCvnMapInfo* map = Form().Panel().SelectedMap();
            return map ? Library().PathOf(map) : QString();
        };
        auto& search = Child<QLineEdit>(dialog, "SearchEdit");
        search.setFocus();
        QTest::keyClicks(&search, "reef");
        QTest::keyClick(&search, Qt::Key_Return);
        Settle();
        found << chosen();
        // F3 is sent to the search box, which still has the focus after Return, so the user can go
        // on from match to match without touching the list. The last map found is the one that OK
        // opens.
        QTest::keyClick(&search, Qt::Key_F3);
        Settle();
        found << chosen();
        Screenshot(dialog, "open_map_dialog_search");
    });
    Run("OpenMap");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(found, QStringList({"\\Maps\\Offshore\\North Reef", "\\Maps\\Sound\\South Reef"}));
    EXPECT_EQ(OpenFile(), "South Reef.png");
}

// Every folder folds, in the pick and in the library window, and stays folded; the top-level folders show the lines to
// fold them by, since some have sub-folders. Each showing opens every top-level folder.
TEST_F(MapLibraryJourney, FoldersFoldInThePickAndInTheLibraryWindowAndStayFolded) {
    for (const char* folder : {"\\Maps\\Harbour\\Inner", "\\Maps\\Harbour\\Outer", "\\Maps\\Coast"})
        ASSERT_TRUE(Library().AddMapToFolder(folder, InstalledMap("Bay", {50, 8}, 1)));
    // The reference follows the library's own list of top-level folders, online ones included, so
    // the tests below do not depend on how many there are.
    const auto& top = Library().TopFolders();
    ASSERT_GE(top.size(), 2u);
    // A folder without children cannot be opened, so one such folder would make the expected row
    // of open folders impossible.
    ASSERT_TRUE(std::ranges::all_of(top, [](const auto& folder) { return !folder->Children().empty(); }));
    const auto opened = [&](QTreeView& folders) {
        QList<bool> open;
        for (const auto& folder : top) open << folders.isExpanded(Library().IndexOf(folder.get()));
        return open;
    };
    const auto foldFirst = [&](QTreeView& folders) {
        // The Left key folds the current folder when it is open, so the first folder is made
        // current before the key is sent. The state is read after the events were handled, to show
        // that nothing opens the folder again.
        folders.setFocus();
        folders.setCurrentIndex(Library().IndexOf(top.front().get()));
        QTest::keyClick(&folders, Qt::Key_Left);
        Settle();
        return opened(folders);
    };
    QList<bool> dialogAtFirst, dialogFolded;
    bool dialogLines = false;
    CancelMapPick(User, [&](QWidget& dialog) {
        QTreeView& folders = Child<TLibraryBrowser>(dialog, "Browser").FolderView();
        dialogLines = folders.rootIsDecorated();
        dialogAtFirst = opened(folders);
        dialogFolded = foldFirst(folders);
        ShowFolder("\\Maps\\Harbour\\Inner");
        Screenshot(dialog, "open_map_nested_folders");
    });
    Run("OpenMap");
    EXPECT_TRUE(User.Finished());
    // The expected state has one entry for each top-level folder; the second list differs from it
    // at the first folder, the one that is folded.
    QList<bool> all(top.size(), true);
    QList<bool> allButFirst = all;
    allButFirst[0] = false;
    EXPECT_TRUE(dialogLines);
    EXPECT_EQ(dialogAtFirst, all);
    EXPECT_EQ(dialogFolded, allButFirst);

    Run("MapLibrary");
    QTreeView& folders = Browser().FolderView();
    EXPECT_TRUE(folders.rootIsDecorated());
    EXPECT_EQ(opened(folders), all);
    EXPECT_EQ(foldFirst(folders), allButFirst);
    Screenshot(Form(), "library_folded");
    Form().close();
    Run("MapLibrary");
    EXPECT_EQ(opened(folders), all) << "open again as the window shows again";
}

// The pick starts at the library window's own folder, and leaves the window where the user browsed in it.
TEST_F(MapLibraryJourney, ThePickStartsAtTheLibraryWindowsFolderAndLeavesItWhereTheUserBrowsed) {
    ASSERT_TRUE(AddPictureMap("\\Maps\\Harbour", "Bay"));
    TCvnMapInfo* reef = AddPictureMap("\\Maps\\Sound", "South Reef");
    ASSERT_TRUE(reef);
    Run("MapLibrary");
    ShowFolder("\\Maps\\Harbour");
    const auto current = [&] { return Library().CurrentFolder()->Path(); };
    QStringList startedAt;
    OpenInMapPick(User, [&](QWidget& pick) {
        // Noted before the pick changes the folder, so it tells where the pick began.
        startedAt << current();
        ShowFolder("\\Maps\\Sound");
        Child<TLibraryBrowser>(pick, "Browser").Select({reef});
    });
    Run("OpenMap");
    ASSERT_TRUE(User.Finished());
    EXPECT_EQ(OpenFile(), "South Reef.png");
    CancelMapPick(User, [&](QWidget&) {
        startedAt << current();
        ShowFolder("\\Maps");
    });
    Run("OpenMap");
    EXPECT_TRUE(User.Finished());
    // The second pick begins at "\Maps\Sound", where the first one was left: the pick and the
    // window share the library's current folder, and none of the two puts it back.
    EXPECT_EQ(startedAt, QStringList({"\\Maps\\Harbour", "\\Maps\\Sound"}));
    EXPECT_EQ(current(), "\\Maps");
    // The tree is asked too, since the library's current folder and the row marked in the tree are
    // separate states that have to agree.
    EXPECT_EQ(Browser().FolderView().currentIndex(), Library().IndexOf(Library().FindFolder("\\Maps")));
    EXPECT_TRUE(Form().isVisible()) << "shown before the picks, the library window is shown again";
}

// OK on a map that cannot be made ready to open, here an online map that the account has no links for, while the
// user closes the services dialog that offers them, keeps the pick open with the map chosen.
TEST_F(MapLibraryJourney, ThePickStaysOpenOnAMapThatIsNotMadeReady) {
    const QString folder = "\\" + OnlineFolderName() + "\\German Topo Map";
    TCvnMapInfo* german = Library().FindMapByPath(folder + "\\German Topo Map");
    ASSERT_TRUE(german);
    bool stayed = false, listFocused = false;
    const TCvnMapInfo* chosen = nullptr;
    CancelMapPick(User, [&](QWidget& pick) {
        ShowFolder(folder);
        Form().Panel().Browser().Select({german});
        // The click raises the services dialog, whose answer is queued below, and comes back when
        // that has been closed. The pick is then looked at, and is still there to be cancelled.
        QTest::mouseClick(&Child<QPushButton>(pick, "OKButton"), Qt::LeftButton);
        Settle();
        stayed = pick.isVisible();
        chosen = Form().Panel().SelectedMap();
        listFocused = Form().Panel().Browser().ItemView().hasFocus();
        Screenshot(pick, "open_map_not_made_ready");
    });
    // Queued after the pick, as the dialog opens from inside the pick's handler.
    User.Reject("MarrowbyInfoDialog");
    Run("OpenMap");
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(stayed);
    EXPECT_EQ(chosen, german);
    EXPECT_TRUE(listFocused) << "the keys go on choosing";
    EXPECT_EQ(View().HostAs<TMarrowbyMap>(), nullptr);
}

/// With the doubles of the outside map engines at hand.
class LibraryProductsJourney : public MapLibraryJourney {
protected:
    void SetUp() override {
        // The folder is added before the fixture of the base class is set up, so it is already
        // known when the program looks for its components.
        AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
        MapLibraryJourney::SetUp();
    }
};

// The library asks the products for their maps each time it shows, for browsing or for a pick: a map
// installed or removed meanwhile comes or goes.
TEST_F(LibraryProductsJourney, APendrelMapInstalledMeanwhileIsListedAtTheLibrarysNextShowing) {
    const QString folder = QString("Pendrel® Maps");
    Run("MapLibrary");
    EXPECT_EQ(Library().FindFolder(folder), nullptr);
    Form().close();
    ASSERT_TRUE(QDir().mkpath(HomePath("pendrel/Alps")));
    WriteHomeFile("pendrel/Alps/Alps.kmp", "800 600 48 8 47 9 50000");
    // The list of folders is stored while the window is closed; the map is not expected before the
    // next showing, which reads the list again.
    StorePendrelFolders({HomePath("pendrel/Alps/")});
    Run("MapLibrary");
    const TFolder* pendrel = Library().FindFolder(folder);
    ASSERT_NE(pendrel, nullptr) << "listed at the second showing";
    ASSERT_EQ(pendrel->ItemIds().size(), 1u);
    EXPECT_TRUE(TMapLibrary::ItemsOf(*pendrel).front()->IsKrenlowMap);
    Form().close();
    StorePendrelFolders({});
    // Begins with the answer that would be wrong, so a handler that was not called cannot pass for
    // a success.
    bool listedInDialog = true;
    CancelMapPick(User, [&](QWidget&) { listedInDialog = Library().FindFolder(folder) != nullptr; });
    Run("OpenMap");
    EXPECT_TRUE(User.Finished());
    EXPECT_FALSE(listedInDialog) << "gone as the pick shows";
}

// The lock box of the pick is checked at its first use in a run. Unchecked, the pick renames, deletes, ticks and moves
// folders and maps at once, as the library window does; checked again, it changes nothing but for new folders, which
// keep the name they are given. It comes back as the user left it.
TEST_F(MapLibraryJourney, ThePickEditsTheLibraryOnlyWhileUnlockedAndKeepsTheLockAsLeft) {
    for (const char* name : {"Bay", "Cove", "Dock", "Pier"})
        ASSERT_TRUE(Library().AddMapToFolder("\\Maps\\Harbour", InstalledMap(name, {50, 8}, 1)));
    // The pointers are held through both rounds below. Renaming and moving change the record and
    // leave it at its address, so bay and dock can be used for the map under any name.
    TCvnMapInfo* bay = Library().FindMapByPath("\\Maps\\Harbour\\Bay");
    TCvnMapInfo* dock = Library().FindMapByPath("\\Maps\\Harbour\\Dock");
    TFolder* anchorage = &Library().FolderOfPath("\\Maps\\Anchorage");
    Library().FolderOfPath("\\Maps\\Old");
    const auto clickLock = [](QCheckBox& box) {
        // The point lies as far from the left edge as from the top, which is over the square of
        // the box. The widget may be much wider than its text, and a click in its middle would
        // then miss it.
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.height() / 2, box.height() / 2));
    };
    // Every way of the user's to change the library: typing names, the Delete key, a drop, a tick and a menu.
    const auto tryEverything = [&](QWidget& dialog, const QString& picture) {
        // Run twice on the same pick, first locked and then unlocked, so each step has to do no
        // harm when it is refused. Unlocked it can be run just once: afterwards Cove, Anchorage
        // and Old are no longer found under their paths.
        auto& browser = Child<TLibraryBrowser>(dialog, "Browser");
        QTreeView& list = browser.ItemView();
        QTreeView& folders = browser.FolderView();
        const auto typeName = [](QTreeView& view, const QString& name) {
            QTest::keyClick(&view, Qt::Key_F2);
            auto* editor = view.viewport()->findChild<QLineEdit*>();
            // Locked, no editor opens; the keys are then not sent, and the step ends without a
            // change.
            if (!editor || !editor->isVisible()) return;
            editor->selectAll();
            QTest::keyClicks(editor, name);
            QTest::keyClick(editor, Qt::Key_Return);
            Settle();
        };
        ShowFolder("\\Maps\\Harbour");
        browser.Select({bay});
        typeName(list, "Bay West");
        browser.Select({Library().FindMapByPath("\\Maps\\Harbour\\Cove")});
        QTest::keyClick(&list, Qt::Key_Delete);
        Settle();
        // The two views have to agree in either state, so the lock cannot be applied to one of
        // them alone.
        EXPECT_EQ(list.dragEnabled(), folders.dragEnabled());
        const QPoint onAnchorage = folders.visualRect(Library().IndexOf(anchorage)).center();
        // The data of the drag must outlive the three events below, which hold a pointer to it.
        const TLibraryDrag dragged(Library(), {dock});
        // Enter, move and drop are sent to the viewport by hand, in the order in which Qt delivers
        // them. A real drag would run a loop of its own and need a moving mouse.
        QDragEnterEvent enter(onAnchorage, Qt::MoveAction, &dragged, Qt::LeftButton, {});
        QApplication::sendEvent(folders.viewport(), &enter);
        QDragMoveEvent move(onAnchorage, Qt::MoveAction, &dragged, Qt::LeftButton, {});
        QApplication::sendEvent(folders.viewport(), &move);
        QDropEvent drop(onAnchorage, Qt::MoveAction, &dragged, Qt::LeftButton, {});
        QApplication::sendEvent(folders.viewport(), &drop);
        Settle();
        Screenshot(dialog, picture);
        ShowFolder("\\Maps\\Anchorage");
        typeName(folders, "Roads");
        // Space flips the tick of the folder that was just renamed, so the folder changes its name
        // and its tick in the same round.
        QTest::keyClick(&folders, Qt::Key_Space);
        ShowFolder("\\Maps\\Old");
        // Locked, the folder's menu has nothing to offer and does not open.
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            QAction* remove = menu->findChild<QAction*>("DeleteFolderAction");
            menu->close();
            // The action is kept apart from the menu, which is closed first, as the deletion asks
            // a question of its own.
            if (remove) remove->trigger();
        });
        emit browser.FolderMenuRequested(folders.viewport()->mapToGlobal(QPoint(20, 20)));
        Settle();
    };
    // Puts the library into one sorted list of paths, the folders with their ticks. Two such lists
    // differ after a renaming, a deletion, a move or a tick, but not after a mere change of order.
    const auto mapsAndFolders = [&] {
        QStringList paths;
        for (const TCvnMapInfo* map : Library().AllItems()) paths << Library().PathOf(map);
        for (const TFolder* folder : Library().Folders())
            paths << folder->Path() + (folder->Checked() ? " [x]" : " [ ]");
        paths.sort();
        return paths;
    };
    const QStringList before = mapsAndFolders();
    // Both are fixed before the pick opens, because the unlocked round turns the tick over.
    const QString tick = anchorage->Checked() ? " [x]" : " [ ]", flipped = anchorage->Checked() ? " [ ]" : " [x]";
    bool lockedFirst = false;
    bool draggingFirst = true;
    QStringList afterLocked, afterUnlocked;
    CancelMapPick(User, [&](QWidget& dialog) {
        auto& box = Child<QCheckBox>(dialog, "LockCheckBox");
        lockedFirst = box.isChecked();
        draggingFirst = Child<TLibraryBrowser>(dialog, "Browser").ItemView().dragEnabled();
        tryEverything(dialog, "open_map_dialog_locked");
        afterLocked = mapsAndFolders();
        clickLock(box);
        tryEverything(dialog, "open_map_dialog_unlocked");
        afterUnlocked = mapsAndFolders();
    });
    // One answer is queued for each question. A question in the locked round would use it up, and
    // the unlocked round would then be left without one.
    User.Message("Delete selected maps?", QMessageBox::Ok).Message("Erase Old and ALL its contents?", QMessageBox::Ok);
    Run("OpenMap");
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(lockedFirst);
    EXPECT_FALSE(draggingFirst);
    EXPECT_EQ(afterLocked, before) << "nothing changed while locked, and nothing was asked";
    // What becomes of each path, with an empty text for one that goes. Dock was dropped on
    // Anchorage before that folder was renamed, so it ends up under Roads. Old stands here with
    // both ticks since its state is not asked; the entry that does not occur is simply not used.
    const std::map<QString, QString> changes{{"\\Maps\\Harbour\\Bay", "\\Maps\\Harbour\\Bay West"},
                                             {"\\Maps\\Harbour\\Cove", {}},
                                             {"\\Maps\\Harbour\\Dock", "\\Maps\\Roads\\Dock"},
                                             {"\\Maps\\Anchorage" + tick, "\\Maps\\Roads" + flipped},
                                             {"\\Maps\\Old [x]", {}},
                                             {"\\Maps\\Old [ ]", {}}};
    QStringList expected;
    for (const QString& path : before) {
        const auto change = changes.find(path);
        if (change == changes.end()) {
            expected << path;
        } else if (!change->second.isEmpty()) {
            expected << change->second;
        }
    }
    // Sorted again, as the new names may belong elsewhere in the order than the old ones.
    expected.sort();
    EXPECT_EQ(afterUnlocked, expected) << "unlocked, everything changed at once";

    // The box comes back unchecked. Checked again, it locks at once; several maps chosen stay chosen, and OK waits for
    // one.
    bool lockedSecond = true;
    // These begin with the opposite of what is expected below, so a step that was not reached
    // fails its check.
    int chosenUnlocked = 0, chosenLocked = 0;
    bool okForSeveral = true, okLockedForSeveral = true, okForOne = false;
    bool madeUnlocked = false, newFolderLocked = false, madeLocked = false, typingLocked = true;
    CancelMapPick(User, [&](QWidget& dialog) {
        auto& box = Child<QCheckBox>(dialog, "LockCheckBox");
        lockedSecond = box.isChecked();
        auto& browser = Child<TLibraryBrowser>(dialog, "Browser");
        QPushButton* ok = &Child<QPushButton>(dialog, "OKButton");
        ShowFolder("\\Maps\\Harbour");
        Press(dialog, "FolderNewToolButton");
        auto* folderName = browser.FolderView().viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(folderName && folderName->isVisible()) << "the new folder's name is open for typing";
        folderName->selectAll();
        QTest::keyClicks(folderName, "Moorings");
        QTest::keyClick(folderName, Qt::Key_Return);
        Settle();
        madeUnlocked = Library().FindFolder("\\Maps\\Harbour\\Moorings") != nullptr;
        ShowFolder("\\Maps\\Harbour");
        // Two maps are left in the folder by now: Bay West, which bay points to, and Pier. Cove
        // was deleted and Dock moved.
        browser.ItemView().selectAll();
        chosenUnlocked = browser.SelectedCount();
        okForSeveral = ok->isEnabled();
        // Locked with two maps chosen. The count is taken again right after, to show that the lock
        // does not touch the selection.
        clickLock(box);
        chosenLocked = browser.SelectedCount();
        okLockedForSeveral = ok->isEnabled();
        browser.Select({bay});
        okForOne = ok->isEnabled();
        newFolderLocked = Child<QAction>(dialog, "FolderNewToolButton").isEnabled();
        Press(dialog, "FolderNewToolButton");
        Settle();
        // The folder gets its given name because nothing can be typed for it while locked; it lies
        // in the folder that was current.
        madeLocked = Library().FindFolder("\\Maps\\Harbour\\New Folder") != nullptr;
        // An editor used earlier in this pick may still wait for its deletion, so it is asked
        // whether one is visible and not whether one exists.
        const QList<QLineEdit*> editors = browser.FolderView().viewport()->findChildren<QLineEdit*>();
        typingLocked = std::ranges::any_of(editors, &QWidget::isVisible);
        ShowFolder("\\Maps\\Harbour");
        browser.Select({bay});
        QTest::keyClick(&browser.ItemView(), Qt::Key_F2);
        EXPECT_EQ(browser.ItemView().viewport()->findChild<QLineEdit*>(), nullptr) << "no name to type";
    });
    bool lockedThird = false;
    CancelMapPick(User, [&](QWidget& dialog) { lockedThird = Child<QCheckBox>(dialog, "LockCheckBox").isChecked(); });
    // Two picks are queued above and each run of the command takes one: the first finds the box
    // unchecked and checks it, the second has to find it checked.
    Run("OpenMap");
    Run("OpenMap");
    EXPECT_TRUE(User.Finished());
    EXPECT_FALSE(lockedSecond) << "as the user left it";
    EXPECT_EQ(chosenUnlocked, 2) << "Bay West and Pier";
    EXPECT_FALSE(okForSeveral) << "several maps are not one to open";
    EXPECT_EQ(chosenLocked, 2);
    EXPECT_FALSE(okLockedForSeveral);
    EXPECT_TRUE(okForOne);
    EXPECT_TRUE(madeUnlocked) << "a new folder, named at once";
    EXPECT_TRUE(newFolderLocked) << "new folders are made while locked";
    EXPECT_TRUE(madeLocked) << "under the name that a new folder is given";
    EXPECT_FALSE(typingLocked) << "which cannot be typed over while locked";
    EXPECT_TRUE(lockedThird);
}

TEST_F(MapLibraryJourney, OkAndCancelWhileAMapIsRenamedInThePickEndOnlyTheTyping) {
    TCvnMapInfo* bay = Library().AddMapToFolder("\\Maps\\Harbour", InstalledMap("Bay", {50, 8}, 1));
    ASSERT_TRUE(bay);
    ShowFolder("\\Maps\\Harbour");
    const QString opened = View().GetMapFileName();
    bool stayedOpen = true;
    CancelMapPick(User, [&](QWidget& dialog) {
        Child<QCheckBox>(dialog, "LockCheckBox").setChecked(false);
        auto& browser = Child<TLibraryBrowser>(dialog, "Browser");
        auto* cancel = &Child<QPushButton>(dialog, "CancelButton");
        auto* ok = &Child<QPushButton>(dialog, "OKButton");
        // Opens the map's name, replaces it and presses the button with the mouse while the editor
        // is still open, as a user would.
        const auto type = [&](const QString& text, QPushButton* press) {
            browser.EditItemName(bay);
            // The view deletes the editor once the typing has ended, at a moment of its own. The
            // QPointer turns null then, so the check below can accept both an editor that is gone
            // and one that is hidden.
            QPointer<QLineEdit> editor = browser.ItemView().findChild<QLineEdit*>();
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            QTest::keyClicks(editor, text);
            QTest::mouseClick(press, Qt::LeftButton);
            Settle();
            // Gathered over both presses: once the pick has closed, the value stays false.
            stayedOpen = stayedOpen && dialog.isVisible();
            EXPECT_TRUE(!editor || !editor->isVisible()) << "the typing has ended";
        };
        // With a name open, Cancel drops the text and OK takes it. In both cases the press is
        // spent on the typing and does not reach the pick.
        type("Given up", cancel);
        EXPECT_EQ(bay->Name, "Bay") << "Cancel keeps the old name";
        type("Puget Sound", ok);
        EXPECT_EQ(bay->Name, "Puget Sound") << "OK takes the new one";
        // Locking while a name is typed keeps the old one.
        browser.EditItemName(bay);
        QPointer<QLineEdit> editor = browser.ItemView().findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, "Locked out");
        auto& box = Child<QCheckBox>(dialog, "LockCheckBox");
        // Checking the box also takes the focus from the editor, which could commit the text. The
        // old name has to stay, since from this moment the library is locked.
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.height() / 2, box.height() / 2));
        Settle();
        EXPECT_TRUE(box.isChecked());
        EXPECT_TRUE(!editor || !editor->isVisible()) << "the typing has ended";
        EXPECT_EQ(bay->Name, "Puget Sound");
    });
    Run("OpenMap");
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(stayedOpen) << "OK and Cancel ended the typing, not the pick";
    EXPECT_EQ(View().GetMapFileName(), opened) << "OK during the typing opened no map";
}

/// The maps of "\Maps\Harbour", by name: Bay 1:50 000, Cove 1:25 000, Dock 1:100 000, each with its rights notice.
void AddHarbourMaps(TMapLibrary& library) {
    // The scales are chosen so that the order by scale, Cove, Bay, Dock, is not the order by name.
    // A list that was sorted by the wrong column would be noticed.
    for (const auto& [name, scale] : {std::pair{"Bay", 50000}, {"Cove", 25000}, {"Dock", 100000}}) {
        TCvnMapInfo map = InstalledMap(name, {50, 8}, 1);
        map.Scale = scale;
        map.RightsNotice = QString("(c) %1 Survey").arg(name);
        library.AddMapToFolder("\\Maps\\Harbour", map);
    }
}

void PressOpenKeys(TCorvane45Main& window, TCvnMap& view) {
    // A shortcut is carried out for the active window, so the main window is made active before
    // the keys are sent to the map. Setting it through QApplication as well makes this hold where
    // the window system does not hand over the activation.
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&view.Host(), Qt::Key_O, Qt::ControlModifier);
}

// Ctrl+O shows the library window modally for the pick: OK waits for exactly one map, whose name and rights notice
// take the status bar's place, and a click on another column sorts it ascending whatever the direction before; the
// folder keeps the order of the last sort. Cancel leaves the window as it was: the floating tool window, with its
// status bar.
TEST_F(MapLibraryJourney, CtrlOShowsTheLibraryWindowModallyAndCancelLeavesItAsItWas) {
    AddHarbourMaps(Library());
    Run("MapLibrary");
    ShowFolder("\\Maps\\Harbour");
    ASSERT_EQ(Form().windowType(), Qt::Tool);
    auto& status = Child<QStatusBar>(Form(), "StatusBar1");
    ASSERT_TRUE(status.isVisible());
    // Set to the opposite of what is expected in the pick, so the checks fail if the handler did
    // not run.
    bool modal = false, tool = true, statusShown = true, panelShown = false;
    QList<bool> okEnabled;
    QStringList chosen;
    std::vector<QStringList> orders;
    QList<Qt::SortOrder> directions;
    QStringList stored;
    CancelMapPick(User, [&](QWidget& pick) {
        modal = QApplication::activeModalWidget() == &pick;
        tool = pick.windowType() == Qt::Tool;
        statusShown = status.isVisible();
        panelShown = Child<QWidget>(pick, "OKCancelPanel").isVisible();
        auto& browser = Child<TLibraryBrowser>(pick, "Browser");
        auto& ok = Child<QPushButton>(pick, "OKButton");
        // Goes through the three cases for OK: none chosen, all three maps of the folder, and then
        // a single one.
        browser.Select({});
        okEnabled << ok.isEnabled();
        browser.ItemView().selectAll();
        okEnabled << ok.isEnabled();
        browser.Select({Library().FindMapByPath("\\Maps\\Harbour\\Cove")});
        okEnabled << ok.isEnabled();
        chosen << Child<QLabel>(pick, "NameLabel").text() << Child<QPlainTextEdit>(pick, "CopyrightMemo").toPlainText();
        QHeaderView& header = *browser.ItemView().header();
        const auto rows = [&] {
            // The model is brought up to date first, because the click on the header may have
            // changed the order just before.
            browser.List().CatchUp();
            QStringList names;
            for (int row = 0; row < browser.List().rowCount(); ++row)
                names << Library().NameOf(browser.List().ItemAt(row));
            return names;
        };
        orders.push_back(rows());
        // The first click falls on the column that the list is already sorted by and turns it to
        // descending. The second falls on the scale and begins at ascending, although descending
        // was in force before it.
        for (const int column : {0, 1}) {
            // The middle of the column's header, from where it begins in the viewport; close to an
            // edge the press could take hold of the column's width instead.
            const QPoint middle(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                                header.height() / 2);
            QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, middle);
            orders.push_back(rows());
            directions << header.sortIndicatorOrder();
        }
        // Read from the folder and not from the list, to show that the order went into the
        // library.
        for (TItemId map : Library().CurrentFolder()->ItemIds()) stored << Library().NameOf(map);
        Screenshot(pick, "library_pick_modal");
    });
    // Comes back when the pick has closed, so everything noted by the handler is ready to be
    // compared.
    PressOpenKeys(Window(), View());
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(modal);
    EXPECT_FALSE(tool) << "an ordinary window while it is modal";
    EXPECT_FALSE(statusShown);
    EXPECT_TRUE(panelShown);
    EXPECT_EQ(okEnabled, QList<bool>({false, false, true})) << "none, three, one map chosen";
    EXPECT_EQ(chosen, QStringList({"Cove", "(c) Cove Survey"}));
    // By name: Bay, Cove, Dock. Turned round: Dock, Cove, Bay. By scale: Cove with 25 000, Bay
    // with 50 000, Dock with 100 000.
    const std::vector<QStringList> expected{{"Bay", "Cove", "Dock"}, {"Dock", "Cove", "Bay"}, {"Cove", "Bay", "Dock"}};
    EXPECT_EQ(orders, expected) << "by name, by name turned round, then by scale from the start";
    EXPECT_EQ(stored, expected.back()) << "the folder keeps the order it was last listed in";
    EXPECT_EQ(directions, QList<Qt::SortOrder>({Qt::DescendingOrder, Qt::AscendingOrder}));

    EXPECT_TRUE(Form().isVisible()) << "shown before, shown again";
    EXPECT_EQ(Form().windowType(), Qt::Tool);
    EXPECT_FALSE(Form().isModal());
    EXPECT_TRUE(status.isVisible());
    EXPECT_FALSE(Child<QWidget>(Form(), "OKCancelPanel").isVisible());
    // The map chosen in the pick remains the selected one, so the status bar that has come back
    // names its file.
    EXPECT_EQ(status.currentMessage(), Library().FindMapByPath("\\Maps\\Harbour\\Cove")->FileName);
}

// OK in the pick opens the chosen map; the library window, hidden before, is hidden again, and floats as a tool
// window the next time it shows.
TEST_F(MapLibraryJourney, OkInThePickOpensTheChosenMap) {
    ASSERT_TRUE(AddPictureMap("\\Maps\\Harbour", "Bay"));
    TCvnMapInfo* reef = AddPictureMap("\\Maps\\Harbour", "South Reef");
    ASSERT_TRUE(reef);
    ShowFolder("\\Maps\\Harbour");
    // The window has to be hidden at the beginning, as the end of the test is about its being
    // hidden again.
    ASSERT_FALSE(Form().isVisible());
    OpenInMapPick(User, [&](QWidget& pick) {
        Child<TLibraryBrowser>(pick, "Browser").Select({reef});
        Screenshot(pick, "library_pick_chosen");
    });
    PressOpenKeys(Window(), View());
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(OpenFile(), "South Reef.png");
    EXPECT_FALSE(Form().isVisible());
    Run("MapLibrary");
    EXPECT_EQ(Form().windowType(), Qt::Tool);
    EXPECT_TRUE(Child<QStatusBar>(Form(), "StatusBar1").isVisible());
    EXPECT_FALSE(Child<QWidget>(Form(), "OKCancelPanel").isVisible());
}

// Enter on the chosen map in the pick's list opens it once, as OK does: the list's own activation is the only one,
// and a map that does not open is reported once, with the pick left open.
TEST_F(MapLibraryJourney, EnterOnTheChosenMapOpensItOnce) {
    ASSERT_TRUE(AddPictureMap("\\Maps\\Harbour", "Bay"));
    TCvnMapInfo* reef = AddPictureMap("\\Maps\\Harbour", "South Reef");
    ASSERT_TRUE(reef);
    // The file is still there but can no longer be read as a picture, so the map is not taken for
    // a lost one and fails in being opened.
    SaveFile(reef->FileName, "not a picture");
    ShowFolder("\\Maps\\Harbour");
    const QString before = View().GetMapFileName();
    int activations = 0;
    // The handler closes the pick itself with Cancel. The map does not open, so the pick would
    // otherwise stay up and the call that opened it would not return.
    User.Modal("MapLibForm",
               [&](QWidget& pick) {
                   auto& panel = *pick.findChild<TMapLibraryPanel*>();
                   QObject::connect(&panel, &TMapLibraryPanel::MapActivated, &pick, [&] { ++activations; });
                   auto& browser = Child<TLibraryBrowser>(pick, "Browser");
                   browser.Select({reef});
                   QTreeView& list = browser.ItemView();
                   // Return acts on the current row, which is something other than the selection,
                   // so the row is made current by its index and the list is given the focus.
                   list.setCurrentIndex(list.model()->index(browser.List().RowOf(reef), 0));
                   list.setFocus();
                   QTest::keyClick(&list, Qt::Key_Return);
                   EXPECT_TRUE(pick.isVisible()) << "a map that does not open leaves the pick open";
                   Child<QPushButton>(pick, "CancelButton").click();
               })
        .Message("South Reef");
    PressOpenKeys(Window(), View());
    EXPECT_TRUE(User.Finished());
    // Return could reach both the list and the window's default button. One activation and one
    // message show that the map was tried a single time.
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(View().GetMapFileName(), before);
}

// An ending signal while the pick is open ends the pick with the program, which closes: the library window is not
// shown again after it, and nothing opens.
TEST_F(MapLibraryJourney, AnEndingSignalEndsThePickWithTheProgram) {
    AddHarbourMaps(Library());
    Run("MapLibrary");
    ShowFolder("\\Maps\\Harbour");
    const QString opened = View().GetMapFileName();
    {
        // In place before the signal is raised; without a handler SIGTERM would end the test
        // process itself. It lives until the end of this block, past the return of the event loop.
        const TTerminationWatcher termination([this] { Window().EndOnRequest(); });
        bool closedBySignal = false;
        User.Modal("MapLibForm", [&](QWidget& pick) {
            Form().Panel().Browser().Select({Library().FindMapByPath("\\Maps\\Harbour\\Bay")});
            std::raise(SIGTERM);
            // The signal is only taken note of when it is raised; the closing follows in the event
            // loop, which the wait keeps running.
            closedBySignal = WaitUntil([&] { return !pick.isVisible(); });
        });
        // In the program's own loop, which the end of the program ends.
        QTimer::singleShot(0, &Window(), [&] { Run("OpenMap"); });
        // If the program does not end by itself, the loop is left after a minute with the code 1,
        // and the expectation of 0 fails instead of the test hanging.
        QTimer::singleShot(60s, qApp, [] { QCoreApplication::exit(1); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_TRUE(User.Finished());
        EXPECT_TRUE(closedBySignal);
        EXPECT_FALSE(Window().isVisible());
        EXPECT_FALSE(Form().isVisible()) << "the program has ended; its library window stays hidden";
        EXPECT_EQ(View().GetMapFileName(), opened);
    }
    Restart();
    EXPECT_FALSE(Form().isVisible());
}

TEST_F(MapLibraryJourney, AnOnlineMapWithoutLinksOpensOnlyThroughTheServicesDialog) {
    Run("MapLibrary");
    const QString folder = "\\" + OnlineFolderName() + "\\German Topo Map";
    TCvnMapInfo* german = Library().FindMapByPath(folder + "\\German Topo Map");
    ASSERT_TRUE(german);
    // A copy of the online entry with another name and a file name that belongs to no product, so
    // the lookup of its product fails. Both entries have to lead to the same dialog.
    TCvnMapInfo unknown = *german;
    unknown.Name = "Nowhere Topo";
    unknown.FileName = "Marrowby:ZZ";
    TCvnMapInfo* withoutProduct = Library().AddMapToFolder(folder, unknown);
    ASSERT_TRUE(withoutProduct);
    ShowFolder(folder);

    // The account has given no links: the services dialog asks for the map, and closed, nothing opens.
    for (TCvnMapInfo* map : {german, withoutProduct}) {
        User.Reject("MarrowbyInfoDialog");
        emit Browser().ItemActivated(map);
        Settle();
        EXPECT_TRUE(User.Finished()) << map->Name.toStdString();
        EXPECT_EQ(View().HostAs<TMarrowbyMap>(), nullptr) << map->Name.toStdString();
    }

    // In the offline mode the map needs no links, and opens at once.
    TMarrowbySettings offline = LoadMarrowbySettings();
    offline.Offline = true;
    SaveMarrowbySettings(offline);
    // Confirmed beforehand, so no question about the offline mode comes up. The flag belongs to an
    // object shared by the whole process and is set back at the end, or it would carry over into
    // later tests.
    TMarrowbyLink::Instance().SetOfflineConfirmed(true);
    emit Browser().ItemActivated(german);
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_NE(View().HostAs<TMarrowbyMap>(), nullptr);
    Screenshot(Window(), "online_map_offline_from_library");
    TMarrowbyLink::Instance().SetOfflineConfirmed(false);
}

// The question whether to go on line runs an event loop, in which the entry that the user opened may be deleted.
TEST_F(MapLibraryJourney, AnOnlineMapDeletedWhileTheOfflineQuestionStandsIsNotOpened) {
    Run("MapLibrary");
    const QString folder = "\\" + OnlineFolderName() + "\\German Topo Map";
    TCvnMapInfo* german = Library().FindMapByPath(folder + "\\German Topo Map");
    ASSERT_TRUE(german);
    ShowFolder(folder);
    TMarrowbySettings offline = LoadMarrowbySettings();
    offline.Offline = true;
    SaveMarrowbySettings(offline);
    TMarrowbyLink::Instance().SetOfflineConfirmed(false);
    User.Handle("MessageBox", [&](QDialog& question) {
        EXPECT_TRUE(static_cast<QMessageBox&>(question).text().contains("Off Line Mode"));
        // The entry goes while the activation that was given its pointer is still waiting for the
        // answer. From here on german must not be used, by the test or by the code that resumes
        // after the question.
        Library().RemoveItem(german);
        question.done(QMessageBox::No);
    });
    emit Browser().ItemActivated(german);
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(View().HostAs<TMarrowbyMap>(), nullptr) << "the deleted entry does not open";
    EXPECT_TRUE(Form().isVisible());
    TMarrowbyLink::Instance().SetOfflineConfirmed(false);
}

TEST_F(MapLibraryJourney, EntriesToDownloadOrToBuySayWhatTheyOfferAndOutliveAReload) {
    // A product without a base address offers its charts for sale.
    AppSettings(R"(Quen-Link\Products\FISH)").WriteString("Name", "Fishing Charts");
    // The catalogue is put into the settings before the restart, since the entries of the online
    // folder are made from it by the program at its start.
    AppSettings(R"(Quen-Link\Products\FISH)")
        .WriteString("Data",
                     "<RncProductCatalog code=\"FISH\" name=\"Fishing Charts\"><chart><title>Bay</title>"
                     "<x_corvane_bzb_name>bay.bzb</x_corvane_bzb_name><cov><panel><panel_no>1</panel_no>"
                     "<file_name>p.kap</file_name><description>Bay North</description><scale>50000</scale>"
                     "<vertix><lat>57.5</lat><long>11.25</long></vertix></panel></cov></chart></RncProductCatalog>");
    const QString folder = "\\" + OnlineFolderName() + "\\Fishing Charts";
    Restart();
    // The name is put together from the panel's number and its description: 1 and "Bay North".
    TCvnMapInfo* forSale = Library().FindMapByPath(folder + "\\1 Bay North");
    ASSERT_TRUE(forSale);
    ASSERT_EQ(forSale->FileName, PurchaseEntry);
    TMarrowbyKappInfoX info;
    info.ProductCode = "FISH";
    info.ProductBaseUrl = "http://127.0.0.1:9/charts";
    info.BzbName = "nq.zip";
    info.PanelFileName = "NQ005.SV2";
    TCvnMapInfo offered;
    offered.Name = "NQ005";
    offered.IsVectorMap = true;
    // An entry to download has no file yet. Its file name is a prefix followed by the description
    // of what to fetch, and it is this form that the icon is chosen by.
    offered.FileName = DownloadEntryPrefix + info.SaveToXml();
    TCvnMapInfo* toDownload = Library().AddMapToFolder(folder, offered);
    ASSERT_TRUE(toDownload);

    Run("MapLibrary");
    ShowFolder(folder);
    EXPECT_EQ(IconOf(*forSale), Drawn("circle-dollar-sign"));
    EXPECT_EQ(IconOf(*toDownload), Drawn("cloud-download"));
    Screenshot(Form(), "library_products");

    Library().ReloadLibrary();
    Settle();
    // The reload replaces the records, so the old pointer is worthless and the entry is looked up
    // by its path.
    forSale = Library().FindMapByPath(folder + "\\1 Bay North");
    ASSERT_TRUE(forSale) << "made anew with the load";
    // The services dialog offers it, and no file is asked for.
    User.Reject("MarrowbyInfoDialog");
    emit Browser().ItemActivated(forSale);
    Settle();
    EXPECT_TRUE(User.Finished());

    // One whose online map the account can show already opens that map, without a word.
    TMarrowbySettings offline = LoadMarrowbySettings();
    offline.Offline = true;
    SaveMarrowbySettings(offline);
    TMarrowbyLink::Instance().SetOfflineConfirmed(true);
    TCvnMapInfo linked = *forSale;
    // The name is what ties the entry for sale to an online map, so the copy is given the name of
    // a product. Offline, and with that confirmed, the map needs no links, and neither the dialog
    // nor a question is expected.
    linked.Name = ProductName(1);
    TCvnMapInfo* withLinks = Library().AddMapToFolder(folder, linked);
    ASSERT_TRUE(withLinks);
    emit Browser().ItemActivated(withLinks);
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_NE(View().HostAs<TMarrowbyMap>(), nullptr) << View().GetMapFileName().toStdString();
    TMarrowbyLink::Instance().SetOfflineConfirmed(false);
}

}  // namespace

// A waypoint file copied from a card keeps its name in small letters; the folder that holds it gives its library all
// the same, and no second file is written beside it.
TEST_F(MapLibraryJourney, AWaypointFolderWhoseFileIsNamedInSmallLettersGivesItsLibrary) {
    auto& waypoints = App().Get<TWaypointLibrary>();
    waypoints.AddWaypoint(nullptr, "Buoy", {50, 1});
    Run("SaveLibraries");
    const QString card = HomePath("card/");
    QDir().mkpath(card);
    // The same file under a name in small letters. On a file system that tells upper from lower
    // case it is a different name from CURRENT.WPT, and has to be found all the same.
    CopyFileSafely(GetWaypointsFolder() + "CURRENT.WPT", card + "current.wpt");
    const QByteArray cardsWaypoints = ReadWholeFile(card + "current.wpt");
    // Added to the library that is about to be left. It has to appear neither in the library read
    // from the card nor in the card's file.
    waypoints.AddWaypoint(nullptr, "Pier", {50.02, 1.02});

    User.Accept("LibrariesDlg",
                [&](QDialog& dialog) { Child<QLineEdit>(dialog, "WPFileEdit").setText(card + "current.wpt"); });
    Run("LibraryFolders");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(GetWaypointsFolder(), card);
    // The reference still serves after the change of folder, as the library is filled anew and not
    // replaced. One waypoint is left in it, the one from the card.
    ASSERT_EQ(waypoints.ItemCount(), 1u);
    EXPECT_EQ(waypoints.AllItems().front()->Name(), "Buoy");
    EXPECT_EQ(QDir(card).entryList(QDir::Files), QStringList("current.wpt"));
    EXPECT_EQ(ReadWholeFile(card + "current.wpt"), cardsWaypoints);
}
