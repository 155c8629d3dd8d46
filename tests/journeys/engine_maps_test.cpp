#include <QAbstractButton>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "core/ui/library_browser.h"
#include "elevation/view3d/ui/drape_map_pane.h"
#include "elevation/view3d/ui/view3d_window.h"
#include "geodesy/projections/shared_grids.h"
#include "library_refresh.h"
#include "maplibrary/import/ui/import_map_dialog.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_window.h"
#include "maplibrary/ui/selvarin_list.h"
#include "mapview/map_view.h"
#include "platform/component_library.h"
#include "platform/volumes.h"
#include "raster/engine/map_tech.h"
#include "raster/krenlow/krenlow_maps.h"
#include "raster/swiss/swiss_bindings.h"
#include "support/app/journey.h"
#include "support/maplibrary/library_maps.h"
#include "support/outside_allocations.h"
#include "support/raster/doubles/swiss_colours.h"
#include "support/vector/gmf_fixtures.h"

namespace {

// The pictures that the doubles of the chart library and of the Pendrel map engine draw.
QRgb ChartColour(int x, int y) {
    const int i = (x / 4 + y / 4) % 256;
    return qRgb(i, 255 - i, 7 * i % 256);
}

QRgb PendrelColour(int x, int y) {
    return qRgb(x / 4 % 256, y / 4 % 256, 64);
}

// The picture of the raster images of the vector-map engine's double, over 2 to 1 west and 50 to 50.5 north: red
// grows with longitude and green with latitude.
constexpr char SolentImage[] = "GVG\nsize\t1000\t800\narea\t-2\t50.5\t-1\t50\ntext5\tThe Solent\n";

bool ShowsPlace(const QImage& picture, const QPointF& point, const TLatLong& place) {
    const QRgb colour = picture.pixel(point.toPoint());
    return std::abs(qRed(colour) - 255 * (place.Longitude + 2)) <= 6 &&
           std::abs(qGreen(colour) - 255 * (place.Latitude - 50) / 0.5) <= 6;
}

/// Whether a good many pixels show the picture's blue cells.
bool ShowsRasterImage(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) count += std::abs(qBlue(line[x]) - 192) < 12 && qRed(line[x]) > 40;
    }
    return count >= 1000;
}

class EngineJourney : public Journey {
protected:
    void SetUp() override {
        AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
        Journey::SetUp();
    }

    /// The maps Bern25 and Thun25 of the server, of that size at 2.5 m a pixel, with their discs there, as the
    /// library lists them.
    std::vector<TCvnMapInfo*> ServeBernAndThun(QSize size) {
        const QString extent = QString("%1 %2").arg(size.width()).arg(size.height());
        WriteHomeFile("swiss_server.txt",
                      ("Bern25 " + extent + " 25000 600000 200000 254\nThun25 " + extent + " 25000 610000 180000 254\n")
                          .toUtf8());
        WriteHomeFile("Bern25.cd", {});
        WriteHomeFile("Thun25.cd", {});
        RunLibraryRefreshTimer(App());
        const TFolder* folder = App().Get<TMapLibrary>().FindFolder("Swiss Map");
        return folder ? TMapLibrary::ItemsOf(*folder) : std::vector<TCvnMapInfo*>();
    }
};

