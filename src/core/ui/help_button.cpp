/*
 * Stores a help topic as a dynamic property and finds it by climbing the parents, so a page's own
 * topic goes before its window's.
 */
#include "core/ui/help_button.h"

#include "core/ui/button_texts.h"
#include "core/ui/dialog.h"
#include "core/ui/message_box.h"

namespace {

constexpr const char* HelpContextProperty = "cvnHelpContext";

}  // namespace

void AddHelpButton(TDialog& dialog, int helpContext) {
    dialog.Buttons()->addButton(QDialogButtonBox::Help);
    NameStandardButtons(*dialog.Buttons());
    QObject::connect(dialog.Buttons(), &QDialogButtonBox::helpRequested, [helpContext] { ShowHelp(helpContext); });
    SetHelpContext(dialog, helpContext);
}

void SetHelpContext(QWidget& widget, int helpContext) {
    widget.setProperty(HelpContextProperty, helpContext);
}

int HelpContextOf(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        // A property that was not set reads as invalid, so a topic of 0 set on purpose still ends
        // the climb.
        if (const QVariant context = widget->property(HelpContextProperty); context.isValid()) return context.toInt();
    }
    return 0;
}
