#pragma once

#include <QMimeData>
#include <QPointer>
#include <QSplitter>
#include <QTreeView>

#include <cstdint>
#include <memory>

#include "core/library/item_list_model.h"

/// What is dragged out of a library browser: some items, or one folder.
class TLibraryDrag : public QMimeData {
    Q_OBJECT
public:
    TLibraryDrag(TFolderTree& tree, std::vector<TItemId> items, const TFolder* folder = nullptr);

    /// Null for any other drag.
    static const TLibraryDrag* From(const QMimeData* data) { return qobject_cast<const TLibraryDrag*>(data); }

    TFolderTree* Tree() const { return tree_; }
    /// In list order, less those that have been deleted meanwhile.
    std::vector<TItemId> Items() const;
    TFolder* Folder() const;

private:
    QPointer<TFolderTree> tree_;
    std::vector<TItemId> items_;
    /// Kept in memory while the drag lasts, so that an item made meanwhile at the address of one that left the tree
    /// is not taken for it.
    std::vector<std::shared_ptr<void>> held_;
    QString folderPath_;
};

/// A library's folders beside the items of its current folder, with sorting, renaming in place and dragging. The
/// windows of all libraries and both sides of an exchange are built round it.
class TLibraryBrowser : public QSplitter {
    Q_OBJECT
public:
    TLibraryBrowser(TFolderTree& tree, std::vector<TItemColumn> columns, QWidget* parent);

    TFolderTree& Tree() const { return tree_; }
    TItemListModel& List() const { return *list_; }
    QTreeView& FolderView() const;
    QTreeView& ItemView() const;

    /// In list order.
    std::vector<TItemId> SelectedIds() const;
    int SelectedCount() const;
    /// Opens the folder of the first item, selects the items and scrolls to them.
    void Select(const std::vector<TItemId>& items);
    void EditItemName(TItemId item);
    void EditFolderName(TFolder& folder);
    /// Ends the typing of a folder's or an item's name, keeping the typed text through the rename rules or leaving
    /// the name as it was; false when no name is being typed.
    bool EndNameEdit(bool keep);
    /// Lets the user fold every folder, the top-level ones too, which show the lines to fold them by whenever one of
    /// them has sub-folders. Until then the top-level folders stay open, with nothing to fold them by.
    void MakeFoldersFoldable();
    /// Opens the first `count` top-level folders one level.
    void OpenTopFolders(std::size_t count = SIZE_MAX);

    // The library's own rules. Each starts out as the plain operation on the tree, with item names kept unique; an
    // exception is shown to the user. Clear one to forbid what it does.

    std::function<void(TItemId item, const QString& name)> RenameItem;
    std::function<void(TFolder& folder, const QString& name)> RenameFolder;
    std::function<void(const std::vector<TItemId>& items, TFolder& target)> MoveItems;
    std::function<void(TFolder& folder, TFolder& target)> MoveFolder;
    /// For drops that come from elsewhere: files, or a `TLibraryDrag` of another tree. Both are empty at first.
    std::function<bool(const QMimeData& data)> AcceptsDrop;
    std::function<void(const QMimeData& data, TFolder& target)> TakeDrop;
    /// Adds to a drag of items what other windows need to take it.
    std::function<void(QMimeData& data, const std::vector<TItemId>& items)> PrepareDrag;
    /// Whether a drop on the list goes into the current folder; the folder tree takes drops in any case. Yes at first.
    bool ListTakesDrops = true;
    /// Characters that typing a folder's or an item's name drops, with a beep. None at first.
    QString RefusedNameCharacters;

    /// Does what dropping `data` on the folder does.
    void Drop(const QMimeData& data, TFolder& target);

signals:
    /// The selection, the current folder, or what is listed has changed.
    void SelectionChanged();
    /// By double click or Enter.
    void ItemActivated(TItemId item);
    void ItemMenuRequested(const QPoint& globalPosition);
    void FolderMenuRequested(const QPoint& globalPosition);
    /// The Delete key was pressed in the list, or in the tree.
    void DeleteItemsRequested();
    void DeleteFolderRequested();

private:
    class TView;

    void SetUpFolderView();
    void SetUpItemView();
    void ShowCurrentFolder();
    void ShowFolderLines();
    bool CanDrop(const QMimeData& data, const TFolder* target) const;

    TFolderTree& tree_;
    TItemListModel* list_;
    TView* folderView_;
    TView* itemView_;
    bool foldable_ = false;
};

/// The local files among the addresses that a drop carries, in their order; what is not a local file is left out.
QStringList DroppedFiles(const QMimeData& data);