TEST_F(EngineJourney, EcwImagesOfAFolderAreImportedUnderEcw) {
    // See the ECW renderer's double.
    WriteHomeFile("photos/photo.ecw", "1000 800 800");
    WriteHomeFile("photos/photo.jpr", "pr=Mercator\nrp1=50,10,0,0\nrp2=50,11,1000,0\nrp3=49,10,0,800\n");
    WriteHomeFile("photos/chart.kap", "a chart is not offered here");
    // Placed by its own coordinates, with no ".JPR" file.
    WriteHomeFile("photos/own.ecw", "1000 800 800 GEODETIC WGS84 DEGREES 10 50 0.001 -0.001");
    User.Accept("ImportMapDlg", [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Import ECW Maps");
        EXPECT_TRUE(dialog.findChild<QPushButton*>("HelpButton"));
        auto& import = static_cast<TImportMapDlg&>(dialog);
        import.ScanFolder(HomePath("photos"));
        ASSERT_EQ(import.RowCount(), 2);
        import.findChild<QTreeWidget*>("MapList")->selectAll();
    });
    Run("ImportEcwMaps");
    ASSERT_TRUE(User.Finished());
    TCvnMapInfo* photo = App().Get<TMapLibrary>().FindMapByFileName("photo.ecw");
    ASSERT_NE(photo, nullptr);
    EXPECT_TRUE(App().Get<TMapLibrary>().PathOf(photo).startsWith("\\ECW\\"))
        << App().Get<TMapLibrary>().PathOf(photo).toStdString();
    TCvnMapInfo* own = App().Get<TMapLibrary>().FindMapByFileName("own.ecw");
    ASSERT_NE(own, nullptr);
    EXPECT_NEAR(own->LatLonToPixel({49.6, 10.9}).X, 900, 1e-6);
}

TEST_F(EngineJourney, AnEcwImageOpensWhereItsOwnCoordinatesOrItsProjectionFilePutIt) {
    // See the ECW renderer's double: red is a pixel's column divided by four, and green its row. Pixel (900, 400)
    // lies at 49.6 north, 10.9 east in the first image's own degrees; in the second, its UTM coordinates are those
    // of its ".JPR" file's zone.
    struct TCase {
        const char* Image;
        const char* Jpr;
    };
    const TCase cases[] = {{"1000 800 800 GEODETIC WGS84 DEGREES 10 50 0.001 -0.001", nullptr},
                           {"1000 800 800 LOCAL RAW METERS 500000 5538631 10 -10", "pr=UTM\nzn=32U\n"}};
    auto& view = App().Get<TCvnMap>();
    int index = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Image);
        const QString name = QString("photo%1").arg(++index);
        if (c.Jpr) WriteHomeFile(name + ".jpr", c.Jpr);
        const QString image = WriteHomeFile(name + ".ecw", c.Image);
        TMapTech engine;
        engine.Open(image);
        ASSERT_TRUE(engine.IsLoaded());
        const TLatLong place = engine.PixelToLatLon({900, 400});
        if (index == 1) {
            EXPECT_NEAR(place.Latitude, 49.6, 1e-9);
            EXPECT_NEAR(place.Longitude, 10.9, 1e-9);
        }

        User.File(image);
        Run("OpenMapFile");
        ASSERT_TRUE(view.HasMap());
        view.CenterOn(place);
        const QImage frame = Screenshot(view, name);
        EXPECT_EQ(frame.pixel(view.LatLonToScreen(place)->toPoint()), qRgb(225, 100, 0));
        view.CloseMap();
    }
}

TEST_F(EngineJourney, AChartOfTheChartLibraryOpensImportsAndShowsItsPlaces) {
    const QString chart = WriteHomeFile("Harbour.cap", "1000 800 256 256 25000 1 50.5 -2 50 -1");
    TMapTech engine;
    engine.Open(chart);
    engine.EnsureChartOpen();
    const TLatLong place = engine.PixelToLatLon({402, 302});

    auto& view = App().Get<TCvnMap>();
    User.File(chart);
    Run("OpenEngineCharts");
    ASSERT_TRUE(view.HasMap());
    view.CenterOn(place);
    QImage frame = Screenshot(view, "engine_chart");
    EXPECT_EQ(frame.pixel(view.LatLonToScreen(place)->toPoint()), ChartColour(402, 302));

    User.Files({chart});
    Run("ImportEngineCharts");
    auto& library = App().Get<TMapLibrary>();
    TCvnMapInfo* record = library.FindMapByFilePath(chart);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->Engine);
    view.CloseMap();
    view.OpenMapRecord(*record);
    ASSERT_TRUE(view.HasMap());
    view.CenterOn(place);
    view.ZoomIn();
    frame = Screenshot(view, "engine_chart_zoomed");
    EXPECT_EQ(frame.pixel(view.LatLonToScreen(place)->toPoint()), ChartColour(402, 302));

    // The record survives the library file.
    library.SaveLibrary();
    library.ReloadLibrary();
    record = library.FindMapByFilePath(chart);
    ASSERT_NE(record, nullptr);
    EXPECT_NEAR(record->LatLonToPixel(place).X, 402, 1);
}

