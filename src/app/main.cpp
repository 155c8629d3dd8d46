/*
 * Prepares the program, runs a one-off job if a switch asks for one, and otherwise settles which
 * process is the running instance before it builds the window. Errors thrown on the way reach
 * ReportErrors in main, whose result decides the exit code.
 */
#include <QFileInfo>

#include "app/file_kinds.h"
#include "app/instance.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "app/ui/about_box.h"
#include "core/profile/app_profile.h"
#include "core/profile/version.h"
#include "core/translate.h"
#include "core/ui/message_box.h"
#include "core/ui/splash_screen.h"
#include "platform/launch.h"
#include "platform/termination.h"

namespace {

bool HasSwitch(const char* name) {
    return QApplication::arguments().mid(1).contains(name, Qt::CaseInsensitive);
}

/// Gives whether the command line asked for one of the jobs after which the program ends.
bool RunErrand() {
    if (HasSwitch("/UNINSTALL")) {
        RemoveFileAssociations();
    } else if (HasSwitch("/BTK")) {
        AssociateFileKind(BikeTrackFiles);
    } else if (HasSwitch("/GRB")) {
        AssociateFileKind(GribFiles);
    } else {
        return false;
    }
    return true;
}

bool BecomeTheInstance(TRunningInstance& instance) {
    // After a restart the old process still holds the lock while it starts this one, so this one
    // waits rather than handing its command line back.
    if (HasSwitch("/Restart") ? instance.ClaimWhenFree() : instance.Claim()) return true;
    // Without the lock the program runs on, but does not listen for requests.
    if (!GetAppProfile().UseSingleInstance()) return true;
    if (TRunningInstance::HandOffCommandLine(QApplication::arguments())) return false;
    // It may have been closing.
    if (instance.Claim()) return true;
    throw ECorvane(Translate("Start.NoAnswer", "Corvane is already running, but does not answer."));
}

void RunMainWindow(TRunningInstance& instance) {
    // Before the splash, which stays on top and would hide the box that waits for the user.
    if (IsOddReleaseBuild() && !HasSwitch("/HIDEBETA")) ShowAbout(nullptr, true);
    auto splash = HasSwitch("/Splash") ? nullptr : ShowSplashScreen();
    TCorvane45Main window;
    window.Start();
    splash.reset();

    const TTerminationWatcher termination([&] { window.EndOnRequest(); });
    QObject::connect(qApp, &QApplication::commitDataRequest, &window.App(), &AppContext::SaveLibraries);
    // Runs from the event loop that exec starts. This start's own files are passed to the window
    // before the requests that Serve replays.
    QTimer::singleShot(0, &window, [&] {
        window.OpenFiles(FilesOf(QApplication::arguments()));
        instance.Serve(window);
    });
    QApplication::exec();
    window.close();
    if (window.RestartRequested()) {
        QStringList switches = QApplication::arguments().mid(1);
        // Files are dropped so that the restart does not open them again: "/Splash" with a map
        // file becomes "/Splash /Restart".
        switches.removeIf([](const QString& argument) { return QFileInfo(argument).isFile(); });
        StartProgram(QApplication::applicationFilePath(), switches << "/Restart");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const TApplication application(argc, argv);
    const bool succeeded = ReportErrors([] {
        PrepareProgram(QApplication::arguments());
        // Comes before the lock is claimed, so a job runs even beside another instance.
        if (RunErrand()) return;
        TRunningInstance instance;
        if (BecomeTheInstance(instance) && GetAppProfile().ConfirmStart()) RunMainWindow(instance);
    });
    return succeeded ? EXIT_SUCCESS : EXIT_FAILURE;
}
