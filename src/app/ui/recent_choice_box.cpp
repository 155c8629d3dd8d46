/*
 * Keeps up to five recently chosen captions in the common settings and shows them above the full
 * list. A choice by the user passes through Choose, which updates the captions, rebuilds the rows
 * and saves at once, without waiting for the OK of a surrounding dialog.
 */
#include "app/ui/recent_choice_box.h"

#include "platform/format.h"
#include "platform/settings.h"

namespace {

constexpr int MostRecent = 5;

// Counts from one and pads to four digits: index 0 gives "0001".
QString ValueName(int index) {
    return FormatInvariant("%4.4d", index + 1);
}

}  // namespace

TRecentChoiceBox::TRecentChoiceBox(QString settingsSection, std::vector<TChoice> choices, QWidget* parent)
    : QComboBox(parent), section_(std::move(settingsSection)), choices_(std::move(choices)) {
    const Settings key = CommonSettings(section_);
    for (int index = 0; index < std::min(key.ReadInt("Count"), MostRecent); ++index) {
        recent_ << key.ReadString(ValueName(index));
    }
    recent_.removeDuplicates();
    setMaxVisibleItems(20);
    Refill();
    connect(this, &QComboBox::activated, this, &TRecentChoiceBox::Choose);
}

void TRecentChoiceBox::SetCode(int code) {
    // Finds the topmost row with the code, which is the recent copy if there is one. An unknown
    // code selects the first row.
    setCurrentIndex(std::max(findData(code), 0));
}

void TRecentChoiceBox::Choose(int index) {
    // The text must be taken before Refill clears the rows. Choosing B from A, B, C gives B, A, B,
    // C and then B, A, C, so the choice lands on row 0, which becomes current as the emptied box
    // is filled.
    recent_.prepend(itemText(index));
    recent_.removeDuplicates();
    recent_ = recent_.mid(0, MostRecent);
    Refill();

    const Settings key = CommonSettings(section_);
    key.WriteInt("Count", recent_.size());
    for (int row = 0; row < recent_.size(); ++row) key.WriteString(ValueName(row), recent_[row]);
}

void TRecentChoiceBox::Refill() {
    clear();
    for (const QString& text : recent_) {
        // A remembered caption that matches no choice, say after a change of language, gets no row
        // but stays in recent_.
        const auto choice = std::ranges::find(choices_, text, &TChoice::Text);
        if (choice != choices_.end()) addItem(text, choice->Code);
    }
    if (count() > 0) insertSeparator(count());
    for (const TChoice& choice : choices_) addItem(choice.Text, choice.Code);
}
