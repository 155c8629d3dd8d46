/*
 * Shows a folder tree beside the items of its current folder, and turns keys, edits and drags in
 * either pane into signals or calls of replaceable functions. The current folder lives in the tree
 * model: choosing a row sets it there, and the model's signal brings the view into step. An edited
 * name goes from the delegate through the event queue to RenameItem or RenameFolder; a drop must
 * pass CanDrop before it reaches MoveItems, MoveFolder or TakeDrop. An empty function switches its
 * operation off.
 */
#include "core/ui/library_browser.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QValidator>

#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "platform/errors.h"

namespace {

/// Drops the characters that a name may not hold as they are typed or pasted, with a beep.
class TRefusedCharacters : public QValidator {
public:
    TRefusedCharacters(QString refused, QObject* parent) : QValidator(parent), refused_(std::move(refused)) {}

    // Corrects the text in place instead of rejecting it. With "/" refused, "a/b" and the cursor
    // at 2 become "ab" and 1, so the cursor stays behind the same letter.
    State validate(QString& input, int& cursor) const override {
        QString kept;
        // The loop lowers `cursor`, so the comparison needs the position from before.
        const int typedTo = cursor;
        for (qsizetype index = 0; index < input.size(); ++index) {
            if (!refused_.contains(input[index])) {
                kept += input[index];
            } else if (index < typedTo) {
                --cursor;
            }
        }
        if (kept.size() != input.size()) {
            QApplication::beep();
            input = kept;
        }
        // What is left is free of refused characters, so the line edit has no reason to block the
        // commit. Empty names are left to the rename functions.
        return Acceptable;
    }

private:
    QString refused_;
};

/// Hands an edited name to the library's rules instead of the model.
class TNameDelegate : public QStyledItemDelegate {
public:
    using TRename = std::function<void(const QModelIndex&, const QString&)>;

    /// `openIcon`, when given, stands for an expanded row.
    TNameDelegate(std::function<bool()> mayRename, TRename rename, QIcon icon, const QString& refused, QObject* parent,
                  QIcon openIcon = {})
        : QStyledItemDelegate(parent),
          mayRename_(std::move(mayRename)),
          rename_(std::move(rename)),
          icon_(std::move(icon)),
          openIcon_(std::move(openIcon)),
          refused_(refused) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Asked at each edit, so a rename function that is emptied after construction still takes
        // effect. Without an editor the row simply stays as it is.
        if (!mayRename_()) return nullptr;
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && !refused_.isEmpty())
            line->setValidator(new TRefusedCharacters(refused_, line));
        return editor;
    }

    /// A row that changes while its name is being typed, as a recording track does, must not undo the typing.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (!static_cast<QLineEdit*>(editor)->isModified()) QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        // The text is copied now because the editor is gone when the queued call runs. The
        // persistent index follows the row if others are inserted or removed meanwhile, and turns
        // invalid if the row itself goes.
        const QString name = static_cast<QLineEdit*>(editor)->text();
        // After the editor has gone: a message box would take its focus and so commit it a second time.
        const auto rename = [this, name, row = QPersistentModelIndex(index)] {
            // An unchanged name ends here, so leaving the editor without typing calls no rename
            // function.
            if (row.isValid() && name != row.data(Qt::EditRole)) ReportErrors([&] { rename_(row, name); });
        };
        // The parent is the receiver, and it also owns this delegate: if the browser is destroyed
        // first, Qt discards the pending call along with its captured pointer.
        QMetaObject::invokeMethod(parent(), rename, Qt::QueuedConnection);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (icon_.isNull()) return;
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = option->state.testFlag(QStyle::State_Open) && !openIcon_.isNull() ? openIcon_ : icon_;
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Rows are at least one and a half times the font's height: 16 pixels of text give a row
        // of 24.
        return QStyledItemDelegate::sizeHint(option, index).expandedTo({0, option.fontMetrics.height() * 3 / 2});
    }