TEST_F(EngineJourney, ARasterImageOpensFromTheLibraryPansZoomsConvertsPrintsAndExports) {
    UseVmiDoubles();
    const QString image = WriteHomeFile("Solent.gvg", SolentImage);
    User.Files({image});
    Run("ImportRasterImages");
    auto& library = App().Get<TMapLibrary>();
    const TCvnMapInfo* record = library.FindMapByFilePath(image);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Name, "Solent  The Solent");

    auto& view = App().Get<TCvnMap>();
    view.OpenMapRecord(*record);
    ASSERT_TRUE(view.HasMap());
    const TLatLong place{50.23, -1.46};
    view.CenterOn(place);
    Settle();
    QImage frame = Screenshot(view, "raster_image");
    auto screen = view.LatLonToScreen(place);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(ShowsPlace(frame, *screen, place));
    const TLatLong back = view.ScreenToLatLon(*screen);
    EXPECT_NEAR(back.Latitude, place.Latitude, 0.002);
    EXPECT_NEAR(back.Longitude, place.Longitude, 0.002);

    view.ZoomIn();
    view.CenterOn(place);
    view.Pan(TPanDirection::East, TPanStep::Step);
    Settle();
    EXPECT_GT(view.GetCenter().Longitude, place.Longitude + 0.01);
    frame = Screenshot(view, "raster_image_zoomed");
    const TLatLong other{50.31, view.GetCenter().Longitude};
    screen = view.LatLonToScreen(other);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(ShowsPlace(frame, *screen, other));

    const QString bmp = HomePath("Solent.bmp");
    User.File(bmp);
    Run("SaveMapImage");
    const QImage saved(bmp);
    ASSERT_EQ(saved.size(), QSize(1000, 800));
    // The whole image at its own size: red across with longitude, green down with latitude.
    EXPECT_NEAR(qRed(saved.pixel(250, 400)), 255 * 0.25, 3);
    EXPECT_NEAR(qRed(saved.pixel(750, 400)), 255 * 0.75, 3);
    EXPECT_GT(qGreen(saved.pixel(500, 100)), qGreen(saved.pixel(500, 700)) + 100);

    const QString pdf = HomePath("Solent.pdf");
    User.Accept("CvnPrintDlg", [](QDialog& dialog) {
        auto& printers = Child<QComboBox>(dialog, "PrinterComboBox");
        printers.setCurrentIndex(printers.count() - 1);
        emit printers.activated(printers.currentIndex());
    });
    User.File(pdf);
    Run("Print");
    EXPECT_TRUE(ShowsRasterImage(QImage::fromData(RunTool("pdftoppm", {"-r", "100", pdf})))) << "on paper";
}

TEST_F(Journey, WithoutTheVectorMapEngineARasterImageIsRefusedAndTheOpenMapStays) {
    if (TComponentLibrary::IsAvailable("vmi")) GTEST_SKIP() << "the engine's double was made reachable before";
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(HomePath("field.png")));
    User.File(HomePath("field.png")).Message("cannot be placed");
    Run("OpenMapFile");
    auto& view = App().Get<TCvnMap>();
    ASSERT_TRUE(view.HasMap());

    User.File(WriteHomeFile("Solent.gvg", SolentImage)).Message("libvmi.so:\n\nVMI support library not found.");
    Run("OpenRasterImages");
    EXPECT_TRUE(view.GetMapFileName().endsWith("field.png"));
}

