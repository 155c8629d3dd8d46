/*
 * Lays out one exchange page and holds the small dialogs and loops that its copy and delete runs
 * share. Build puts the library browser, the button column and the other side's list into one
 * sheet and wires buttons, context menu and Delete key to the page's function members. Selection
 * changes on either side go out through SelectionChanged, after which the window can call
 * RefreshButtons to set the enabled states. The buttons and lists exist only after Build, so
 * SelectedRows and RefreshButtons must not be called before it.
 */
#include "core/ui/exchange_page.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>

#include <algorithm>

#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"

QWidget* TExchangePage::Build(TLibraryBrowser* browser, const TLook& look) {
    auto* sheet = new QWidget;
    sheet->setObjectName(look.SheetName);
    auto* row = new QHBoxLayout(sheet);
    browser->setParent(sheet);
    Library = browser;
    auto* librarySide = Make<QGroupBox>(sheet, "LibraryGroupBox", look.LibraryTitle);
    (new QVBoxLayout(librarySide))->addWidget(browser);
    row->addWidget(librarySide, 3);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    const auto button = [&](const QString& name, const char* icon, const QString& tip, std::function<void()>& run) {
        // The click handler refers to the member itself, so a window may assign or change
        // UploadItems and the others after Build. A function must be set by the time its button is
        // clicked.
        QPushButton* made = MakeButton(sheet, name, {}, [&run] { run(); });
        made->setIcon(ToolIcon(icon));
        made->setToolTip(tip);
        buttons->addWidget(made);
        buttons->addSpacing(8);
        return made;
    };
    Upload = button(look.UploadName, "arrow-right", look.UploadTip, UploadItems);
    Download = button(look.DownloadName, "arrow-left", look.DownloadTip, DownloadItems);
    Delete = button(look.DeleteName, "circle-x", look.DeleteTip, DeleteItems);
    buttons->addStretch();
    row->addLayout(buttons);

    List = Make<QTreeWidget>(sheet, look.ListName);
    List->setRootIsDecorated(false);
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List->setHeaderLabels(look.Columns);
    List->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        List, &QTreeWidget::customContextMenuRequested, List, [this, caption = look.CopyCaption](QPoint at) {
            QMenu menu(List);
            menu.setObjectName("PopupMenu");
            const bool selected = !List->selectedItems().isEmpty();
            QAction* copy = MakeAction(&menu, "CopyToCorvane", caption, {}, DownloadItems);
            QAction* remove = MakeAction(&menu, "DeleteItems", Translate("F0010100", "&Delete"), {}, DeleteItems);
            copy->setEnabled(selected);
            remove->setEnabled(selected);
            menu.addAction(copy);
            menu.addSeparator();
            menu.addAction(remove);
            menu.exec(List->viewport()->mapToGlobal(at));
        });
    auto* deleteKey = new QShortcut(QKeySequence::Delete, List, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(deleteKey, &QShortcut::activated, List, [this] {
        // The shortcut does not go through the button, so it asks for the state that
        // RefreshButtons left there; otherwise the key would delete while the button is greyed
        // out.
        if (Delete->isEnabled()) ReportErrors(DeleteItems);
    });
    const auto changed = [this] {
        if (SelectionChanged) SelectionChanged();
    };
    QObject::connect(List, &QTreeWidget::itemSelectionChanged, List, changed);
    QObject::connect(browser, &TLibraryBrowser::SelectionChanged, List, changed);
    auto* otherSide = Make<QGroupBox>(sheet, look.OtherName, look.OtherTitle);
    (new QVBoxLayout(otherSide))->addWidget(List);
    row->addWidget(otherSide, 2);
    return sheet;
}

std::vector<int> TExchangePage::SelectedRows() const {
    return SelectedRowIndices(*List);
}

void TExchangePage::RefreshButtons(bool reachable) {
    const bool otherSide = reachable && !List->selectedItems().isEmpty();
    Upload->setEnabled(reachable && Library->SelectedCount() > 0);
    Delete->setEnabled(otherSide);
    // A download also needs a current folder in the library, as the place to put the items.
    Download->setEnabled(otherSide && Library->Tree().CurrentFolder());
}

std::vector<int> SelectedRowIndices(const QTreeWidget& list) {
    std::vector<int> rows;
    for (const QTreeWidgetItem* item : list.selectedItems()) rows.push_back(item->data(0, Qt::UserRole).toInt());
    // Qt does not promise selected items in row order. Rows picked as 5, then 2, come back as 2,
    // 5.
    std::ranges::sort(rows);
    return rows;
}

TLibraryBrowser* MakeExchangeBrowser(TFolderTree& tree, std::vector<TItemColumn> columns) {
    auto* browser = new TLibraryBrowser(tree, std::move(columns), nullptr);
    // The browser asks these functions before it opens a name editor or accepts a drop from its
    // own tree, so emptying them turns both off.
    browser->RenameItem = {};
    browser->RenameFolder = {};
    browser->MoveItems = {};
    browser->MoveFolder = {};
    return browser;
}

TCopyStep AskReplace(const QString& text) {
    switch (ShowMessageBox(text, MessageKind::Error, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Cancel: return TCopyStep::Stop;
        case QMessageBox::No: return TCopyStep::Skip;
        default: return TCopyStep::Copy;
    }
}

bool ConfirmDeletion(const QString& question) {
    return ShowMessageBox(question, MessageKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

void RemoveLastFirst(std::size_t count, const std::function<QString(std::size_t item)>& heldBack,
                     const std::function<void(std::size_t item)>& remove) {
    // The test comes before the decrement, so a count of 3 visits 2, 1, 0, and a count of 0 ends
    // at once although the index is unsigned.
    for (std::size_t item = count; item-- > 0;) {
        if (const QString reason = heldBack(item); !reason.isEmpty()) {
            if (ShowMessageBox(reason, MessageKind::Warning, QMessageBox::Ok | QMessageBox::Cancel) !=
                QMessageBox::Ok) {
                break;
            }
            continue;
        }
        remove(item);
    }
}
