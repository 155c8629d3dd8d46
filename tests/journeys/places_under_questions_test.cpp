#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "app/main_window.h"
#include "app/startup.h"
#include "editions/brindmap_profile.h"
#include "maplibrary/map_library.h"
#include "mapview/map_view.h"
#include "places/poi_lookup.h"
#include "platform/files.h"
#include "platform/user_folders.h"
#include "support/charts/chart_card_fixture.h"
#include "support/dialog_script.h"
#include "support/places/poi_loads.h"
#include "support/places/poi_writer.h"
#include "support/test_support.h"

namespace {

/// The lake-chart edition, started as the program starts it by its executable's name, with a catalogue of one lake.
class LakePlacesUnderQuestions : public testing::Test {
protected:
    void SetUp() override {
        PrepareProgram({GetExecutableFolder() + "brindmap.exe"});
        // Fields of a catalogue line: 2 name, 3 state, 4 county, 9 longitude, 10 latitude, 11 chart.
        QDir().mkpath(EditionDataFolder());
        SaveFile(EditionDataFolder() + "BRINDMAPLAKES2009.csv",
                 "1,x,North Quay Lake,MN,Cass,a,b,c,d,5\u00b003.000'W,50\u00b006.000'N,NQ00F\n");
        // The lake finder opens at the first start, when there is no map of a last run.
        User.Reject("BrindmapLakesDialog");
        window_ = std::make_unique<TCorvane45Main>();
        window_->Start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        Settle();
    }
    void TearDown() override {
        if (window_) window_->close();
        window_.reset();
        Settle();
        SetAppProfile(nullptr);
    }

    AppContext& App() { return window_->App(); }

    TDialogScript User;
    std::unique_ptr<TCorvane45Main> window_;
};

/// A place that the user asks to see may lie on a card's chart, which shows its navigation notice first; the places
/// may be read again while the notice stands. What is shown afterwards is the place chosen, read before the notice.
TEST_F(LakePlacesUnderQuestions, APlaceDoubleClickedInTheLookupIsShownAsChosenWhenItsDatabaseIsReadAgainMeanwhile) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart library is not built";
    const TLatLong buoy{BuoyLatitude, BuoyLongitude};
    auto& view = App().Get<TCvnMap>();
    const QString chart = WriteChartCard(HomePath("charts/NQ00F.SV2"));
    ASSERT_TRUE(App().Get<TMapLibrary>().ImportMapFile(chart));
    QApplication::setActiveWindow(window_.get());
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_EQ(GetAppProfile().FindNearestChartFile(buoy), "NQ00F.SV2");

    TTestPoiDatabase database = HarboursPoiDatabase();
    database.Pois[1] = {"Buoy Harbour", buoy, {1, 1, 0}};
    const QString places = SaveTestPoiDatabase(database, "harbours.cpi");
    auto& lookup = App().Get<TPoiLookup>();
    lookup.OpenPoiFile(places);
    WaitForPoiLoads(lookup);
    App().Commands.Run("PoiLookup");
    Settle();
    auto& window = Child<QWidget>(*window_, "PoiLookupWindow");
    auto& results = Child<QTableView>(window, "FoundListView");
    auto& kinds = Child<QListWidget>(window, "Field1ListBox");
    const auto harbours = kinds.findItems("Harbour", Qt::MatchExactly);
    ASSERT_EQ(harbours.size(), 1);
    kinds.setCurrentItem(harbours.front());
    QTest::mouseClick(&Child<QToolButton>(window, "Field2AllButton"), Qt::LeftButton);
    Settle();
    int row = -1;
    for (int i = 0; i < results.model()->rowCount(); ++i) {
        if (results.model()->index(i, 0).data().toString() == "Buoy Harbour") row = i;
    }
    ASSERT_GE(row, 0);

    User.Accept("SelvarinWarningDlg", [&](QDialog&) {
        // The same file, opened again meanwhile, takes the place of the listed copy and of its results.
        lookup.OpenPoiFile(places);
        EXPECT_TRUE(WaitUntil([&] { return lookup.PendingTitles().isEmpty() && lookup.ShownCount() == 0; }));
        Settle();
    });
    const QPoint cell = results.visualRect(results.model()->index(row, 0)).center();
    QTest::mouseClick(results.viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(results.viewport(), Qt::LeftButton, {}, cell);
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(view.GetMapFileName(), chart);
    const auto shown = view.LatLonToScreen(buoy);
    EXPECT_TRUE(shown && view.Projection().Viewport().contains(*shown)) << "the view shows the place chosen";
}

}  // namespace
