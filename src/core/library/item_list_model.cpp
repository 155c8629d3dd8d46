/*
 * Keeps a sorted array of the current folder's item ids in step with the tree and serves it to
 * views as a table. Tree signals arrive in two ways: an item that leaves is dropped from the rows
 * at once, while one that arrives or changes marks the list stale and starts a zero timer.
 * `stale_` joins the two, since `CatchUp` refills only when it is set, whether the timer, the end
 * of an update or a caller gets there first.
 */
#include "core/library/item_list_model.h"

#include "core/ui/message_box.h"

TItemListModel::TItemListModel(TFolderTree& tree, std::vector<TItemColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), tree_(tree), columns_(std::move(columns)), rows_(SortedItems()) {
    refillTimer_.setSingleShot(true);
    refillTimer_.callOnTimeout(this, [this] {
        // If an update is open, `stale_` stays set and `UpdateEnded` does the refill.
        if (!tree_.IsUpdating()) CatchUp();
    });
    const auto listIfHere = [this](TItemId item) {
        if (tree_.FolderOf(item) == tree_.CurrentFolder()) RefillSoon();
    };
    connect(&tree, &TFolderTree::ItemAdded, this, listIfHere);
    // Must be connected before `listIfHere`, as slots run in the order connected: the item leaves
    // its old row first, then is listed again if its new folder is the current one.
    connect(&tree, &TFolderTree::ItemMoved, this, &TItemListModel::Drop);
    connect(&tree, &TFolderTree::ItemMoved, this, listIfHere);
    connect(&tree, &TFolderTree::ItemRemoving, this, &TItemListModel::Drop);
    connect(&tree, &TFolderTree::ItemChanged, this, listIfHere);
    connect(&tree, &TFolderTree::UpdateEnded, this, &TItemListModel::CatchUp);
    connect(&tree, &TFolderTree::CurrentFolderChanged, this, [this] {
        beginResetModel();
        stale_ = tree_.IsUpdating();
        rows_ = stale_ ? std::vector<TItemId>() : SortedItems();
        endResetModel();
    });
    // `tree_` can no longer be used here. Without rows, `data` returns before it reaches the tree,
    // and the stopped timer can't ask it either.
    connect(&tree, &QObject::destroyed, this, [this] {
        beginResetModel();
        rows_.clear();
        stale_ = false;
        refillTimer_.stop();
        endResetModel();
    });
}

TItemId TItemListModel::ItemAt(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row] : nullptr;
}

int TItemListModel::RowOf(const void* item) const {
    const auto found = std::ranges::find(rows_, item);
    return found == rows_.end() ? -1 : found - rows_.begin();
}

void TItemListModel::CatchUp() {
    if (stale_) Refill();
}

void TItemListModel::RefreshTexts() {
    // An empty list has no last row to name: it would be -1.
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant TItemListModel::data(const QModelIndex& index, int role) const {
    const TItemId item = ItemAt(index.row());
    if (!item) return {};
    const TItemColumn& column = columns_[index.column()];
    if (role == Qt::DisplayRole && column.Text) return column.Text(item);
    if (role == Qt::EditRole) return tree_.NameOf(item);
    if (role == Qt::DecorationRole && column.Icon) return column.Icon(item);
    if (role == Qt::ToolTipRole && column.ToolTip) return column.ToolTip(item);
    if (role == Qt::CheckStateRole && column.Checked) return column.Checked(item) ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole && column.Number) return (Qt::AlignRight | Qt::AlignVCenter).toInt();
    return {};
}

QVariant TItemListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::TextAlignmentRole && columns_[section].Number) return (Qt::AlignRight | Qt::AlignVCenter).toInt();
    return role == Qt::DisplayRole ? columns_[section].Title : QVariant();
}

bool TItemListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const TItemId item = ItemAt(index.row());
    if (!item || role != Qt::CheckStateRole || !columns_[index.column()].SetChecked) return false;
    ReportErrors([&] { columns_[index.column()].SetChecked(item, value.toInt() == Qt::Checked); });
    // Views read the boxes again, so they show what `Checked` answers, even if the setter failed.
    RefreshTexts();
    return true;
}

Qt::ItemFlags TItemListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
    flags.setFlag(Qt::ItemIsEditable, index.column() == 0);
    flags.setFlag(Qt::ItemIsUserCheckable, columns_[index.column()].SetChecked != nullptr);
    return flags;
}

