/*
 * Starts the program in a language with long words and checks that nothing is cut off. Speak
 * stores the language and restarts, so a test calls it before it opens the window that it
 * measures. Widths are then held against the size hints that Qt derives from the translated text.
 */
#include <QAbstractButton>
#include <QLabel>

#include "platform/settings.h"
#include "support/app/journey.h"

namespace {

class LongTexts : public Journey {
protected:
    void Speak(const char* language) {
        Settings(R"(SOFTWARE\Corvane\Corvane45)", SettingsScope::Machine).WriteString("Language", language);
        Restart();
    }
};

/// On one line, or wrapped onto as many as it needs.
bool ShowsWhole(const QLabel& label) {
    return label.width() >= label.sizeHint().width() ||
           (label.wordWrap() && label.height() >= label.heightForWidth(label.width()));
}

}  // namespace

TEST_F(LongTexts, ThePlacesWindowInGermanShowsEveryButtonWhole) {
    Speak("DE");
    Run("PoiLookup");
    auto& window = Child<QWidget>(Window(), "PoiLookupWindow");
    ASSERT_TRUE(window.isVisible());
    Screenshot(window, "places_in_german");
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        // A hidden button need not have been laid out, so its width would prove nothing.
        if (!button->isVisible() || button->text().isEmpty()) continue;
        EXPECT_GE(button->width(), button->sizeHint().width()) << qPrintable(button->text());
    }
}

TEST_F(LongTexts, TheOnlineServicesInHungarianShowTheirTitleWhole) {
    Speak("HU");
    // Set by the handler, so that a dialog that did not open fails the test.
    bool seen = false;
    User.Reject("MarrowbyInfoDialog", [&](QDialog& dialog) {
        seen = true;
        Screenshot(dialog, "online_services_in_hungarian");
        EXPECT_TRUE(ShowsWhole(Child<QLabel>(dialog, "Label1")));
    });
    Run("ManageOnlineServices");
    EXPECT_TRUE(seen);
}
