#include "core/ui/help_button.h"

#include "core/ui/button_texts.h"
#include "core/ui/dialog.h"
#include "core/ui/message_box.h"

void AddHelpButton(TDialog& dialog, int helpContext) {
    dialog.Buttons()->addButton(QDialogButtonBox::Help);
    NameStandardButtons(*dialog.Buttons());
    QObject::connect(dialog.Buttons(), &QDialogButtonBox::helpRequested, [helpContext] { ShowHelp(helpContext); });
}
