#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "core/ui/library_browser.h"
#include "core/ui/transfer_errors.h"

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

/// What a copy to the other side does with one item.
enum class TCopyStep { Copy, Skip, Stop };

/// Asks whether the item that `text` names replaces the one of its name there: Yes copies, No passes over it, Cancel
/// ends the run.
TCopyStep AskReplace(const QString& text);

/// Brings the records at `rows` into the library through `copy`, passing over each whose name `held` finds there: the
/// user is told so with `refusal`, and Cancel ends the run.
template <class Record>
void CopyNewRecords(const std::vector<int>& rows, const std::function<const Record&(int row)>& recordAt,
                    const std::function<bool(const QString& name)>& held, const QString& refusal,
                    const std::function<void(const Record&)>& copy) {
    for (const int row : rows) {
        const Record& record = recordAt(row);
        if (!held(record.Name)) {
            copy(record);
        } else if (!ErrorGoesOn(record.Name + refusal)) {
            break;
        }
    }
}

/// Asks `question` before a deletion on the other side; true when the user agrees.
bool ConfirmDeletion(const QString& question);

/// Calls `remove` on each of `count` items from the last one up, so that those before it keep their places. An item
/// for which `heldBack` gives a reason stays, and the user is told it: Cancel there keeps the rest too.
void RemoveLastFirst(std::size_t count, const std::function<QString(std::size_t item)>& heldBack,
                     const std::function<void(std::size_t item)>& remove);