TEST_F(Journey, PendrelMapsAreOfferedOnlyWithTheirEngine) {
    const auto offered = [&](const char* id) {
        App().Commands.Refresh();
        return App().Commands.Find(id)->isVisible();
    };
    EXPECT_FALSE(offered("OpenKrenlowMap"));
    EXPECT_FALSE(offered("KrenlowFolders"));
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    EXPECT_TRUE(offered("OpenKrenlowMap"));
    EXPECT_TRUE(offered("KrenlowFolders"));
}

TEST_F(EngineJourney, APendrelMapIsChosenByItsName) {
    QDir().mkpath(HomePath("pendrel/Alps"));
    WriteHomeFile("pendrel/Alps/Alps.kmp", "800 600 48 8 47 9 50000");
    StorePendrelFolders({HomePath("pendrel/Alps/")});

    User.Accept("SelectKrenlowDlg", [](QDialog& dialog) {
        auto* list = dialog.findChild<QListView*>("ListView");
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select);
    });
    Run("OpenKrenlowMap");
    auto& view = App().Get<TCvnMap>();
    ASSERT_TRUE(view.HasMap());
    // Whichever map of the engine was chosen.
    EXPECT_EQ(view.MapName(), "Krenlow Map");
    // Its information is the engine's own text (this engine gives none), a line break and the map's copyright.
    EXPECT_EQ(view.Host().GetMapInfoText(), "\nMap drawn by the Krenlow map engine");
    // The map spans 48 to 47 north and 8 to 9 east.
    const TLatLong place{48 - 402.5 / 600, 8 + 402.5 / 800};
    view.CenterOn(place);
    const QImage frame = Screenshot(view, "pendrel_map");
    const QPoint screen = view.LatLonToScreen(place)->toPoint();
    EXPECT_EQ(frame.pixel(screen), PendrelColour(402, 402));

    // The library lists the maps of the chosen folders, and forgets them with their folder.
    auto& library = App().Get<TMapLibrary>();
    User.Accept("KrenlowDirsDlg");
    Run("KrenlowFolders");
    TFolder* folder = library.FindFolder("Pendrel® Maps");
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->ItemIds().size(), 1u);
    EXPECT_TRUE(TMapLibrary::ItemsOf(*folder).front()->IsKrenlowMap);
    User.Accept("KrenlowDirsDlg", [](QDialog& dialog) {
        auto* list = dialog.findChild<QListView*>("ActiveFoldersList");
        list->selectAll();
        dialog.findChild<QAbstractButton*>("RemoveFolderButton")->click();
    });
    Run("KrenlowFolders");
    EXPECT_EQ(library.FindFolder("Pendrel® Maps"), nullptr);
    EXPECT_TRUE(StoredPendrelFolders().isEmpty());
}

TEST_F(EngineJourney, WhatTheUserFiledInThePendrelFolderOutlivesItsLastPendrelMap) {
    QDir().mkpath(HomePath("pendrel/Alps"));
    WriteHomeFile("pendrel/Alps/Alps.kmp", "800 600 48 8 47 9 50000");
    StorePendrelFolders({HomePath("pendrel/Alps/")});
    User.Accept("KrenlowDirsDlg");
    Run("KrenlowFolders");
    auto& library = App().Get<TMapLibrary>();
    ASSERT_NE(library.FindFolder("Pendrel® Maps"), nullptr);
    const QString own = QString("\\Pendrel® Maps\\Own\\Harbour");
    ASSERT_TRUE(library.AddMapToFolder(QString("\\Pendrel® Maps\\Own"), SquareMap("Harbour", {48, 8}, 1)));
    User.Accept("KrenlowDirsDlg", [](QDialog& dialog) {
        dialog.findChild<QListView*>("ActiveFoldersList")->selectAll();
        dialog.findChild<QAbstractButton*>("RemoveFolderButton")->click();
    });
    Run("KrenlowFolders");
    const TFolder* folder = library.FindFolder("Pendrel® Maps");
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->ItemIds().empty()) << "the Pendrel map has gone";
    EXPECT_TRUE(library.FindMapByPath(own));
    Restart();
    EXPECT_TRUE(App().Get<TMapLibrary>().FindMapByPath(own)) << "and the user's map was saved with the library";
}

