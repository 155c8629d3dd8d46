/*
 * Plants traces of an earlier version in the settings and on disk, then checks which libraries are
 * found and which imports the dialog runs. A test writes its settings first, builds the dialog
 * with callbacks from Recording, and queues the answers in a TDialogScript before the call to
 * Execute. The callbacks fill imported_ and status_, which are compared once Execute has returned.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "core/translate.h"
#include "maplibrary/import/ui/previous_version_dialog.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

class PreviousVersion : public ::testing::Test {
protected:
    // Both keys outlive a test body. Left in place, the track folder of one test would break
    // another that expects no earlier data at its start.
    void TearDown() override {
        CommonSettings("Directory").DeleteKey();
        Settings("Software\\Corvane\\Corvane3").DeleteKey();
    }

    /// Records every import that runs.
    TPreviousVersionImports Recording() {
        // Each callback notes its name and the folder it was given, as in "tracks /tmp/x", so a
        // single list shows both the order and the arguments. The callbacks hold this and must not
        // outlive the fixture.
        const auto record = [this](const char* what) {
            return [this, what](const QString& path) { imported_ << QString(what) + ' ' + path; };
        };
        // The entries are matched by position. The fifth takes no path, and it reads the status
        // line while the import runs, because the dialog is gone by the time Execute returns.
        return {record("maps"), record("waypoints"), record("routes"), record("tracks"), [this] {
                    imported_ << "elevations";
                    status_ = ShownStatus();
                }};
    }

    /// The text of the status line, when it stands where it can be seen: over the picture, inside the window.
    static QString ShownStatus() {
        // The callbacks are handed no dialog, so it is looked up as the active modal window. A
        // missing dialog or label gives an empty text, which then fails the comparison in the
        // test.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        const auto* label = dialog ? dialog->findChild<QLabel*>("StatusLabel") : nullptr;
        const auto* logo = dialog ? dialog->findChild<QLabel*>("LogoImage") : nullptr;
        if (!label || !logo || !label->isVisible()) return {};
        // The size of the pixmap is used rather than that of its label, so label space beyond the
        // picture does not count. The status text has to start on the picture and lie wholly
        // inside the window.
        const QRect picture(logo->geometry().topLeft(), logo->pixmap().size());
        return picture.contains(label->geometry().topLeft()) && dialog->rect().contains(label->geometry())
                   ? label->text()
                   : QString();
    }

    QTemporaryDir folder_;
    QStringList imported_;
    QString status_;
};

TEST_F(PreviousVersion, FindsOnlyTheLibrariesThatAreThere) {
    EXPECT_FALSE(HasPreviousVersionData());
    CommonSettings("Directory").WriteString("Track", folder_.path());
    CommonSettings("Directory").WriteString("Maps", folder_.path());
    EXPECT_TRUE(HasPreviousVersionData());
    EXPECT_EQ(GetPreviousTrackFolder(), folder_.path());
    // The folder holds no map index.
    EXPECT_TRUE(GetPreviousMapIndexFile().isEmpty());

    QFile index(folder_.filePath("MAPINDEX.CVN"));
    // Opening for writing creates the file, and it stays empty: its presence alone is enough for
    // the index to be found.
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.close();
    EXPECT_EQ(GetPreviousMapIndexFile(), index.fileName());

    // The default folders lie below the shared program files folder.
    CommonSettings("Directory").DeleteKey();
    ASSERT_TRUE(QDir(folder_.path()).mkpath("Corvane/MapLibrary/Routes"));
    EXPECT_EQ(GetPreviousRouteFolder(folder_.path()), folder_.filePath("Corvane/MapLibrary/Routes"));
    EXPECT_TRUE(GetPreviousRouteFolder().isEmpty());
}

TEST_F(PreviousVersion, DialogImportsTheTickedLibraries) {
    CommonSettings("Directory").WriteString("Track", folder_.path());
    // Only tracks and elevations are given data, so just those two boxes are expected to be ticked
    // below.
    Settings("Software\\Corvane\\Corvane3").Sub("Elevation").WriteInt("Count", 2);
    TImportCvn3Dlg dialog(nullptr, Recording());
    TDialogScript script;
    script.Accept("ImportCvn3Dlg", [](QDialog& shown) {
        EXPECT_FALSE(Child<QCheckBox>(shown, "MapsCheckBox").isEnabled());
        EXPECT_FALSE(Child<QCheckBox>(shown, "RoutesCheckBox").isChecked());
        EXPECT_TRUE(Child<QCheckBox>(shown, "TracksCheckBox").isChecked());
        EXPECT_TRUE(Child<QCheckBox>(shown, "ElevationsCheckBox").isChecked());
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(imported_, (QStringList{"tracks " + folder_.path(), "elevations"}));
    // This text was taken inside the elevation callback, so it proves that the line was visible
    // while that import ran.
    EXPECT_EQ(status_, "Importing Elevation Library");

    imported_.clear();
    TImportCvn3Dlg unticked(nullptr, Recording());
    script.Accept("ImportCvn3Dlg", [](QDialog& shown) {
        Child<QCheckBox>(shown, "TracksCheckBox").setChecked(false);
        Child<QCheckBox>(shown, "ElevationsCheckBox").setChecked(false);
    });
    // Accepting with every box cleared still counts as success; the empty list shows that nothing
    // was imported.
    EXPECT_TRUE(unticked.Execute());
    EXPECT_TRUE(imported_.isEmpty());
}

TEST_F(PreviousVersion, AFailingImportEndsTheOthersAndClosesTheDialog) {
    CommonSettings("Directory").WriteString("Track", folder_.path());
    Settings("Software\\Corvane\\Corvane3").Sub("Elevation").WriteInt("Count", 2);
    // Runs once with the application's own exception type and once with a standard one, since both
    // have to end in a message instead of escaping from Execute.
    for (const bool ours : {true, false}) {
        imported_.clear();
        TPreviousVersionImports imports = Recording();
        // Replaces only the tracks callback. Elevations would still be recorded if the dialog went
        // on after the failure, which is what the empty list rules out.
        imports.Tracks = [ours](const QString&) {
            if (ours) throw ECorvane("The tracks could not be read.");
            throw std::runtime_error("The tracks ran out of memory.");
        };
        TImportCvn3Dlg dialog(nullptr, imports);
        TDialogScript script;
        script.Accept("ImportCvn3Dlg").Message(ours ? "could not be read" : "ran out of memory");
        // A failed import does not turn the result to false; the user learns of it through the
        // message alone.
        EXPECT_TRUE(dialog.Execute());
        EXPECT_TRUE(script.Finished());
        EXPECT_TRUE(imported_.isEmpty()) << "the elevations come after the tracks";
    }
}

TEST_F(PreviousVersion, DialogSaysSoWhenNothingIsFound) {
    TImportCvn3Dlg dialog(nullptr, Recording());
    TDialogScript script;
    script.Reject("ImportCvn3Dlg", [](QDialog& shown) {
        EXPECT_EQ(Child<QLabel>(shown, "Label1").text(),
                  Translate("CVN3LIB00040", "No previous version libraries were found."));
        EXPECT_FALSE(Child<QCheckBox>(shown, "WaypointsCheckBox").isEnabled());
    });
    EXPECT_FALSE(dialog.Execute());
}

}  // namespace
