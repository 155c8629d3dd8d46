/*
 * Works the map dashboard as a user would, without ever showing it: a test builds a frame, finds
 * its widgets and actions by object name through Child, changes them, and reads the outcome from
 * Maps(), Resources() or the stored settings. Whatever the frame is to find at its start, such as
 * a stored colour, style files or the language, is put in place before it is constructed. Signals
 * are connected after construction, so that the counters hold only what the test itself sets off.
 */
#include "vector/ui/img_dashboard.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <tuple>

#include "core/translate.h"
#include "core/ui/color_button.h"
#include "support/test_support.h"

namespace {

TEST(ImgDashboard, KeepsTheUsersBackgroundAndNothingElse) {
    // An opaque colour has its top bit set, so it is negative once stored as an int; the casts to
    // and from QRgb keep the same 32 bits, and the comparison stays exact.
    const QRgb chosen = qRgba(200, 220, 180, 255);
    ImgBackground.Set(int(chosen));
    TGarminImgDashboardFrame panel;
    EXPECT_EQ(panel.Maps().BackgroundColor, chosen);
    EXPECT_EQ(QRgb(ImgBackground.Get()), chosen);

    // The overlay's own defaults leave the stored colour alone.
    TGarminImgDashboardFrame overlay;
    // This second frame shares the stored setting with the first, so a default that was written
    // back would show in ImgBackground at once.
    overlay.SetOverlayDefaults();
    EXPECT_EQ(qAlpha(overlay.Maps().BackgroundColor), 0);
    EXPECT_FALSE(overlay.WorldVisible());
    EXPECT_EQ(QRgb(ImgBackground.Get()), chosen);

    // The button supplies red, green and blue, the slider the alpha: from (10, 20, 30, 255),
    // moving it to 100 changes the last number alone. Both write straight to the setting, with no
    // step to confirm.
    Child<TColorButton>(panel, "BackgroundColorButton").SetColor(QColor(10, 20, 30));
    EXPECT_EQ(QRgb(ImgBackground.Get()), qRgba(10, 20, 30, 255));
    Child<QSlider>(panel, "TransparencySlider5").setValue(100);
    EXPECT_EQ(QRgb(ImgBackground.Get()), qRgba(10, 20, 30, 100));
}

TEST(ImgDashboard, OffersTheBuiltInStylesAndTheUsersOwn) {
    // The one CODE entry hides type 6 of the lines, which is code 0x0600 (6 shifted left by 8) in
    // the checks below.
    WriteHomeFile(".local/share/Corvane/Garmin/Night Streets.xml",
                  "<CORVANEGARMINDISPLAY NAME=\"Night Streets\"><CODE TYPE=\"1\" CODETYPE=\"6\" VISIBLE=\"false\"/>"
                  "</CORVANEGARMINDISPLAY>");
    // Well-formed XML with another root element, which must not turn up in the list of styles.
    WriteHomeFile(".local/share/Corvane/Garmin/broken.xml", "<OTHER/>");
    // All users' sets come after, leaving out the names already offered.
    for (const char* name : {"Default", "night streets", "Coast"})
        WriteHomeFile(QString("common/Corvane/Garmin/%1.xml").arg(name), "<CORVANEGARMINDISPLAY/>");
    TGarminImgDashboardFrame panel;
    auto& styles = Child<QComboBox>(panel, "StyleSetBox");
    QStringList names;
    for (int i = 0; i < styles.count(); ++i) names << styles.itemText(i);
    // Of the three shared files only Coast adds an entry: Default is built in, and "night streets"
    // differs from the user's own set by case alone.
    EXPECT_EQ(names, QStringList({"Default", "Night Streets", "Coast"}));
    EXPECT_TRUE(panel.Resources()->FindCodeInfo(TImgKind::Line, 0x0600)->Visible);
    styles.setCurrentIndex(1);
    EXPECT_FALSE(panel.Resources()->FindCodeInfo(TImgKind::Line, 0x0600)->Visible);
    // After the switch the maps must still draw with the very object that the panel edits, hence a
    // comparison of pointers and not of contents.
    EXPECT_EQ(panel.Maps().Resources(), panel.Resources());
}

TEST(ImgDashboard, ALayerItemShowsAndHidesEveryCodeOfItsName) {
    TGarminImgDashboardFrame panel;
    auto& areas = Child<QTreeWidget>(panel, "AreaLayers");
    EXPECT_EQ(areas.headerItem()->text(0), "Description");
    // The three codes checked below share this name, yet the list holds a single item for them.
    const auto lakes = areas.findItems("Lake", Qt::MatchExactly);
    ASSERT_EQ(lakes.size(), 1);
    int changes = 0;
    QObject::connect(&panel, &TDashboardFrame::OnChange, [&] { ++changes; });
    lakes.front()->setCheckState(0, Qt::Unchecked);
    for (const int code : {0x3C00, 0x3D00, 0x4400}) {
        EXPECT_FALSE(panel.Resources()->FindCodeInfo(TImgKind::Area, code)->Visible) << code;
    }
    // A code of another name keeps its state, and hiding three codes at once counts as one change,
    // so one redraw is enough.
    EXPECT_TRUE(panel.Resources()->FindCodeInfo(TImgKind::Area, 0x4600)->Visible);
    EXPECT_EQ(changes, 1);

    // The menu's Visible entry is ticked unless a selected layer is hidden, and shows them all then.
    auto& visible = Child<QAction>(areas, "AreaLayersVisible");
    // Takes a row other than the lake, the second if the lake is first and otherwise the first, so
    // that the selection starts with a visible layer only.
    areas.topLevelItem(areas.indexOfTopLevelItem(lakes.front()) == 0 ? 1 : 0)->setSelected(true);
    EXPECT_TRUE(visible.isChecked());
    lakes.front()->setSelected(true);
    EXPECT_FALSE(visible.isChecked());
    visible.trigger();
    EXPECT_EQ(lakes.front()->checkState(0), Qt::Checked);
    EXPECT_TRUE(visible.isChecked());
}

TEST(ImgDashboard, TheListMenusShowCtrlAAndNameOneMapUntilTwoAreSelected) {
    TGarminImgDashboardFrame panel;
    for (const char* name : {"SelectAllMaps", "AreaLayersSelectAll", "LineLayersSelectAll", "PointLayersSelectAll"})
        EXPECT_EQ(Child<QAction>(panel, name).shortcut(), QKeySequence(QKeySequence::SelectAll)) << name;
    EXPECT_EQ(Child<QAction>(panel, "MoveMapsUpItem").text(), "Move Map Up");
    EXPECT_EQ(Child<QAction>(panel, "MoveMapsDownItem").text(), "Move Map Down");
}

TEST(ImgDashboard, TheLayerListsNameTheTypesInTheUsersLanguage) {
    // The language goes back to English before the first check, so the German names must have been
    // taken while the panel was built, and later tests do not inherit the setting.
    SetLanguage(LanguageOfCode("DE"));
    TGarminImgDashboardFrame panel;
    SetLanguage(Language::English);
    for (const auto& [list, german, english] : {std::tuple{"AreaLayers", "Ozean", "Ocean"},
                                                {"LineLayers", "Autobahn, dick", "Major HWY, thick"},
                                                {"PointLayers", "Amerikanisches Restaurant", "American Restaurant"},
                                                {"PointLayers", "Tankstelle", "Fuel"}}) {
        const auto& items = Child<QTreeWidget>(panel, list);
        EXPECT_EQ(items.findItems(german, Qt::MatchExactly).size(), 1) << german;
        EXPECT_TRUE(items.findItems(english, Qt::MatchExactly).isEmpty()) << english;
    }
}

}  // namespace

