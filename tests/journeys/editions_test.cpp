#include <QDesktopServices>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

#include "app/main_window.h"
#include "app/startup.h"
#include "charts/cards/chart_card_scan.h"
#include "charts/cardview/selvarin_chart.h"
#include "charts/cardview/ui/selvarin_dashboard.h"
#include "core/profile/program_folders.h"
#include "core/ui/splash_screen.h"
#include "editions/brindmap_profile.h"
#include "editions/edition_services.h"
#include "editions/pelworth_profile.h"
#include "editions/splash_pictures.h"
#include "editions/ui/brindmap_lakes_dialog.h"
#include "editions/ui/chart_notice.h"
#include "editions/ui/lake_search.h"
#include "elevation/data/cel_library.h"
#include "elevation/data/elevation_sources.h"
#include "elevation/view3d/ui/flat_map_pane.h"
#include "elevation/view3d/ui/view3d_window.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_window.h"
#include "maplibrary/ui/selvarin_list.h"
#include "mapview/cards/chart_card_folders.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "places/poi_lookup.h"
#include "places/ui/poi_lookup_window.h"
#include "platform/archive.h"
#include "platform/settings.h"
#include "platform/user_folders.h"
#include "platform/volumes.h"
#include "support/charts/chart_card_fixture.h"
#include "support/dialog_script.h"
#include "support/elevation/cel_writer.h"
#include "support/elevation/elevation_samples.h"
#include "support/environment.h"
#include "support/mapview/card_drives.h"
#include "support/outside_allocations.h"
#include "support/places/poi_loads.h"
#include "support/places/poi_writer.h"
#include "support/raster/cx4_writer.h"
#include "support/raster/synthetic_map.h"
#include "support/test_support.h"

namespace {

QString Executable(const QString& name) {
    return GetExecutableFolder() + name;
}

/// The main window of an edition, started as the program starts it: by a switch or by the executable's name.
class EditionJourney : public testing::Test {
protected:
    void TearDown() override {
        if (window_) window_->close();
        window_.reset();
        Settle();
        SetAppProfile(nullptr);
    }

    void Start(const QStringList& arguments, const std::function<void()>& beforeWindow = {}) {
        PrepareProgram(arguments);
        if (beforeWindow) beforeWindow();
        window_ = std::make_unique<TCorvane45Main>();
        window_->Start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        Settle();
    }

    TCorvane45Main& Window() { return *window_; }
    AppContext& App() { return window_->App(); }

    /// What the machine's watcher tells when a device node comes, such as the port of a receiver plugged in.
    void PortCame() { emit Watcher().DevicesChanged(); }
    /// What it tells when a volume is mounted, such as a card put in.
    void VolumeCame() { emit Watcher().VolumesChanged(); }

    /// Pelworth past its chooser and its first scan, with `Card` in the reader.
    void StartPelworthWithCard() {
        User.Reject("SelvarinPelworthLakesDialog");
        Start({Executable("Corvane45"), "/AppSelvarinPelworth"});
        auto& files = App().Get<TSv2Files>();
        ASSERT_TRUE(WaitUntil([&] { return !files.IsScanning(); }));
        files.SetVolumeSource([this] { return std::vector<TVolume>{Card}; });
    }

    /// A card in FIRST/ that no scan has seen yet and one in SECOND/ that is still to come.
    void StartPelworthBesideTwoCards() {
        WriteChartCard(First + "Selvaric/Charts/NQ001.SV2");
        WriteChartCard(LateChart);
        User.Reject("SelvarinPelworthLakesDialog");
        Start({Executable("Corvane45"), "/AppSelvarinPelworth"});
        ASSERT_TRUE(WaitUntil([&] { return !App().Get<TSv2Files>().IsScanning(); }));
    }

    /// A scan of FIRST/ starts, SECOND/ comes while it runs, and a refresh is asked for: the scan after it imports
    /// the chart of SECOND/. Each scan that finds new charts indexes them.
    void ExpectTheSecondCardImportedAfterARefreshDuringAScanOfTheFirst() {
        auto& files = App().Get<TSv2Files>();
        User.Accept("IndexSelvarinDialog").Accept("IndexSelvarinDialog");
        files.SetVolumeSource([this] { return std::vector<TVolume>{{First, "FIRST", true}}; });
        files.StartScan();
        ASSERT_TRUE(files.IsScanning());
        // The second card comes, and the chooser's look at the drives asks for a refresh while the first scan runs.
        files.SetVolumeSource([this] {
            return std::vector<TVolume>{{First, "FIRST", true}, {Second, "SECOND", true}};
        });
        EditionServices().RefreshChartCards();
        ASSERT_TRUE(WaitUntil([&] {
            return std::ranges::any_of(files.Files(),
                                       [](const TSv2FileInfo& file) { return file.FileName.endsWith("NQ002.SV2"); });
        }));
        ASSERT_TRUE(WaitUntil([&] { return !files.IsScanning(); }));
        Settle();
        EXPECT_TRUE(User.Finished());
        EXPECT_TRUE(App().Get<TMapLibrary>().FindMapByFilePath(LateChart));
    }

    const TVolume Card{HomePath("CARD/"), "CARD", true};
    const QString First = HomePath("FIRST/"), Second = HomePath("SECOND/");
    const QString LateChart = Second + "Selvaric/Charts/NQ002.SV2";

    QMenu* TopMenu(const QString& objectName) {
        for (QAction* top : window_->menuBar()->actions()) {
            if (top->menu() && top->menu()->objectName() == objectName && top->isVisible()) return top->menu();
        }
        return nullptr;
    }

    /// Whether the user can reach the command: it exists, and its menu item or button shows.
    bool Offered(const QString& id) {
        App().Commands.Refresh();
        const TCommand* command = App().Commands.Find(id);
        return command && command->isVisible();
    }

    TDialogScript User;

private:
    TDeviceWatcher& Watcher() {
        auto* watcher = App().findChild<TDeviceWatcher*>();
        if (!watcher) throw std::logic_error("the window watches no devices");
        return *watcher;
    }

    std::unique_ptr<TCorvane45Main> window_;
};

/// An edition whose installation leaves its maps in a folder of its own.
class TAutoImportProfile : public TAppProfile {
public:
    explicit TAutoImportProfile(QString folder) : folder_(std::move(folder)) {}
    QString GetAutoImportFolder() const override { return folder_; }

private:
    QString folder_;
};

}  // namespace

