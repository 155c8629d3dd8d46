#include "maplibrary/import/ui/import_dialog_layout.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/translate.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"

void LayOutImportDialog(QDialog& dialog, QWidget& body, std::initializer_list<QWidget*> leftButtons, int helpContext) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    buttons->button(QDialogButtonBox::Ok)->setText(Translate("G00120", "&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Translate("G00130", "&Cancel"));
    buttons->button(QDialogButtonBox::Help)->setText(Translate("G00140", "&Help..."));
    buttons->button(QDialogButtonBox::Help)->setObjectName("HelpButton");
    auto* bottom = new QHBoxLayout;
    for (QWidget* button : leftButtons) bottom->addWidget(button);
    bottom->addStretch();
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(&body, 1);
    layout->addLayout(bottom);

    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, &dialog, [helpContext] { ShowHelp(helpContext); });
    SetHelpContext(dialog, helpContext);
}
