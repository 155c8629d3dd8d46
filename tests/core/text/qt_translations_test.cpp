#include "core/text/qt_translations.h"

#include <QCoreApplication>

#include "support/test_support.h"

namespace {

QString CancelButton() {
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

}  // namespace

TEST(QtTranslations, StandardButtonsFollowTheChosenLanguage) {
    EXPECT_TRUE(LoadQtTranslations(Language::French));
    const QString french = CancelButton();
    EXPECT_TRUE(LoadQtTranslations(Language::German));
    const QString german = CancelButton();
    EXPECT_FALSE(LoadQtTranslations(Language::English));
    EXPECT_EQ(CancelButton(), "Cancel");
    EXPECT_EQ(french, "Annuler");
    EXPECT_EQ(german, "Abbrechen");
    // Where Qt has no translation for the country, that of the nearest form of the language serves.
    EXPECT_TRUE(LoadQtTranslations(Language::Portuguese));
    EXPECT_EQ(CancelButton(), "Cancelar");
    EXPECT_TRUE(LoadQtTranslations(Language::Norwegian));
    EXPECT_EQ(CancelButton(), "Avbryt");
    // Qt has no Greek of its own; its texts then stay in English rather than in the last language.
    LoadQtTranslations(Language::French);
    EXPECT_FALSE(LoadQtTranslations(Language::Greek));
    EXPECT_EQ(CancelButton(), "Cancel");
}
