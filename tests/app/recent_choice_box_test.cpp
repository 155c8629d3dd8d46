/*
 * Checks a combo box that lists its last chosen entries above a separator and the full list,
 * newest first, at most five and without repeats, and keeps them for the next box of the same
 * name.
 */
#include "app/ui/recent_choice_box.h"

#include "support/test_support.h"

namespace {

std::vector<TRecentChoiceBox::TChoice> Formats() {
    std::vector<TRecentChoiceBox::TChoice> choices;
    for (int code = 0; code < 8; ++code) choices.push_back({QString("Format %1").arg(code), code});
    return choices;
}

/// The texts above the separator, most recent first.
QStringList RecentOf(const TRecentChoiceBox& box) {
    QStringList recent;
    for (int row = 0; row < box.count(); ++row) {
        // The separator is the row with an empty text; with no such row nothing is recent.
        if (box.itemText(row).isEmpty()) return recent;
        recent << box.itemText(row);
    }
    return {};
}

void Choose(TRecentChoiceBox& box, int code) {
    const int row = box.findData(code);
    ASSERT_GE(row, 0);
    box.setCurrentIndex(row);
    // setCurrentIndex does not emit activated, which stands for the user's own choice.
    emit box.activated(row);
}

TEST(RecentChoiceBox, KeepsTheFiveLastChosenAndNoneTwice) {
    {
        TRecentChoiceBox box("Recent Test", Formats(), nullptr);
        EXPECT_TRUE(RecentOf(box).isEmpty());
        for (int code = 1; code <= 6; ++code) Choose(box, code);
        EXPECT_EQ(RecentOf(box), QStringList({"Format 6", "Format 5", "Format 4", "Format 3", "Format 2"}));
        EXPECT_EQ(box.Code(), 6);

        // A recent entry only moves up.
        Choose(box, 3);
        EXPECT_EQ(RecentOf(box), QStringList({"Format 3", "Format 6", "Format 5", "Format 4", "Format 2"}));
        EXPECT_EQ(box.Code(), 3);
        // Five recent entries, the separator and the eight formats.
        EXPECT_EQ(box.count(), 5 + 1 + 8);
    }
    const TRecentChoiceBox again("Recent Test", Formats(), nullptr);
    EXPECT_EQ(RecentOf(again), QStringList({"Format 3", "Format 6", "Format 5", "Format 4", "Format 2"}));
}

}  // namespace
