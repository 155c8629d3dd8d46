#include <QAbstractButton>

#include "platform/settings.h"
#include "support/app/journey.h"

TEST_F(Journey, ThePlacesWindowInALanguageOfLongWordsShowsEveryButtonWhole) {
    Settings(R"(SOFTWARE\Corvane\Corvane45)", SettingsScope::Machine).WriteString("Language", "DE");
    Restart();
    Run("PoiLookup");
    auto& window = Child<QWidget>(Window(), "PoiLookupWindow");
    ASSERT_TRUE(window.isVisible());
    Screenshot(window, "places_in_german");
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty()) continue;
        EXPECT_GE(button->width(), button->sizeHint().width()) << qPrintable(button->text());
    }
}
