/*
 * Drives the chart windows as a user would and checks what is stored or shown afterwards. Small
 * built cells and files in the test's home folder stand in for real charts. A TDialogScript holds
 * the answers to coming dialogs; they are queued before the call that opens the dialog, and are
 * used up in the order they were queued. Many expectations therefore sit inside handlers and run
 * while the dialog is open, with the stored settings or record checked once it has closed.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include "charts/engine/cell_opening.h"
#include "charts/engine/debug_file.h"
#include "charts/engine/enc_record.h"
#include "charts/engine/s57.h"
#include "charts/ui/collection_dialogs.h"
#include "charts/ui/query_form.h"
#include "charts/ui/settings_dialog.h"
#include "core/crypto/blowfish.h"
#include "core/profile/app_profile.h"
#include "geodesy/entry/measurement_edits.h"
#include "platform/archive.h"
#include "support/charts/s57_builder.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// The cells are alike but for name and scale, and the scale is what the collection tests tell them
// apart by.
QString WriteCell(const QString& name, int scale = 50'000) {
    return TS57Builder{.Scale = scale}.AddSquare(1, S57Class::DEPARE, 100, 100, 50).Write(name);
}

// Sends the record through its text form and loads it into a new engine, so the tests see what
// would survive being saved and not what happens to be in memory.
std::vector<TS57MapInfo> ChartsOf(const TCvnMapInfo& record) {
    TCvnMapInfo stored;
    stored.ReadRecord(record.WriteRecord());
    TS57 engine;
    LoadEncCollection(engine, stored);
    return engine.Charts();
}

TEST(EncSettingsDialog, KeepsExactDepthsThatTheUserLeftAlone) {
    // 7.5 metres is about 24.606 feet. Were it written back from a field showing 24.6 feet it
    // would become 7.498, so the exact comparison below shows that an untouched depth keeps its
    // stored value.
    TEncDisplaySettings{.SafetyDepth = 7.5}.Store();
    TDialogScript user;
    user.Reject("S57SettingsDlg", [](QDialog& dialog) {
        // The units change before the depth is entered, so the depth is given while the dialog
        // works in feet. 60.96 metres is 200 feet.
        Child<QComboBox>(dialog, "DepthUnitsComboBox").setCurrentIndex(1);
        Child<TCvnAltEdit>(dialog, "DeepContourEdit").SetDistance(60.96);
        Child<QCheckBox>(dialog, "TwoShadesCheckBox").click();
        Child<QSpinBox>(dialog, "AreaOpacityEdit").setValue(120);
        Screenshot(dialog, "enc_settings");
        Press(dialog, "ApplyButton");
        // Defaults comes after Apply and only refills the fields: the opacity shows 70, yet 120
        // stays stored because the dialog is then rejected.
        Press(dialog, "DefaultsButton");
        EXPECT_EQ(Child<QSpinBox>(dialog, "AreaOpacityEdit").value(), 70);
    });
    int applied = 0;
    EXPECT_FALSE(TS57SettingsDlg(nullptr, [&] { ++applied; }).Execute());
    // Only Apply calls back; neither Defaults nor closing the dialog does. Execute gives false
    // although settings were applied, as it reports how the dialog ended.
    EXPECT_EQ(applied, 1);
    const TEncDisplaySettings stored = TEncDisplaySettings::Load();
    EXPECT_EQ(stored.SafetyDepth, 7.5);
    EXPECT_EQ(stored.SafetyContour, 30);
    EXPECT_NEAR(stored.DeepContour, 60.96, 1e-4);
    EXPECT_EQ(stored.DepthUnits, TDepthUnits::Feet);
    EXPECT_FALSE(stored.TwoShades);
    EXPECT_EQ(TEncQueryShading::Load().Area.alpha(), 120);
}

TEST(EncCollectionEditor, WritesOnlyWhatTheUserChanged) {
    TCvnMapInfo record = LoadEncRecord(WriteCell("fine.000", 10'000)).value();
    TDialogScript user;
    // A new dialog opens on the same record each time, so every step starts from what the step
    // before stored.
    const auto edit = [&] { return TS57EditDialog(nullptr, record).EditCollection(); };
    // The Files answer is for the file dialog that AddCharts opens while the edit dialog is still
    // up, so it is queued after it.
    user.Accept("S57EditDialog", [](QDialog& dialog) { Press(dialog, "AddCharts"); }).Files({WriteCell("coarse.000")});
    ASSERT_TRUE(edit());
    // The added cell is at 1:50,000 and the first at 1:10,000. The coarser one comes first in the
    // collection and gives the record its file name.
    EXPECT_EQ(record.FileName, HomePath("coarse.000"));

    user.Accept("S57EditDialog", [](QDialog& dialog) {
        Child<QTreeWidget>(dialog, "ListView").selectAll();
        // With both charts selected, their different display scales appear as 0. That 0 must not
        // be written back to either of them.
        EXPECT_EQ(Child<QLineEdit>(dialog, "DisplayScaleEdit").text(), "0");
        Child<QLineEdit>(dialog, "MaxScaleEdit").selectAll();
        // Typed as keys and not set as text, so that the field sees an edit by the user. The
        // selection made before lets the new number replace the old one.
        QTest::keyClicks(&Child<QLineEdit>(dialog, "MaxScaleEdit"), "2000");
        Press(dialog, "AlwaysDisplayCheckBox");
        Screenshot(dialog, "enc_collection");
    });
    ASSERT_TRUE(edit());
    const std::vector<TS57MapInfo> charts = ChartsOf(record);
    ASSERT_EQ(charts.size(), 2);
    // Both display scales are still 20 times the cell's own: 20 x 50,000 and 20 x 10,000. Only the
    // maximum scale and the tick, which the user touched, changed on both charts.
    EXPECT_EQ(charts[0].DisplayScale, 1'000'000);
    EXPECT_EQ(charts[1].DisplayScale, 200'000);
    for (const TS57MapInfo& chart : charts) EXPECT_TRUE(chart.AlwaysDisplay && chart.MaxScale == 2000);

    const auto deleteFirst = [](QDialog& dialog) {
        Child<QTreeWidget>(dialog, "ListView").topLevelItem(0)->setSelected(true);
        Press(dialog, "DeleteCharts");
    };
    // The same deletion is cancelled first and accepted second. Cancel must keep both charts; OK
    // removes the coarse one and leaves fine.000.
    user.Reject("S57EditDialog", deleteFirst).Accept("S57EditDialog", deleteFirst);
    EXPECT_FALSE(edit());
    EXPECT_EQ(ChartsOf(record).size(), 2);
    EXPECT_TRUE(edit());
    EXPECT_EQ(ChartsOf(record).at(0).FileName, HomePath("fine.000"));

    // OK without a change is OK all the same, and leaves the record as it was.
    const TCvnMapInfo before = record;
    user.Accept("S57EditDialog");
    EXPECT_TRUE(edit());
    EXPECT_EQ(record.WriteRecord(), before.WriteRecord());
}

TEST(EncCollection, FollowsItsCellsToANewFolder) {
    TS57 engine;
    engine.AddChartFile(WriteCell("old/a/a.000"), false);
    engine.AddChartFile(WriteCell("old/b/b.000", 10'000), false);
    TCvnMapInfo record;
    StoreEncCollection(engine, record);
    EXPECT_EQ(record.Scale, 10'000) << "that of its most detailed cell";
    ASSERT_TRUE(QDir().rename(HomePath("old"), HomePath("new")));
    // Only the first cell's new place is given. The second is found from where it lay beside the
    // first: old/a to old/b becomes new/a to new/b.
    record.FileName = HomePath("new/a/a.000");
    EXPECT_EQ(ChartsOf(record).at(1).FileName, HomePath("new/b/b.000"));
}

TEST(EncQueryWindow, OpensOnlyFilesBesideTheObjectsOwnChart) {
    WriteHomeFile("a/note.txt", "wrong chart");
    WriteHomeFile("b/note.txt", "right chart");
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(HomePath("b/view.tif")));
    // The link itself lies in the right folder, but its target lies in the other chart's folder.
    QFile::link(HomePath("a/note.txt"), HomePath("b/link.txt"));
    // One row for each outcome: a text and a picture whose names differ from the files in case, a
    // path that climbs out of the folder, a link that leads out of it, and a value of 250
    // characters that names no file.
    const QStringList lines{"Textual description = NOTE.TXT", "Pictorial representation = VIEW.TIF",
                            "Textual description = ../a/note.txt", "Textual description = link.txt",
                            "Information = " + QString("long ").repeated(50)};
    TS57QueryForm form(nullptr);
    form.show();
    form.SetObjects({{.Caption = HomePath("a/a.000"), .Children = {{"Chart Info"}}},
                     {.Caption = HomePath("b/b.000"), .Children = {{"Bridge", lines}, {"Chart Info"}}}});
    auto& tree = Child<QTreeWidget>(form, "TreeView");
    // The second chart's bridge is selected, so files are looked for in folder b, although folder
    // a also has a note.txt.
    tree.setCurrentItem(tree.topLevelItem(1)->child(0));
    TDialogScript user;
    user.Reject("ShowFileForm",
                [](QDialog& viewer) {
                    EXPECT_EQ(Child<QTextEdit>(viewer, "Memo").toPlainText(), "right chart");
                    EXPECT_EQ(viewer.windowTitle(), "Corvane Chart File - note.txt");
                })
        .Reject("ShowFileForm",
                [](QDialog& viewer) {
                    EXPECT_EQ(Child<QLabel>(viewer, "Picture").width(), 30);
                    EXPECT_EQ(viewer.windowTitle(), GetAppProfile().GetApplicationTitle() + " - view.tif");
                })
        .Message("holds no file")
        .Message("holds no file");
    auto& list = Child<QListWidget>(form, "AttributeList");
    // Rows 0 and 1 use up the two viewers and rows 2 and 3 the two messages. Row 4 opens nothing;
    // its long text goes to the memo, which must stay hidden until then.
    for (int row = 0; row < lines.size(); ++row) {
        EXPECT_FALSE(Child<QWidget>(form, "ValueMemo").isVisible());
        emit list.itemClicked(list.item(row));
        Settle();
    }
    EXPECT_TRUE(Child<QWidget>(form, "ValueMemo").isVisible());
}

// A picture larger than the screen is fitted, and only then has a maximise button, which shows it at full size.
TEST(EncQueryWindow, OnlyAPictureFittedToTheScreenCanBeMaximised) {
    WriteHomeFile("b/note.txt", "a note");
    // Larger than the free screen both ways, whatever screen the test runs on.
    const QSize large = QGuiApplication::primaryScreen()->availableSize() + QSize(400, 300);
    for (const auto& [name, size] : {std::pair{"small.png", QSize(30, 20)}, std::pair{"large.png", large}}) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(HomePath(QString("b/") + name)));
    }
    const QStringList lines{"Textual description = NOTE.TXT", "Pictorial representation = SMALL.PNG",
                            "Pictorial representation = LARGE.PNG"};
    TS57QueryForm form(nullptr);
    form.show();
    form.SetObjects({{.Caption = HomePath("b/b.000"), .Children = {{"Bridge", lines}, {"Chart Info"}}}});
    auto& tree = Child<QTreeWidget>(form, "TreeView");
    tree.setCurrentItem(tree.topLevelItem(0)->child(0));
    const auto maximisable = [](const QDialog& viewer) {
        return viewer.windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
    };
    TDialogScript user;
    user.Reject("ShowFileForm", [&](QDialog& viewer) { EXPECT_FALSE(maximisable(viewer)) << "a note"; })
        .Reject("ShowFileForm", [&](QDialog& viewer) { EXPECT_FALSE(maximisable(viewer)) << "a small picture"; })
        .Reject("ShowFileForm", [&](QDialog& viewer) {
            EXPECT_TRUE(maximisable(viewer));
            const auto& picture = Child<QLabel>(viewer, "Picture");
            EXPECT_LT(picture.width(), large.width());
            viewer.showMaximized();
            // Full size is expected of the label itself, beyond what the screen can show, and
            // going back to normal must fit the picture again.
            EXPECT_EQ(picture.size(), large);
            viewer.showNormal();
            EXPECT_LT(picture.width(), large.width());
        });
    auto& list = Child<QListWidget>(form, "AttributeList");
    for (int row = 0; row < lines.size(); ++row) {
        emit list.itemClicked(list.item(row));
        Settle();
    }
    // The expectations stand in the handlers, so a viewer that never opened would leave them
    // unchecked without this.
    EXPECT_TRUE(user.Finished());
}

TEST(EncQueryWindow, OpensAfterThePointUnlessThatLeavesTheScreen) {
    QWidget view;
    const QRect room = view.screen()->availableGeometry();
    // The view fills the free part of the screen, so a point near its edge is near the screen's
    // edge too.
    view.setGeometry(room);
    view.show();
    TS57QueryForm form(&view);
    form.show();
    // At its smallest the window fits on either side of the middle, which the assertions below
    // require of the screen.
    form.resize(form.minimumSizeHint());
    const QSize size = form.frameSize();
    constexpr int Gap = 100;
    // This makes the middle cases certain: a point just past half the room, plus the gap and the
    // window, still ends short of the far edge.
    ASSERT_LT(size.width() + Gap, room.width() / 2 - 10);
    ASSERT_LT(size.height() + Gap, room.height() / 2 - 10);
    // Near the view's top left corner there is no room before the point; across the middle the window goes after it;
    // at the bottom right, where after it would leave the screen, before it.
    const std::pair<QPoint, bool> cases[] = {{QPoint(10, 10), false},
                                             {QPoint(size.width() / 2 + 1, size.height() / 2 + 1), false},
                                             {room.bottomRight() / 2 - QPoint(1, 1), false},
                                             {room.bottomRight() / 2 + QPoint(1, 1), false},
                                             {room.bottomRight() * 0.99, true}};
    for (const auto& [pixel, before] : cases) {
        const QPoint point = view.mapToGlobal(pixel);
        // For a window of 300 by 200 and a point at (1000, 700), after it means (1100, 800) and
        // before it means (600, 400). The frame counts in the size, as pos() gives the corner of
        // the frame.
        form.ShowBeside(point);
        const QPoint expected =
            before ? point - QPoint(Gap + size.width(), Gap + size.height()) : point + QPoint(Gap, Gap);
        EXPECT_EQ(form.pos(), expected) << pixel.x() << ", " << pixel.y();
    }
}

TEST(EncCache, ClearingLeavesForeignFiles) {
    const QString cached = EncCacheFileName("cell.000");
    // Two folders of two characters and a name of 28, in upper-case hex digits, is the form that
    // clearing takes for its own. The foreign files each break it: one by its name, the other by a
    // lower-case folder.
    const QString beside = EncCacheFolder() + "0A/1B/" + QString(28, 'C');
    const QStringList foreign{EncCacheFolder() + "0A/1B/notes.txt", EncCacheFolder() + "ab/1B/" + QString(28, 'C')};
    for (const QString& file : foreign + QStringList{cached, beside}) SaveFile(file, "x");
    ClearEncCache();
    // Folders left empty go as well; these two stay because each still holds a foreign file.
    EXPECT_EQ(QDir(EncCacheFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"0A", "ab"}));
    EXPECT_FALSE(QFile::exists(beside));
    for (const QString& file : foreign) EXPECT_TRUE(QFile::exists(file));
}

TEST(EncDebugFile, HoldsTheChartsAndNoSecrets) {
    TS57 engine;
    engine.AddChartFile(WriteCell("ENC_ROOT/a/XX5TEST1.000"), false);
    WriteHomeFile("ENC_ROOT/b/XX4TEST1.001", "another band");
    // This cell lies in the same folder but has another name, so it must stay out of the archive.
    // The one from folder b shares the name but for its band digit and goes in.
    WriteHomeFile("ENC_ROOT/a/XX5OTHER.000", "another cell");
    AppSettings("Exchange").WriteString("User", "skipper");
    AppSettings("Exchange").WriteString("Password", "hunter2");
    EncDebugVector.Set(QString(16, '0'));
    CreateEncDebugFile(HomePath("x.ced"), engine, {"Harbour", {}, 2.5});

    QByteArray plain =
        BlowfishDecryptTextKey(ReadWholeFile(HomePath("x.ced")), QByteArray::fromHex(EncDebugKey.Get().toLatin1()));
    // The last byte tells how many bytes of padding end the text: a final 3 takes off three bytes,
    // itself among them.
    plain.chop(plain.back());
    const TZipReader archive = TZipReader::FromBytes(plain);
    // The chart, its counterpart of the other band, and info.xml.
    EXPECT_EQ(archive.Entries().size(), 3);
    // Entries are kept by full path without the leading slash, which mid(1) drops.
    EXPECT_TRUE(archive.Find(HomePath("ENC_ROOT/b/XX4TEST1.001").mid(1)));
    EXPECT_THAT(archive.Read(archive.Find("info.xml").value()).toStdString(),
                testing::AllOf(HasSubstr("skipper"), HasSubstr("mpp=\"2.5\""), Not(HasSubstr("hunter2"))));
}

}  // namespace