private:
    std::function<bool()> mayRename_;
    TRename rename_;
    QIcon icon_;
    QIcon openIcon_;
    // A reference, so the string passed in must outlive the delegate.
    const QString& refused_;
};

}  // namespace

// The hold is taken on the member, since the parameter has been moved from by then; `items_` must
// therefore stay declared before `held_`. The folder is kept as a path rather than a pointer, so
// it cannot dangle if the folder goes during the drag.
TLibraryDrag::TLibraryDrag(TFolderTree& tree, std::vector<TItemId> items, const TFolder* folder)
    : tree_(&tree),
      items_(std::move(items)),
      held_(tree.Hold(items_)),
      folderPath_(folder ? folder->Path() : QString()) {
    setData("application/x-corvane-library", {});
}

std::vector<TItemId> TLibraryDrag::Items() const {
    std::vector<TItemId> items = items_;
    // Filters when asked, not when the drag began: items that are in no folder by now drop out,
    // and without a tree the result is empty.
    std::erase_if(items, [this](TItemId item) { return !tree_ || !tree_->FolderOf(item); });
    return items;
}

TFolder* TLibraryDrag::Folder() const {
    // Looked up afresh on each call, so the result may be null even for a folder drag. CanDrop and
    // Drop take null to mean that items are being dragged.
    return tree_ ? tree_->FindFolder(folderPath_) : nullptr;
}

/// Either pane.
class TLibraryBrowser::TView : public QTreeView {
public:
    TView(TLibraryBrowser& browser, const QString& objectName) : QTreeView(&browser), browser_(browser) {
        setObjectName(objectName);
        setUniformRowHeights(true);
        // Of the user's actions only the edit key opens an editor, which leaves a double click
        // free to activate an item.
        setEditTriggers(EditKeyPressed);
        setDragEnabled(true);
        setAcceptDrops(true);
        setContextMenuPolicy(Qt::CustomContextMenu);
    }

    bool EndEdit(bool keep) {
        // A view that is not editing returns false, which lets EndNameEdit go on to the other
        // pane.
        QWidget* editor = state() == EditingState ? indexWidget(currentIndex()) : nullptr;
        if (!editor) return false;
        // This ends in the delegate's setModelData, which only queues the rename: the new name is
        // not yet in the tree when EndEdit returns.
        if (keep) commitData(editor);
        closeEditor(editor, keep ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
        return true;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!event->matches(QKeySequence::Delete)) return QTreeView::keyPressEvent(event);
        // The view deletes nothing itself; whoever listens to the signal decides what happens.
        emit ShowsFolders() ? browser_.DeleteFolderRequested() : browser_.DeleteItemsRequested();
    }

    void startDrag(Qt::DropActions) override {
        TFolderTree& tree = browser_.tree_;
        auto* drag = new QDrag(this);
        // A drag carries either a folder or items, never both: the folder pane sends the current
        // folder with an empty item list, the item pane the selected ids with no folder.
        drag->setMimeData(ShowsFolders() ? new TLibraryDrag(tree, {}, tree.CurrentFolder())
                                         : new TLibraryDrag(tree, browser_.SelectedIds()));
        if (!ShowsFolders() && browser_.PrepareDrag) browser_.PrepareDrag(*drag->mimeData(), browser_.SelectedIds());
        drag->exec(Qt::CopyAction | Qt::MoveAction);
    }

    // Entering is accepted whatever the data, because Qt sends no move events after a refused
    // enter, and whether a drop is possible depends on the row reached later.
    void dragEnterEvent(QDragEnterEvent* event) override { event->accept(); }

    void dragMoveEvent(QDragMoveEvent* event) override {
        event->setAccepted(browser_.CanDrop(*event->mimeData(), TargetOf(*event)));
    }

    void dropEvent(QDropEvent* event) override {
        TFolder* target = TargetOf(*event);
        if (!target) return;
        // Never a move: another program would delete the file that it gave.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        browser_.Drop(*event->mimeData(), *target);
    }

private:
    bool ShowsFolders() const { return this == browser_.folderView_; }