TEST_F(EngineJourney, ThePendrelFoldersAreTakenAgainWhenDevicesComeAndGo) {
    // Without a stored list the folders are the discs' roots, which change as discs go in and out; the engine is told
    // at each change, as it is when the list itself changes. A list written here stands for the new roots.
    QDir().mkpath(HomePath("pendrel/Alps"));
    WriteHomeFile("pendrel/Alps/Alps.kmp", "800 600 48 8 47 9 50000");
    QDir().mkpath(HomePath("pendrel/Coast"));
    WriteHomeFile("pendrel/Coast/Coast.kmp", "800 600 44 8 43 9 50000");
    StorePendrelFolders({HomePath("pendrel/Alps/")});
    const auto listed = [this] {
        emit App().VolumesChanged();
        TFolder* folder = App().Get<TMapLibrary>().FindFolder("Pendrel® Maps");
        QStringList files;
        for (const TCvnMapInfo* record : folder ? TMapLibrary::ItemsOf(*folder) : std::vector<TCvnMapInfo*>())
            files << FileNameOf(record->FileName);
        return files;
    };
    EXPECT_EQ(listed(), QStringList{"Alps.kmp"});
    const Settings folders = AppSettings("Pendrel").Sub("Directories");
    folders.WriteString("0", HomePath("pendrel/Coast/"));
    EXPECT_EQ(listed(), QStringList{"Coast.kmp"});
}

TEST_F(EngineJourney, APendrelDiscPutInWhileTheProgramRunsIsOfferedAndItsGoingIsShown) {
    // No folder list is stored, so the engine's folders are the roots of the discs that are in.
    std::vector<TVolume> mounted;
    SetPendrelVolumeSource([&] { return mounted; });
    const auto restore = qScopeGuard([] { SetPendrelVolumeSource(MountedVolumes); });
    emit App().VolumesChanged();
    const auto pendrelFolder = [this] { return App().Get<TMapLibrary>().FindFolder("Pendrel® Maps"); };
    ASSERT_EQ(pendrelFolder(), nullptr);

    // The disc is in before the program has heard of it.
    QDir().mkpath(HomePath("media/PENDREL_01"));
    WriteHomeFile("media/PENDREL_01/Alps.kmp", "800 600 48 8 47 9 50000");
    mounted = {{HomePath("media/PENDREL_01/"), "PENDREL_01", true, TVolumeKind::Disc}};
    Run("MapLibrary");
    EXPECT_NE(pendrelFolder(), nullptr) << "the library lists the disc's map as it shows";
    App().Get<TCvnLibForm>().close();
    mounted.clear();
    emit App().VolumesChanged();
    mounted = {{HomePath("media/PENDREL_01/"), "PENDREL_01", true, TVolumeKind::Disc}};
    QStringList offered;
    User.Accept("SelectKrenlowDlg", [&](QDialog& dialog) {
        auto* list = dialog.findChild<QListView*>("ListView");
        for (int row = 0; row < list->model()->rowCount(); ++row)
            offered << list->model()->index(row, 0).data().toString();
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select);
        Screenshot(dialog, "pendrel_disc_choice");
    });
    Run("OpenKrenlowMap");
    EXPECT_EQ(offered, QStringList{"Alps"});
    auto& view = App().Get<TCvnMap>();
    ASSERT_TRUE(view.HasMap());

    // The disc is taken out while its map is open: the library forgets the map, and the map area says why it stays
    // empty rather than showing what the engine has left of it.
    QDir(HomePath("media/PENDREL_01")).removeRecursively();
    mounted.clear();
    emit App().VolumesChanged();
    EXPECT_EQ(pendrelFolder(), nullptr);
    // Below 1:1 the engine is asked to draw afresh; what it drew before may stay on screen until then.
    view.ZoomOut();
    const QImage frame = Screenshot(view, "pendrel_disc_gone");
    qsizetype drawn = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) drawn += qBlue(frame.pixel(x, y)) == 64;
    }
    EXPECT_LT(drawn, frame.width() * frame.height() / 100) << "none of the gone map is drawn";
}