TEST_F(EditionJourney, TheMapsOfTheEditionsOwnFolderJoinTheLibraryAtTheStart) {
    const TSyntheticChart chart{.Size = {300, 200}};
    TSyntheticMap source(chart);
    source.Open(WriteHomeFile("source.syn", "x"));
    const auto sheet = [&](const QString& fileName) {
        TCvnMapInfo record = chart.Record();
        record.Name = BaseNameOf(fileName);
        return WriteHomeFile("Edition Maps/" + fileName, TCx4Fixture{source.Draw({{}, chart.Size}), record}.Bytes());
    };
    const QStringList files{sheet("Harbour.CX4"), sheet("bay.cx4")};
    WriteHomeFile("Edition Maps/notes.txt", "not a map");
    Start({Executable("Corvane45")},
          [] { SetAppProfile(std::make_unique<TAutoImportProfile>(HomePath("Edition Maps"))); });
    const TMapLibrary& library = App().Get<TMapLibrary>();
    for (const QString& file : files) {
        const TCvnMapInfo* map = library.FindMapByFilePath(file);
        ASSERT_TRUE(map) << file.toStdString();
        EXPECT_EQ(map->Name, BaseNameOf(file));
    }
    EXPECT_EQ(library.ListMapsByExtension(".cx4").size(), 2u);
}

// A map library that cannot be read in full is told of, and the start goes on: the edition's maps still join it.
TEST_F(EditionJourney, TheEditionsMapsJoinALibraryReadOnlyInPart) {
    const TSyntheticChart chart{.Size = {300, 200}};
    TSyntheticMap source(chart);
    source.Open(WriteHomeFile("source.syn", "x"));
    TCvnMapInfo record = chart.Record();
    record.Name = "Harbour";
    const QString file =
        WriteHomeFile("Edition Maps/Harbour.CX4", TCx4Fixture{source.Draw({{}, chart.Size}), record}.Bytes());
    SaveFile(GetMapLibraryFolder() + GetAppProfile().MapIndexFileName, "not a map library at all");
    User.Message("could not be read in full");
    Start({Executable("Corvane45")},
          [] { SetAppProfile(std::make_unique<TAutoImportProfile>(HomePath("Edition Maps"))); });
    EXPECT_TRUE(App().Get<TMapLibrary>().FindMapByFilePath(file));
}

// A first start shows the dashboards of the position beside the map, the navigation one whole, and leaves the map the
// most of the window; an edition without a GPS shows none of them.
TEST_F(EditionJourney, AFirstStartShowsTheDashboardsOfThePositionInAnEditionWithAGps) {
    for (const bool gps : {true, false}) {
        SCOPED_TRACE(gps ? "with a GPS" : "without a GPS");
        UseEmptyHome();
        Start({Executable("Corvane45")}, [gps] { GetAppProfile().GpsEnabled = gps; });
        QStringList shown;
        for (const QDockWidget* dock : Window().findChildren<QDockWidget*>()) {
            if (dock->isVisible()) shown << dock->objectName();
        }
        shown.sort();
        EXPECT_EQ(shown,
                  gps ? QStringList({"CompassDashboard", "GpsDashboard", "NavigationDashboard"}) : QStringList());
        if (gps) {
            EXPECT_TRUE(Child<QWidget>(Window(), "NavInfoFrame").isVisible()) << "whole, not folded";
        }
        Window().showNormal();
        for (const QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
            Window().resize(size);
            Settle();
            const QWidget& map = App().Get<TCvnMap>();
            EXPECT_GE(map.width(), size.width() * 2 / 3) << size.width() << " x " << size.height();
            EXPECT_GE(map.height(), size.height() * 3 / 4) << size.width() << " x " << size.height();
            if (gps) Screenshot(Window(), QString("first_start_%1").arg(size.width()));
        }
        TearDown();
    }
}

TEST_F(EditionJourney, TheUkEditionByItsSwitchHasItsTitleSettingsAndMenus) {
    TZipWriter zip;
    zip.Add("Manifest.CDM", R"x(<?xml version="1.0" encoding="ISO-8859-1"?>
<CORVANEMANIFEST>
  <ITEM ID="streets" VERSION="1" NAME="Streets" TYPE="Maps" SOURCE="streets" LIBFOLDER="Streets" COPY="Ask">
    <DESCRIPTION>Streets of Britain</DESCRIPTION>
  </ITEM>
</CORVANEMANIFEST>)x");
    zip.Add("streets/readme.txt", "streets");
    const QString pack = HomePath("uk.dpz");
    zip.Save(pack);
    // Without a UK map in the library, the edition offers its data pack at the start, in its own words.
    User.Handle("FindDataPackDlg", [](QDialog& dialog) { Press(dialog, "BrowseButton"); });
    User.File(pack);
    User.Reject("BonusDiskForm", [](QDialog& form) {
        EXPECT_EQ(Child<QLabel>(form, "Headline").text(),
                  "Please select the data that you wish to copy to your computer.\r\n");
    });
    Start({Executable("Corvane45"), "/AppUK"});
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(Offered("InstallDataPack"));
    EXPECT_TRUE(Offered("InstallFilesFromBonusDisk"));
    // The edition keeps the program's title; its product name is on its splash and in About.
    EXPECT_EQ(Window().windowTitle(), "Corvane - World Map");
    EXPECT_EQ(GetAppProfile().GetProductName(), "Corvane UK Digital Maps Ver. 4.5");
    EXPECT_EQ(AppSettings().Key(), R"(Software\Corvane\CorvaneUK45)");
    EXPECT_FALSE(Offered("ImportBsbCharts"));
    EXPECT_FALSE(Offered("AddMapFiles"));
    EXPECT_FALSE(Offered("InstallMapsAndData"));
    EXPECT_FALSE(Offered("DownloadInternetMaps"));
    // Its own maps come in under their own name.
    ASSERT_TRUE(Offered("ImportCx4Maps"));
    EXPECT_EQ(App().Commands.Find("ImportCx4Maps")->text(), "&Corvane UK Digital Maps");
    // So do its street maps, in File > Import beside them; the map imports of Maps > Import Maps are not its own.
    ASSERT_TRUE(Offered("AddGmfMaps"));
    EXPECT_EQ(App().Commands.Find("AddGmfMaps")->text(), "Corvane UK Digital Streets");
    EXPECT_EQ(App().Commands.Find("AddGmfMaps")->Place(), Menu::Import);
    // Nor has it the imports, the Garmin overlay or the places on the map that its switches and feature bits leave out.
    for (const char* hidden : {"AddImgMaps", "ImportSwedishMaps", "OpenSwedishMaps", "ImportRasterImages",
                               "KrenlowFolders", "GarminOverlay", "ShowPlacesOnMap", "PlacesDatabase0"}) {
        EXPECT_FALSE(Offered(hidden)) << hidden;
    }
    ASSERT_TRUE(TopMenu("MapsMenu"));
    QMenu* imports = TopMenu("MapsMenu")->findChild<QMenu*>("ImportMapsMenu");
    ASSERT_TRUE(imports);
    EXPECT_FALSE(imports->menuAction()->isVisible()) << "an empty Maps > Import Maps";
    // Nor does its lookup window, made when first asked for, offer the choice of what is plotted.
    auto& lookupWindow = App().Get<TPoiLookupForm>();
    EXPECT_FALSE(Child<QWidget>(lookupWindow, "PlotComboBox").isVisibleTo(&lookupWindow));
    EXPECT_FALSE(Offered("GettingElevationData"));
    EXPECT_TRUE(Offered("Gps"));
    // Without the online maps the library has no entries for them.
    EXPECT_FALSE(App().Get<TMapLibrary>().FindMapByPath(R"(\Corvane Quen-Link Maps\USA Topo Map\USA Topo Map)"));
    // Without the ENC menu the weather menu stands in Tools.
    EXPECT_EQ(TopMenu("EncMenu"), nullptr);
    QMenu* tools = TopMenu("ToolsMenu");
    ASSERT_TRUE(tools);
    EXPECT_TRUE(tools->findChild<QMenu*>("GribMenu"));
    Screenshot(Window(), "edition_uk");
}

