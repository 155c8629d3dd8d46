#include "app/startup.h"

#include <QIcon>
#include <QThread>

#include "core/profile/program_folders.h"
#include "core/profile/version.h"
#include "core/text/qt_translations.h"
#include "core/translate.h"
#include "core/ui/message_box.h"
#include "core/ui/theme.h"
#include "editions/editions.h"
#include "places/place_names.h"
#include "platform/component_library.h"
#include "platform/settings.h"

namespace {

Language ChooseLanguage(const QStringList& arguments) {
    for (const char* code : {"de", "en", "es", "fr", "fi", "hu", "it", "no", "sv", "pt", "hr"}) {
        if (arguments.contains(QString('/') + code, Qt::CaseInsensitive)) return LanguageOfCode(code);
    }
    return LanguageOfCode(Settings(R"(SOFTWARE\Corvane\Corvane45)", SettingsScope::Machine).ReadString("Language"));
}

}  // namespace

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
    // After the language and the edition's own texts are set, for the run.
    InitRegionNames();
    InitProgramFolders();
    AddComponentFolder(GetLibFolder());
    ApplyTheme();
}
