/*
 * Puts the merge-or-replace question in a dialog whose two added buttons each store their answer
 * and accept, so that `AskReplace` can turn the outcome into true, false or nothing.
 */
#include "receivers/lowrance/ui/merge_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "core/translate.h"

TLowMergeDlg::TLowMergeDlg(QWidget* parent)
    : TDialog(parent, "LowMergeDlg", Translate("G07210", "Merge/Replace Waypoints"), QDialogButtonBox::Cancel) {
    auto* text = Make<QLabel>(this, "QuestionLabel",
                              Translate("G07220",
                                        "Would you like to merge the new waypoints with the existing GPS "
                                        "waypoints, or replace them?"));
    text->setWordWrap(true);
    Body()->insertWidget(0, text);
    for (const auto& [name, caption, replace] : {std::tuple{"MergeButton", Translate("G07230", "&Merge"), false},
                                                 std::tuple{"ReplaceButton", Translate("G07240", "&Replace"), true}}) {
        // The flag is captured by value, since the loop's tuple is gone by the time of a click.
        auto* button = MakeButton(this, name, caption, [this, replace = replace] {
            replace_ = replace;
            QDialog::accept();
        });
        // `ActionRole` makes the button box emit neither accepted nor rejected, so the handler
        // closes the dialog itself.
        Buttons()->addButton(button, QDialogButtonBox::ActionRole);
    }
}

std::optional<bool> TLowMergeDlg::AskReplace() {
    TLowMergeDlg dialog(QApplication::activeWindow());
    // Merge gives an optional holding false, cancel an empty one: callers must test for a value
    // first.
    return dialog.Execute() ? std::optional(dialog.Replace()) : std::nullopt;
}