TEST_F(EditionJourney, PlotwiseByItsExecutablesNameIsTheMarineProductUnderItsOwnName) {
    Start({Executable("Plotwise")});
    EXPECT_EQ(Window().windowTitle(), "Brontal Plotwise - World Map");
    EXPECT_EQ(AppSettings().Key(), R"(Software\Brontal\Plotwise)");
    ASSERT_TRUE(TopMenu("EncMenu"));
    EXPECT_TRUE(TopMenu("EncMenu")->findChild<QMenu*>("GribMenu"));
    EXPECT_TRUE(Offered("ImportLegacyLibrary")) << "its feature bits keep the Corvane 2 library";
    // Its own table gives it its own wording.
    EXPECT_TRUE(GetAppProfile().GetAboutText().startsWith("Brontal Plotwise shows"))
        << GetAppProfile().GetAboutText().toStdString();

    TCvnSplashScreen splash;
    splash.show();
    const QImage picture = Screenshot(splash, "edition_plotwise_splash");
    // The picture is drawn in the edition's own deep blue.
    EXPECT_LT(qRed(picture.pixel(picture.width() - 20, picture.height() / 2)), 80);
    EXPECT_GT(qBlue(picture.pixel(picture.width() - 20, picture.height() / 2)), 40);
}

TEST_F(EditionJourney, TheSplashWritesItsStatusInTheEditionsTextColour) {
    // Black in the default and UK editions, white where the edition sets its own.
    const struct {
        QStringList Arguments;
        const char* Name;
        bool Dark;
    } editions[] = {
        {{Executable("Corvane45")}, "default", true},
        {{Executable("Corvane45"), "/AppUK"}, "uk", true},
        {{Executable("Plotwise")}, "plotwise", false},
    };
    for (const auto& edition : editions) {
        SCOPED_TRACE(edition.Name);
        PrepareProgram(edition.Arguments);
        TCvnSplashScreen splash;
        splash.show();
        const QImage before = splash.grab().toImage();
        splash.SetStatusText("Loading Map Library : \\Maps\\Charts");
        const QImage after = Screenshot(splash, QString("edition_%1_splash_status").arg(edition.Name));
        ASSERT_EQ(after.size(), before.size());
        int darkest = 255, brightest = 0, changed = 0;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                if (after.pixel(x, y) == before.pixel(x, y)) continue;
                ++changed;
                darkest = std::min(darkest, qGray(after.pixel(x, y)));
                brightest = std::max(brightest, qGray(after.pixel(x, y)));
            }
        }
        ASSERT_GT(changed, 50) << "the status line is drawn";
        // It stands out from the picture beside it, so that it can be read.
        const int beside = qGray(after.pixel(14, 326));
        if (edition.Dark) {
            EXPECT_LT(darkest, 40);
            EXPECT_GT(beside - darkest, 140);
        } else {
            EXPECT_GT(brightest, 215);
            EXPECT_GT(brightest - beside, 140);
        }
        SetAppProfile(nullptr);
    }
}

TEST_F(EditionJourney, TheThreeDViewOfTheLakeChartEditionShowsTheCameraInTheEditionsOwnPicture) {
    const TOutsideAllocations openGl;
    REQUIRE_SAMPLES();
    // The pixels about the camera's marker in the 2D pane, and how many of them have the colour.
    const auto markerPixels = [](TFlatMapPane& pane, const QColor& colour) {
        const QImage shown = pane.grab().toImage();
        const QPoint at = pane.Frame().value().Marker.toPoint();
        int count = 0;
        for (int y = at.y() - 12; y <= at.y() + 12; ++y) {
            for (int x = at.x() - 12; x <= at.x() + 12; ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                count += std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                             std::abs(pixel.blue() - colour.blue()) <
                         30;
            }
        }
        return count;
    };
    const QColor ownBody(230, 40, 40);
    for (const bool lakeEdition : {false, true}) {
        if (lakeEdition) User.Reject("BrindmapLakesDialog");
        Start({Executable(lakeEdition ? "brindmap.exe" : "Corvane45")});
        SharedSourceList().Clear();
        ASSERT_TRUE(SharedSourceList().AddSource(ElevationSample("N43E007.hgt.zip"), SourceKind::Bil));
        auto& view = App().Get<TCvnMap>();
        view.OpenFile(SamplePath("img/monaco_6bit.img"));
        view.ZoomToArea({43.755, 7.395}, {43.722, 7.445});
        Settle();
        App().Commands.Find("View3D")->trigger();
        auto& form = App().Get<TCvn3DForm>();
        ASSERT_TRUE(form.isVisible());
        ASSERT_TRUE(WaitUntil([] { return QApplication::overrideCursor() == nullptr; }));
        auto& pane = Child<TFlatMapPane>(form, "FlatMapPane");
        ASSERT_TRUE(pane.isVisible());
        Screenshot(form, lakeEdition ? "edition_brindmap_3d" : "edition_default_3d");
        EXPECT_GT(markerPixels(pane, lakeEdition ? LakeCameraBody : ownBody), 20) << lakeEdition;
        EXPECT_EQ(markerPixels(pane, lakeEdition ? ownBody : LakeCameraBody), 0) << lakeEdition;
        form.close();
        SharedSourceList().Clear();
        TearDown();
    }
}

