#pragma once

#include <QString>
#include <QTreeView>

class QFileSystemModel;

/// The machine's folders as a tree of one column, in which an import dialog picks the folder that it lists.
class TDiskFolderTree : public QTreeView {
public:
    explicit TDiskFolderTree(QWidget* parent);

    QString FolderAt(const QModelIndex& index) const;
    /// Empty with no current row.
    QString CurrentFolder() const;
    /// Makes the folder the current row, and so announces it.
    void ChooseFolder(const QString& folder);
    /// Makes the folder the current row without announcing it. The tree learns of folders in the background: one
    /// whose parents are not known yet is shown once they are.
    void ShowFolder(const QString& folder);

private:
    QFileSystemModel* folders_;
    QString shown_;
};
