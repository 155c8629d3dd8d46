#pragma once

#include <QAbstractItemModel>
#include <QMultiHash>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

/// An item of a folder tree, for code that serves every kind of item. `TItemTree` gives it its type back.
using TItemId = void*;

/// A folder of a library. Its tree makes every change. Names are compared without regard to case.
class TFolder {
public:
    const QString& Name() const { return name_; }
    /// Such as `\Waypoints\MOB`.
    QString Path() const;
    /// Null for a top-level folder.
    TFolder* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<TFolder>>& Children() const { return children_; }
    TFolder* FindChild(const QString& name) const;
    /// Whether `other` is this folder or lies below it.
    bool Contains(const TFolder& other) const;
    bool Checked() const { return checked_; }

    /// In the order added.
    const std::vector<TItemId>& ItemIds() const { return items_; }
    bool HasItemNamed(const QString& name) const { return FindItemId(name); }
    /// The one added first, when several bear the name.
    TItemId FindItemId(const QString& name) const;

private:
    friend class TFolderTree;

    QString name_;
    TFolder* parent_ = nullptr;
    bool checked_ = true;
    std::vector<std::unique_ptr<TFolder>> children_;
    std::vector<TItemId> items_;
    /// By case-folded name.
    QMultiHash<QString, TItemId> byName_;
};

/// The folders of a library, with the items that they own: the one model behind waypoints, routes, tracks, maps and
/// the far side of an exchange. It works with no window open, and is the item model of a view of its folders.
/// Sub-folders are kept in name order and top-level folders in the reverse.
class TFolderTree : public QAbstractItemModel {
    Q_OBJECT
public:
    /// Makes a name that is taken unique: gets the name and a counter that starts at 1.
    static constexpr const char* DefaultNumbering = "%s (%d)";

    ~TFolderTree() override;

    const std::vector<std::unique_ptr<TFolder>>& TopFolders() const { return root_.children_; }
    /// `from` and all below it, or the whole tree; each folder before its sub-folders.
    std::vector<TFolder*> Folders(TFolder* from = nullptr) const;
    /// Leading backslashes are optional.
    TFolder* FindFolder(const QString& path) const;
    /// Creates what is missing. Throws for a path without a name.
    TFolder& FolderOfPath(const QString& path);
    /// Adds "New Folder", made unique.
    TFolder& AddNewFolder(TFolder& parent, const QString& numbering = DefaultNumbering);
    /// Throws when the name is empty, holds a backslash or is a sibling's.
    void RenameFolder(TFolder& folder, const QString& name);
    /// Throws when `parent` has a folder of that name or lies within `folder`.
    void MoveFolder(TFolder& folder, TFolder& parent);
    void SetChecked(TFolder& folder, bool checked);
    /// Gives the folders check boxes in views.
    void SetCheckable(bool checkable) { checkable_ = checkable; }
    /// Lets views rename and drag top-level folders too, which otherwise keep their names and places.
    void SetTopFoldersEditable(bool editable) { topFoldersEditable_ = editable; }
    bool TopFoldersEditable() const { return topFoldersEditable_; }
    /// Top-level folders stand in descending name order unless this is called before any is made; sub-folders always
    /// ascend.
    void SetTopFoldersAscending() { topFoldersAscending_ = true; }
    /// Deletes the items and sub-folders.
    void EmptyFolder(TFolder& folder);
    void RemoveFolder(TFolder& folder);
    /// Deletes the folders below `folder` that hold no item, themselves or further down.
    void DeleteEmptyFolders(TFolder& folder);
    void Clear();

    /// Where new items go; the first top-level folder until one is chosen, and null only in an empty tree.
    TFolder* CurrentFolder() const;
    void SetCurrentFolder(TFolder& folder);

    std::size_t ItemCount() const { return entries_.size(); }
    /// Null for what is not in the tree, so an id that may have gone can be tested.
    TFolder* FolderOf(const void* item) const;
    /// The items of `ids` that are in the tree, each kept in memory while the list lives. A loop that asks the user
    /// between items passes over one that has no `FolderOf` any more: another window or program may delete it then.
    std::vector<std::shared_ptr<void>> Hold(const std::vector<TItemId>& ids) const;
    const QString& NameOf(const void* item) const;
    /// The folder's path, a backslash and the name.
    QString PathOf(const void* item) const;
    /// `name` when the folder has no such item, else the first numbered form that is free.
    QString UniqueItemName(const TFolder& folder, const QString& name,
                           const QString& numbering = DefaultNumbering) const;

    // Whether two items of a folder may share a name is their library's rule, and is not checked here.

    void RenameItem(TItemId item, const QString& name);
    void MoveItem(TItemId item, TFolder& folder);
    void RemoveItem(TItemId item);
    /// Puts the folder's items in this order, which must hold each of them once; else nothing changes. Lists keep
    /// their own sort, so no view is told.
    void ArrangeItems(TFolder& folder, const std::vector<TItemId>& order);
    /// To be called after an item changed, its name included.
    void NotifyItemChanged(TItemId item);