TEST_F(EditionJourney, ALakeIsFoundInBrindmapAndItsChartOpened) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    // Fields of a catalogue line: 2 name, 3 state, 4 county, 9 longitude, 10 latitude, 11 chart.
    const auto writeLakes = [] {
        WriteHomeFile("lakes.csv", "1,x,North Quay Lake,MN,Cass,a,b,c,d,5\u00b003.000'W,50\u00b006.000'N,NQ00F\n");
        QDir().mkpath(EditionDataFolder());
        QFile::copy(HomePath("lakes.csv"), EditionDataFolder() + "BRINDMAPLAKES2009.csv");
    };
    // The lake finder opens at the first start, when there is no map of a last run.
    User.Reject("BrindmapLakesDialog");
    Start({Executable("brindmap.exe")}, writeLakes);
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(Window().windowTitle(), "Brindmap Explorer - World Map");
    EXPECT_EQ(AppSettings().Key(), R"(Software\Corvane\Selvarin Brindmap Explorer)");
    for (const char* hidden : {"Gps", "AnchorWatch", "AddMapFiles", "Overview", "CenterTrack", "NewWaypoint"}) {
        EXPECT_FALSE(Offered(hidden)) << hidden;
    }
    EXPECT_EQ(TopMenu("EncMenu"), nullptr);
    ASSERT_TRUE(TopMenu("DoMoreMenu"));
    for (const char* item :
         {"BrindmapInstallGoogleEarthMenuItem", "BrindmapUpgradeMenuItem", "BrindmapUseWithIPhoneMenuItem"}) {
        EXPECT_TRUE(TopMenu("DoMoreMenu")->findChild<QAction*>(item)) << item;
    }
    QAction* findLake = Window().menuBar()->findChild<QAction*>("FindLake");
    ASSERT_TRUE(findLake);
    EXPECT_TRUE(TopMenu("PlacesMenu")->actions().contains(findLake));
    EXPECT_TRUE(Window().findChild<QAction*>("EditionOpenToolButton"));

    const QString chart = WriteChartCard(HomePath("charts/NQ00F.SV2"));
    ASSERT_TRUE(App().Get<TMapLibrary>().ImportMapFile(chart));
    QApplication::setActiveWindow(&Window());
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(GetAppProfile().FindNearestChartFile({50.1, -5.05}), "NQ00F.SV2");

    QStringList listed;
    User.Accept("BrindmapLakesDialog", [&](QDialog& dialog) {
        auto& lakes = static_cast<TBrindmapLakesDialog&>(dialog);
        for (int row = 0; row < lakes.Rows().ShownCount(); ++row) listed << lakes.Rows().Shown(row).Name;
        Screenshot(dialog, "edition_brindmap_find_lake");
        lakes.Panel().SelectShownRow(0);
    });
    // The chart card's navigation notice comes before its chart.
    User.Accept("SelvarinWarningDlg");
    findLake->trigger();
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(listed, QStringList{"North Quay Lake"});
    EXPECT_EQ(App().Get<TCvnMap>().GetMapFileName(), chart);
    // The edition keeps the chart's panel to what it offers: no GPS, no depth units, and no roads at first.
    auto* card = App().Get<TCvnMap>().HostAs<TCvnSelvarinChart>();
    ASSERT_TRUE(card && card->Dashboard());
    for (const char* part : {"FeatureGpsButton", "DepthUnitsComboBox", "DepthUnitsLabel"}) {
        EXPECT_TRUE(Child<QWidget>(*card->Dashboard(), part).isHidden()) << part;
        EXPECT_FALSE(Child<QWidget>(*card->Dashboard(), part).isEnabled()) << part;
    }
    EXPECT_EQ(Child<QListWidget>(*card->Dashboard(), "LayersCheckListBox").item(16)->checkState(), Qt::Unchecked);
    Screenshot(Window(), "edition_brindmap");
}

TEST_F(EditionJourney, PelworthShowsItsChooserAtStartAndRefusingTheNoticeEndsTheStart) {
    // A later start: the installation's places come from the machine's settings, not from its first run.
    const QString places = SaveTestPoiDatabase({.Title = "USA Places"}, "PlacesUSA.cpi");
    User.Reject("SelvarinPelworthLakesDialog");
    Start({Executable("Corvane45"), "/AppSelvarinPelworth"}, [&] {
        Settings(R"(SOFTWARE\Corvane\SELVARIN-PW2\Installation)", SettingsScope::Machine)
            .WriteString("PlacesUSA", places);
        AppSettings("Installation").WriteBool("Install", false);
        // The page that the installation names for one of the firm's items.
        AppSettings("Addresses").WriteString("PW2UpgradeMenuItem", "https://charts.example/upgrade");
    });
    EXPECT_TRUE(User.Finished());
    auto& lookup = App().Get<TPoiLookup>();
    WaitForPoiLoads(lookup);
    ASSERT_EQ(lookup.DatabaseCount(), 1);
    EXPECT_EQ(lookup.GetDatabase(0)->FileName(), places);
    // Its places are its own: the lookup window neither opens nor removes files, nor chooses what is plotted.
    App().Commands.Run("PoiLookup");
    Settle();
    auto& window = Child<QWidget>(Window(), "PoiLookupWindow");
    for (const char* hidden : {"OpenPlacesButton", "DeleteButton", "PlotComboBox"}) {
        EXPECT_FALSE(Child<QWidget>(window, hidden).isVisible()) << hidden;
    }
    EXPECT_TRUE(Offered("ShowPlacesOnMap"));
    EXPECT_FALSE(Offered("GoogleEarthImport"));
    Screenshot(window, "edition_pelworth_places");
    window.close();
    EXPECT_EQ(Window().windowTitle(), "Selvarin Pelworth 2 - World Map");
    EXPECT_EQ(AppSettings().Key(), R"(Software\Corvane\SELVARIN-PW2)");
    EXPECT_FALSE(Offered("Gps"));
    EXPECT_TRUE(Window().menuBar()->findChild<QAction*>("OpenChart"));
    // The "Do More!" menu holds the firm's four pages.
    ASSERT_TRUE(TopMenu("DoMoreMenu"));
    QStringList pages;
    for (const QAction* action : TopMenu("DoMoreMenu")->actions()) pages << action->objectName();
    EXPECT_EQ(pages, (QStringList{"PW2InstallGoogleEarthMenuItem", "PW2UpgradeMenuItem", "PW2PlugAndPlayMenuItem",
                                  "PW2UseWithIPhoneMenuItem"}));
    // The plug-in's page is the edition's text, the upgrade's the installation's; a page that nobody named is said
    // to be missing, and nothing is sent.
    QTextBrowser browser;
    QList<QUrl> opened;
    QObject::connect(&browser, &QTextBrowser::anchorClicked, [&](const QUrl& link) { opened << link; });
    QDesktopServices::setUrlHandler("https", &browser, "anchorClicked");
    for (const char* item : {"PW2InstallGoogleEarthMenuItem", "PW2UpgradeMenuItem"}) {
        TopMenu("DoMoreMenu")->findChild<QAction*>(item)->trigger();
    }
    User.Message("PW2PlugAndPlayMenuItem");
    TopMenu("DoMoreMenu")->findChild<QAction*>("PW2PlugAndPlayMenuItem")->trigger();
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://www.google.com/earth/"), QUrl("https://charts.example/upgrade")}));
    EXPECT_TRUE(User.Finished());
    ASSERT_TRUE(TopMenu("ToolsMenu"));
    EXPECT_TRUE(TopMenu("ToolsMenu")->findChild<QMenu*>("GribMenu"));
    // The chart index files are written at the start.
    EXPECT_TRUE(QFile::exists(TAppProfileSelvarinPW2::IndexFilePath(TAppProfileSelvarinPW2::OrvelCharts)));

    // The start asks the profile before any window: a refusal is an answer of false, and the next start asks again.
    User.Reject("SelvarinWarningDlg");
    EXPECT_FALSE(GetAppProfile().ConfirmStart());
    User.Accept("SelvarinWarningDlg", [](QDialog& notice) { Screenshot(notice, "edition_chart_notice"); });
    EXPECT_TRUE(GetAppProfile().ConfirmStart());
    EXPECT_TRUE(User.Finished());
}

