/*
 * Presents a private copy of a library's folders in a browser and reports the row picked there.
 * The copy shares the items with the library and follows its removals and changes while the dialog
 * is open, but not folders or items added later. Answers are checked against the library itself,
 * not the copy.
 */
#include "libraries/ui/library_chooser.h"

#include "core/ui/library_browser.h"

/// The folders of a library with the items that each holds. An item that leaves the library leaves the copy too.
class TLibraryChooser::TFolderCopy : public TFolderTree {
public:
    explicit TFolderCopy(const TFolderTree& source)
        : TFolderTree({[&source](TItemId id) { return source.NameOf(id); }, [](TItemId, const QString&) {}}) {
        for (const TFolder* folder : source.Folders()) {
            TFolder& copy = FolderOfPath(folder->Path());
            // Hold gives shared ownership, so an item's address stays its own for as long as the
            // copy lists it.
            for (std::shared_ptr<void>& item : source.Hold(folder->ItemIds())) AddItem(copy, std::move(item));
        }
        connect(&source, &TFolderTree::ItemRemoving, this, [this](TItemId id) { RemoveItem(id); });
        connect(&source, &TFolderTree::ItemChanged, this, [this](TItemId id) { NotifyItemChanged(id); });
    }
};

TLibraryChooser::TLibraryChooser(QWidget* parent, const QString& objectName, const QString& title, TFolderTree& library,
                                 std::vector<TItemColumn> columns)
    : TDialog(parent, objectName, title), library_(library), folders_(std::make_unique<TFolderCopy>(library)) {
    // This sets the current folder of the copy alone; an empty library leaves it without one.
    if (!folders_->TopFolders().empty()) folders_->SetCurrentFolder(*folders_->TopFolders().front());
    // The items are the library's own, so a check box that could be set here would change them.
    // Emptying the renaming and moving callbacks below serves the same end.
    for (TItemColumn& column : columns) column.SetChecked = {};
    browser_ = Make<TLibraryBrowser>(this, "Browser", *folders_, std::move(columns));
    browser_->RenameItem = {};
    browser_->RenameFolder = {};
    browser_->MoveItems = {};
    browser_->MoveFolder = {};
    browser_->ItemView().setSelectionMode(QAbstractItemView::SingleSelection);
    browser_->OpenTopFolders();
    connect(browser_, &TLibraryBrowser::ItemActivated, this, &TLibraryChooser::AcceptSelection);
    connect(&browser_->FolderView(), &QTreeView::doubleClicked, this, &TLibraryChooser::AcceptSelection);
    Body()->addWidget(browser_, 1);
    resize(fontMetrics().averageCharWidth() * 90, fontMetrics().height() * 20);
}

// The browser goes first, for it looks at the copy until it is gone.
TLibraryChooser::~TLibraryChooser() {
    // Left to the QWidget base, the browser would be deleted after the members, and so after
    // `folders_`.
    delete browser_;
}

void TLibraryChooser::AcceptSelection() {
    if (SelectedItem()) accept();
}

TItemId TLibraryChooser::SelectedItem() const {
    const std::vector<TItemId> selected = browser_->SelectedIds();
    return selected.empty() || !library_.FolderOf(selected.front()) ? nullptr : selected.front();
}

QString TLibraryChooser::SelectedName() const {
    return SelectedItem() ? library_.NameOf(SelectedItem()) : QString();
}
