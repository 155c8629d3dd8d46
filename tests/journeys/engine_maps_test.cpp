#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QListView>

#include "maplibrary/map_library.h"
#include "mapview/map_view.h"
#include "platform/component_library.h"
#include "raster/engine/map_tech.h"
#include "raster/krenlow/krenlow_maps.h"
#include "support/app/journey.h"

namespace {

// The pictures that the doubles of the chart library and of the Pendrel map engine draw.
QRgb ChartColour(int x, int y) {
    const int i = (x / 4 + y / 4) % 256;
    return qRgb(i, 255 - i, 7 * i % 256);
}

QRgb PendrelColour(int x, int y) {
    return qRgb(x / 4 % 256, y / 4 % 256, 64);
}

class EngineJourney : public Journey {
protected:
    void SetUp() override {
        AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
        Journey::SetUp();
    }
};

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

TEST_F(EngineJourney, TheMapsOfTheSwissServerAreInTheLibrary) {
    WriteHomeFile("swiss_server.txt", "Bern25 1000 800 25000 600000 200000 254\n");
    emit App().DevicesChanged();
    auto& library = App().Get<TMapLibrary>();
    TFolder* folder = library.FindFolder("Swiss Map");
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->ItemIds().size(), 1u);
    const TCvnMapInfo& record = *TMapLibrary::ItemsOf(*folder).front();
    EXPECT_EQ(record.Name, "Bern25");

    auto& view = App().Get<TCvnMap>();
    view.OpenMapRecord(record);
    ASSERT_TRUE(view.HasMap());
    const QImage frame = Screenshot(view, "swiss_server_map");
    EXPECT_FALSE(frame.isNull());
    EXPECT_EQ(view.MapKind(), TMapKind::Raster);
}

TEST_F(Journey, WithoutTheChartLibraryTheUserIsToldAndTheOpenMapStays) {
    if (TComponentLibrary::IsAvailable("MTsdk")) GTEST_SKIP() << "the double of the chart library is loaded";
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(HomePath("field.png")));
    User.File(HomePath("field.png"));
    Run("OpenMapFile");
    auto& view = App().Get<TCvnMap>();
    ASSERT_TRUE(view.HasMap());

    User.File(WriteHomeFile("Harbour.cap", "1000 800 256 256 25000 1 50.5 -2 50 -1")).Message("MTsdk");
    Run("OpenEngineCharts");
    EXPECT_TRUE(view.GetMapFileName().endsWith("field.png"));
}

}  // namespace