TEST_F(EditionJourney, PelworthOpensItsBaseChartWithoutTheInfillWhenNoChartWasChosenBefore) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    // The base chart lies in the edition's own folder, which the map library does not list.
    const QString base = WriteChartCard(HomePath("cards/base/WORLD.SV2"));
    Settings(R"(SOFTWARE\Corvane\SELVARIN-PW2\Selvarin\Folders)", SettingsScope::Machine)
        .WriteString("Default", HomePath("cards/base"));
    User.Accept("SelvarinWarningDlg");
    User.Reject("SelvarinPelworthLakesDialog");
    Start({Executable("Corvane45"), "/AppSelvarinPelworth"});
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(App().Get<TMapLibrary>().FindMapByFilePath(base), nullptr);
    auto* chart = App().Get<TCvnMap>().HostAs<TCvnSelvarinChart>();
    ASSERT_TRUE(chart && chart->IsLoaded());
    EXPECT_EQ(App().Get<TCvnMap>().GetMapFileName(), base);
    ASSERT_TRUE(chart->Dashboard());
    EXPECT_FALSE(Child<QWidget>(*chart->Dashboard(), "InfillCheckBox").isEnabled())
        << "the base chart is drawn without the infill, whatever the switch says";
    EXPECT_TRUE(Child<QWidget>(*chart->Dashboard(), "FeatureGpsButton").isHidden()) << "an edition without a GPS";
    Screenshot(Window(), "edition_pelworth_base_chart");
}

TEST_F(EditionJourney, PelworthsBaseChartThatDoesNotOpenLeavesTheShownChartItsInfill) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    const QString base = WriteChartCard(HomePath("cards/base/WORLD.SV2"));
    User.Accept("SelvarinWarningDlg");
    User.Reject("SelvarinPelworthLakesDialog");
    Start({Executable("Corvane45"), "/AppSelvarinPelworth"}, [&] {
        Settings(R"(SOFTWARE\Corvane\SELVARIN-PW2\Selvarin\Folders)", SettingsScope::Machine)
            .WriteString("Default", HomePath("cards/base"));
    });
    ASSERT_TRUE(User.Finished());
    auto& view = App().Get<TCvnMap>();
    const auto infillOffered = [&] {
        auto* chart = view.HostAs<TCvnSelvarinChart>();
        return chart && chart->Dashboard() && Child<QWidget>(*chart->Dashboard(), "InfillCheckBox").isEnabled();
    };
    // A lake chart from the library, drawn with its infill.
    TCvnMapInfo* lake = App().Get<TMapLibrary>().ImportMapFile(WriteChartCard(HomePath("charts/NQ00F.SV2")));
    ASSERT_TRUE(lake);
    emit App().Get<TCvnLibForm>().Panel().MapActivated(*lake);
    Settle();
    ASSERT_EQ(view.GetMapFileName(), lake->FileName);
    ASSERT_TRUE(infillOffered());

    // Places > Open Map..., the base chart, and whatever its opening says.
    const auto chooseTheBaseChart = [&](const std::function<void()>& answers) {
        User.Accept("SelvarinPelworthLakesDialog", [](QDialog& dialog) {
            auto& orvel = Child<QTreeWidget>(dialog, "OrvelListView");
            QTreeWidgetItem* world = orvel.findItems("WORLD", Qt::MatchExactly).value(0);
            ASSERT_TRUE(world);
            Child<QTabWidget>(dialog, "PageControl").setCurrentIndex(0);
            orvel.setCurrentItem(world);
        });
        answers();
        Window().menuBar()->findChild<QAction*>("OpenChart")->trigger();
        Settle();
        EXPECT_TRUE(User.Finished());
    };
    // The base chart no longer opens: the user is told, and the lake chart keeps its infill.
    WriteChartCard(base, {"refuse"});
    chooseTheBaseChart([&] {
        User.Handle("MessageBox", [](QDialog& box) {
            auto& refusal = static_cast<QMessageBox&>(box);
            EXPECT_TRUE(refusal.text().startsWith("The chart could not be opened.")) << refusal.text().toStdString();
            refusal.button(QMessageBox::Ok)->click();
        });
    });
    EXPECT_EQ(view.GetMapFileName(), lake->FileName);
    EXPECT_TRUE(infillOffered()) << "the lake chart is not the base chart";
    Screenshot(Window(), "edition_pelworth_base_chart_refused");

    // Once it opens again, the base chart is drawn without the infill.
    WriteChartCard(base);
    chooseTheBaseChart([] {});
    EXPECT_EQ(view.GetMapFileName(), base);
    ASSERT_TRUE(view.HostAs<TCvnSelvarinChart>());
    EXPECT_FALSE(infillOffered());
}

TEST_F(EditionJourney, PelworthAsksForAChartAtStartWhenMapsAreNotRestored) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    WriteChartCard(HomePath("cards/base/WORLD.SV2"));
    const auto remembered = [&](bool restore) {
        return [&, restore] {
            Settings(R"(SOFTWARE\Corvane\SELVARIN-PW2\Selvarin\Folders)", SettingsScope::Machine)
                .WriteString("Default", HomePath("cards/base"));
            // The chooser remembers the base chart from the last run.
            AppSettings("Map").WriteString("Last Map", "WORLD");
            AppSettings("Map").WriteBool("Restore", restore);
        };
    };
    // Restored, the chart that the chooser remembers opens without a word.
    User.Accept("SelvarinWarningDlg");
    Start({Executable("Corvane45"), "/AppSelvarinPelworth"}, remembered(true));
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(App().Get<TCvnMap>().HostAs<TCvnSelvarinChart>());
    TearDown();

    // Not restored, the chooser asks; cancelled, it opens nothing and the world is shown.
    User.Reject("SelvarinPelworthLakesDialog", [](QDialog& dialog) { Screenshot(dialog, "edition_pelworth_asks"); });
    Start({Executable("Corvane45"), "/AppSelvarinPelworth"}, remembered(false));
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(App().Get<TCvnMap>().GetMapFileName(), QString(WorldMapPath));
}

