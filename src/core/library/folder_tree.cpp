/*
 * Keeps a tree of folders that hold shared items, and presents the folders to Qt's views as an
 * item model. `entries_` maps an item's address to its owner pointer, folder and last known name,
 * while each folder lists its items in order and by case-folded name; `Link` and `Unlink` keep the
 * two sides in step. The hidden `root_` holds the top folders, and a null folder pointer stands
 * for it. Folder rows change only in `InsertFolder`, `RemoveFolder` and `Relocate`, between Qt's
 * begin and end calls.
 */
#include "core/library/folder_tree.h"

#include <algorithm>

#include "core/translate.h"
#include "platform/errors.h"
#include "platform/format.h"

namespace {

// Empty parts are skipped, so the leading backslash that `TFolder::Path` writes does no harm: \A\B
// gives A and B.
QStringList NamesOfPath(const QString& path) {
    return path.split('\\', Qt::SkipEmptyParts);
}

// The plain name is tried first, then the numbered ones from 1. `numbering` must make use of the
// counter, or a taken result would come back forever.
QString FirstFreeName(const QString& name, const QString& numbering,
                      const std::function<bool(const QString&)>& isTaken) {
    QString candidate = name;
    for (int counter = 1; isTaken(candidate); ++counter) candidate = FormatInvariant(numbering, name, counter);
    return candidate;
}

// A folder always comes before everything below it; `Folders` and `DeleteEmptyFolders` rely on
// this order.
void CollectFolders(TFolder& folder, std::vector<TFolder*>& folders) {
    folders.push_back(&folder);
    for (const auto& child : folder.Children()) CollectFolders(*child, folders);
}

/// Paths come from files; without a limit a hostile one would exhaust the stack.
constexpr int DeepestPath = 100;

}  // namespace

QString TFolder::Path() const {
    return (parent_ ? parent_->Path() : QString()) + '\\' + name_;
}

TFolder* TFolder::FindChild(const QString& name) const {
    const auto found = std::ranges::find_if(
        children_, [&](const auto& child) { return child->name_.compare(name, Qt::CaseInsensitive) == 0; });
    return found == children_.end() ? nullptr : found->get();
}

// A folder contains itself, so `MoveFolder` also refuses a folder as its own parent.
bool TFolder::Contains(const TFolder& other) const {
    return &other == this || (other.parent_ && Contains(*other.parent_));
}

TItemId TFolder::FindItemId(const QString& name) const {
    TItemId oldest = nullptr;
    // Qt lists the values of one key from the newest to the oldest, so the last one seen is the
    // one filed first under this name. The lookup ignores case.
    for (auto [item, end] = byName_.equal_range(name.toCaseFolded()); item != end; ++item) oldest = *item;
    return oldest;
}

TFolderTree::TFolderTree(TNaming naming) : naming_(std::move(naming)) {}

TFolderTree::~TFolderTree() {
    // An item's destructor may report back, and must then find that it has left.
    const auto leaving = std::exchange(entries_, {});
}

std::vector<TFolder*> TFolderTree::Folders(TFolder* from) const {
    std::vector<TFolder*> folders;
    CollectFolders(HolderOf(from), folders);
    // With no starting folder the walk begins at `root_`, which must not reach callers.
    if (!from) folders.erase(folders.begin());
    return folders;
}

TFolder* TFolderTree::FindFolder(const QString& path) const {
    TFolder* folder = nullptr;
    for (const QString& name : NamesOfPath(path)) {
        folder = HolderOf(folder).FindChild(name);
        if (!folder) break;
    }
    return folder;
}

// Creates the folders that are missing along the way. The search ignores case, so an existing
// "Maps" serves for "maps".
TFolder& TFolderTree::FolderOfPath(const QString& path) {
    const QStringList names = NamesOfPath(path);
    if (names.isEmpty() || names.size() > DeepestPath) {
        throw ECorvane(Format(Translate("Folder.InvalidPath", "\"%s\" is not a valid folder path."), path.left(200)));
    }
    TFolder* folder = nullptr;
    for (const QString& name : names) {
        TFolder* child = HolderOf(folder).FindChild(name);
        folder = child ? child : &InsertFolder(folder, name);
    }
    return *folder;
}

TFolder& TFolderTree::AddNewFolder(TFolder& parent, const QString& numbering) {
    const auto isTaken = [&](const QString& name) { return parent.FindChild(name) != nullptr; };
    return InsertFolder(&parent, FirstFreeName(Translate("G01830", "New Folder"), numbering, isTaken));
}

