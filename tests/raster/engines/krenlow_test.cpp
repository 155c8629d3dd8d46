/*
 * Checks maps that are reached through a separate engine library and known by name rather than by
 * file. Folders are stored or found on mounted discs first, the engine then lists the maps in
 * them, and a map or record is opened by its name. A double of the engine stands in for the
 * library, and its pixels follow a formula, so drawn images can be checked point by point. The
 * folder and map dialogs are driven through their widgets and public methods without being run.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QListView>
#include <QPushButton>
#include <QTreeView>

#include "core/ui/message_box.h"
#include "platform/component_library.h"
#include "platform/settings.h"
#include "raster/krenlow/krenlow_maps.h"
#include "raster/krenlow/ui/krenlow_dialogs.h"
#include "support/test_support.h"

namespace {

// See the map engine's double for what its maps are.
QRgb MapColour(int x, int y) {
    return qRgb(x / 4 % 256, y / 4 % 256, 64);
}

// The map's text gives width, height, the latitude and longitude of the top left corner, those of
// the bottom right, and the scale. The returned path ends in a slash, the form in which the tests
// expect the folder lists to give it back.
QString MakeMapFolder(const QString& folder, const QString& name, const QByteArray& map = "800 600 48 8 47 9 50000") {
    QDir().mkpath(HomePath(folder));
    WriteHomeFile(folder + "/" + name + ".kmp", map);
    return HomePath(folder) + "/";
}

class KrenlowMaps : public testing::Test {
protected:
    void SetUp() override {
        AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
        // A skip during set-up also keeps the test's body from running, so without the engine
        // these tests are reported as skipped and not as failed.
        if (!KrenlowLibraryLoaded()) GTEST_SKIP() << "the map engine's double did not load";
    }
};

TEST_F(KrenlowMaps, FindsTheMapsOfTheStoredFolders) {
    const QString alps = MakeMapFolder("pendrel/Alps/data", "Alps");
    const QString coast = MakeMapFolder("pendrel/Coast", "Coast");
    StorePendrelFolders({alps, coast});
    EXPECT_EQ(ListKrenlowMaps(), (QStringList{"Alps", "Coast"}));
    StorePendrelFolders({coast});
    EXPECT_EQ(ListKrenlowMaps(), QStringList{"Coast"});

    // Trying a folder leaves the engine's own folders as they were.
    EXPECT_TRUE(FolderHasPendrelMaps(alps));
    // Maps lie only in folders below this one, which is not enough: a folder counts for what it
    // holds itself.
    EXPECT_FALSE(FolderHasPendrelMaps(HomePath("pendrel")));
    EXPECT_FALSE(FolderHasPendrelMaps({}));
    EXPECT_EQ(ListKrenlowMaps(), QStringList{"Coast"});
}

TEST_F(KrenlowMaps, DrawsAndPlacesAMapByItsName) {
    StorePendrelFolders({MakeMapFolder("pendrel/Alps/data", "Alps")});
    // The information folder lies beside the map folder "data", not in it. The same key stands in
    // an earlier section with another value, and the right one has spaces round its equals sign,
    // so both the section and the trimming are tested.
    WriteHomeFile("pendrel/Alps/CDInfo/produkt.ini", "[Other]\nPrint=no\n[Copyright]\nPrint = (c) Alpine Maps\n");

    TKrenlowMap map;
    map.Open("Alps");
    EXPECT_EQ(map.ImageSize(), QSize(800, 600));
    EXPECT_EQ(map.GetInfoText(), "(c) Alpine Maps");
    const QImage pixels = map.DrawRect({0, 0, 800, 600});
    for (const QPoint pixel : {QPoint(0, 0), QPoint(799, 599), QPoint(300, 20), QPoint(100, 500)}) {
        EXPECT_EQ(pixels.pixel(pixel), MapColour(pixel.x(), pixel.y())) << pixel.x() << ", " << pixel.y();
    }
    // Half of 800 and of 600 pixels, so halfway between 48 and 47 degrees north and between 8 and
    // 9 east.
    const TLatLong middle = map.PixelToLatLon({400, 300});
    EXPECT_NEAR(middle.Latitude, 47.5, 1e-9);
    EXPECT_NEAR(middle.Longitude, 8.5, 1e-9);
    EXPECT_NEAR(map.LatLonToPixel({47, 9}).X, 800, 1e-9);
    // The product has no overview: the window would otherwise have the engine draw the whole map.
    EXPECT_TRUE(map.GetOverview().isNull());
    EXPECT_TRUE(map.GetBitmap().isNull());

    ASSERT_NE(map.MapInfo(), nullptr);
    const TCvnMapInfo& record = *map.MapInfo();
    EXPECT_EQ(record.RefPoints.size(), 100u);
    EXPECT_EQ(record.BorderPolygon.size(), 4u);
    EXPECT_EQ(record.Scale, 50000);
    // The record converts by itself here, so half a pixel is allowed. A quarter of the way east is
    // 0.25 * 800 = 200, and three quarters of the way down from 48 is 0.75 * 600 = 450.
    const TDoublePoint placed = record.LatLonToPixel({47.25, 8.25});
    EXPECT_NEAR(placed.X, 200, 0.5);
    EXPECT_NEAR(placed.Y, 450, 0.5);

    EXPECT_THROW(map.Open("Nowhere"), EKrenlow);
}

TEST_F(KrenlowMaps, RecordsLoadByTheirName) {
    StorePendrelFolders({MakeMapFolder("pendrel/Coast", "Coast")});
    TCvnMapInfo record;
    record.SetKrenlowMap(true);
    // Without a name there is nothing to look up: the record stays empty and nothing is thrown.
    LoadKrenlowRecord(record);
    EXPECT_TRUE(record.RefPoints.empty());
    record.Name = "Coast";
    LoadKrenlowRecord(record);
    EXPECT_EQ(record.RefPoints.size(), 100u);
    EXPECT_NE(OpenKrenlowRecord(record), nullptr);
    EXPECT_EQ(OpenKrenlowRecord(TCvnMapInfo{}), nullptr);
}

TEST_F(KrenlowMaps, TheFolderDialogAddsMapFoldersOnceAndStoresThemOnOk) {
    const QString alps = MakeMapFolder("pendrel/Alps", "Alps");
    QDir().mkpath(alps + "legend");
    QDir().mkpath(HomePath("empty"));
    const QString gone = HomePath("gone/");
    // The stored folder doesn't exist, so it is not among the active ones. The dialog below starts
    // without it, and OK then replaces it in the stored list.
    StorePendrelFolders({gone});
    EXPECT_TRUE(ActivePendrelFolders().isEmpty());

    QStringList folders;
    int asked = 0;
    // Counts how often it is asked, and refuses each time.
    const auto refuse = [&] { return ++asked, false; };
    // The legend folder has no maps but its parent has, so the parent is added, without a
    // question.
    AddPendrelFolder(folders, alps + "legend/", refuse);
    EXPECT_EQ(folders, QStringList{alps});
    EXPECT_EQ(asked, 0);
    // The same folder in capitals counts as a duplicate. The callback agrees here, so a refusal
    // can't be what keeps the folder out.
    AddPendrelFolder(folders, alps.toUpper(), [] { return true; });
    EXPECT_EQ(folders, QStringList{alps});
    AddPendrelFolder(folders, HomePath("empty/"), refuse);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(folders, QStringList{alps});

    TKrenlowDirsDlg dialog(nullptr);
    auto& tree = Child<QTreeView>(dialog, "FolderTree");
    // The cast holds only while the tree shows the file system model directly, with no proxy
    // between.
    tree.setCurrentIndex(static_cast<QFileSystemModel*>(tree.model())->index(alps));
    dialog.AddFolder();
    EXPECT_EQ(dialog.Folders(), QStringList{alps});
    EXPECT_THAT(dialog.windowTitle().toStdString(), testing::HasSubstr(alps.toStdString()));
    // Help shows its topic, and neither closes the dialog nor stores the list.
    int topic = 0;
    SetHelpHandler([&](int context) { topic = context; });
    dialog.Buttons()->button(QDialogButtonBox::Help)->click();
    // The handler refers to the local `topic`, so it is taken away as soon as it has served.
    SetHelpHandler({});
    EXPECT_EQ(topic, TKrenlowDirsDlg::HelpContext);
    // Rejected is also the result of a dialog that has not been closed yet, so this shows that
    // Help did not accept it.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(StoredPendrelFolders(), QStringList{gone});
    dialog.accept();
    EXPECT_EQ(StoredPendrelFolders(), QStringList{alps});
}

TEST(PendrelFolders, WithoutAStoredListOnlyTheMountedDiscsAreOffered) {
    // The disc's folder is left empty: discs are offered without a look for maps on them.
    const QString disc = HomePath("media/PENDREL_01/");
    QDir().mkpath(disc);
    const TVolumeSource volumes = [&] {
        return std::vector<TVolume>{{HomePath("media/CARD/"), "CARD", true, TVolumeKind::Removable},
                                    {disc, "PENDREL_01", true, TVolumeKind::Disc},
                                    {HomePath("data/"), "data", false, TVolumeKind::Fixed},
                                    {HomePath("net/"), "share", true, TVolumeKind::Network}};
    };
    EXPECT_EQ(StoredPendrelFolders(volumes), QStringList{disc});
    EXPECT_EQ(ActivePendrelFolders(volumes), QStringList{disc}) << "as the folder dialog lists them";
    // A stored disc root is listed while its disc is in, and a stored card root only where it can be seen.
    StorePendrelFolders({HomePath("media/CARD/"), HomePath("media/GONE/")});
    // A stored list takes the place of the discs, so even PENDREL_01, which is still mounted, is
    // not offered.
    EXPECT_TRUE(ActivePendrelFolders(volumes).isEmpty());
}

TEST_F(KrenlowMaps, WithoutAStoredListTheEngineFollowsTheDiscsAsTheyComeAndGo) {
    std::vector<TVolume> mounted;
    // The source reads `mounted` by reference, so a change to it is seen at the next
    // FindPendrelFolders. The guard is declared after the vector and so runs before the vector is
    // destroyed, which leaves no source that refers to it.
    SetPendrelVolumeSource([&] { return mounted; });
    const auto restore = qScopeGuard([] { SetPendrelVolumeSource(MountedVolumes); });
    FindPendrelFolders();
    EXPECT_TRUE(ListKrenlowMaps().isEmpty());

    const QString disc = MakeMapFolder("media/PENDREL_01", "Alps");
    // The second volume is the folder above the disc. It must not bring in the disc's map a second
    // time.
    mounted = {{disc, "PENDREL_01", true, TVolumeKind::Disc}, {HomePath("media/"), "stick", true}};
    FindPendrelFolders();
    EXPECT_EQ(ListKrenlowMaps(), QStringList{"Alps"});

    TKrenlowMap map;
    map.Open("Alps");
    EXPECT_EQ(map.DrawRect({0, 0, 256, 256}).pixel(100, 100), MapColour(100, 100));
    // The disc goes while its map is open: the engine forgets the disc, and the map says why it draws no more.
    QDir(disc).removeRecursively();
    mounted.clear();
    FindPendrelFolders();
    EXPECT_TRUE(ListKrenlowMaps().isEmpty());
    // Asks for another part than the one drawn above, so nothing kept from that drawing could
    // answer for the lost disc.
    EXPECT_THROW(map.DrawRect({256, 0, 256, 256}), EKrenlow);
}

TEST_F(KrenlowMaps, TheMapChoiceNeedsASelection) {
    TSelectKrenlowDlg dialog(nullptr, {"Alps", "Coast"});
    QPushButton* ok = dialog.Buttons()->button(QDialogButtonBox::Ok);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(dialog.GetSelectedName().isEmpty());
    auto* list = dialog.findChild<QAbstractItemView*>("ListView");
    // Selects through the view's selection model, as a click would, and the button must follow.
    // Row 1 is the second name.
    list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(dialog.GetSelectedName(), "Coast");
}

}  // namespace