TEST_F(EditionJourney, PelworthOpensItsBaseChartAloneWhenTheLastChartIsOnACardThatIsOut) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    const QString base = WriteChartCard(HomePath("cards/base/WORLD.SV2"));
    const auto folders = [&] {
        Settings(R"(SOFTWARE\Corvane\SELVARIN-PW2\Selvarin\Folders)", SettingsScope::Machine)
            .WriteString("Default", HomePath("cards/base"));
    };
    User.Accept("SelvarinWarningDlg");
    User.Reject("SelvarinPelworthLakesDialog");
    Start({Executable("Corvane45"), "/AppSelvarinPelworth"}, folders);
    // The library knows a chart of a card that has since been taken out.
    std::optional<TCvnMapInfo> chart = EditionServices().ReadChartCardRecord(WriteChartCard(HomePath("NQ001.SV2")));
    ASSERT_TRUE(chart);
    chart->FileName = "/media/CARD/Selvaric/Charts/NQ001.SV2";
    auto& library = App().Get<TMapLibrary>();
    const QString libraryPath = library.GetLibraryPathOfMap(*library.AddMapToFolder({}, *chart));
    library.SaveLibrary();
    TearDown();

    // The next start neither asks for the card nor shows the chooser: the base chart stands in for the lost chart.
    User.Accept("SelvarinWarningDlg");
    Start({Executable("Corvane45"), "/AppSelvarinPelworth"}, [&] {
        folders();
        AppSettings("Map").WriteString("Last", libraryPath);
    });
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(App().Get<TCvnMap>().GetMapFileName(), base);
}

TEST_F(EditionJourney, TheChartFirmsEditionsIndexACardWithoutReportingItsChartsThatDoNotOpen) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    const struct {
        QStringList Arguments;
        const char* Chooser;
        // The lake-map edition has no card scan: it looks in the folders that an installation registered only.
        bool ScansCards;
    } editions[] = {
        {{Executable("brindmap.exe")}, "BrindmapLakesDialog", false},
        {{Executable("Corvane45"), "/AppSelvarinPelworth"}, "SelvarinPelworthLakesDialog", true},
    };
    for (const auto& edition : editions) {
        SCOPED_TRACE(edition.Chooser);
        const QString card = HomePath(QString("CARD-%1/").arg(edition.Chooser));
        const QString good = WriteChartCard(card + "Selvaric/Charts/NQ001.SV2");
        const QString bad = WriteChartCard(card + "Selvaric/Charts/NQ002.SV2", {"refuse"});
        User.Reject(edition.Chooser);
        Start(edition.Arguments);
        auto& files = App().Get<TSv2Files>();
        ASSERT_TRUE(WaitUntil([&] { return !files.IsScanning(); }));
        files.SetVolumeSource([card] { return std::vector<TVolume>{{card, "CARD", true}}; });
        // The new card is offered; the chart that does not open is left out in silence.
        if (edition.ScansCards) User.Accept("IndexSelvarinDialog");
        App().Commands.Find("ScanChartCards")->trigger();
        ASSERT_TRUE(WaitUntil([&] { return User.Finished() && !files.IsScanning(); }));
        Settle();
        EXPECT_TRUE(User.Finished());
        EXPECT_EQ(App().Get<TMapLibrary>().FindMapByFilePath(good) != nullptr, edition.ScansCards);
        EXPECT_FALSE(App().Get<TMapLibrary>().FindMapByFilePath(bad));
        TearDown();
    }
}

TEST_F(EditionJourney, ChartCardsAreLookedForOnlyInMarineEditionsAndTheLakeMapEditionReadsThemWithItsLibrary) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    // A folder that an installation registered, with a chart that the library lacks.
    const QString chart = WriteChartCard(HomePath("installed/NQ001.SV2"));
    const auto registerFolder = [] { AppSettings(R"(Selvarin\Folders)").WriteString("Charts", HomePath("installed")); };

    // The UK edition has no marine feature: at the start and when a device comes it neither looks nor asks.
    User.Reject("FindDataPackDlg");
    Start({Executable("Corvane45"), "/AppUK"}, registerFolder);
    EXPECT_FALSE(MarineChartsEnabled());
    EXPECT_FALSE(Offered("ScanChartCards"));
    EXPECT_EQ(App().Find<TSv2Files>(), nullptr) << "no scan of the cards runs";
    PortCame();
    VolumeCame();
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_FALSE(App().Get<TMapLibrary>().FindMapByFilePath(chart));
    for (const auto& folder : App().Get<TMapLibrary>().TopFolders()) EXPECT_FALSE(IsSelvarinFolder(*folder));
    TearDown();

    // The lake-map edition has no card scan of its own: the library, as it is read, takes the registered charts
    // without a question.
    User.Reject("BrindmapLakesDialog");
    Start({Executable("brindmap.exe")}, [&] {
        registerFolder();
        ASSERT_TRUE(MarineChartsEnabled());
    });
    EXPECT_TRUE(User.Finished());
    auto& library = App().Get<TMapLibrary>();
    const TCvnMapInfo* indexed = library.FindMapByFilePath(chart);
    ASSERT_TRUE(indexed);
    EXPECT_TRUE(library.GetLibraryPathOfMap(*indexed).startsWith("\\" + SelvarinFolderName()));
    // Read again, the library has the chart again.
    App().Commands.Find("ReloadMapLibrary")->trigger();
    Settle();
    EXPECT_TRUE(User.Finished());
    ASSERT_TRUE(library.FindMapByFilePath(chart));
}

TEST_F(EditionJourney, ChartsIndexedAtTheStartAreNamedOnTheSplashThatStaysOnTop) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    // The lake-map edition indexes the registered charts as it reads its library, while the splash is up.
    WriteChartCard(HomePath("installed/NQ001.SV2"));
    // What the splash shows as the indexing ends.
    struct TSplashAtTheEnd : QObject {
        TCvnSplashScreen* Splash = nullptr;
        QImage Shown;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Hide && watched->objectName() == "CvnLibProgressForm" && Splash)
                Shown = Splash->grab().toImage();
            return false;
        }
    } atTheEnd;
    std::unique_ptr<TCvnSplashScreen> splash;
    qApp->installEventFilter(&atTheEnd);
    User.Reject("BrindmapLakesDialog");
    Start({Executable("brindmap.exe")}, [&] {
        AppSettings(R"(Selvarin\Folders)").WriteString("Charts", HomePath("installed"));
        splash = ShowSplashScreen();
        ASSERT_TRUE(splash);
        atTheEnd.Splash = splash.get();
    });
    qApp->removeEventFilter(&atTheEnd);
    EXPECT_TRUE(User.Finished());
    ASSERT_FALSE(atTheEnd.Shown.isNull()) << "the chart was indexed under the splash";
    atTheEnd.Splash = nullptr;
    // The same splash with the chart's name for its status, the line that start-up steps overwrite.
    splash->SetStatusText("Indexing Selvarin\u00ae Chart: NQ001.SV2");
    EXPECT_TRUE(atTheEnd.Shown == Screenshot(*splash, "edition_brindmap_splash_indexing"))
        << "the splash names the chart";
}

