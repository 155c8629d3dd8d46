#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "core/ui/library_browser.h"

class QPushButton;
class QTreeWidget;

/// One page of a window that exchanges items with another side (a file, a handheld): the user's library, the buttons
/// that copy to the other side, back and delete there, and the other side's list. The window says what the buttons do
/// and fills the list; each row keeps its index in the other side's list as user data.
struct TExchangePage {
    /// The object names and texts that the window gives its page.
    struct TLook {
        QString SheetName;
        QString LibraryTitle;
        QString OtherTitle;
        QString OtherName;
        QString UploadName;
        QString DownloadName;
        QString DeleteName;
        QString ListName;
        QStringList Columns;
        QString UploadTip;
        QString DownloadTip;
        QString DeleteTip;
        QString CopyCaption;
    };

    TLibraryBrowser* Library = nullptr;
    QTreeWidget* List = nullptr;
    QPushButton* Upload = nullptr;
    QPushButton* Download = nullptr;
    QPushButton* Delete = nullptr;
    std::function<void()> UploadItems;
    std::function<void()> DownloadItems;
    std::function<void()> DeleteItems;
    /// Called whenever the selection changes on either side.
    std::function<void()> SelectionChanged;

    /// Builds the sheet round `browser`, which it takes over; the page must outlive it.
    QWidget* Build(TLibraryBrowser* browser, const TLook& look);
    /// The indices of the selected rows, in order.
    std::vector<int> SelectedRows() const;
    /// Each button is enabled when there is something to act on and, for the other side, it can be reached.
    void RefreshButtons(bool reachable = true);
};

/// The indices that the selected rows of a list keep as user data, in order.
std::vector<int> SelectedRowIndices(const QTreeWidget& list);

/// A browser of the library for an exchange, in which nothing is renamed or moved.
TLibraryBrowser* MakeExchangeBrowser(TFolderTree& tree, std::vector<TItemColumn> columns);
