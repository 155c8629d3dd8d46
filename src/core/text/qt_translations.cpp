#include "core/text/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <algorithm>
#include <array>

namespace {

/// By `Language`, the locales whose Qt translations serve it, best first. Qt names Norwegian by its written form; where
/// Qt has no Bokmål, its Nynorsk is nearer than English, and its Brazilian Portuguese nearer than English for Portugal.
const std::array<QStringList, 12> QtLocaleNames = {
    {{"en"}, {"fr"}, {"de"}, {"sv"}, {"es"}, {"hu"}, {"nb", "nn"}, {"it"}, {"pt", "pt_BR"}, {"hr"}, {"fi"}, {"el"}}};

}  // namespace

bool LoadQtTranslations(Language language) {
    static QPointer<QTranslator> installed;
    delete installed.data();
    auto* application = QCoreApplication::instance();
    if (language == Language::English || !application) return false;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QStringList& names = QtLocaleNames.at(static_cast<std::size_t>(language));
    if (std::ranges::none_of(
            names, [&](const QString& name) { return translator->load(QLocale(name), "qtbase", "_", folder); }))
        return false;
    translator->setParent(application);
    installed = translator.release();
    return QCoreApplication::installTranslator(installed);
}