TEST_F(EditionJourney, AnElevationFileThatAnEditionInstallsIsNamedOnTheSplash) {
    TCelAreaSpec area;
    area.Left = 6 * 3600;
    area.Top = 45 * 3600;
    area.Values = std::vector<std::int16_t>(16, 120);
    const QString file = WriteHomeFile("installed/Depths.CEL", WriteCelFile({.Areas = {area}}));
    Start({Executable("Corvane45")});
    const std::unique_ptr<TCvnSplashScreen> splash = ShowSplashScreen();
    ASSERT_TRUE(splash);
    splash->SetStatusText({});
    EditionServices().AddElevationFile(file);
    EXPECT_TRUE(App().Get<TCelLibrary>().HasFile(file));
    EXPECT_EQ(splash->StatusText(), "Loading Elevation Library: Depths.CEL");
    Screenshot(*splash, "edition_splash_elevation_file");
}

TEST_F(EditionJourney, AVolumeThatComesBringsInTheChartsWhereTheEditionRefreshesItsCardsAndAPortNever) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    // A card put in, and a drive with a folder of charts that an installation registered, both after the start.
    const QString onCard = WriteChartCard(Card.Root + "Selvaric/Charts/NQ001.SV2");
    const QString onDrive = WriteChartCard(HomePath("drive/charts/NQ002.SV2"));
    const struct {
        QStringList Arguments;
        const char* Chooser;
        // Whether the edition asks before it indexes the charts of the registered folders.
        bool Asks;
        // The lake-map edition has no card scan: it looks in the registered folders only.
        bool ReadsCards;
        // The chart-planning edition's installation registers its folders under a key of its own.
        bool ReadsDrive;
        // Whether a volume that comes brings the chart-card charts up to date and starts the library window's
        // refresh by itself; otherwise the user looks for the cards.
        bool RefreshesByItself;
    } editions[] = {
        {{Executable("Corvane45")}, nullptr, true, true, true, true},
        {{Executable("Corvane45"), "/AppSelvarinPelworth"}, "SelvarinPelworthLakesDialog", false, true, false, false},
        {{Executable("brindmap.exe")}, "BrindmapLakesDialog", false, false, true, false},
    };
    for (const auto& edition : editions) {
        SCOPED_TRACE(edition.Arguments.join(' ').toStdString());
        if (edition.Chooser) User.Reject(edition.Chooser);
        Start(edition.Arguments);
        auto& files = App().Get<TSv2Files>();
        ASSERT_TRUE(WaitUntil([&] { return !files.IsScanning(); }));
        auto& libraryWindow = App().Get<TCvnLibForm>();
        if (!edition.RefreshesByItself) {
            // The card comes while the user browses the library.
            App().Commands.Run("MapLibrary");
            ASSERT_TRUE(WaitUntil([&] { return !files.IsScanning(); }));
            Settle();
        }
        EXPECT_TRUE(User.Finished());
        files.SetVolumeSource([this] { return std::vector<TVolume>{Card}; });
        AppSettings(R"(Selvarin\Folders)").WriteString("Charts", HomePath("drive/charts"));
        auto& library = App().Get<TMapLibrary>();
        auto& refreshTimer = Child<QTimer>(libraryWindow, "RefreshTimer");
        const auto expectIndexed = [&](bool indexed) {
            EXPECT_EQ(library.FindMapByFilePath(onCard) != nullptr, indexed && edition.ReadsCards);
            EXPECT_EQ(library.FindMapByFilePath(onDrive) != nullptr, indexed && edition.ReadsDrive);
        };
        const auto expectQuestions = [&] {
            if (edition.Asks) User.Message("Do you want to index the charts now?", QMessageBox::Yes);
            if (edition.ReadsCards) User.Accept("IndexSelvarinDialog");
        };

        // A receiver's port that comes is no volume: the library is left as it is, and nothing is asked.
        PortCame();
        ASSERT_TRUE(WaitUntil([&] { return !files.IsScanning(); }));
        Settle();
        EXPECT_TRUE(User.Finished());
        expectIndexed(false);
        ASSERT_FALSE(refreshTimer.isActive());

        if (edition.RefreshesByItself) expectQuestions();
        VolumeCame();
        // Until the charts that the scan indexes choose their folder.
        EXPECT_EQ(refreshTimer.isActive(), edition.RefreshesByItself);
        ASSERT_TRUE(WaitUntil([&] { return User.Finished() && !files.IsScanning(); }));
        Settle();
        EXPECT_TRUE(User.Finished());
        expectIndexed(edition.RefreshesByItself);
        if (edition.RefreshesByItself) {
            TearDown();
            continue;
        }
        if (edition.ReadsCards) Screenshot(libraryWindow, "library_after_a_card_came");

        // Asked for, the charts come in all the same.
        expectQuestions();
        App().Commands.Run("ScanChartCards");
        ASSERT_TRUE(WaitUntil([&] { return User.Finished() && !files.IsScanning(); }));
        Settle();
        EXPECT_TRUE(User.Finished());
        expectIndexed(true);
        if (edition.ReadsCards) Screenshot(libraryWindow, "library_after_the_user_looked_for_cards");
        TearDown();
    }
}

