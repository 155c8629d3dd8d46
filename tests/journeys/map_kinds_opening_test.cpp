#include <QMessageBox>
#include <QToolBar>
#include <QToolButton>

#include "app/maps/map_opener.h"
#include "charts/cardview/selvarin_chart.h"
#include "core/ui/icons.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_window.h"
#include "mapview/map_view.h"
#include "support/app/journey.h"
#include "support/charts/chart_card_fixture.h"

namespace {

class MapKindsOpening : public Journey {
protected:
    TCvnMap& View() { return App().Get<TCvnMap>(); }
    TMapLibrary& Library() { return App().Get<TMapLibrary>(); }
    void OpenFromLibrary(TCvnMapInfo& map) { emit App().Get<TCvnLibForm>().Panel().MapActivated(map); }

    /// What the user sees of a command: its tool button in the main tool bar, where it has one.
    QToolButton* ToolButton(const QString& id) {
        auto* tools = Window().findChild<QToolBar*>("MainToolBar");
        return qobject_cast<QToolButton*>(tools->widgetForAction(App().Commands.Find(id)));
    }
    /// Whether the entry of the View menu is offered, as the menu shows it when it opens.
    bool MenuShows(const QString& id) {
        App().Commands.Refresh();
        return App().Commands.Find(id)->isVisible();
    }
    static QImage Picture(const QIcon& icon) { return icon.pixmap(16).toImage(); }
};

TEST_F(MapKindsOpening, VectorMapsOfferNoZoomFactorAndTheirZoomAllShowsWhatTheWholeMapIs) {
    REQUIRE_SAMPLES();
    ASSERT_EQ(View().MapKind(), TMapKind::Vector) << "the program starts on the world map";
    EXPECT_FALSE(MenuShows("ZoomTo"));
    EXPECT_EQ(Picture(ToolButton("ZoomAll")->icon()), Picture(ToolIcon("maximize")));

    User.File(SamplePath("bsb/SanDiego_2.KAP"));
    Run("OpenMapFile");
    ASSERT_EQ(View().MapKind(), TMapKind::Raster);
    EXPECT_TRUE(MenuShows("ZoomTo"));
    EXPECT_TRUE(App().Commands.Find("ZoomTo")->isEnabled());
    Screenshot(Window(), "zoom_buttons_raster");

    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    TCvnMapInfo* chart = Library().ImportMapFile(WriteChartCard(HomePath("Card/Selvaric/Charts/NQ001.SV2")));
    ASSERT_TRUE(chart);
    User.Accept("SelvarinWarningDlg");
    OpenFromLibrary(*chart);
    Settle();
    ASSERT_TRUE(View().HostAs<TCvnSelvarinChart>());
    EXPECT_FALSE(MenuShows("ZoomTo"));
    // A chart card's chart is a whole land's charts, not one chart.
    EXPECT_EQ(Picture(ToolButton("ZoomAll")->icon()), Picture(ToolIcon("map-usa")));
    Screenshot(Window(), "zoom_buttons_chart_card");
}

TEST_F(MapKindsOpening, AChartThatItsCardRefusesAtStartSaysWhyWithTheGuideAtHand) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    const QString file = WriteChartCard(HomePath("Card/Selvaric/Charts/NQ001.SV2"));
    TCvnMapInfo* chart = Library().ImportMapFile(file);
    ASSERT_TRUE(chart);
    User.Accept("SelvarinWarningDlg");
    OpenFromLibrary(*chart);
    Settle();
    ASSERT_TRUE(View().HostAs<TCvnSelvarinChart>());

    // The chart comes back at the next start, from no library window, and the card refuses it now.
    WriteChartCard(file, {"refuse"});
    bool asked = false;
    User.Accept("SelvarinWarningDlg");
    User.Handle("MessageBox", [&asked](QDialog& box) {
        auto& refusal = static_cast<QMessageBox&>(box);
        asked = true;
        EXPECT_TRUE(refusal.text().startsWith("The chart could not be opened.")) << refusal.text().toStdString();
        EXPECT_NE(refusal.button(QMessageBox::Help), nullptr);
        Screenshot(box, "chart_card_refused_at_start");
        refusal.button(QMessageBox::Ok)->click();
    });
    Restart();
    Settle();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(View().GetMapFileName(), QString(WorldMapPath)) << "the world takes the chart's place";
}

TEST_F(MapKindsOpening, AnOnlineMapThatCannotBeShownGivesWayToTheLibrarysWorldMap) {
    REQUIRE_SAMPLES();
    TCvnMapInfo unknown;
    unknown.Name = "Nowhere Topo";
    unknown.FileName = "MARROWBY:ZZ";
    unknown.IsVectorMap = true;
    TCvnMapInfo* online = Library().AddMapToFolder(TMapLibrary::RootFolder, unknown);
    ASSERT_TRUE(online);
    // As the start-up, the editions and the automatic loading open it: with no services dialog before it.
    const auto openOnline = [&] {
        User.File(SamplePath("bsb/SanDiego_2.KAP"));
        Run("OpenMapFile");
        ASSERT_EQ(View().MapKind(), TMapKind::Raster);
        // Why it could not be shown is told all the same.
        EXPECT_ANY_THROW(App().Get<TMapOpener>().OpenLibraryMap(*online));
        Settle();
    };

    openOnline();
    EXPECT_EQ(View().GetMapFileName(), QString(WorldMapPath));
    Screenshot(Window(), "online_map_gave_way");

    // Without the library's world map nothing else opens, and the chart stays.
    Library().RemoveMapFile(WorldMapPath);
    ASSERT_FALSE(Library().FindMapByPath(QString(TMapLibrary::RootFolder) + "\\World Map"));
    openOnline();
    EXPECT_EQ(View().MapKind(), TMapKind::Raster);
}

}  // namespace
