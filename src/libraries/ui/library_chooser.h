#pragma once

#include "core/library/item_list_model.h"
#include "core/ui/dialog.h"

class TLibraryBrowser;

/// Lets the user pick an item from a library, without changing anything in it: it browses a copy of the library's
/// folders, so that the library's current folder, and what its window shows, stay as they are.
class TLibraryChooser : public TDialog {
public:
    TLibraryChooser(QWidget* parent, const QString& objectName, const QString& title, TFolderTree& library,
                    std::vector<TItemColumn> columns);
    ~TLibraryChooser() override;

    /// Null when no row is selected, which OK allows.
    TItemId SelectedItem() const;
    QString SelectedName() const;

private:
    class TFolderCopy;

    /// A double click closes the dialog only when a row is selected.
    void AcceptSelection();

    TFolderTree& library_;
    std::unique_ptr<TFolderCopy> folders_;
    TLibraryBrowser* browser_;
};
