#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "core/ui/library_browser.h"
#include "exchange/usr/usr_file.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "support/app/journey.h"

namespace {

/// Return as the user types it: to the control that has the focus.
void PressReturn(QWidget& window) {
    QWidget* focus = window.focusWidget();
    QTest::keyClick(focus ? focus : &window, Qt::Key_Return);
}

}  // namespace

TEST_F(Journey, ReturnInTheLowranceWindowOfAnImportLeavesTheFileAsItWas) {
    TUsrContents contents;
    contents.Waypoints = {{.Name = "Izvir", .Location = {45.75, 14.33}}, {.Name = "Most", .Location = {45.76, 14.35}}};
    const QString path = WriteHomeFile("device.usr", WriteUsrFile(contents));
    const QByteArray original = ReadWholeFile(path);

    // Return saves, as the window's default button: it asks before it replaces the file, and Return there keeps it;
    // the window stays open with what the user did in it.
    for (const bool byReturn : {true, false}) {
        SCOPED_TRACE(byReturn ? "Return" : "Save clicked");
        User.Files({path})
            .Handle("LowranceExchangeForm",
                    [&](QDialog& window) {
                        EXPECT_EQ(Child<QTreeWidget>(window, "LowranceWaypointsListView").topLevelItemCount(), 2);
                        EXPECT_TRUE(Child<QPushButton>(window, "SaveButton").isDefault());
                        if (byReturn) {
                            PressReturn(window);
                        } else {
                            Press(window, "SaveButton");
                        }
                        EXPECT_TRUE(window.isVisible()) << "the user kept the file: the window stays open";
                        if (window.isVisible()) window.reject();
                    })
            .Handle("MessageBox", [](QDialog& question) {
                auto* box = qobject_cast<QMessageBox*>(&question);
                EXPECT_TRUE(box && box->text().contains("Replace existing file?"));
                PressReturn(question);
                if (question.isVisible()) question.reject();
            });
        Run("ImportData");
        EXPECT_TRUE(User.Finished());
        EXPECT_EQ(ReadWholeFile(path), original);
    }
}

// A plotter numbers its waypoints itself and stores a second count in each track's header. A file of its own, saved
// after one waypoint more was copied in, keeps both for what was there; the new waypoint takes a free number.
TEST_F(Journey, SavingALowranceFileOfAnotherWriterKeepsItsWaypointNumbersAndTrackHeaders) {
    const auto waypoint = [](ByteWriter& out, std::uint16_t number, const char* name, double latitude) {
        out.U16(number).I32(LatitudeToLowranceY(latitude)).I32(LongitudeToLowranceX(14)).I32(0).Text32(name);
        out.Text32("").U32(0).I32(FirstUsrSymbol).U8(0).U8(0);
    };
    ByteWriter track;
    track.U16(1).Text32("WALK").U8(255).U16(2).U16(500).U16(2);
    for (const auto& [latitude, continues] : {std::pair{46.2, 0}, {46.3, 255}}) {
        track.I32(LatitudeToLowranceY(latitude)).I32(LongitudeToLowranceX(14.2)).U8(continues);
    }
    ByteWriter out;
    out.I32(2).U16(2);
    waypoint(out, 7, "HUT", 46.0);
    waypoint(out, 0, "PASS", 46.1);
    out.U16(0).U16(0);
    const QString path = WriteHomeFile("plotter.usr", out.Data() + track.Data());
    App().Get<TWaypointLibrary>().AddWaypointAt({46.4, 14.4}).SetName("LAKE");

    User.Files({path})
        .Handle("LowranceExchangeForm",
                [](QDialog& window) {
                    ASSERT_EQ(Child<QTreeWidget>(window, "LowranceWaypointsListView").topLevelItemCount(), 2);
                    for (auto* browser : window.findChildren<TLibraryBrowser*>()) {
                        if (browser->isVisible()) browser->ItemView().selectAll();
                    }
                    Press(window, "UploadWaypointsButton");
                    Press(window, "SaveButton");
                    if (window.isVisible()) window.reject();
                })
        .Message("Replace existing file?");
    Run("ImportData");
    EXPECT_TRUE(User.Finished());

    TLowranceData saved;
    saved.LoadFromFile(path);
    QStringList numbered;
    for (const TLowranceWP_V3& point : saved.Waypoints) numbered << point.Name + " " + QString::number(point.Number);
    EXPECT_EQ(numbered, QStringList({"HUT 7", "PASS 0", "LAKE 1"}));
    EXPECT_TRUE(ReadWholeFile(path).endsWith(track.Data())) << "the track goes back as it came";
}