    /// Between these, which nest, lists wait and are refilled once. Prefer `TTreeUpdate`.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return updateDepth_ > 0; }

    TFolder* FolderAt(const QModelIndex& index) const;
    QModelIndex IndexOf(const TFolder* folder) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void ItemAdded(TItemId item);
    /// The item is still whole and in its folder. Not raised when the tree itself is destroyed.
    void ItemRemoving(TItemId item);
    void ItemChanged(TItemId item);
    void ItemMoved(TItemId item);
    /// A folder was added, renamed, moved, ticked or removed.
    void FoldersChanged();
    void CurrentFolderChanged();
    void UpdateEnded();

protected:
    struct TNaming {
        std::function<QString(TItemId)> Get;
        std::function<void(TItemId, const QString&)> Set;
    };

    explicit TFolderTree(TNaming naming);

    void AddItem(TFolder& folder, std::shared_ptr<void> item);
    std::shared_ptr<void> ShareItem(const void* item) const;

private:
    struct TEntry {
        std::shared_ptr<void> Item;
        TFolder* Folder;
        QString Name;
    };

    TFolder& HolderOf(const TFolder* parent) const;
    int PlaceFor(const TFolder* parent, const QString& name, const TFolder* moved = nullptr) const;
    TFolder& InsertFolder(TFolder* parent, const QString& name);
    void Relocate(TFolder& folder, TFolder* parent, const QString& name);
    void Link(TEntry& entry, TFolder& folder);
    void Unlink(TEntry& entry);

    TNaming naming_;
    /// Holds the top-level folders.
    mutable TFolder root_;
    std::unordered_map<const void*, TEntry> entries_;
    TFolder* current_ = nullptr;
    int updateDepth_ = 0;
    bool checkable_ = false;
    bool topFoldersEditable_ = false;
    bool topFoldersAscending_ = false;
};

class TTreeUpdate {
public:
    explicit TTreeUpdate(TFolderTree& tree) : tree_(tree) { tree_.BeginUpdate(); }
    ~TTreeUpdate() { tree_.EndUpdate(); }
    TTreeUpdate(const TTreeUpdate&) = delete;
    TTreeUpdate& operator=(const TTreeUpdate&) = delete;

private:
    TFolderTree& tree_;
};

/// A folder tree of one kind of item. Pass items to the base's operations as `Item*`, never as a pointer to a base.
template <class Item>
class TItemTree : public TFolderTree {
public:
    template <class GetName, class SetName>
    TItemTree(GetName getName, SetName setName)
        : TFolderTree({[getName](TItemId id) -> QString { return std::invoke(getName, ItemOf(id)); },
                       [setName](TItemId id, const QString& name) { std::invoke(setName, ItemOf(id), name); }}) {}

    static Item& ItemOf(TItemId id) { return *static_cast<Item*>(id); }

    Item& Add(TFolder& folder, std::shared_ptr<Item> item) {
        Item& added = *item;
        AddItem(folder, std::move(item));
        return added;
    }

    /// For a holder that must outlive the item's removal, or keep a weak pointer to it. Null when it is not here.
    std::shared_ptr<Item> Share(const Item* item) const { return std::static_pointer_cast<Item>(ShareItem(item)); }

    Item* FindItem(const TFolder& folder, const QString& name) const {
        return static_cast<Item*>(folder.FindItemId(name));
    }

    static std::vector<Item*> Typed(const std::vector<TItemId>& ids) {
        std::vector<Item*> items;
        items.reserve(ids.size());
        for (TItemId id : ids) items.push_back(&ItemOf(id));
        return items;
    }

    static std::vector<Item*> ItemsOf(const TFolder& folder) { return Typed(folder.ItemIds()); }

    /// `TFolderTree::Hold`, typed.
    std::vector<std::shared_ptr<Item>> Hold(const std::vector<TItemId>& ids) const {
        std::vector<std::shared_ptr<Item>> items;
        for (const std::shared_ptr<void>& item : TFolderTree::Hold(ids))
            items.push_back(std::static_pointer_cast<Item>(item));
        return items;
    }

    /// The items of `from` and all below it, or of the whole tree, in the order of `Folders`.
    std::vector<Item*> AllItems(TFolder* from = nullptr) const {
        std::vector<Item*> items;
        for (const TFolder* folder : Folders(from)) {
            for (TItemId id : folder->ItemIds()) items.push_back(&ItemOf(id));
        }
        return items;
    }

    /// Connects one of the item signals to a handler that takes the item: `On(&TFolderTree::ItemAdded, this, ...)`.
    void On(void (TFolderTree::*signal)(TItemId), const QObject* context, std::function<void(Item&)> handler) const {
        connect(this, signal, context, [handler = std::move(handler)](TItemId id) { handler(ItemOf(id)); });
    }
};
