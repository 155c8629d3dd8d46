#include "app/startup.h"

#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>
#include <QThread>

#include "app/features/display_modes.h"
#include "core/profile/program_folders.h"
#include "core/profile/version.h"
#include "core/text/qt_translations.h"
#include "core/translate.h"
#include "core/ui/message_box.h"
#include "core/ui/theme.h"
#include "core/units/display_settings.h"
#include "editions/editions.h"
#include "places/place_names.h"
#include "platform/component_library.h"
#include "platform/desktop_entries.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"

namespace {

Language ChooseLanguage(const QStringList& arguments) {
    for (const char* code : {"de", "en", "es", "fr", "fi", "hu", "it", "no", "sv", "pt", "hr"}) {
        if (arguments.contains(QString('/') + code, Qt::CaseInsensitive)) return LanguageOfCode(code);
    }
    return LanguageOfCode(Settings(R"(SOFTWARE\Corvane\Corvane45)", SettingsScope::Machine).ReadString("Language"));
}

/// Where a shortcut file is named for what it shows: a bare name, with no folder in it.
std::optional<QString> ShortcutPath(const QString& folder, const QString& name) {
    if (name.isEmpty() || name.contains('/')) return std::nullopt;
    return JoinInside(folder, name + ".desktop");
}

bool StartsThisProgram(const QByteArray& entry) {
    return DesktopEntryProgram(entry) == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}

}  // namespace

void RenameShortcutInFolder(const QString& folder, const QString& oldName, const QString& newName) {
    if (folder.isEmpty() || oldName == newName) return;
    const auto oldPath = ShortcutPath(folder, oldName);
    const auto newPath = ShortcutPath(folder, newName);
    if (!oldPath || !newPath || !QFileInfo(*oldPath).isFile() || QFileInfo(*newPath).exists() ||
        !QFileInfo(folder).isWritable()) {
        return;
    }
    try {
        constexpr qint64 longestEntry = 1 << 20;  // bytes; an entry is a few lines
        const QByteArray entry = ReadWholeFile(*oldPath, longestEntry);
        if (!StartsThisProgram(entry)) return;
        SaveFile(*newPath, RenamedDesktopEntry(entry, oldName, newName));
        // A launcher on the desktop starts only while it may be executed.
        QFile::setPermissions(*newPath, QFile::permissions(*oldPath));
        QFile::remove(*oldPath);
    } catch (const EFileError&) {
        // The shortcut keeps its old name, and still starts the program.
    }
}

void RenameProgramShortcuts(const QString& oldName, const QString& newName) {
    RenameShortcutInFolder(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), oldName, newName);
    // The user's applications first, then the system's, which a user can seldom write.
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        RenameShortcutInFolder(folder, oldName, newName);
    }
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception&) {
        // Not from here: the event may be a paint event, or belong to another thread. One box at a time, so that a
        // fault that repeats does not bury the user.
        static std::atomic<bool> reporting = false;
        if (reporting.exchange(true)) return false;
        const auto report = [error = std::current_exception()] {
            ReportErrors([&] { std::rethrow_exception(error); });
            reporting = false;
        };
        QMetaObject::invokeMethod(this, report, Qt::QueuedConnection);
        return false;
    }
}

void PrepareProgram(const QStringList& arguments) {
    QApplication::setApplicationName("Corvane45");
    QApplication::setApplicationVersion(GetProgramVersion());
    // That of the installed desktop entry, through which the desktop names the program's windows and finds its icon.
    QGuiApplication::setDesktopFileName("corvane45");
    QApplication::setWindowIcon(QIcon(":/application/corvane45.svg"));
    const Language language = ChooseLanguage(arguments);
    SetLanguage(language);
    LoadQtTranslations(language);
    SetAppProfile(CreateAppProfile(arguments));
    RenameProgramShortcuts(TAppProfile::DefaultApplicationTitle, GetAppProfile().GetApplicationTitle());
    // After the language and the edition's own texts are set, for the run.
    InitRegionNames();
    InitProgramFolders();
    StoreDefaultDepthUnits();
    AddComponentFolder(GetLibFolder());
    RestoreDisplayMode();
    ApplyTheme();
}