void TItemListModel::sort(int column, Qt::SortOrder order) {
    sortColumn_ = column;
    sortOrder_ = order;
    Refill();
}

std::vector<TItemId> TItemListModel::SortedItems() const {
    const TFolder* folder = tree_.CurrentFolder();
    if (!folder) return {};
    std::vector<TItemId> items = folder->ItemIds();
    if (sortColumn_ < 0 || sortColumn_ >= columnCount()) return items;

    struct TKey {
        double Number;
        QString Text;
        TItemId Item;
    };
    const TItemColumn& column = columns_[sortColumn_];
    // `Precedes` is given the direction, so its result isn't reversed below. It must return false
    // for equal items in both directions.
    if (column.Precedes) {
        std::ranges::stable_sort(items, [&](TItemId a, TItemId b) { return column.Precedes(a, b, sortOrder_); });
        return items;
    }
    std::vector<TKey> keys;
    keys.reserve(items.size());
    for (TItemId item : items) {
        // A column with only a check box sorts as 0 or 1, so unticked items come first when
        // ascending.
        const double number =
            column.Number ? column.Number(item) : column.Checked && !column.Text && column.Checked(item);
        const QString text = column.Number || !column.Text ? QString() : column.Text(item);
        // NaN compares false with everything and would break the sort, so it counts as 0. The name
        // settles ties; the null character before it sorts lowest, so text "Bay" with name "Zulu"
        // precedes "Bay 2" with "Alpha".
        keys.push_back({std::isnan(number) ? 0 : number, (text + QChar(0) + tree_.NameOf(item)).toCaseFolded(), item});
    }
    std::ranges::stable_sort(keys, {}, [](const TKey& key) { return std::tie(key.Number, key.Text); });
    std::ranges::transform(keys, items.begin(), &TKey::Item);
    // This turns ties round too: items with equal keys then stand last added first.
    if (sortOrder_ == Qt::DescendingOrder) std::ranges::reverse(items);
    return items;
}

/// Appends the new rows and then reorders, so that selection and scroll position stay with their items.
void TItemListModel::Refill() {
    stale_ = false;
    std::vector<TItemId> sorted = SortedItems();
    // Growing from 3 rows to 5 inserts rows 3 and 4 with null ids, which `data` answers with
    // nothing until the sorted ids replace them.
    if (sorted.size() > rows_.size()) {
        beginInsertRows({}, rows_.size(), sorted.size() - 1);
        rows_.resize(sorted.size());
        endInsertRows();
    }
    emit layoutAboutToBeChanged();
    const std::vector<TItemId> before = std::exchange(rows_, std::move(sorted));
    // Asked for only after `layoutAboutToBeChanged`, because views may create persistent indexes
    // in response to it.
    if (const QModelIndexList held = persistentIndexList(); !held.isEmpty()) {
        std::unordered_map<TItemId, int> rowOf;
        for (int row = 0; row < rowCount(); ++row) rowOf[rows_[row]] = row;
        for (const QModelIndex& old : held) {
            const auto row = rowOf.find(before[old.row()]);
            // If B stood in row 1 of A, B and C now sorts between them, B's index moves to row 2.
            // An item no longer listed gets an invalid index.
            changePersistentIndex(old, row == rowOf.end() ? QModelIndex() : index(row->second, old.column()));
        }
    }
    emit layoutChanged();
    emit Refilled();
}

void TItemListModel::RefillSoon() {
    // Only the first change of a burst starts the timer; later ones find `stale_` already set.
    if (!std::exchange(stale_, true)) refillTimer_.start(0);
}

// During an update the first listed item to go takes all rows with it, so later calls find no row
// and return early.
void TItemListModel::Drop(TItemId item) {
    const int row = RowOf(item);
    if (row < 0) return;
    // Many removals are likely to follow; one refill is cheaper than as many changes of the view.
    const bool all = tree_.IsUpdating();
    stale_ |= all;
    beginRemoveRows({}, all ? 0 : row, all ? rowCount() - 1 : row);
    rows_.erase(all ? rows_.begin() : rows_.begin() + row, all ? rows_.end() : rows_.begin() + row + 1);
    endRemoveRows();
}