    TFolder* TargetOf(const QDropEvent& event) const {
        const TFolderTree& tree = browser_.tree_;
        // The folder pane aims at the row under the pointer, which may be none; the item pane
        // means the current folder wherever the pointer is.
        if (ShowsFolders()) return tree.FolderAt(indexAt(event.position().toPoint()));
        return browser_.ListTakesDrops ? tree.CurrentFolder() : nullptr;
    }

    TLibraryBrowser& browser_;
};

TLibraryBrowser::TLibraryBrowser(TFolderTree& tree, std::vector<TItemColumn> columns, QWidget* parent)
    : QSplitter(parent),
      tree_(tree),
      list_(new TItemListModel(tree, std::move(columns), this)),
      folderView_(new TView(*this, "FolderView")),
      itemView_(new TView(*this, "ItemView")) {
    RenameItem = [this](TItemId item, const QString& name) {
        // Finding the item itself under the new name is no clash. The exception reaches the user
        // through ReportErrors in the delegate.
        const TItemId namesake = tree_.FolderOf(item)->FindItemId(name);
        if (name.trimmed().isEmpty() || (namesake && namesake != item)) {
            throw ECorvane(Translate("Library.NameTaken", "The name is empty or already in use in this folder."));
        }
        tree_.RenameItem(item, name);
    };
    RenameFolder = [this](TFolder& folder, const QString& name) { tree_.RenameFolder(folder, name); };
    MoveItems = [this](const std::vector<TItemId>& items, TFolder& target) {
        const TTreeUpdate update(tree_);
        for (TItemId item : items) {
            // The free name is chosen before the move, while the item is not yet among the
            // target's own names and so cannot clash with itself.
            const QString name = tree_.UniqueItemName(target, tree_.NameOf(item));
            tree_.MoveItem(item, target);
            if (name != tree_.NameOf(item)) tree_.RenameItem(item, name);
        }
    };
    MoveFolder = [this](TFolder& folder, TFolder& target) { tree_.MoveFolder(folder, target); };

    SetUpFolderView();
    SetUpItemView();
    setChildrenCollapsible(false);
    setStretchFactor(1, 1);
    // Room for a folder name of two words under a check box, an icon and one level of indent.
    setSizes({fontMetrics().averageCharWidth() * 34, fontMetrics().averageCharWidth() * 70});
}

void TLibraryBrowser::SetUpFolderView() {
    const auto rename = [this](const QModelIndex& index, const QString& name) {
        RenameFolder(*tree_.FolderAt(index), name);
    };
    // The test reads RenameFolder at the time of the edit, so MakeExchangeBrowser can still empty
    // it after the constructor has run.
    folderView_->setItemDelegate(new TNameDelegate([this] { return bool(RenameFolder); }, rename, ToolIcon("folder"),
                                                   RefusedNameCharacters, this, ToolIcon("folder-open")));
    folderView_->setModel(&tree_);
    folderView_->setHeaderHidden(true);
    folderView_->setRootIsDecorated(false);
    folderView_->expandToDepth(0);
    ShowCurrentFolder();

    connect(&tree_, &TFolderTree::CurrentFolderChanged, this, &TLibraryBrowser::ShowCurrentFolder);
    // Unless folders fold, a top-level folder has no arrow to open it with.
    const auto openTopLevel = [this] {
        if (!foldable_) OpenTopFolders();
    };
    connect(&tree_, &TFolderTree::FoldersChanged, this, openTopLevel);
    connect(&tree_, &TFolderTree::FoldersChanged, this, &TLibraryBrowser::ShowFolderLines);
    // While folders do not fold, a collapse by keyboard or double click is undone at once.
    connect(folderView_, &QTreeView::collapsed, this, openTopLevel);
    // Connected after setModel, which gives the view a new selection model. The round trip through
    // the tree ends by itself: ShowCurrentFolder then sets an index that is already current, which
    // raises no further change.
    connect(folderView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                if (index.isValid()) tree_.SetCurrentFolder(*tree_.FolderAt(index));
            });
    connect(folderView_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { emit FolderMenuRequested(folderView_->viewport()->mapToGlobal(at)); });
}