TEST_F(EngineJourney, TheMapsOfTheSwissServerAreInTheLibrary) {
    WriteHomeFile("swiss_server.txt", "Bern25 1000 800 25000 600000 200000 254\n");
    RunLibraryRefreshTimer(App());
    auto& library = App().Get<TMapLibrary>();
    TFolder* folder = library.FindFolder("Swiss Map");
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->ItemIds().size(), 1u);
    const TCvnMapInfo& record = *TMapLibrary::ItemsOf(*folder).front();
    EXPECT_EQ(record.Name, "Bern25");

    // Opened from the library, it is read by the server while its disc is there.
    auto& view = App().Get<TCvnMap>();
    TLibraryBrowser& browser = App().Get<TCvnLibForm>().Panel().Browser();
    User.Message(HomePath("Bern25.cd") + ": Map not available.");
    emit browser.ItemActivated(TMapLibrary::ItemsOf(*folder).front());
    EXPECT_TRUE(User.Finished());
    WriteHomeFile("Bern25.cd", {});
    emit browser.ItemActivated(TMapLibrary::ItemsOf(*folder).front());
    ASSERT_TRUE(view.HasMap());
    const QImage frame = Screenshot(view, "swiss_server_map");
    EXPECT_FALSE(frame.isNull());
    EXPECT_EQ(view.MapKind(), TMapKind::Raster);
    EXPECT_TRUE(Window().windowTitle().contains(" - Bern25")) << Window().windowTitle().toStdString();
}

TEST_F(EngineJourney, ASwissServerMapOpenedAfterAnotherIsDrawn) {
    const auto maps = ServeBernAndThun({1000, 800});
    ASSERT_EQ(maps.size(), 2u);
    auto& view = App().Get<TCvnMap>();
    TLibraryBrowser& browser = App().Get<TCvnLibForm>().Panel().Browser();
    for (auto* map : maps) {
        SCOPED_TRACE(map->Name.toStdString());
        emit browser.ItemActivated(map);
        ASSERT_TRUE(view.HasMap());
        ASSERT_TRUE(Window().windowTitle().contains(" - " + map->Name));
        // The map shown before is freed once the event that opened this one is over, before this one is painted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QImage frame =
            Screenshot(view, "swiss_server_map_" + map->Name.toLower()).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(frame.isNull());
        // The ground of the map fills the middle of the view; without its map the view shows only its background,
        // as in the corner, and the server's complaint.
        const QRect middle(frame.width() / 4, frame.height() / 4, frame.width() / 2, frame.height() / 2);
        const QRgb background = frame.pixel(2, 2);
        int bare = 0;
        for (int y = middle.top(); y <= middle.bottom(); ++y) {
            for (int x = middle.left(); x <= middle.right(); ++x) bare += frame.pixel(x, y) == background;
        }
        EXPECT_LT(bare, middle.width() * middle.height() / 10);
    }
    EXPECT_TRUE(User.Finished());
}

