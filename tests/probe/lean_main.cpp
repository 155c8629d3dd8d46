#include <unistd.h>

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "core/profile/app_profile.h"
#include "core/profile/program_folders.h"
#include "core/text/qt_translations.h"
#include "core/translate.h"
#include "editions/editions.h"
#include "platform/component_library.h"
#include "platform/settings.h"
#include "probe/probe.h"

namespace {

/// The whole probe beside this one, run in this process with the same arguments, for a call that this one cannot take.
[[noreturn]] void RunWholeProbe(char** argv) {
    std::error_code error;
    const std::filesystem::path whole =
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "cvn-probe-app";
    execv(whole.c_str(), argv);
    std::cerr << "Cannot run " << whole.string() << ": " << std::strerror(errno) << '\n';
    std::_Exit(127);
}

/// What the program sets up before its first window, without the window's look: the same edition, language, settings
/// and folders, so that a command reads and writes what it would in the program.
void PrepareWithoutWindows(const QStringList& arguments) {
    QCoreApplication::setApplicationName("Corvane45");
    const Language language =
        LanguageOfCode(Settings(R"(SOFTWARE\Corvane\Corvane45)", SettingsScope::Machine).ReadString("Language"));
    SetLanguage(language);
    LoadQtTranslations(language);
    SetAppProfile(CreateAppProfile({arguments.front()}));
    InitProgramFolders();
    AddComponentFolder(GetLibFolder());
}

}  // namespace

// The commands that need none of the windows, linked only against the libraries that they use, so that they do not
// pay for loading the rest; cvn-probe runs it for them.
int main(int argc, char** argv) {
    QStringList arguments;
    for (int at = 0; at < argc; ++at) arguments << QString::fromLocal8Bit(argv[at]);
    if (!HoldsCommand(arguments)) RunWholeProbe(argv);
    PrepareStreams();
    const QCoreApplication application(argc, argv);
    return RunCommand(PrepareWithoutWindows);
}