void TLibraryBrowser::SetUpItemView() {
    const auto rename = [this](const QModelIndex& index, const QString& name) {
        RenameItem(list_->ItemAt(index.row()), name);
    };
    itemView_->setItemDelegate(
        new TNameDelegate([this] { return bool(RenameItem); }, rename, {}, RefusedNameCharacters, this));
    itemView_->setModel(list_);
    itemView_->setRootIsDecorated(false);
    itemView_->setAllColumnsShowFocus(true);
    itemView_->setAlternatingRowColors(true);
    itemView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Set before sorting is enabled, because enabling it sorts at once by the column and order
    // that the header shows.
    itemView_->header()->setSortIndicator(0, Qt::AscendingOrder);
    itemView_->setSortingEnabled(true);
    for (int column = 0; column < list_->columnCount(); ++column) {
        // Column widths are given in average characters: 20 of them at 7 pixels make 140.
        itemView_->setColumnWidth(column, list_->Columns()[column].Width * fontMetrics().averageCharWidth());
    }

    connect(itemView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TLibraryBrowser::SelectionChanged);
    // SelectedIds depends on the list's rows as well as on the selection, so a refill or a removal
    // is announced too. Listeners may hear of one change more than once.
    connect(list_, &TItemListModel::Refilled, this, &TLibraryBrowser::SelectionChanged);
    connect(list_, &TItemListModel::rowsRemoved, this, &TLibraryBrowser::SelectionChanged);
    connect(itemView_, &QTreeView::activated, this,
            [this](const QModelIndex& index) { emit ItemActivated(list_->ItemAt(index.row())); });
    connect(itemView_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { emit ItemMenuRequested(itemView_->viewport()->mapToGlobal(at)); });
}

void TLibraryBrowser::ShowCurrentFolder() {
    const QModelIndex index = tree_.IndexOf(tree_.CurrentFolder());
    folderView_->setCurrentIndex(index);
    folderView_->scrollTo(index);
    emit SelectionChanged();
}

std::vector<TItemId> TLibraryBrowser::SelectedIds() const {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : itemView_->selectionModel()->selection()) {
        // Counting just the ranges that begin in the first column takes a row once, even when its
        // columns lie in several ranges. Ranges for rows 4 to 5 and row 1 give 4, 5, 1, sorted
        // below to 1, 4, 5.
        for (int row = range.top(); range.isValid() && range.left() == 0 && row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    std::ranges::sort(rows);
    std::vector<TItemId> items;
    for (const int row : rows) {
        if (TItemId item = list_->ItemAt(row)) items.push_back(item);
    }
    return items;
}

int TLibraryBrowser::SelectedCount() const {
    return SelectedIds().size();
}

void TLibraryBrowser::Select(const std::vector<TItemId>& items) {
    // The first item decides which folder is shown. Items without a valid row in that list are
    // passed over below.
    if (TFolder* folder = items.empty() ? nullptr : tree_.FolderOf(items.front())) tree_.SetCurrentFolder(*folder);
    // Must stand between the change of folder and the calls of RowOf, which need the list to hold
    // the new folder's rows.
    list_->CatchUp();
    QItemSelection selection;
    for (TItemId item : items) {
        const QModelIndex index = list_->index(list_->RowOf(item), 0);
        if (index.isValid()) selection.select(index, index);
    }
    QItemSelectionModel& selected = *itemView_->selectionModel();
    // Moves the current row without touching the selection, which the next call then replaces as a
    // whole. With nothing found, that call clears the selection.
    if (!selection.isEmpty()) selected.setCurrentIndex(selection.front().topLeft(), QItemSelectionModel::NoUpdate);
    selected.select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!selection.isEmpty()) itemView_->scrollTo(selected.currentIndex());
}