void TFolderTree::RenameFolder(TFolder& folder, const QString& name) {
    // A backslash would split the name in two when its path is read back.
    if (name.trimmed().isEmpty() || name.contains('\\')) {
        throw ECorvane(Translate("Folder.InvalidName", "A folder's name cannot be empty or contain a backslash."));
    }
    Relocate(folder, folder.parent_, name);
}

void TFolderTree::MoveFolder(TFolder& folder, TFolder& parent) {
    if (folder.Contains(parent))
        throw ECorvane(Translate("Folder.IntoItself", "A folder cannot be moved into itself."));
    Relocate(folder, &parent, folder.name_);
}

void TFolderTree::SetChecked(TFolder& folder, bool checked) {
    // Setting the same state again sends no signals.
    if (std::exchange(folder.checked_, checked) == checked) return;
    emit dataChanged(IndexOf(&folder), IndexOf(&folder));
    emit FoldersChanged();
}

void TFolderTree::EmptyFolder(TFolder& folder) {
    const TTreeUpdate update(*this);
    while (!folder.children_.empty()) RemoveFolder(*folder.children_.back());
    while (!folder.items_.empty()) RemoveItem(folder.items_.back());
}

// Empties the folder first, so that its items and subfolders leave with their own signals while it
// still exists. If it was current, the next sibling takes over, else the previous one, else the
// parent; only the last top folder leaves no heir.
void TFolderTree::RemoveFolder(TFolder& folder) {
    const TTreeUpdate update(*this);
    EmptyFolder(folder);
    const QModelIndex index = IndexOf(&folder);
    auto& siblings = HolderOf(folder.parent_).children_;
    const bool wasCurrent = CurrentFolder() == &folder;
    TFolder* heir = folder.parent_;
    if (siblings.size() > 1)
        heir = siblings[index.row() + 1 < siblings.size() ? index.row() + 1 : index.row() - 1].get();
    // The heir is chosen before the row goes, so listeners to the signal still find a complete
    // tree.
    if (wasCurrent && heir) SetCurrentFolder(*heir);

    beginRemoveRows(index.parent(), index.row(), index.row());
    // Still true when there was no heir; without this `current_` would point to a destroyed
    // folder.
    if (current_ == &folder) current_ = nullptr;
    siblings.erase(siblings.begin() + index.row());
    endRemoveRows();
    if (wasCurrent && !heir) emit CurrentFolderChanged();
    emit FoldersChanged();
}

// Walking the list backwards reaches subfolders before their parent, so a folder that held only
// empty ones is itself empty when its turn comes. Each removal concerns a folder without children,
// so the pointers still to be visited stay valid. `folder` itself, first in the list, ends the
// loop and is kept.
void TFolderTree::DeleteEmptyFolders(TFolder& folder) {
    const std::vector<TFolder*> folders = Folders(&folder);
    for (auto below = folders.rbegin(); *below != &folder; ++below) {
        if ((*below)->items_.empty() && (*below)->children_.empty()) RemoveFolder(**below);
    }
}

void TFolderTree::Clear() {
    const TTreeUpdate update(*this);
    while (!root_.children_.empty()) RemoveFolder(*root_.children_.back());
}

TFolder* TFolderTree::CurrentFolder() const {
    // Until one is chosen, the first top folder counts as current, so this is null only for a tree
    // without folders.
    return current_ || root_.children_.empty() ? current_ : root_.children_.front().get();
}

void TFolderTree::SetCurrentFolder(TFolder& folder) {
    const bool changes = CurrentFolder() != &folder;
    current_ = &folder;
    if (changes) emit CurrentFolderChanged();
}

TFolder* TFolderTree::FolderOf(const void* item) const {
    const auto entry = entries_.find(item);
    return entry == entries_.end() ? nullptr : entry->second.Folder;
}

const QString& TFolderTree::NameOf(const void* item) const {
    return entries_.at(item).Name;
}

QString TFolderTree::PathOf(const void* item) const {
    const TFolder* folder = FolderOf(item);
    return folder ? folder->Path() + '\\' + NameOf(item) : QString();
}

QString TFolderTree::UniqueItemName(const TFolder& folder, const QString& name, const QString& numbering) const {
    return FirstFreeName(name, numbering, [&](const QString& candidate) { return folder.HasItemNamed(candidate); });
}

