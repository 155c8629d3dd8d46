/*
 * Lets the user pick one of the engine's maps by name, and edit the list of folders that the
 * engine searches. The folder dialog edits a copy of that list: ActivePendrelFolders fills a
 * string model, the two buttons change the model, and Apply alone passes it to
 * StorePendrelFolders. The rules for adding a folder stand in a free function that works on a
 * plain list and asks its question through a callback, and so needs no dialog.
 */
#include "raster/krenlow/ui/krenlow_dialogs.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

#include "core/translate.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "platform/paths.h"
#include "platform/volumes.h"
#include "raster/krenlow/krenlow_maps.h"

namespace {

// Case is ignored, so that "maps" stands beside "Maps" and not after "Zone".
void SortByName(QStringList& folders) {
    std::ranges::sort(folders,
                      [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

QString ParentFolder(const QString& folder) {
    // Slashes at the end go first, so that "/maps/a/" is taken as "/maps/a"; a lone "/" stays as
    // it is.
    QString path = folder;
    while (path.size() > 1 && path.endsWith('/')) path.chop(1);
    return FolderOf(path);
}

QString Caption() {
    return Translate("F0306900", "Pendrel® Map Directories");
}

}  // namespace

QStringList ActivePendrelFolders(const TVolumeSource& volumes) {
    const QStringList discs = PendrelDiscRoots(volumes);
    // Both sides get their slash before they are compared, so that "/media/cd" and "/media/cd/"
    // count as one root.
    const auto isDiscRoot = [&](const QString& folder) {
        return std::ranges::any_of(
            discs, [&](const QString& root) { return WithTrailingSlash(root) == WithTrailingSlash(folder); });
    };
    QStringList folders;
    for (const QString& folder : StoredPendrelFolders(volumes)) {
        // The root of a mounted disc stays even if no directory is found there. Other folders that
        // are gone drop out, and with them out of what the dialog stores on OK.
        if (QDir(folder).exists() || isDiscRoot(folder)) folders << folder;
    }
    SortByName(folders);
    return folders;
}

void AddPendrelFolder(QStringList& folders, const QString& folder, const std::function<bool()>& includeAnyway) {
    if (folder.isEmpty()) return;
    QString chosen = folder;
    // The folder itself is tried first, then its parent, and the question comes last. If the user
    // picks a subfolder of a map folder, the map folder is added without a question.
    if (!FolderHasPendrelMaps(folder)) {
        const QString parent = ParentFolder(folder);
        if (!parent.isEmpty() && FolderHasPendrelMaps(parent)) {
            chosen = parent;
        } else if (!includeAnyway()) {
            return;
        }
    }
    // This comes after the parent may have taken the folder's place, so that two subfolders of one
    // map folder add it only once.
    if (folders.contains(chosen, Qt::CaseInsensitive)) return;
    folders << chosen;
    SortByName(folders);
}

TSelectKrenlowDlg::TSelectKrenlowDlg(QWidget* parent, const QStringList& names)
    : TDialog(parent, "SelectKrenlowDlg", Translate("Krenlow.SelectTitle", "Select a Pendrel Map")),
      names_(names),
      list_(Make<QListView>(this, "ListView")) {
    list_->setModel(&names_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Body()->addWidget(list_);
    QPushButton* ok = Buttons()->button(QDialogButtonBox::Ok);
    ok->setEnabled(false);
    // The view gets its selection model from setModel, so the model must be set before this
    // connection. OK is enabled only while a name is selected.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, ok] { ok->setEnabled(list_->selectionModel()->hasSelection()); });
    connect(list_, &QListView::doubleClicked, this, [this] {
        if (list_->selectionModel()->hasSelection()) accept();
    });
}

QString TSelectKrenlowDlg::GetSelectedName() const {
    const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QString() : selected.front().data().toString();
}

TKrenlowDirsDlg::TKrenlowDirsDlg(QWidget* parent)
    : TDialog(parent, "KrenlowDirsDlg", Caption(),
              QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help),
      folders_(ActivePendrelFolders()),
      list_(Make<QListView>(this, "ActiveFoldersList")),
      tree_(Make<QTreeView>(this, "FolderTree")),
      files_(new QFileSystemModel(this)) {
    files_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    files_->setRootPath(QDir::rootPath());
    tree_->setModel(files_);
    // Column 0 holds the names; the others, such as size and date, are of no use for choosing a
    // folder.
    for (int column = 1; column < files_->columnCount(); ++column) tree_->hideColumn(column);
    tree_->setHeaderHidden(true);
    tree_->setRootIndex(files_->index(QDir::rootPath()));

    list_->setModel(&folders_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* add = Make<QToolButton>(this, "AddFolderButton");
    add->setIcon(ToolIcon("arrow-right"));
    add->setToolTip(Translate("Krenlow.AddFolder", "Add the folder"));
    auto* remove = Make<QToolButton>(this, "RemoveFolderButton");
    remove->setIcon(ToolIcon("arrow-left"));
    remove->setToolTip(Translate("Krenlow.RemoveFolders", "Remove the selected folders"));
    connect(add, &QToolButton::clicked, this, [this] { ReportErrors([this] { AddFolder(); }); });
    connect(remove, &QToolButton::clicked, this, [this] { RemoveFolders(); });

    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(Make<QLabel>(this, "ActiveFoldersLabel", Translate("F0306910", "Active Directories")));
    listColumn->addWidget(list_);
    auto* row = new QHBoxLayout;
    row->addWidget(tree_, 1);
    row->addLayout(buttons);
    row->addLayout(listColumn, 1);
    Body()->addLayout(row);
    resize(640, 400);

    // As in the other dialog, setModel must come first, or this would connect to a selection model
    // that the view no longer uses.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { ShowCaption(); });
    // Help shows its topic and leaves the dialog, and the user's edits, as they are.
    connect(Buttons(), &QDialogButtonBox::helpRequested, this, [] { ShowHelp(HelpContext); });
    SetHelpContext(*this, HelpContext);
}

QString TKrenlowDirsDlg::SelectedTreeFolder() const {
    const QModelIndex current = tree_->currentIndex();
    return current.isValid() ? WithTrailingSlash(files_->filePath(current)) : QString();
}

void TKrenlowDirsDlg::ShowCaption() {
    const QString folder = SelectedTreeFolder();
    setWindowTitle(folder.isEmpty() ? Caption() : Caption() + " - " + folder);
}

void TKrenlowDirsDlg::AddFolder() {
    QStringList folders = folders_.stringList();
    AddPendrelFolder(folders, SelectedTreeFolder(), [] {
        return ShowMessageBox(Translate("Krenlow.NoMaps",
                                        "This directory does not appear to contain valid Pendrel® maps.\n"
                                        "Include the folder anyway?"),
                              MessageKind::Warning, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    });
    // The list was changed as a copy, and setting it resets the model, so the selection in the
    // list is lost even if nothing was added.
    folders_.setStringList(folders);
}

void TKrenlowDirsDlg::RemoveFolders() {
    QModelIndexList selected = list_->selectionModel()->selectedRows();
    // Rows go from the bottom up, because each removal moves the rows below it. With rows 1 and 3
    // selected, removing 1 first would move the other to row 2, and its index would then name the
    // wrong row.
    std::ranges::sort(selected, [](const QModelIndex& a, const QModelIndex& b) { return a.row() > b.row(); });
    for (const QModelIndex& index : selected) folders_.removeRow(index.row());
}

void TKrenlowDirsDlg::Apply() {
    StorePendrelFolders(folders_.stringList());
}
