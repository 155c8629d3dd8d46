#pragma once

#include "core/library/item_list_model.h"
#include "core/ui/dialog.h"

class TLibraryBrowser;

/// Lets the user pick an item from a library, without changing anything in it.
class TLibraryChooser : public TDialog {
public:
    TLibraryChooser(QWidget* parent, const QString& objectName, const QString& title, TFolderTree& library,
                    std::vector<TItemColumn> columns);
    ~TLibraryChooser() override;

    /// Null when no row is selected, which OK allows.
    TItemId SelectedItem() const;
    QString SelectedName() const;

private:
    /// The library's current folder, which browsing moves and closing puts back.
    QString previousFolder_;
    TLibraryBrowser* browser_;
};