void TFolderTree::AddItem(TFolder& folder, std::shared_ptr<void> item) {
    // The address is taken before the pointer is moved from on the next line.
    const TItemId id = item.get();
    const auto [entry, isNew] = entries_.try_emplace(id, TEntry{std::move(item), nullptr, naming_.Get(id)});
    // An item already in the tree keeps its entry and only changes folder, with `ItemMoved` in
    // place of `ItemAdded`.
    if (!isNew) return MoveItem(id, folder);
    Link(entry->second, folder);
    emit ItemAdded(id);
}

// Unknown ids are left out, so the result may be shorter than `ids`. The items live at least as
// long as the result, even if they are removed from the tree meanwhile.
std::vector<std::shared_ptr<void>> TFolderTree::Hold(const std::vector<TItemId>& ids) const {
    std::vector<std::shared_ptr<void>> items;
    for (TItemId id : ids) {
        if (auto item = ShareItem(id)) items.push_back(std::move(item));
    }
    return items;
}

std::shared_ptr<void> TFolderTree::ShareItem(const void* item) const {
    const auto entry = entries_.find(item);
    return entry == entries_.end() ? nullptr : entry->second.Item;
}

void TFolderTree::RenameItem(TItemId item, const QString& name) {
    naming_.Set(item, name);
    // The new name reaches the folder's index through here, as for a name changed outside the
    // tree.
    NotifyItemChanged(item);
}

void TFolderTree::MoveItem(TItemId item, TFolder& folder) {
    TEntry& entry = entries_.at(item);
    if (entry.Folder == &folder) return;
    Unlink(entry);
    Link(entry, folder);
    emit ItemMoved(item);
}

void TFolderTree::RemoveItem(TItemId item) {
    // Keeps the item alive until the function returns. Its entry is then already gone, so a
    // destructor that asks the tree no longer finds the item.
    const auto keptAlive = ShareItem(item);
    if (!keptAlive) return;
    emit ItemRemoving(item);
    // A listener to the signal may have removed the item itself; the extracted node is then empty
    // and there is nothing to unlink.
    if (auto entry = entries_.extract(item)) Unlink(entry.mapped());
}

void TFolderTree::NotifyItemChanged(TItemId item) {
    const auto found = entries_.find(item);
    if (found == entries_.end()) return;
    TEntry& entry = found->second;
    if (const QString name = naming_.Get(item); name != entry.Name) {
        // The item is filed under its old name, which only the entry still knows, so that copy is
        // replaced last.
        entry.Folder->byName_.remove(entry.Name.toCaseFolded(), item);
        entry.Folder->byName_.insert(name.toCaseFolded(), item);
        entry.Name = name;
    }
    emit ItemChanged(item);
}

void TFolderTree::BeginUpdate() {
    ++updateDepth_;
}

void TFolderTree::EndUpdate() {
    // Updates nest, and only the outermost end sends the signal. An end without a beginning is
    // ignored.
    if (updateDepth_ > 0 && --updateDepth_ == 0) emit UpdateEnded();
}

TFolder* TFolderTree::FolderAt(const QModelIndex& index) const {
    // Null for an invalid index, which `HolderOf` then turns into `root_`.
    return static_cast<TFolder*>(index.internalPointer());
}

// Finds the row by searching the siblings, so an index must be asked for again after rows have
// moved. No folder gives the invalid index, Qt's sign for the root.
QModelIndex TFolderTree::IndexOf(const TFolder* folder) const {
    if (!folder) return {};
    const auto& siblings = HolderOf(folder->parent_).children_;
    return createIndex(std::ranges::find(siblings, folder, &std::unique_ptr<TFolder>::get) - siblings.begin(), 0,
                       folder);
}

QModelIndex TFolderTree::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent)) return {};
    return createIndex(row, column, HolderOf(FolderAt(parent)).children_[row].get());
}

QModelIndex TFolderTree::parent(const QModelIndex& child) const {
    return child.isValid() ? IndexOf(FolderAt(child)->parent_) : QModelIndex();
}

int TFolderTree::rowCount(const QModelIndex& parent) const {
    return HolderOf(FolderAt(parent)).children_.size();
}

