/*
 * Runs the application through its start, its settings windows, its backups and its shutdown. Most
 * tests line up answers for the dialogs first and then run the command that opens them, so the
 * checks inside a handler run while its dialog is open. Where a setting or a library has to
 * survive, the test restarts the application and reads the value again. The last test, and the one
 * about a second start, launch the program as a process of its own.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include "app/backup/library_backup.h"
#include "app/instance.h"
#include "core/profile/app_profile.h"
#include "core/profile/handheld_settings.h"
#include "core/profile/version.h"
#include "core/units/measurement_text.h"
#include "geodesy/datums/datum_registry.h"
#include "geodesy/datums/display_datums.h"
#include "geodesy/text/location_text.h"
#include "geodesy/ui/datum_combo_box.h"
#include "geodesy/ui/plot_point_window.h"
#include "gps/gps_settings.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/files.h"
#include "platform/user_folders.h"
#include "raster/bsb/chart_records.h"
#include "support/app/journey.h"

namespace {

// Picks an entry as a user would. Setting the text of a list that cannot be edited does nothing
// when the entry is missing, which the check catches. Qt emits activated only for a user's choice,
// not for a change made in code, so it is emitted by hand to reach the dialog's handlers.
void Choose(QDialog& dialog, const QString& boxName, const QString& text) {
    auto& box = Child<QComboBox>(dialog, boxName);
    box.setCurrentText(text);
    ASSERT_EQ(box.currentText(), text);
    emit box.activated(box.currentIndex());
}

TEST_F(Journey, PreferencesChangeHowEveryPositionIsWritten) {
    User.Accept("CvnPrefsDlg", [](QDialog& dialog) {
        Choose(dialog, "LocationComboBox", "UTM (user)");
        EXPECT_TRUE(Child<QWidget>(dialog, "UTMDatumComboBox").isEnabled());
        // The datum chosen for it is kept although the list is disabled again before OK.
        const TDatum* european = DatumRegistry().FindDatum("European 1950 (Mean)");
        ASSERT_NE(european, nullptr);
        Child<TDatumComboBox>(dialog, "UTMDatumComboBox").SetDatum(*european);
        Choose(dialog, "LocationComboBox", "MGRS");
        Screenshot(dialog, "preferences");
    });
    Run("Preferences");
    User.Accept("AdvancedWarningDlg", [](QDialog& dialog) { Press(dialog, "SilenceCheckBox"); });
    User.Accept("AdvancedPrefsDlg", [](QDialog& dialog) {
        Choose(dialog, "MGRSComboBox", "31U DQ 4825 1195");
        // Each press flips a box. Only DBT is left among the depth sentences after the restart, so
        // these two presses turn DPT off and DBT on.
        Press(dialog, "DPTCheckBox");
        Press(dialog, "DBTCheckBox");
        // Charts go to the chart engine from the first start on, and the user can keep them from it.
        EXPECT_TRUE(Child<QCheckBox>(dialog, "MapTechCheckBox").isChecked());
        Press(dialog, "MapTechCheckBox");
        Screenshot(dialog, "advanced_preferences");
    });
    Run("AdvancedPreferences");

    Restart();

    // The entry chosen in the list shows the form, not this position: it ends in 1195, the
    // position in 1193. Four digits each way give a grid reference to 10 m.
    EXPECT_EQ(FormatLocation({48.8582, 2.2945}), "31U DQ 4825 1193");
    ASSERT_NE(UserUtmDatum(), nullptr);
    EXPECT_EQ(UserUtmDatum()->Name, DatumRegistry().FindDatum("European 1950 (Mean)")->Name);
    // The mask leaves out the sentences that have nothing to do with depth, so their settings do
    // not affect the result.
    EXPECT_EQ(IntegerToSentenceSet(GpsSentenceMask.Get()) & DepthSentences, NmeaSentence::Dbt);
    EXPECT_FALSE(ChartEngineForBsb.Get());
    User.Reject("AdvancedPrefsDlg").Reject("CvnPrefsDlg", [](QDialog& dialog) {
        const auto& formats = Child<QComboBox>(dialog, "LocationComboBox");
        // The two formats chosen earlier now lead the list, the later choice first.
        EXPECT_EQ(formats.itemText(0) + '/' + formats.itemText(1), "MGRS/UTM (user)");
    });
    Run("AdvancedPreferences");
    Run("Preferences");
}

TEST_F(Journey, AnOpenPositionEntryTakesUpTheNewGrid) {
    Run("PlotPoint");
    const auto& pages = Child<QTabWidget>(App().Get<TPlotPtForm>(), "PageControl");
    // Reads the last tab afresh on each call, so the same window, left open, can be compared
    // before and after the change.
    const auto gridPage = [&] { return pages.tabText(pages.count() - 1); };
    EXPECT_FALSE(gridPage().contains("MGRS"));
    User.Accept("CvnPrefsDlg", [](QDialog& dialog) { Choose(dialog, "LocationComboBox", "MGRS"); });
    Run("Preferences");
    EXPECT_TRUE(gridPage().contains("MGRS")) << gridPage().toStdString();
}

TEST_F(Journey, PreferencesKeepTheHandheldChoiceTheUserStored) {
    // Both values are tried, since a box with a fixed state would still pass for one of them.
    // Accepting the dialog unchanged must also write back the value it was given.
    for (const bool stored : {false, true}) {
        PathAwaySupport.Set(stored);
        User.Accept("CvnPrefsDlg", [stored](QDialog& dialog) {
            EXPECT_EQ(Child<QCheckBox>(dialog, "PathAwayWMCheckBox").isChecked(), stored);
        });
        Run("Preferences");
        EXPECT_EQ(PathAwaySupport.Get(), stored);
    }
}

TEST_F(Journey, TheAboutBoxShowsTheEditionsPictureNameVersionNotesAndLink) {
    // Stored before the panel opens, because the link label is checked for this address further
    // down.
    AppSettings("Online").WriteString("WebAddress", "https://corvane.example/");
    User.Accept("CvnAboutBox", [](QDialog& dialog) {
        Screenshot(dialog, "CvnAboutBox");
        const QString product = GetAppProfile().GetApplicationTitle();
        EXPECT_EQ(dialog.windowTitle(), "About " + product);
        const QPixmap picture = Child<QLabel>(dialog, "LogoImage").pixmap();
        EXPECT_FALSE(picture.isNull());
        // The splash picture is scaled here to the label's size with the same smooth method, so a
        // single pixel can be compared exactly.
        EXPECT_EQ(picture.toImage().pixel(5, 5),
                  SplashPixmap(GetAppProfile().GetSplashResourceName())
                      .scaled(picture.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                      .toImage()
                      .pixel(5, 5));
        // Bold lines: the product large, then the version.
        auto& title = Child<QLabel>(dialog, "TitleLabel");
        auto& version = Child<QLabel>(dialog, "LineLabel");
        EXPECT_EQ(title.text(), product);
        EXPECT_EQ(version.text(), GetProgramVersion());
        EXPECT_TRUE(title.font().bold() && version.font().bold());
        EXPECT_GT(title.font().pointSizeF(), version.font().pointSizeF());
        // The notes are read and never keep the focus; the maker's link and OK close the panel.
        auto& notes = Child<QPlainTextEdit>(dialog, "NotesMemo");
        EXPECT_TRUE(notes.isReadOnly());
        EXPECT_EQ(notes.focusPolicy(), Qt::NoFocus);
        // The text edit returns lines ending in a bare newline, so the profile's line ends are
        // converted before the search.
        EXPECT_THAT(notes.toPlainText().toStdString(),
                    testing::HasSubstr(GetAppProfile().GetAboutText().trimmed().replace("\r\n", "\n").toStdString()));
        EXPECT_THAT(Child<QLabel>(dialog, "CorvaneURLLabel").text().toStdString(),
                    testing::HasSubstr("corvane.example"));
        auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(ok->isVisible());
    });
    Run("About");
    // The checks above run only if the dialog opened; without this line, a command that opened
    // nothing would pass.
    EXPECT_TRUE(User.Finished());
}

TEST_F(Journey, TheSmallWindowsOpen) {
    for (const auto& [command, window] : {std::pair{"DrawingOptions", "CvnDrawDlg"}}) {
        // The name is copied into the handler under a new name, as C++17 does not let a lambda
        // capture a structured binding directly.
        User.Accept(window, [name = window](QDialog& dialog) { Screenshot(dialog, name); });
        Run(command);
    }
    User.Handle("MessageBox", [](QDialog& dialog) {
        auto& box = static_cast<QMessageBox&>(dialog);
        EXPECT_TRUE(box.text().startsWith("No address is set at which to look for updates. Nothing was sent."));
        EXPECT_EQ(box.icon(), QMessageBox::Information) << "a plain notice, not an error";
        box.accept();
    });
    Run("CheckForUpdates");
    EXPECT_TRUE(User.Finished());

    Run("MagneticVariation");
    auto& variation = Child<QWidget>(Window(), "MagVarForm");
    Press(variation, "CalcButton");
    Screenshot(variation, "magnetic_variation");
    EXPECT_TRUE(Child<QLabel>(variation, "VariationLabel").text().endsWith("°"));
    // Copy, from the label's own menu, takes its whole text without a selection.
    auto& result = Child<QLabel>(variation, "VariationLabel");
    // Emptied first, so that text left from before cannot pass for the copied result.
    QApplication::clipboard()->clear();
    ASSERT_EQ(result.contextMenuPolicy(), Qt::ActionsContextMenu);
    result.findChild<QAction*>("CopyAction")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), result.text());
    // Closing only hides this window: the same reference is used again below, and reopening must
    // show it with its results cleared.
    variation.close();
    Run("MagneticVariation");
    ASSERT_TRUE(variation.isVisible());
    for (const char* label : {"LocationLabel", "VariationLabel"}) {
        EXPECT_EQ(Child<QLabel>(variation, label).text(), "") << label << ": no result of before";
        EXPECT_FALSE(Child<QLabel>(variation, label).findChild<QAction*>("CopyAction")->isEnabled()) << label;
    }
}

TEST_F(Journey, ASecondStartHandsItsFileToTheFirst) {
    // The test itself plays the first instance, so the program started below finds the place taken
    // and has to pass its file on.
    TRunningInstance first;
    ASSERT_TRUE(first.Claim());
    first.Serve(Window());
    QString opened;
    App().FileOpeners.Add({".handed"}, [&](const QString& path) { opened = path; });
    // The name has letters outside ASCII and is given without a folder. It must arrive as the full
    // path, resolved against the second process's working directory.
    const QString file = WriteHomeFile("Ελλάς.handed", "");

    QProcess second;
    second.setWorkingDirectory(HomePath());
    second.start(GetExecutableFolder() + "Corvane45", {"/Splash", "Ελλάς.handed", "missing.handed"});
    // The process may end before or after the path arrives, so both are awaited.
    ASSERT_TRUE(WaitUntil([&] { return second.state() == QProcess::NotRunning && !opened.isEmpty(); }));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(opened, file);
}

TEST_F(Journey, ABackupComesBackAtTheNextStartAndTheRestoreCanBeUndone) {
    const TLatLong harbour{60.15, 24.95};
    // Looks up the library on every call, so it still works after a restart. The reference below
    // is used only before the first one.
    const auto names = [&] {
        QStringList found;
        for (const TCvnWP* waypoint : App().Get<TWaypointLibrary>().AllItems()) found << waypoint->Name();
        return found;
    };
    auto& library = App().Get<TWaypointLibrary>();
    library.AddWaypoint(&library.MainFolder(), "Harbour", harbour);
    Restart();
    // The start made it, since there was something to keep.
    ASSERT_TRUE(QFile::exists(GetBackupFolder() + "Backup0.ZIP"));

    // The library now holds only Reef and the backup only Harbour, so the names alone tell which
    // of the two is loaded.
    App().Get<TWaypointLibrary>().DeleteWaypoint(*App().Get<TWaypointLibrary>().AllItems().front());
    App().Get<TWaypointLibrary>().AddWaypoint(&App().Get<TWaypointLibrary>().MainFolder(), "Reef", harbour);
    User.File(GetBackupFolder() + "Backup0.ZIP").Accept("RestoreDlg", [](QDialog& dialog) {
        Child<QCheckBox>(dialog, "TrackCheckBox").setChecked(false);
    });
    Run("RestoreLibraries");
    // The restore takes effect at the next start; until then it has only asked for one.
    EXPECT_TRUE(Window().RestartRequested());
    Restart();
    EXPECT_EQ(names(), QStringList{"Harbour"});

    // What the restore replaced was kept.
    User.File(GetBackupFolder() + "BeforeRestore.ZIP").Accept("RestoreDlg");
    Run("RestoreLibraries");
    Restart();
    EXPECT_EQ(names(), QStringList{"Reef"});
}

TEST_F(Journey, AMainWindowStoredWithItsTitleBarAboveTheScreenOpensInTheMiddleOfIt) {
    // The placement is written while the application is down, so that a closing window cannot
    // store its own over it.
    Quit();
    const Settings placement = AppSettings("Window");
    // With a top of -60 and a height of 400, most of the window would still be on the screen, but
    // not the title bar needed to move it.
    for (const auto& [name, value] : {std::pair{"Left", 100}, {"Top", -60}, {"Width", 600}, {"Height", 400}}) {
        placement.WriteInt(name, value);
    }
    placement.WriteInt("State", 0);
    placement.WriteBool("Maximized", false);
    Start();
    const QRect area = QGuiApplication::screens().front()->availableGeometry();
    EXPECT_EQ(Window().geometry().size(), QSize(600, 400));
    // On a screen area 1000 high that starts at 0, the top comes to (1000 - 400) / 2 = 300.
    EXPECT_EQ(Window().geometry().top(), area.top() + (area.height() - 400) / 2);
}

TEST(Program, ClosesInOrderOnATerminationSignal) {
    QProcess program;
    program.start(GetExecutableFolder() + "Corvane45", {});
    // A message that gets through shows that the program is up and listening. A signal sent
    // earlier could end it before it is ready to close in order.
    ASSERT_TRUE(
        WaitUntil([] { return TRequestChannel::Send(NotifyChannelName, int(InstanceRequest::RefreshDisplays)); }));
    program.terminate();
    ASSERT_TRUE(program.waitForFinished());
    // On Unix, a process killed by an unhandled signal is reported as a crash, so a normal exit
    // shows that the program dealt with the signal itself.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().constData();
    // The other process wrote the settings, so they are read anew before looking for the window's
    // entry.
    Settings::Reload();
    EXPECT_TRUE(AppSettings("Window").Find("Maximized"));
}

}  // namespace
