#include "core/ui/button_texts.h"

#include <QDialogButtonBox>
#include <QPushButton>

#include "core/translate.h"

namespace {

struct TButtonText {
    QDialogButtonBox::StandardButton Button;
    TText Text;
};

constexpr TButtonText ButtonTexts[] = {
    {QDialogButtonBox::Ok, TText{"Button.Ok", "OK"}},
    {QDialogButtonBox::Cancel, TText{"Button.Cancel", "Cancel"}},
    {QDialogButtonBox::Close, TText{"Button.Close", "Close"}},
    {QDialogButtonBox::Apply, TText{"Button.Apply", "&Apply"}},
    {QDialogButtonBox::Yes, TText{"Button.Yes", "&Yes"}},
    {QDialogButtonBox::YesToAll, TText{"Button.YesToAll", "Yes to &All"}},
    {QDialogButtonBox::No, TText{"Button.No", "&No"}},
    {QDialogButtonBox::NoToAll, TText{"Button.NoToAll", "N&o to All"}},
    {QDialogButtonBox::Abort, TText{"Button.Abort", "&Abort"}},
    {QDialogButtonBox::Retry, TText{"Button.Retry", "&Retry"}},
    {QDialogButtonBox::Ignore, TText{"Button.Ignore", "&Ignore"}},
    {QDialogButtonBox::Help, TText{"Button.Help", "&Help"}},
};

}  // namespace

void NameStandardButtons(QDialogButtonBox& buttons) {
    for (const auto& [which, text] : ButtonTexts) {
        if (QPushButton* button = buttons.button(which)) {
            button->setText(Translate(text));
            button->setIcon({});
            button->setObjectName(QString(text.Key).section('.', 1) + "Button");
        }
    }
}
