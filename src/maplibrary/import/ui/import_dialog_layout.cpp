/*
 * Builds the parts that the folder-listing import dialogs share. MakeFolderListing puts the tree
 * and the list into a splitter, and the dialog passes that Body on to LayOutImportDialog, which
 * sets it above the row of buttons. The pointers in TFolderListing own nothing: the widgets belong
 * to the dialog through their Qt parents.
 */
#include "maplibrary/import/ui/import_dialog_layout.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/translate.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "maplibrary/import/ui/disk_folder_tree.h"

TFolderListing MakeFolderListing(QDialog& dialog, const QString& listName, int fileColumnWidth) {
    TFolderListing listing;
    listing.Tree = new TDiskFolderTree(&dialog);
    listing.List = new QTreeWidget(&dialog);
    listing.List->setObjectName(listName);
    listing.List->setHeaderLabels({Translate("G06190", "File"), Translate("G06200", "Map Name")});
    listing.List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listing.List->setRootIsDecorated(false);
    listing.List->header()->resizeSection(0, fileColumnWidth);
    auto* splitter = new QSplitter(&dialog);
    splitter->addWidget(listing.Tree);
    splitter->addWidget(listing.List);
    // Index 1 is the list: the width that a larger dialog gains goes to it, as the tree keeps its
    // stretch of 0.
    splitter->setStretchFactor(1, 2);
    listing.Body = splitter;
    return listing;
}

void LayOutImportDialog(QDialog& dialog, QWidget& body, std::initializer_list<QWidget*> leftButtons, int helpContext) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    buttons->button(QDialogButtonBox::Ok)->setText(Translate("G00120", "&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Translate("G00130", "&Cancel"));
    buttons->button(QDialogButtonBox::Help)->setText(Translate("G00140", "&Help..."));
    buttons->button(QDialogButtonBox::Help)->setObjectName("HelpButton");
    auto* bottom = new QHBoxLayout;
    // The layout set on the dialog makes these widgets its children, so a button may come without
    // a parent.
    for (QWidget* button : leftButtons) bottom->addWidget(button);
    bottom->addStretch();
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(&body, 1);
    layout->addLayout(bottom);

    // accept is virtual: OK reaches the dialog's own override, which gathers the selection before
    // it closes.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, &dialog, [helpContext] { ShowHelp(helpContext); });
    SetHelpContext(dialog, helpContext);
}