namespace {

TEST(ImgDashboard, TheHiddenTuningPageSetsTheDrawingPass) {
    TGarminImgDashboardFrame panel;
    auto& pages = Child<QTabWidget>(panel, "GarminImgPages");
    // Looked up by its page and not by a fixed number, so that the test holds when tabs are added
    // or moved.
    const int tuning = pages.indexOf(&Child<QWidget>(panel, "GarminTuningPage"));
    EXPECT_FALSE(pages.isTabVisible(tuning));
    Child<QAction>(panel, "ShowImgTuning").trigger();
    EXPECT_TRUE(pages.isTabVisible(tuning));
    int changes = 0;
    QObject::connect(&panel, &TDashboardFrame::OnChange, [&] { ++changes; });
    Child<QSpinBox>(panel, "OpenFileLimit").setValue(7);
    auto& size = Child<QSpinBox>(panel, "MinimumMapSize");
    QTest::keyClick(&size, Qt::Key_PageUp);
    QTest::keyClick(&size, Qt::Key_Up);
    EXPECT_EQ(size.value(), 230) << "from 200, a page of 25 and a step of 5";
    size.setValue(300);
    // Three edits so far, to the file limit and twice over to the map size, and none of them may
    // ask for a new picture.
    EXPECT_EQ(changes, 0);
    // The level alone asks for no new picture while it is not forced.
    Child<QSpinBox>(panel, "ForcedLevel").setValue(2);
    EXPECT_EQ(changes, 0);
    // Three changes follow: the level becomes forced, the forced level goes from 2 to 3, and the
    // outlines go off.
    Child<QCheckBox>(panel, "ForceLevel").setChecked(true);
    Child<QSpinBox>(panel, "ForcedLevel").setValue(3);
    Child<QCheckBox>(panel, "OutlineLabels").setChecked(false);
    EXPECT_EQ(changes, 3);
    const TImgDrawSettings& settings = panel.Maps().Settings;
    // The limit and the size asked for no redraw, yet they must have reached the settings all the
    // same.
    EXPECT_EQ(std::tuple(settings.OpenFileLimit, settings.MinimumSize, settings.ForceLevel, settings.ForcedLevel,
                         settings.OutlineLabels),
              std::tuple(7, 300, true, 3, false));
}

TEST(ImgDashboard, TheColourDialogKeepsItsOwnColours) {
    const QColor stored(12, 34, 56), added(200, 100, 50);
    AppSettings("GarminImg").WriteColor("Custom Color 0", stored);
    TGarminImgDashboardFrame panel;
    QColor shown;
    // The click below does not return until the modal dialog closes, so the timer is started
    // first; it fires inside the dialog's own event loop, looks at the colours and closes it.
    QTimer::singleShot(0, [&] {
        shown = QColorDialog::customColor(0);
        QColorDialog::setCustomColor(1, added);
        if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    });
    QTest::mouseClick(&Child<TColorButton>(panel, "BackgroundColorButton"), Qt::LeftButton);
    EXPECT_EQ(shown, stored);
    // The colour was added while the dialog was open, so it must have been saved by the time the
    // click returned.
    EXPECT_EQ(AppSettings("GarminImg").ReadColor("Custom Color 1", {}), added);
}

}  // namespace
