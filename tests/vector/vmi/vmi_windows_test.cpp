/*
 * Drives the vector map overlay, its data set options and its dialogs through their public calls
 * and child widgets, and checks painted pixels, saved files, settings and message texts. Small
 * maps written to the home folder are opened by an overlay, painted through one fixed projection
 * and sampled at known points. The window cases edit a shared set of layers, then leave by OK or
 * Cancel and compare the layers or files with what was stored before. Modal windows block their
 * caller, so the script or timer that answers them is set up before the call that opens them.
 * Display mode, language and environment are global, so the cases that change these put them back.
 */
#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPainter>
#include <QTimer>
#include <QTreeWidget>

#include "core/graphics/display_mode.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/color_button.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/user_folders.h"
#include "support/dialog_script.h"
#include "support/test_support.h"
#include "support/vector/gmf_fixtures.h"
#include "vector/vmi/gmf_painting.h"
#include "vector/vmi/ui/data_set_dialog.h"
#include "vector/vmi/ui/map_layers_window.h"
#include "vector/vmi/ui/select_overlay_dialog.h"
#include "vector/vmi/ui/vmi_overlay.h"

namespace {

/// 10 to 11 east and 50 to 51 north over 200 x 200 pixels.
TMapProjection SquareProjection() {
    // A pixel is x = 200 * longitude - 2000 and y = 10200 - 200 * latitude, so north is up.
    // Longitude 10.25 and latitude 50.75 give pixel (50, 50), and the middle of the area, 10.5 and
    // 50.5, gives (100, 100).
    return TMapProjection(GeographicPlane(), QTransform(200, 0, 0, -200, -2000, 10200), QRectF(0, 0, 200, 200));
}

// The picture starts out white, so a white pixel in the checks means that the overlay drew nothing
// there. Its size has to match the 200 x 200 rectangle of the projection, or the sampled points
// would no longer lie on the shapes of the map.
QImage PaintOverlay(TVmiOverlay& overlay) {
    QImage picture(200, 200, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    overlay.Paint(painter, SquareProjection());
    return picture;
}

class VmiWindows : public testing::Test {
protected:
    // GoogleTest calls this before each case on a fresh fixture, so the doubles are in place
    // before an overlay or engine is created.
    void SetUp() override { UseVmiDoubles(); }
};

TEST_F(VmiWindows, NorthAmericaWithoutConfigurationDrawsItsRoadsAndListsEveryLayer) {
    TVmiOverlay overlay;
    // The "dataset" line carries the two ids of the map's data set, separated by tabs. Here 2 and
    // 3 make it the North American streets, whose defaults apply as no configuration folder exists
    // yet.
    overlay.OpenMap(WriteGmfMap("usa.gmf", "dataset\t2\t3\n"), true);
    const QImage picture = PaintOverlay(overlay);
    EXPECT_EQ(picture.pixel(100, 100), qRgb(0, 0, 0xAA)) << "the road";
    EXPECT_EQ(picture.pixel(50, 50), qRgb(255, 255, 255)) << "no park";
    const TCvnMapLayer* park = overlay.Layers().FindLayer("\\USA\\Park\\National");
    const TCvnMapLayer* road = overlay.Layers().FindLayer("\\USA\\Roads\\Local Roads");
    ASSERT_TRUE(park && road);
    EXPECT_FALSE(park->Display);
    EXPECT_TRUE(road->Display);
    // A layer is listed even when it is not displayed: the hidden park counts as well as the road,
    // which is what lets a user switch it on later.
    EXPECT_EQ(overlay.Layers().Layers().size(), 3u);
}

TEST_F(VmiWindows, AConfigurationInForceHidesTheLayersItLacks) {
    // The configuration has to be on disk before the overlay opens the map, because opening is
    // what settles the folder checked below.
    const QString folder = HomePath("Overlay");
    QDir().mkpath(folder);
    // This set of layers serves only to write the file and is never attached to the overlay, so
    // whatever the overlay shows of it came through day.CVC.
    TCvnMapLayers file;
    TCvnMapLayer park;
    park.Name = "\\USA\\Park\\National";
    // Layer colours keep red in the lowest byte, the reverse of QRgb. 0x0000FF is therefore pure
    // red and is expected on the picture as qRgb(0xFF, 0, 0).
    park.Color = 0x0000FF;
    file.AddLayer(park);
    file.SaveToFile(folder + "/day.CVC");
    TVmiOverlay overlay;
    overlay.OpenMap(WriteGmfMap("usa.gmf", "dataset\t2\t3\n"), true);
    EXPECT_EQ(overlay.Config().Folder(), WithTrailingSlash(folder));
    const QImage picture = PaintOverlay(overlay);
    ASSERT_NE(overlay.Config().Current(), nullptr);
    EXPECT_EQ(picture.pixel(50, 50), qRgb(0xFF, 0, 0)) << "the park in the colour of the configuration";
    EXPECT_EQ(picture.pixel(100, 100), qRgb(0, 0, 0xAA)) << "North America's roads are drawn all the same";
    EXPECT_EQ(picture.pixel(20, 20), qRgb(255, 255, 255)) << "the water is not in the configuration";

    // By night the configuration's colours are made dark once, as the engine's are.
    for (const DisplayMode mode : {DisplayMode::Night, DisplayMode::Dusk}) {
        SetDisplayMode(mode);
        const QImage dark = PaintOverlay(overlay);
        // The mode is global, so it goes back to Day straight after painting, before a check can
        // end the round. The overlay is the same one in both rounds, so Dusk must start from the
        // original colours and not from those already darkened for Night.
        SetDisplayMode(DisplayMode::Day);
        // Allows each channel to differ by one step, which leaves room for rounding. A colour
        // darkened twice would normally land further away than that.
        const auto near = [](QRgb shown, QRgb wanted) {
            return std::abs(qRed(shown) - qRed(wanted)) <= 1 && std::abs(qGreen(shown) - qGreen(wanted)) <= 1 &&
                   std::abs(qBlue(shown) - qBlue(wanted)) <= 1;
        };
        EXPECT_TRUE(near(dark.pixel(50, 50), TransformColor(qRgb(0xFF, 0, 0), mode))) << int(mode);
        EXPECT_TRUE(near(dark.pixel(100, 100), TransformColor(qRgb(0, 0, 0xAA), mode))) << int(mode);
    }
}

TEST_F(VmiWindows, ConfigurationForAllUsersComesFirst) {
    const QByteArray before = qgetenv("XDG_DATA_DIRS");
    // The folder for all users is looked up through this variable, so pointing it into the home
    // folder keeps the case away from the machine's real shared data. It must be set before the
    // first folder lookup.
    qputenv("XDG_DATA_DIRS", HomePath("common").toUtf8());
    TVMI engine;
    const QString map = WriteGmfMap("canada.gmf", "dataset\t2\t1\n");
    engine.OpenMap(map);
    // With no folder for the data set on disk, the answer is the user's own folder. The same call
    // is repeated below once the shared folder exists, and creating that folder is the only thing
    // that changes the result.
    EXPECT_EQ(GmfDataSetFolder(engine, map, "Overlay/", "Overlay/"), HomePath("Overlay/"));
    // The ids in the map's "dataset" line become two nested folders: 2 and 1 give "2/1", followed
    // by the "Overlay/" passed to the lookup.
    const QString common = WithTrailingSlash(GetCommonAppDataFolder()) + "Corvane/VMI/2/1/Overlay/";
    QDir().mkpath(common);
    EXPECT_EQ(WithTrailingSlash(GmfDataSetFolder(engine, map, "Overlay/", "Overlay/")), common);
    qputenv("XDG_DATA_DIRS", before);
}

/// An edition that takes the styles of data set (2, 10003) for the North American streets (2, 3).
class StylesOfAnotherDataSet : public TAppProfile {
public:
    bool SameId(std::uint32_t mapIdA, std::uint32_t mapIdB, std::uint32_t fileIdA,
                std::uint32_t fileIdB) const override {
        // The base rule is asked first, so a map still takes the styles of its own data set. The
        // extra pair works in one direction only: map (2, 3) accepts files of (2, 10003), while a
        // map of (2, 10003) does not gain those of (2, 3).
        return TAppProfile::SameId(mapIdA, mapIdB, fileIdA, fileIdB) ||
               (mapIdA == 2 && mapIdB == 3 && fileIdA == 2 && fileIdB == 10003);
    }
};

TEST_F(VmiWindows, TheEditionChoosesWhichDataSetsStylesAMapTakes) {
    const QString common = WithTrailingSlash(GetCommonAppDataFolder()) + "Corvane/VMI/";
    // Styles of another data set, which the edition accepts, and of an unrelated one, which it does not.
    for (const char* dataSet : {"2/10003", "2/4"}) {
        QDir().mkpath(common + dataSet + "/Overlay");
        TCvnMapLayers file;
        TCvnMapLayer park;
        park.Name = "\\USA\\Park\\National";
        // Each data set gets its own colour, so the painted park tells which file was used: red
        // for 2/10003, green for 2/4, and white if neither was taken.
        park.Color = QString(dataSet) == "2/4" ? 0x00FF00 : 0x0000FF;
        file.AddLayer(park);
        file.SaveToFile(common + dataSet + "/Overlay/day.CVC");
    }
    const QString map = WriteGmfMap("usa.gmf", "dataset\t2\t3\n");
    {
        // This overlay is gone before the profile is replaced, so the one created afterwards
        // settles its folder under the new edition's rule from the start.
        TVmiOverlay overlay;
        overlay.OpenMap(map, true);
        EXPECT_EQ(overlay.Config().Folder(), QString()) << "the default edition takes only the map's own data set";
        EXPECT_EQ(PaintOverlay(overlay).pixel(50, 50), qRgb(255, 255, 255)) << "no park";
    }
    SetAppProfile(std::make_unique<StylesOfAnotherDataSet>());
    TVmiOverlay overlay;
    overlay.OpenMap(map, true);
    EXPECT_EQ(WithTrailingSlash(overlay.Config().Folder()), common + "2/10003/Overlay/");
    EXPECT_EQ(PaintOverlay(overlay).pixel(50, 50), qRgb(0xFF, 0, 0)) << "the park in the accepted style";
    // An empty folder is enough here: no file is saved in it, yet it wins over 2/10003, which does
    // hold one. The choice is made when a map is opened, hence the second OpenMap of the same map.
    QDir().mkpath(common + "2/3/Overlay");
    overlay.OpenMap(map, true);
    EXPECT_EQ(WithTrailingSlash(overlay.Config().Folder()), common + "2/3/Overlay/") << "the map's own comes first";
}

TEST_F(VmiWindows, HiddenOverlayGivesUpItsEngineAndAFailedOneGetsANewOne) {
    TVmiOverlay overlay;
    const QString good = WriteGmfMap("streets.gmf");
    overlay.OpenMap(good, true);
    // Hiding drops the engine altogether, so each call made on a hidden overlay has to cope with a
    // null engine. The two calls after the check cover that.
    overlay.SetVisible(false);
    EXPECT_EQ(overlay.Engine(), nullptr);
    overlay.LayersUpdated();
    overlay.Configure();
    // Opening a damaged file while hidden raises nothing, because the file is not read until the
    // overlay is shown. The error then appears in SetVisible below.
    overlay.OpenMap(WriteHomeFile("broken.gmf", "GMF\nerror\t205\n"), false);
    {
        TDialogScript user;
        // The same failure is reported in two ways. Showing the overlay puts up this message box
        // and leaves no engine, while OpenMap with the visible flag set throws EVmiOverlay to its
        // caller, as the last check shows.
        user.Message("Error opening GMF vector map:\n\n205 - File Has Invalid Edition Stamp");
        overlay.SetVisible(true);
    }
    EXPECT_EQ(overlay.Engine(), nullptr);
    EXPECT_NO_THROW(overlay.LayersUpdated());
    // A failed overlay is not stuck: opening a good map gives it a new engine, which is checked
    // for null before it is used.
    overlay.OpenMap(good, true);
    ASSERT_NE(overlay.Engine(), nullptr);
    EXPECT_TRUE(overlay.Engine()->IsOpen());
    EXPECT_THAT([&] { overlay.OpenMap(HomePath("broken.gmf"), true); },
                testing::ThrowsMessage<EVmiOverlay>(testing::HasSubstr("205 - File Has Invalid Edition Stamp")));
}

TEST_F(VmiWindows, OpeningAConfigurationMakesItTheFileInUse) {
    TCvnMapLayers layers;
    const QString first = HomePath("first.cvc");
    const QString second = HomePath("second.cvc");
    layers.AddLayer({.Name = "Road", .Color = 1});
    layers.SaveToFile(first);
    // The two files differ only in this colour, 1 in the first and 2 in the second, so reading
    // them back shows which one a later write went to.
    layers.FindLayer("Road")->Color = 2;
    layers.SaveToFile(second);
    layers.LoadConfigFile(first);
    TCvnMapLayersForm form(nullptr, layers);
    form.OpenConfiguration(second);
    EXPECT_EQ(layers.ConfigFile, second);
    layers.FindLayer("Road")->Color = 3;
    // UpdateMap writes the layers to the file named by ConfigFile. After OpenConfiguration that is
    // the second file, so colour 3 lands there and the first keeps its 1.
    layers.UpdateMap();
    TVmiScaleConfig read;
    read.LoadFromFile(first);
    EXPECT_EQ(read.Layers.at(0).Color, 1) << "the file used before is left alone";
    read.LoadFromFile(second);
    EXPECT_EQ(read.Layers.at(0).Color, 3);
}

TEST_F(VmiWindows, SaveAsWritesTheDetailWithinItsLimits) {
    const struct {
        double Factor, Size, StoredFactor, StoredSize;
    } cases[] = {{0.001, 20, 0.01, 10}, {500, 0.01, 100, 0.1}, {2, 3, 2, 3}};
    for (const auto& c : cases) {
        TCvnMapLayers layers;
        TCvnMapLayersForm form(nullptr, layers);
        Child<QDoubleSpinBox>(form, "DetailFactor").setValue(c.Factor);
        Child<QDoubleSpinBox>(form, "DetailSize").setValue(c.Size);
        const QString path = HomePath("saved.cvc");
        form.SaveConfigurationAs(path);
        TVmiScaleConfig read;
        read.LoadFromFile(path);
        EXPECT_EQ(read.DetailFactor, c.StoredFactor) << c.Factor;
        EXPECT_EQ(read.DetailSize, c.StoredSize) << c.Size;
        EXPECT_EQ(Child<QDoubleSpinBox>(form, "DetailFactor").value(), c.StoredFactor) << "the edit shows what is kept";
    }
}

TEST_F(VmiWindows, MapLayersWindowEditsALayerAndCancelRestoresOk) {
    TCvnMapLayers layers;
    // OK stores the layers under this key and Cancel reads them back from it, so the key has to be
    // set before a form is used.
    layers.SetSettingsKey(AppSettings("Overlay\\VMI"));
    layers.AddLayer({.Name = "\\USA\\Roads\\Local Roads", .Color = 0x0000FF});
    layers.AddLayer({.Name = "\\USA\\Water\\Major", .Color = -1});
    {
        TCvnMapLayersForm form(nullptr, layers);
        auto& folders = Child<QTreeWidget>(form, "LayerFolders");
        // The tree is built from the backslash-separated names: the last part is the layer and the
        // parts before it are folders. "Roads" therefore lists just "Local Roads".
        folders.setCurrentItem(folders.findItems("Roads", Qt::MatchRecursive).value(0));
        auto& list = Child<QListWidget>(form, "LayerList");
        ASSERT_EQ(list.count(), 1);
        list.setCurrentRow(0);
        auto& override = Child<QCheckBox>(form, "OverrideColor");
        EXPECT_TRUE(override.isChecked());
        override.setChecked(false);
        // A negative colour means that the layer has no colour of its own. Edits reach the layers
        // at once, before OK, so they can be checked while the form is still open.
        EXPECT_LT(layers.FindLayer("\\USA\\Roads\\Local Roads")->Color, 0);
        override.setChecked(true);
        EXPECT_EQ(layers.FindLayer("\\USA\\Roads\\Local Roads")->Color, 0x0000FF) << "the colour is kept";
        Child<QCheckBox>(form, "DisplayLayer").setChecked(false);
        form.accept();
    }
    {
        // With no layer selected, the whole of a folder is switched on and off.
        TCvnMapLayersForm form(nullptr, layers);
        auto& folders = Child<QTreeWidget>(form, "LayerFolders");
        folders.setCurrentItem(folders.findItems("USA", Qt::MatchRecursive).value(0));
        ASSERT_TRUE(Child<QListWidget>(form, "LayerList").selectedItems().isEmpty());
        // The button reaches the layers in the folders below as well: "USA" itself lists none, yet
        // both layers, two levels down, are switched.
        Press(form, "EnableAllButton");
        EXPECT_TRUE(layers.FindLayer("\\USA\\Roads\\Local Roads")->Display);
        Press(form, "DisableAllButton");
        EXPECT_FALSE(layers.FindLayer("\\USA\\Water\\Major")->Display);
        form.accept();
    }
    // Cancel returns to the last OK, not to the state in which the window opened. This change and
    // the added layer both come before the form is created, and both are undone: two layers
    // remain, and the road is off as DisableAllButton left it.
    layers.FindLayer("\\USA\\Roads\\Local Roads")->Display = true;
    layers.AddLayer({.Name = "Later"});
    TCvnMapLayersForm form(nullptr, layers);
    form.reject();
    ASSERT_EQ(layers.Layers().size(), 2u);
    EXPECT_FALSE(layers.FindLayer("\\USA\\Roads\\Local Roads")->Display);
}

// "Auto Update" previews each change by rewriting the file in use; Cancel puts the file back as it was when the window
// opened. What "Save As..." saved stays.
TEST_F(VmiWindows, CancelPutsBackTheConfigurationFileThatAutoUpdateRewrote) {
    const QString roads = "\\USA\\Roads\\Local Roads";
    const QString path = HomePath("roads.cvc");
    const QString saved = HomePath("saved.cvc");
    TCvnMapLayers layers;
    layers.SetSettingsKey(AppSettings("Overlay\\VMI"));
    layers.AddLayer({.Name = roads, .Color = 0x0000FF});
    // Gives Cancel a stored set of layers to go back to. The file is a separate copy, and its
    // bytes are read before the form opens, since that is the state it must return to.
    layers.SaveToSettings();
    layers.SaveToFile(path);
    layers.LoadConfigFile(path);
    const QByteArray before = ReadWholeFile(path);

    TCvnMapLayersForm form(nullptr, layers);
    Child<QCheckBox>(form, "AutoUpdate").setChecked(true);
    auto& folders = Child<QTreeWidget>(form, "LayerFolders");
    folders.setCurrentItem(folders.findItems("Roads", Qt::MatchRecursive).value(0));
    Child<QListWidget>(form, "LayerList").setCurrentRow(0);
    Child<QCheckBox>(form, "DisplayLayer").setChecked(false);
    ASSERT_FALSE(ReadWholeFile(path) == before) << "the change is previewed through the file";
    form.SaveConfigurationAs(saved);
    // Read after Save As and before the next edit, so that neither the edit with "Auto Update"
    // still on nor the Cancel may leave the saved copy different.
    const QByteArray savedBefore = ReadWholeFile(saved);
    Child<QCheckBox>(form, "DisplayLayer").setChecked(true);
    form.reject();
    EXPECT_TRUE(ReadWholeFile(path) == before) << "byte for byte";
    EXPECT_TRUE(ReadWholeFile(saved) == savedBefore);
}

// Two files rewritten by Update Map, one of which cannot be written back: Cancel still puts back the other, and names
// the one that it could not.
TEST_F(VmiWindows, CancelPutsBackEveryRewrittenFileAndNamesTheOneItCouldNot) {
    const QString first = HomePath("a.cvc");
    const QString second = HomePath("b.cvc");
    TCvnMapLayers layers;
    layers.SetSettingsKey(AppSettings("Overlay\\VMI"));
    layers.AddLayer({.Name = "Road", .Color = 1});
    layers.SaveToSettings();
    layers.SaveToFile(first);
    layers.SaveToFile(second);
    // Both files were written from the same layers, so the bytes of one stand for either, and the
    // loop below compares both with them.
    const QByteArray before = ReadWholeFile(second);
    layers.LoadConfigFile(first);
    TCvnMapLayersForm form(nullptr, layers);
    for (const QString& path : {first, second}) {
        // Opening the file loads colour 1 again, so setting 2 is a real change in each round.
        // Update Map then rewrites whichever file is in use, which leaves two files for Cancel to
        // restore.
        form.OpenConfiguration(path);
        layers.FindLayer("Road")->Color = 2;
        Press(form, "UpdateMapButton");
        ASSERT_FALSE(ReadWholeFile(path) == before) << qPrintable(path);
    }
    // A folder where the first file was: nothing can be written there under its name.
    QFile::remove(first);
    // The folder takes the file's name, so the write fails on reject. The form must go on after
    // that failure, as the second file is still expected back byte for byte.
    QDir().mkpath(first);
    TDialogScript user;
    user.Handle("MessageBox", [&](QDialog& box) {
        EXPECT_THAT(static_cast<QMessageBox&>(box).text().toStdString(),
                    testing::HasSubstr(
                        ("could not be put back as they were before the changes:\n\nCannot write \"" + first + "\"")
                            .toStdString()));
        Screenshot(box, "map_layers_not_restored");
        box.accept();
    });
    form.reject();
    EXPECT_TRUE(user.Finished());
    EXPECT_TRUE(ReadWholeFile(second) == before) << "byte for byte";
}

TEST_F(VmiWindows, CancelOfTheOwnersLayersUndoesWhatUpdateMapShowedAndDropsWhatOkDidNotKeep) {
    const QString roads = "\\USA\\Roads\\Local Roads";
    TCvnMapLayers layers;
    layers.SetSettingsKey(AppSettings("Overlay\\VMI"));
    layers.AddLayer({.Name = roads, .Color = 0x0000FF});
    layers.SaveToSettings();
    // The engine has drawn a layer since the last OK.
    layers.AddLayer({.Name = "Later", .Color = 0x00FF00});
    QObject owner;
    int updates = 0;
    layers.OnUpdate = [&] { ++updates; };
    TDialogScript user;
    // The script runs this work when the window appears and then rejects it. EditMapLayers does
    // not return until then, so the script has to exist before the call.
    user.Reject("MapLayersWindow", [&](QDialog& form) {
        auto& folders = Child<QTreeWidget>(form, "LayerFolders");
        folders.setCurrentItem(folders.findItems("Roads", Qt::MatchRecursive).value(0));
        Child<QListWidget>(form, "LayerList").setCurrentRow(0);
        Child<QCheckBox>(form, "DisplayLayer").setChecked(false);
        Press(form, "UpdateMapButton");
        EXPECT_FALSE(layers.FindLayer(roads)->Display) << "Update Map shows the edit at once";
    });
    EXPECT_FALSE(EditMapLayers(nullptr, layers, owner));
    EXPECT_TRUE(user.Finished());
    // A lower bound only: Update Map calls OnUpdate once, and Cancel may call it again to show the
    // restored layers.
    EXPECT_GE(updates, 1);
    ASSERT_NE(layers.FindLayer(roads), nullptr);
    EXPECT_TRUE(layers.FindLayer(roads)->Display);
    EXPECT_EQ(layers.FindLayer("Later"), nullptr) << "a layer that the last OK did not keep is dropped";
    EXPECT_EQ(layers.Layers().size(), 1u);
}

// The window comes back for its owner as it was left, also after the owner's map has replaced the layers; another
// owner gets it fresh.
TEST_F(VmiWindows, MapLayersWindowComesBackAsItWasLeftForTheSameOwner) {
    TCvnMapLayers layers;
    for (const char* name : {"\\USA\\Roads\\Local Roads", "\\USA\\Roads\\Highways", "\\USA\\Water\\Major"})
        layers.AddLayer({.Name = name});
    // A copy of what the window shows, held as plain values because the widgets are gone once the
    // window has closed.
    struct TShown {
        bool AutoUpdate = false;
        QString Folder;
        QStringList Selected;
    };
    const auto look = [](QDialog& form) {
        TShown shown{.AutoUpdate = Child<QCheckBox>(form, "AutoUpdate").isChecked()};
        const QTreeWidgetItem* folder = Child<QTreeWidget>(form, "LayerFolders").currentItem();
        // The tree may have no current item, and the folder then stays an empty string.
        if (folder) shown.Folder = folder->text(0);
        for (const QListWidgetItem* item : Child<QListWidget>(form, "LayerList").selectedItems())
            shown.Selected << item->text();
        return shown;
    };
    const auto show = [&](const QObject& owner, std::function<void(QDialog&)> work = {}) {
        TShown shown;
        TDialogScript user;
        user.Accept("MapLayersWindow", [&](QDialog& form) {
            // The state is taken before the work runs, so the result tells how the window came up
            // and not how it was left. What the work changes shows up in the next call for the
            // same owner.
            shown = look(form);
            if (work) work(form);
        });
        EditMapLayers(nullptr, layers, owner);
        EXPECT_TRUE(user.Finished());
        return shown;
    };
    auto owner = std::make_unique<QObject>();
    show(*owner, [](QDialog& form) {
        Child<QCheckBox>(form, "AutoUpdate").setChecked(true);
        auto& folders = Child<QTreeWidget>(form, "LayerFolders");
        folders.setCurrentItem(folders.findItems("Roads", Qt::MatchRecursive).value(0));
        auto& list = Child<QListWidget>(form, "LayerList");
        list.setCurrentItem(list.findItems("Highways", Qt::MatchExactly).value(0));
    });
    const TShown again = show(*owner);
    EXPECT_TRUE(again.AutoUpdate);
    EXPECT_EQ(again.Folder, "Roads");
    EXPECT_EQ(again.Selected, QStringList{"Highways"});

    // Another map: the layers shown before are freed.
    layers.ClearLayers();
    layers.AddLayer({.Name = "\\Europe\\Rail"});
    const TShown afterMapChange = show(*owner);
    EXPECT_TRUE(afterMapChange.AutoUpdate);
    EXPECT_TRUE(afterMapChange.Selected.isEmpty());

    // A new owner, quite likely where the old one was.
    owner.reset();
    // The allocator may hand out the address just freed. State remembered by address alone, and
    // not dropped with its owner, would then wrongly reach the new one.
    owner = std::make_unique<QObject>();
    EXPECT_FALSE(show(*owner).AutoUpdate) << "a new owner";
}

TEST_F(VmiWindows, MapLayersWindowKeepsTheColourDialogsOwnColoursWithItsState) {
    const Settings key = AppSettings("Overlay\\VMI");
    const QColor stored(12, 34, 56), added(200, 100, 50);
    key.Sub("Custom").WriteColor("Custom Color 0", stored);
    TCvnMapLayers layers;
    layers.SetSettingsKey(key);
    layers.AddLayer({.Name = "\\USA\\Roads\\Local Roads", .Color = 0x0000FF});
    TCvnMapLayersForm form(nullptr, layers);
    QColor shown;
    // A timer of zero fires once an event loop runs, here that of the colour dialog opened by the
    // click below. It must be queued first, since click() does not return until the dialog has
    // closed.
    QTimer::singleShot(0, [&] {
        shown = QColorDialog::customColor(0);
        // Stands in for a user who adds a colour to the second slot. The dialog is then closed
        // without a choice, and the added colour must be kept all the same.
        QColorDialog::setCustomColor(1, added);
        if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    });
    Child<TColorButton>(form, "BackgroundColor").click();
    EXPECT_EQ(shown, stored);
    form.accept();
    // OK puts the layers in place of the key's values, and leaves the colours be.
    EXPECT_EQ(key.Sub("Custom").ReadColor("Custom Color 1", {}), added);
    EXPECT_EQ(key.Sub("Custom").ReadColor("Custom Color 0", {}), stored);
}

TEST_F(VmiWindows, DataSetDialogStoresItsChoicesOnOk) {
    TGmfDataSetOptions options(NorthAmericaDataSet());
    // The last argument selects the title: 2795 gives the map caption here, and 2800 the overlay
    // caption below.
    TGmfDataSetDialog dialog(nullptr, options, 2795);
    EXPECT_EQ(dialog.windowTitle(), "GMF Map Configuration");
    Child<QCheckBox>(dialog, "OverrideColors").setChecked(true);
    // One button serves a whole group of road classes, so both "Local Roads" and "Other Roads"
    // take its colour. With red in the lowest byte, QColor(1, 2, 3) is stored as 0x030201.
    Child<TColorButton>(dialog, "RoadColor3").SetColor(QColor(1, 2, 3));
    auto& list = Child<QListWidget>(dialog, "LandmarkList");
    list.item(0)->setCheckState(Qt::Unchecked);
    dialog.accept();
    dialog.WriteTo(options);
    EXPECT_TRUE(options.OverrideColors);
    EXPECT_EQ(options.RoadColor("Local Roads"), 0x030201);
    EXPECT_EQ(options.RoadColor("Other Roads"), 0x030201);
    EXPECT_EQ(options.LandmarkValue("Airport"), 0);
    TGmfDataSetDialog overlayDialog(nullptr, options, 2800);
    EXPECT_EQ(overlayDialog.windowTitle(), "GMF Overlay Configuration");
}

TEST_F(VmiWindows, DataSetDialogShowsItsCaptionsInTheLanguageAndKeepsTheClassNames) {
    // Each row holds an id, the English text and the French text, separated by tabs. The doubled
    // "&&" is how Qt captions write a literal ampersand, so the list shows a single "&" and the
    // class name has one as well.
    SetEditionTranslationTable(WriteHomeFile("edition.tsv",
                                             "F0401050\tHospital&&Polyclinic\tH\u00f4pital&&Polyclinique\n"
                                             "F0401230\tLevel 3\tNiveau 3\n"));
    SetLanguage(LanguageOfCode("FR"));
    TGmfDataSetOptions options(TeleAtlasDataSet());
    {
        TGmfDataSetDialog dialog(nullptr, options, 2800);
        auto& list = Child<QListWidget>(dialog, "LandmarkList");
        const auto found = list.findItems("H\u00f4pital&Polyclinique", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        found.front()->setCheckState(Qt::Unchecked);
        EXPECT_EQ(Child<TColorButton>(dialog, "RoadColor3").toolTip(), "Niveau 3");
        Child<QCheckBox>(dialog, "OverrideLandmarks").setChecked(true);
        dialog.accept();
        dialog.WriteTo(options);
    }
    // Language and table are global and are put back before the checks. The options are then read
    // by their English class names, which shows that the French captions were not stored as keys.
    SetLanguage(Language::English);
    SetEditionTranslationTable(HomePath("missing.tsv"));
    EXPECT_EQ(options.LandmarkValue("Hospital&Polyclinic"), 0);
    EXPECT_EQ(options.LandmarkValue("Hotel or Motel"), 1);
    // Starts as true, so a false afterwards can only come from the options, which were told to
    // hide this landmark.
    bool draw = true;
    VmiLayerStyle style{};
    options.GetLayerVisibility("\\TeleAtlas\\Points\\Hospital&Polyclinic", draw, style);
    EXPECT_FALSE(draw);
}

TEST_F(VmiWindows, SelectOverlayDialogKeepsOneItemACaption) {
    TSelectOverlayDlg dialog(nullptr);
    {
        TDialogScript user;
        user.Message("No maps that are appropriate to use as overlays were found in the map library.");
        // With no maps added, Execute reports it in a message and returns false instead of waiting
        // for a choice.
        EXPECT_FALSE(dialog.Execute());
    }
    dialog.AddMap("a.gmf", "First", false);
    dialog.AddMap("b.gmf", "Second", false);
    // The file name is the key: adding "a.gmf" again updates its item in place. The count stays 2,
    // item 0 keeps its position, and both its shown title and its check mark take the new values.
    dialog.AddMap("a.gmf", "Again", true);
    EXPECT_EQ(dialog.GetCount(), 2);
    EXPECT_EQ(dialog.GetCaption(0), "a.gmf");
    EXPECT_TRUE(dialog.IsChecked(0));
    EXPECT_FALSE(dialog.IsChecked(1));
    // Indexes outside the list are accepted: 2 is one past the end and gives an empty caption, and
    // -1 counts as not checked.
    EXPECT_EQ(dialog.GetCaption(2), "");
    EXPECT_FALSE(dialog.IsChecked(-1));
    EXPECT_EQ(Child<QTreeWidget>(dialog, "OverlayList").topLevelItem(0)->text(1), "Again");
}

}  // namespace