// The server has one map open at a time, and the 3D window's own view reads the map that the main view showed when
// the window opened. Each view draws and places its own map, whichever opened last, and one's closing leaves the
// other's drawn.
TEST_F(EngineJourney, TwoViewsOfSwissServerMapsEachDrawAndPlaceTheirOwn) {
    const TOutsideAllocations openGl;
    // 10 km by 8 km: many blocks, so that each look below reads the server anew.
    const auto maps = ServeBernAndThun({4000, 3200});
    ASSERT_EQ(maps.size(), 2u);
    auto& view = App().Get<TCvnMap>();
    TLibraryBrowser& browser = App().Get<TCvnLibForm>().Panel().Browser();
    // Whether the view, centred on that Swiss grid place, shows its ground at the place's point of the screen.
    const auto showsGround = [](TCvnMap& shown, double easting, double northing) -> testing::AssertionResult {
        const TLatLong place = SwissGridProjection().XYToWgs84({easting, northing});
        shown.CenterOn(place);
        const QImage frame = shown.grab().toImage();
        const std::optional<QPointF> point = shown.LatLonToScreen(place);
        if (!point) return testing::AssertionFailure() << "the place is not on the screen";
        const QRgb seen = frame.pixel(point->toPoint());
        const QRgb wanted = SwissGroundColour(easting, northing, 2.5);
        // Within one step of the colours, 10 m, as the place lies on the edge of a step and a reduced view blends
        // neighbours; at the same pixel, the other map's colours differ by 24 and more.
        constexpr int Near = 1;
        if (std::abs(qRed(seen) - qRed(wanted)) <= Near && std::abs(qGreen(seen) - qGreen(wanted)) <= Near &&
            qBlue(seen) == 128) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure()
               << QColor(seen).name().toStdString() << " where the ground is " << QColor(wanted).name().toStdString();
    };

    emit browser.ItemActivated(maps[0]);
    ASSERT_TRUE(Window().windowTitle().contains(" - Bern25"));
    Run("View3D");
    auto& form = App().Get<TCvn3DForm>();
    form.resize(1280, 900);
    Settle();
    TDrapeMapPane* pane = form.DrapeMap();
    ASSERT_TRUE(pane && pane->isVisible()) << "Bern in the window's own view";
    TCvnMap& drape = pane->View();
    // The camera follows the view's centre, where its marker would hide the ground.
    Child<QCheckBox>(form, "CameraLocationCheckBox").setChecked(false);
    const TLatLong drapeCentre = drape.GetCenter();

    emit browser.ItemActivated(maps[1]);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(Window().windowTitle().contains(" - Thun25"));
    EXPECT_NEAR(drape.GetCenter().Latitude, drapeCentre.Latitude, 1e-7) << "the 3D window's map stays where it was";
    EXPECT_NEAR(drape.GetCenter().Longitude, drapeCentre.Longitude, 1e-7);
    EXPECT_TRUE(showsGround(drape, 609000, 193000)) << "the 3D window's view draws Bern";
    EXPECT_TRUE(showsGround(view, 611500, 178750)) << "the main view draws Thun";

    // The main view lets go of the map that it drew last; the 3D window's stays drawn.
    Run("CloseMap");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(showsGround(drape, 601000, 199000)) << "Bern after Thun was closed";
    Screenshot(form, "swiss_server_maps_side_by_side");
    EXPECT_TRUE(User.Finished());
}

TEST_F(EngineJourney, TheLibraryWindowAsksTheSwissServerAgainHalfAMinuteAfterItOpens) {
    auto& library = App().Get<TMapLibrary>();
    auto& form = App().Get<TCvnLibForm>();
    auto& timer = Child<QTimer>(form, "RefreshTimer");
    WriteHomeFile("swiss_server.txt", "Bern25 1000 800 25000 600000 200000 254\n");
    Run("MapLibrary");
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(timer.isSingleShot());
    EXPECT_EQ(timer.interval(), 30000);
    EXPECT_EQ(library.FindFolder("Swiss Map"), nullptr) << "the server is not asked as the window opens";
    // Choosing a folder, or closing the window, ends the wait.
    library.SetCurrentFolder(library.FolderOfPath("\\Harbours"));
    EXPECT_FALSE(timer.isActive());
    // The chart-card folder waits again.
    library.SetCurrentFolder(library.FolderOfPath("\\" + SelvarinFolderName()));
    EXPECT_TRUE(timer.isActive());
    library.SetCurrentFolder(*library.FindFolder("\\Harbours"));
    Run("MapLibrary");
    EXPECT_FALSE(timer.isActive()) << "the window was up all the while";
    form.close();
    EXPECT_FALSE(timer.isActive());
    Run("MapLibrary");
    ASSERT_TRUE(timer.isActive());
    timer.start(1);
    ASSERT_TRUE(WaitUntil([&] { return library.FindFolder("Swiss Map") != nullptr; }));
    EXPECT_FALSE(timer.isActive()) << "once a showing";
    EXPECT_EQ(TMapLibrary::ItemsOf(*library.FindFolder("Swiss Map")).front()->Name, "Bern25");
}

