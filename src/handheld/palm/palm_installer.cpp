/*
 * Locates the organiser's install tool from settings and runs it on one file. RunPalmInstaller and
 * IsPalmInstallerAvailable both search afresh through FindPalmInstaller, so no path is remembered
 * between calls, and an empty path stands for "not found" throughout.
 */
#include "handheld/palm/palm_installer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "core/translate.h"
#include "platform/paths.h"
#include "platform/settings.h"

namespace {

/// The tool's name on the organiser's desktop; a build for this system may go without the extension.
const QStringList ToolNames{"instapp.exe", "instapp"};

QString ToolIn(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return {};
    for (const QString& name : ToolNames) {
        if (const auto path = FindPath(WithTrailingSlash(folder) + name); path && QFileInfo(*path).isFile()) {
            return *path;
        }
    }
    return {};
}

}  // namespace

QString FindPalmInstaller() {
    QString folder = Settings("Software\\U.S. Robotics\\Pilot Desktop").Sub("Core").ReadString("DesktopPath");
    // The application path is consulted when the desktop path is empty, not when that folder lacks
    // the tool. Without a "Path" value the search ends here; a value that is present but empty
    // leads on to the Palm folder under the program files.
    if (folder.isEmpty()) {
        const Settings appPath("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\palm.exe",
                               SettingsScope::Machine);
        const std::optional<QString> path = appPath.Find("Path");
        if (!path) return {};
        folder = *path;
    }
    if (folder.isEmpty()) {
        const auto programs =
            Settings("Software\\Microsoft\\Windows\\CurrentVersion", SettingsScope::Machine).Find("ProgramFilesDir");
        // From here `folder` holds the tool's full path, not a folder, and is returned as it is.
        if (programs && !programs->isEmpty()) folder = ToolIn(WithTrailingSlash(*programs) + "Palm");
        if (!folder.isEmpty()) return folder;
    }
    return ToolIn(folder);
}

bool IsPalmInstallerAvailable() {
    return !FindPalmInstaller().isEmpty();
}

void RunPalmInstaller(const QString& file) {
    const QString tool = FindPalmInstaller();
    if (tool.isEmpty()) throw EPalmError(Translate("Palm.NoInstaller", "Palm application installer not found"));
    QProcess process;
    process.setProgram(tool);
    process.setArguments({QFileInfo(file).absoluteFilePath()});
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    // The wait has no time limit and blocks the calling thread until the tool ends.
    if (!process.waitForStarted() || !process.waitForFinished(-1)) {
        throw EPalmError(Translate("Palm.InstallerFailed", "The Palm application installer could not be run: %1")
                             .arg(process.errorString()));
    }
    // A crash counts as a failure too, whatever the exit code says.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        throw EPalmError(Translate("Palm.InstallerRefused", "The Palm application installer ended with code %1.")
                             .arg(process.exitCode()));
    }
}