TEST_F(EditionJourney, TheChartFirmsEditionsShowNoMenusOfTheOpenMap) {
    for (const auto& [arguments, chooser, shows] :
         {std::tuple{QStringList{Executable("Corvane45")}, "", true},
          std::tuple{QStringList{Executable("Corvane45"), "/AppSelvarinPelworth"}, "SelvarinPelworthLakesDialog",
                     false}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        if (*chooser) User.Reject(chooser);
        Start(arguments);
        App().Get<TCvnMap>().OpenMap({.Path = SamplePath("bsb/SanDiego_2.KAP")});
        ASSERT_TRUE(App().Get<TCvnMap>().Host().IsRaster());
        EXPECT_EQ(TopMenu("MapZoomMenu") != nullptr, shows);
        EXPECT_EQ(TopMenu("MapOptionMenu") != nullptr, shows);
        TearDown();
    }
}

TEST_F(EditionJourney, OnlyAnEditionWhoseLibraryRefreshesItselfChecksTheDrivesFromTheLibraryWindow) {
    StartPelworthWithCard();
    EXPECT_FALSE(Child<QTimer>(App().Get<TCvnLibForm>(), "RefreshSelvarinTimer").isActive()) << "Pelworth";
}

TEST_F(EditionJourney, PelworthsChooserListsTheCopiesOfKnownCardsAndFollowsEachScan) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    const QString onCard = WriteChartCard(Card.Root + "Selvaric/Charts/NQ001.SV2");
    StartPelworthWithCard();
    auto& files = App().Get<TSv2Files>();
    const TVolume& volume = Card;
    User.Accept("IndexSelvarinDialog");
    App().Commands.Find("ScanChartCards")->trigger();
    ASSERT_TRUE(WaitUntil([&] { return User.Finished() && !files.IsScanning(); }));
    Settle();
    auto& library = App().Get<TMapLibrary>();
    ASSERT_TRUE(library.FindMapByFilePath(onCard));

    // Copies in the card cache: one of the card that is in, one of a card that no scan has seen.
    AppSettings("Selvarin").WriteString("Directory", HomePath("charts/"));
    const QString known = WriteChartCard(GetChartCardCacheFolder(ChartCardIdentity(volume)) + "NQ005.SV2");
    const QString unknown = WriteChartCard(HomePath("charts/Corvane/Maps/Selvarin/") + QString(32, 'b') + "/NQ009.SV2");
    for (const QString& file : {known, unknown}) {
        const std::optional<TCvnMapInfo> chart = EditionServices().ReadChartCardRecord(file);
        ASSERT_TRUE(chart);
        library.AddMapToFolder({}, *chart);
    }

    // What the chooser lists once the scan that it starts has come back.
    const auto listedAfterItsScan = [&] {
        QStringList ids;
        User.Reject("SelvarinPelworthLakesDialog", [&](QDialog& dialog) {
            EXPECT_TRUE(WaitUntil([&] { return !files.IsScanning(); }));
            QCoreApplication::processEvents();
            const auto& flash = Child<QTreeWidget>(dialog, "FlashListView");
            for (int row = 0; row < flash.topLevelItemCount(); ++row) ids << flash.topLevelItem(row)->text(0);
            Screenshot(dialog, "edition_pelworth_plug_and_play");
        });
        Window().menuBar()->findChild<QAction*>("OpenChart")->trigger();
        EXPECT_TRUE(WaitUntil([&] { return User.Finished(); }));
        ids.sort();
        return ids;
    };
    EXPECT_EQ(listedAfterItsScan(), (QStringList{"NQ001", "NQ005"}));
    // The card comes out: the copy leaves the list as soon as the scan says so, not at the next look at the drives.
    files.SetVolumeSource({});
    EXPECT_EQ(listedAfterItsScan(), QStringList{"NQ001"});
}

TEST_F(EditionJourney, ACardThatComesWhileAScanRunsIsImportedByTheNextScan) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    ASSERT_NO_FATAL_FAILURE(StartPelworthBesideTwoCards());
    ASSERT_NO_FATAL_FAILURE(ExpectTheSecondCardImportedAfterARefreshDuringAScanOfTheFirst());
}

TEST_F(EditionJourney, ARefreshAskedForDuringAScanIsKeptForAScanThatStartsBeforeItsTurn) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    ASSERT_NO_FATAL_FAILURE(StartPelworthBesideTwoCards());
    Settle();
    // A refresh while a scan of no drives runs; the scan ends, and the refresh waits its turn.
    auto& files = App().Get<TSv2Files>();
    files.SetVolumeSource({});
    files.StartScan();
    EditionServices().RefreshChartCards();
    ASSERT_TRUE(WaitUntil([&] { return !files.IsScanning(); }));
    // Another scan starts before that turn comes.
    ASSERT_NO_FATAL_FAILURE(ExpectTheSecondCardImportedAfterARefreshDuringAScanOfTheFirst());
}

TEST_F(EditionJourney, PelworthsChooserListsACardPutInWhileItIsOpenAndAgainOnceReindexedOrReset) {
    if (!UseChartCardDouble()) GTEST_SKIP() << "the double of the chart-card library is not built";
    StartPelworthWithCard();
    const QString onCard = Card.Root + "Selvaric/Charts/NQ001.SV2";
    const auto listed = [](QDialog& dialog) {
        QStringList ids;
        const auto& flash = Child<QTreeWidget>(dialog, "FlashListView");
        for (int row = 0; row < flash.topLevelItemCount(); ++row) ids << flash.topLevelItem(row)->text(0);
        return ids;
    };
    // Each round: what the user does, the question he answers, and what the tab lists at once.
    const struct {
        const char* Item;
        const char* Question;
    } rounds[] = {{"ReindexItem", "will be reindexed."}, {"ResetItem", "will be reset"}};
    User.Reject("SelvarinPelworthLakesDialog", [&](QDialog& dialog) {
        auto& timer = Child<QTimer>(dialog, "DriveCheckTimer");
        EXPECT_TRUE(timer.isActive());
        EXPECT_EQ(timer.interval(), 3000);
        const auto tick = [&] { QMetaObject::invokeMethod(&timer, "timeout"); };
        // The card is put in while the chooser is open: the next tick notices it, and once the library has taken it
        // in, its chart is listed on the Plug-and-Play tab.
        const TCardInReader card(Card.Root);
        WriteChartCard(onCard);
        User.Accept("IndexSelvarinDialog");
        tick();
        EXPECT_TRUE(WaitUntil([&] { return listed(dialog) == QStringList{"NQ001"}; }, std::chrono::seconds(10)));
        EXPECT_TRUE(App().Get<TMapLibrary>().FindMapByFilePath(onCard));
        EXPECT_FALSE(Child<QLabel>(dialog, "CheckingLabel").isVisible());
        Screenshot(dialog, "edition_pelworth_card_put_in");
        for (const auto& round : rounds) {
            SCOPED_TRACE(round.Item);
            // The charts of the card are forgotten, and the next tick has the library take the card in again.
            User.Message(round.Question, QMessageBox::Ok);
            Child<QAction>(dialog, round.Item).trigger();
            EXPECT_TRUE(listed(dialog).isEmpty());
            EXPECT_FALSE(App().Get<TMapLibrary>().FindMapByFilePath(onCard));
            User.Accept("IndexSelvarinDialog");
            tick();
            EXPECT_TRUE(WaitUntil([&] { return listed(dialog) == QStringList{"NQ001"}; }, std::chrono::seconds(10)));
            EXPECT_TRUE(App().Get<TMapLibrary>().FindMapByFilePath(onCard));
        }
        // Declined once it is reindexed, the card is not offered again in this run.
        User.Message("will be reindexed.", QMessageBox::Ok);
        Child<QAction>(dialog, "ReindexItem").trigger();
        User.Reject("IndexSelvarinDialog");
        tick();
        EXPECT_TRUE(WaitUntil([&] { return User.Finished(); }, std::chrono::seconds(10)));
        // As opening the chooser or the library does.
        for (int again = 0; again < 2; ++again) {
            ASSERT_TRUE(WaitUntil([&] { return !App().Get<TSv2Files>().IsScanning(); }));
            EditionServices().RefreshChartCards();
            QTest::qWait(200);
        }
        ASSERT_TRUE(WaitUntil([&] { return !App().Get<TSv2Files>().IsScanning(); }));
        QTest::qWait(200);
        EXPECT_TRUE(listed(dialog).isEmpty());
        EXPECT_TRUE(User.Finished());
    });
    Window().menuBar()->findChild<QAction*>("OpenChart")->trigger();
    EXPECT_TRUE(WaitUntil([&] { return User.Finished(); }));
}
