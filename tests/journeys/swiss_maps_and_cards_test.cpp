/*
 * Checks the Swiss maps of the program from the menu and across a restart, and the message for a
 * chart card component that cannot be loaded. The Swiss tests share a fixture that makes the
 * component doubles known before the program starts. Files in the home folder stand for the map
 * server, its disc and a tile database, and each is written before the command or refresh that
 * reads it. The restart test edits the stored settings between Quit and Start, so the program has
 * to read them back from the store.
 */
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

#include "charts/cards/chart_card_scan.h"
#include "core/ui/library_browser.h"
#include "library_refresh.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_panel.h"
#include "maplibrary/ui/library_window.h"
#include "mapview/map_view.h"
#include "platform/component_library.h"
#include "platform/settings.h"
#include "support/app/journey.h"
#include "support/charts/chart_card_fixture.h"

namespace {

// Finds the menu by its object name, so a changed caption does not matter. It throws when there is
// none, which lets callers use the reference without a check.
QMenu& MapsMenu(QMainWindow& window) {
    for (QAction* top : window.menuBar()->actions()) {
        if (top->menu() && top->menu()->objectName() == "MapsMenu") return *top->menu();
    }
    throw std::runtime_error("no Maps menu");
}

/// With the doubles of the Swiss map server and of its tile databases.
class SwissJourney : public Journey {
protected:
    void SetUp() override {
        // Before the base's SetUp, so that the doubles are already known while the program starts.
        AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
        Journey::SetUp();
    }
};

TEST_F(SwissJourney, TheMapsMenuOpensASwissDatabaseBesideTheSwedishMapSets) {
    QMenu& menu = MapsMenu(Window());
    const QList<QAction*> items = menu.actions();
    // Gives the position of an action, or items.size() when it is missing. That is why the
    // ASSERT_LT below has to come before the list is indexed.
    const auto at = [&](const char* id) {
        return std::ranges::find_if(items, [&](QAction* item) { return item->objectName() == id; }) - items.begin();
    };
    ASSERT_LT(at("OpenSwissMaps"), items.size());
    QAction* open = items[at("OpenSwissMaps")];
    EXPECT_EQ(at("OpenSwissMaps"), at("OpenSwedishMaps") + 1);
    EXPECT_EQ(open->text(), "Open Swiss &Map...");
    EXPECT_TRUE(open->isVisible() && open->isEnabled());
    menu.popup(Window().geometry().topLeft() + QPoint(60, 40));
    Screenshot(menu, "maps_menu");
    menu.hide();

    // See the tile database's double: 2 km by 2 km at 5 m a pixel.
    WriteHomeFile("pima0025be0001.blb", "");
    WriteHomeFile("pima0025be0001.xol",
                  "<overlays><overlay><shapes><shape><points><point x='600000' y='200000'/>"
                  "<point x='602000' y='200000'/><point x='602000' y='202000'/><point x='600000' y='202000'/>"
                  "</points></shape></shapes></overlay></overlays>");
    User.File(WriteHomeFile("pima0025be0001.VDB", "1000 25 5"), "Swiss maps");
    Run("OpenSwissMaps");
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(App().Get<TCvnMap>().GetMapFileName().endsWith("pima0025be0001.VDB"));
}

// Settings written before a map of the Swiss server was shown by its pseudo path name the file of its disc.
TEST_F(SwissJourney, ALastViewThatNamesTheDiscOfASwissServerMapComesBackInPlaceAndIsKeptAnew) {
    WriteHomeFile("swiss_server.txt", "Bern25 4000 3200 25000 600000 200000 254\n");
    const QString disc = WriteHomeFile("Bern25.cd", {});
    RunLibraryRefreshTimer(App());
    const TFolder* folder = App().Get<TMapLibrary>().FindFolder("Swiss Map");
    ASSERT_TRUE(folder && folder->ItemIds().size() == 1);
    auto* view = &App().Get<TCvnMap>();
    emit App().Get<TCvnLibForm>().Panel().Browser().ItemActivated(TMapLibrary::ItemsOf(*folder).front());
    ASSERT_TRUE(view->HasMap());
    const QString shownAs = view->GetMapFileName();
    view->SetZoom(0.5);
    // A third of the way across and down, so the view is off the map's middle and a restart that
    // merely opened the map anew would show.
    const TLatLong place = view->ScreenToLatLon(QPointF(view->width() / 3.0, view->height() / 3.0));
    view->CenterOn(place);
    const TLatLong centre = view->GetCenter();
    Quit();

    const TSetting<QString> viewed{"Last View", "Map", {}};
    const TSetting<QString> lastFile{"Map", "Last File", {}};
    ASSERT_EQ(viewed.Get(), shownAs);
    // Both settings are turned back to the disc's path, then flushed and reloaded, so that Start
    // finds them as stored values.
    viewed.Set(disc);
    lastFile.Set(disc);
    Settings::Flush();
    Settings::Reload();
    Start();
    // Fetched again, because Quit and Start lie between this view and the one used above.
    view = &App().Get<TCvnMap>();
    ASSERT_TRUE(view->HasMap());
    EXPECT_EQ(view->GetMapFileName(), shownAs);
    EXPECT_DOUBLE_EQ(view->GetZoom(), 0.5);
    EXPECT_NEAR(view->GetCenter().Latitude, centre.Latitude, 1e-7);
    EXPECT_NEAR(view->GetCenter().Longitude, centre.Longitude, 1e-7);
    EXPECT_EQ(viewed.Get(), shownAs);
    Screenshot(Window(), "swiss_last_view_restored");
    Quit();
    // Last File is read only after Quit, whereas Last View already held the new name while the
    // program ran.
    EXPECT_EQ(lastFile.Get(), shownAs);
    Start();
}

TEST_F(Journey, AChartCardComponentThatIsThereButDoesNotLoadIsNotCalledMissing) {
    const QString broken = WriteHomeFile("components/libCvnWgc2.so", "not a shared library");
    AddComponentFolder(HomePath("components"));
    const QString chart = WriteChartCard(HomePath("CARD/Selvaric/Charts/NQ001.SV2"));
    auto& files = App().Get<TSv2Files>();
    files.SetVolumeSource([] { return std::vector<TVolume>{{HomePath("CARD/"), "CARD", true}}; });
    // Told once, as of a missing one, with what the loader said of the file.
    User.Message("which is installed but could not be loaded:\nCannot load library " + broken);
    emit App().VolumesChanged();
    // The scan runs on after the signal returns, so its message can be expected only when it has
    // ended.
    ASSERT_TRUE(WaitUntil([&] { return !files.IsScanning(); }));
    Settle();
    EXPECT_TRUE(User.Finished());

    // Added to the library, its chart is refused for the same reason.
    User.Files({chart}).Message("is installed but could not be loaded");
    Run("AddMapFiles");
    EXPECT_TRUE(User.Finished());
}

}  // namespace