void TLibraryBrowser::EditItemName(TItemId item) {
    Select({item});
    itemView_->edit(itemView_->currentIndex());
}

void TLibraryBrowser::EditFolderName(TFolder& folder) {
    tree_.SetCurrentFolder(folder);
    // Top-level folders open for editing only where the tree allows it, the same condition that
    // CanDrop sets for moving them.
    if (folder.Parent() || tree_.TopFoldersEditable()) folderView_->edit(tree_.IndexOf(&folder));
}

QTreeView& TLibraryBrowser::FolderView() const {
    return *folderView_;
}

QTreeView& TLibraryBrowser::ItemView() const {
    return *itemView_;
}

void TLibraryBrowser::MakeFoldersFoldable() {
    // The flag goes first: while it is off, the handlers from SetUpFolderView open the top folders
    // again.
    foldable_ = true;
    folderView_->collapseAll();
    folderView_->scrollTo(folderView_->currentIndex());
    ShowFolderLines();
}

void TLibraryBrowser::OpenTopFolders(std::size_t count) {
    const auto& top = tree_.TopFolders();
    // A count beyond the number of top folders is cut to it: 5 asked of 3 opens 3.
    for (std::size_t index = 0; index < std::min(count, top.size()); ++index)
        folderView_->expand(tree_.IndexOf(top[index].get()));
}

void TLibraryBrowser::ShowFolderLines() {
    const bool nested =
        std::ranges::any_of(tree_.TopFolders(), [](const auto& top) { return !top->Children().empty(); });
    // Arrows appear only when folding is on and at least one top folder has children; otherwise
    // their column would be empty space.
    folderView_->setRootIsDecorated(foldable_ && nested);
}

bool TLibraryBrowser::EndNameEdit(bool keep) {
    return itemView_->EndEdit(keep) || folderView_->EndEdit(keep);
}

bool TLibraryBrowser::CanDrop(const QMimeData& data, const TFolder* target) const {
    if (!target) return false;
    const TLibraryDrag* drag = TLibraryDrag::From(&data);
    // Data from elsewhere, a drag from another tree included, goes by the window's own functions,
    // and both must be set since Drop calls TakeDrop without a further test.
    if (!drag || drag->Tree() != &tree_) return AcceptsDrop && TakeDrop && AcceptsDrop(data);
    // A folder may not be dropped on the parent it already has, nor into a folder that it
    // contains, which would cut the branch off from the tree.
    if (const TFolder* folder = drag->Folder()) {
        return MoveFolder && (folder->Parent() || tree_.TopFoldersEditable()) && folder->Parent() != target &&
               !folder->Contains(*target);
    }
    const std::vector<TItemId> items = drag->Items();
    // The first item's folder stands for the whole drag, and the test for an empty list must
    // precede the call of front().
    return MoveItems && !items.empty() && tree_.FolderOf(items.front()) != target;
}

void TLibraryBrowser::Drop(const QMimeData& data, TFolder& target) {
    // The view's dropEvent checks only that there is a target, so the full test is made here,
    // before the drag's folder or items are read again.
    if (!CanDrop(data, &target)) return;
    // Catching here keeps an exception from a move or a takeover from unwinding through Qt's event
    // handling.
    ReportErrors([&] {
        const TLibraryDrag* drag = TLibraryDrag::From(&data);
        if (!drag || drag->Tree() != &tree_) {
            TakeDrop(data, target);
        } else if (TFolder* folder = drag->Folder()) {
            MoveFolder(*folder, target);
        } else {
            MoveItems(drag->Items(), target);
        }
    });
}

QStringList DroppedFiles(const QMimeData& data) {
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        // Links to anything but local files are left out, so the list may be empty even when the
        // data holds URLs.
        if (url.isLocalFile()) paths << url.toLocalFile();
    }
    return paths;
}
