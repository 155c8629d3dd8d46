#pragma once

#include <QTreeWidget>

#include "core/ui/dialog.h"

/// A flat, read-only list of names under one heading, or under none when that is empty.
inline QTreeWidget* MakeNameList(QWidget* parent, const QString& objectName, const QString& heading) {
    auto* list = Make<QTreeWidget>(parent, objectName);
    list->setHeaderLabel(heading);
    list->setHeaderHidden(heading.isEmpty());
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    return list;
}

inline void SetNames(QTreeWidget& list, const QStringList& names) {
    list.clear();
    for (const QString& name : names) list.addTopLevelItem(new QTreeWidgetItem({name}));
}

/// In ascending order.
inline std::vector<int> SelectedRows(const QTreeWidget& list) {
    std::vector<int> rows;
    for (QTreeWidgetItem* item : list.selectedItems()) rows.push_back(list.indexOfTopLevelItem(item));
    std::ranges::sort(rows);
    return rows;
}

inline void SelectRow(QTreeWidget& list, int row) {
    list.setCurrentItem(list.topLevelItem(row));
    list.scrollToItem(list.currentItem());
}
