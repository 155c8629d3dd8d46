/*
 * Puts a read-only QFileSystemModel behind the tree and holds the tree on one folder while the
 * model loads: each directoryLoaded signal shows shown_ again, so a dialog that follows the
 * current row must hand a newly chosen folder back to ShowFolder, or the next load returns to the
 * old one.
 */
#include "maplibrary/import/ui/disk_folder_tree.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>

TDiskFolderTree::TDiskFolderTree(QWidget* parent) : QTreeView(parent), folders_(new QFileSystemModel(this)) {
    setObjectName("FolderTree");
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders_->setReadOnly(true);
    folders_->setRootPath("/");
    setModel(folders_);
    for (int column = 1; column < folders_->columnCount(); ++column) hideColumn(column);
    header()->hide();
    connect(folders_, &QFileSystemModel::directoryLoaded, this, [this] { ShowFolder(shown_); });
}

QString TDiskFolderTree::FolderAt(const QModelIndex& index) const {
    return folders_->filePath(index);
}

QString TDiskFolderTree::CurrentFolder() const {
    return FolderAt(currentIndex());
}

void TDiskFolderTree::ChooseFolder(const QString& folder) {
    setCurrentIndex(folders_->index(folder));
}

void TDiskFolderTree::ShowFolder(const QString& folder) {
    shown_ = folder;
    const QModelIndex index = folders_->index(QFileInfo(folder).canonicalFilePath());
    if (!index.isValid()) return;
    // Listeners to currentChanged would otherwise be asked to list the folder whenever a load
    // repeats this call.
    const QSignalBlocker quiet(selectionModel());
    setCurrentIndex(index);
    scrollTo(index);
}
