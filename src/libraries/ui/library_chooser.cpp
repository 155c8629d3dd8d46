#include "libraries/ui/library_chooser.h"

#include "core/ui/library_browser.h"

TLibraryChooser::TLibraryChooser(QWidget* parent, const QString& objectName, const QString& title, TFolderTree& library,
                                 std::vector<TItemColumn> columns)
    : TDialog(parent, objectName, title) {
    if (const TFolder* current = library.CurrentFolder()) {
        previousFolder_ = current->Path();
        library.SetCurrentFolder(*library.TopFolders().front());
    }
    for (TItemColumn& column : columns) column.SetChecked = {};
    browser_ = Make<TLibraryBrowser>(this, "Browser", library, std::move(columns));
    browser_->RenameItem = {};
    browser_->RenameFolder = {};
    browser_->MoveItems = {};
    browser_->MoveFolder = {};
    browser_->ItemView().setSelectionMode(QAbstractItemView::SingleSelection);
    connect(browser_, &TLibraryBrowser::ItemActivated, this, &TDialog::accept);
    Body()->addWidget(browser_, 1);
    resize(fontMetrics().averageCharWidth() * 90, fontMetrics().height() * 20);
}

TLibraryChooser::~TLibraryChooser() {
    TFolderTree& library = browser_->Tree();
    if (TFolder* folder = library.FindFolder(previousFolder_)) library.SetCurrentFolder(*folder);
}

TItemId TLibraryChooser::SelectedItem() const {
    const std::vector<TItemId> selected = browser_->SelectedIds();
    return selected.empty() ? nullptr : selected.front();
}

QString TLibraryChooser::SelectedName() const {
    return SelectedItem() ? browser_->Tree().NameOf(SelectedItem()) : QString();
}
