#include "core/text/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace {

/// By `Language`; Qt names Norwegian by its written form, Bokmål.
const QStringList QtLocaleNames = {"en", "fr", "de", "sv", "es", "hu", "nb", "it", "pt", "hr", "fi", "el"};

}  // namespace

bool LoadQtTranslations(Language language) {
    static QPointer<QTranslator> installed;
    delete installed.data();
    auto* application = QCoreApplication::instance();
    if (language == Language::English || !application) return false;
    auto translator = std::make_unique<QTranslator>();
    const QLocale locale(QtLocaleNames[static_cast<int>(language)]);
    if (!translator->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    translator->setParent(application);
    installed = translator.release();
    return QCoreApplication::installTranslator(installed);
}