TEST_F(EngineJourney, ASwissServerThatListsNoMapsIsStartedAgainAtTheNextRefresh) {
    // See the server's double: a stopped server leaves this file behind.
    const QString stopped = HomePath("swiss_server_killed.txt");
    QFile::remove(stopped);
    RunLibraryRefreshTimer(App());
    EXPECT_TRUE(QFile::exists(stopped));
    ASSERT_NE(TSwissMap::Instance(), nullptr) << "it runs again";
    // One that lists maps goes on as it is, and its maps come into the library.
    WriteHomeFile("swiss_server.txt", "Bern25 1000 800 25000 600000 200000 254\n");
    QFile::remove(stopped);
    RunLibraryRefreshTimer(App());
    EXPECT_FALSE(QFile::exists(stopped));
    EXPECT_NE(App().Get<TMapLibrary>().FindFolder("Swiss Map"), nullptr);
}

TEST_F(EngineJourney, AVolumeOrAPortThatComesLeavesTheSwissServerAlone) {
    WriteHomeFile("swiss_server.txt", "Bern25 1000 800 25000 600000 200000 254\n");
    WriteHomeFile("Bern25.cd", {});
    auto* watcher = App().findChild<TDeviceWatcher*>();
    ASSERT_NE(watcher, nullptr);
    emit watcher->DevicesChanged();
    emit watcher->VolumesChanged();
    EXPECT_EQ(App().Get<TMapLibrary>().FindFolder("Swiss Map"), nullptr) << "the server was asked for its maps";
    // They come with the library's own refresh.
    RunLibraryRefreshTimer(App());
    EXPECT_NE(App().Get<TMapLibrary>().FindFolder("Swiss Map"), nullptr);
}

TEST_F(EngineJourney, TheOverviewOfASwissDatabaseIsASquareBuiltFromTheSouth) {
    // See the tile database's double: 2 km by 2 km at 5 m a pixel, in tiles of 1 km.
    WriteHomeFile("pima0025be0001.blb", "");
    WriteHomeFile("pima0025be0001.xol",
                  "<overlays><overlay><shapes><shape><points><point x='600000' y='200000'/>"
                  "<point x='602000' y='200000'/><point x='602000' y='202000'/><point x='600000' y='202000'/>"
                  "</points></shape></shapes></overlay></overlays>");
    User.File(WriteHomeFile("pima0025be0001.VDB", "1000 25 5"));
    Run("OpenMapFile");
    ASSERT_TRUE(App().Get<TCvnMap>().HasMap());
    Run("Overview");
    auto& panel = Child<QWidget>(Child<QWidget>(Window(), "Overview"), "OverviewPanel");
    // Blue is 128 over the whole map, where the grey of what is not built yet has 224.
    const auto centre = [&] {
        const QImage shown = panel.grab().toImage();
        return shown.pixel(shown.rect().center());
    };
    EXPECT_TRUE(WaitUntil([&] { return qBlue(centre()) == 128; })) << std::hex << centre();
    Screenshot(panel, "swiss_overview");
}

TEST_F(Journey, WithoutTheChartLibraryTheUserIsToldAndTheOpenMapStays) {
    if (TComponentLibrary::IsAvailable("MTsdk")) GTEST_SKIP() << "the double of the chart library is loaded";
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(HomePath("field.png")));
    User.File(HomePath("field.png")).Message("cannot be placed");
    Run("OpenMapFile");
    auto& view = App().Get<TCvnMap>();
    ASSERT_TRUE(view.HasMap());

    User.File(WriteHomeFile("Harbour.cap", "1000 800 256 256 25000 1 50.5 -2 50 -1"))
        .Message("Library not found: \"MTsdk\"");
    Run("OpenEngineCharts");
    EXPECT_TRUE(view.GetMapFileName().endsWith("field.png"));
}

}  // namespace