QVariant TFolderTree::data(const QModelIndex& index, int role) const {
    const TFolder* folder = FolderAt(index);
    if (!folder) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return folder->name_;
    if (role == Qt::CheckStateRole && checkable_) return folder->checked_ ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool TFolderTree::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole) return false;
    SetChecked(*FolderAt(index), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TFolderTree::flags(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    flags.setFlag(Qt::ItemIsUserCheckable, checkable_);
    // Top folders can be renamed and dragged only if the tree allows it; those below always can.
    if (FolderAt(index)->parent_ || topFoldersEditable_) flags |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    return flags;
}

TFolder& TFolderTree::HolderOf(const TFolder* parent) const {
    return parent ? const_cast<TFolder&>(*parent) : root_;
}

/// The row that a folder of that name gets among the others.
int TFolderTree::PlaceFor(const TFolder* parent, const QString& name, const TFolder* moved) const {
    // Counts the siblings that sort before the name, which is the right row as long as they are in
    // order. `moved` is left out, so the result is a row in the list without it. Only top folders
    // can run in descending order.
    return std::ranges::count_if(HolderOf(parent).children_, [&](const auto& sibling) {
        const int order = sibling->name_.compare(name, Qt::CaseInsensitive);
        return sibling.get() != moved && (parent || topFoldersAscending_ ? order < 0 : order > 0);
    });
}

TFolder& TFolderTree::InsertFolder(TFolder* parent, const QString& name) {
    // With no folder chosen, a new one that sorts first among the top folders becomes current
    // without `current_` being touched, so the answers before and after are compared.
    const TFolder* currentBefore = CurrentFolder();
    const int row = PlaceFor(parent, name);
    auto& siblings = HolderOf(parent).children_;
    beginInsertRows(IndexOf(parent), row, row);
    TFolder& folder = **siblings.insert(siblings.begin() + row, std::make_unique<TFolder>());
    // Name and parent are set before `endInsertRows`, when views begin to ask about the new row.
    folder.name_ = name;
    folder.parent_ = parent;
    endInsertRows();
    if (CurrentFolder() != currentBefore) emit CurrentFolderChanged();
    emit FoldersChanged();
    return folder;
}

void TFolderTree::Relocate(TFolder& folder, TFolder* parent, const QString& name) {
    // Finding the folder itself is no clash, so a change of case alone is allowed.
    if (const TFolder* namesake = HolderOf(parent).FindChild(name); namesake && namesake != &folder) {
        throw ECorvane(Translate("G02240", "A folder with this name already exists"));
    }
    const QModelIndex from = IndexOf(&folder);
    // Take A, C and D, with A renamed to Cx: one sibling sorts before it, so the row is 1. Qt
    // still counts A and must be told 2, the place before D.
    const int row = PlaceFor(parent, name, &folder);
    const bool sameParent = parent == folder.parent_;
    folder.name_ = name;
    // Qt counts the target row before the move, and declines a move that changes nothing.
    if (beginMoveRows(from.parent(), from.row(), from.row(), IndexOf(parent), row + (sameParent && row > from.row()))) {
        auto& source = HolderOf(folder.parent_).children_;
        auto& target = HolderOf(parent).children_;
        // The folder is taken out before it is put back, because `row` counts without it; `source`
        // and `target` may be the same list.
        auto owned = std::move(source[from.row()]);
        source.erase(source.begin() + from.row());
        target.insert(target.begin() + row, std::move(owned));
        folder.parent_ = parent;
        endMoveRows();
    }
    emit dataChanged(IndexOf(&folder), IndexOf(&folder));
    emit FoldersChanged();
}

// Accepts only a new order of exactly the items held, compared as sorted copies. Anything else
// leaves the folder as it was, so no item is lost or listed twice.
void TFolderTree::ArrangeItems(TFolder& folder, const std::vector<TItemId>& order) {
    if (order.size() != folder.items_.size()) return;
    std::vector<TItemId> given = order, held = folder.items_;
    std::ranges::sort(given);
    std::ranges::sort(held);
    if (given == held) folder.items_ = order;
}

void TFolderTree::Link(TEntry& entry, TFolder& folder) {
    entry.Folder = &folder;
    folder.items_.push_back(entry.Item.get());
    folder.byName_.insert(entry.Name.toCaseFolded(), entry.Item.get());
}

// `entry.Name` must still be the name under which `Link` filed the item, or the index would keep a
// stale pointer.
void TFolderTree::Unlink(TEntry& entry) {
    auto& items = entry.Folder->items_;
    // Searching from the back makes emptying a folder, which removes the last item first, quick.
    // The base of a reverse iterator lies one past its element, hence `prev`; the item must be in
    // the list.
    items.erase(std::prev(std::find(items.rbegin(), items.rend(), entry.Item.get()).base()));
    entry.Folder->byName_.remove(entry.Name.toCaseFolded(), entry.Item.get());
}
