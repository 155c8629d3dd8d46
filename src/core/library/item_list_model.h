#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QTimer>

#include "core/library/folder_tree.h"

/// One column of a list of library items. Only `Title` and `Text` are needed.
struct TItemColumn {
    QString Title;
    std::function<QString(TItemId)> Text;
    /// Sorts by this number rather than by the text, and aligns the column to the right.
    std::function<double(TItemId)> Number;
    std::function<QIcon(TItemId)> Icon;
    /// Empty keeps the view's own tip.
    std::function<QString(TItemId)> ToolTip;
    /// With `SetChecked`, gives the column a check box.
    std::function<bool(TItemId)> Checked;
    std::function<void(TItemId, bool)> SetChecked;
    /// In average characters.
    int Width = 14;
    /// An order of its own, in place of that of `Number` or `Text`.
    std::function<bool(TItemId, TItemId, Qt::SortOrder)> Precedes;
};

/// Turns a function of an item, and of further arguments, into one of its id:
/// `.Text = OfItem<TCvnWP>([](const TCvnWP& waypoint) { ... })`.
template <class Item, class Function>
auto OfItem(Function function) {
    return
        [function](TItemId id, const auto&... more) { return std::invoke(function, *static_cast<Item*>(id), more...); };
}

/// The items of a tree's current folder as a sorted table. Texts are made only for the rows in view, and a burst of
/// changes costs one refill, after control has returned to the event loop.
class TItemListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TItemListModel(TFolderTree& tree, std::vector<TItemColumn> columns, QObject* parent);

    const std::vector<TItemColumn>& Columns() const { return columns_; }
    /// Null for a row that is not there.
    TItemId ItemAt(int row) const;
    /// In the order listed.
    const std::vector<TItemId>& Rows() const { return rows_; }
    /// -1 for an item that is not listed.
    int RowOf(const void* item) const;
    /// Lists now what is waiting to be listed.
    void CatchUp();
    /// For when units or formats have changed.
    void RefreshTexts();

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_.size(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_.size(); }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// A column of -1 keeps the order added.
    void sort(int column, Qt::SortOrder order) override;

signals:
    void Refilled();

private:
    std::vector<TItemId> SortedItems() const;
    void Refill();
    void RefillSoon();
    void Drop(TItemId item);

    TFolderTree& tree_;
    std::vector<TItemColumn> columns_;
    std::vector<TItemId> rows_;
    int sortColumn_ = 0;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    bool stale_ = false;
    QTimer refillTimer_;
};
