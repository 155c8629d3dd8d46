/*
 * Turns a row of the folder tree, or Find All, into a listing request, and the selected rows into
 * the maps that the caller reads after OK. Both requests go through turns_, since a scan can stop
 * at the question that AskGrid puts to the user, and the tree may ask for another folder
 * meanwhile. FindRowsOf scans at once and returns a function that fills rows_ and the list
 * together. accept relies on that: row i of the list is rows_[i].
 */
#include "maplibrary/import/ui/drg_import_dialog.h"

#include <QAction>
#include <QFileInfo>
#include <QPushButton>
#include <QTreeWidget>

#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/dialog.h"
#include "core/ui/message_box.h"
#include "maplibrary/import/ui/disk_folder_tree.h"
#include "maplibrary/import/ui/import_dialog_layout.h"
#include "maplibrary/import/ui/world_file_grid_dialog.h"
#include "platform/paths.h"

namespace {

constexpr int HelpContext = 1125;

QString Title() {
    return Translate("G06210", "Import DRG/ChartTiff/JPR Charts");
}

/// What `scan` finds in the folder; nothing where there is no such folder.
std::vector<TDrgRow> FindRows(const QString& folder, const TAskGrid& askGrid,
                              void (TDrgScanner::*scan)(const QString&)) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return {};
    TDrgScanner scanner(askGrid);
    (scanner.*scan)(folder);
    // Rows is a member of the local scanner, so without the move the return would copy it.
    return std::move(scanner.Rows);
}

}  // namespace

TImportDRGDlg::TImportDRGDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("ImportDRGDlg");
    setWindowTitle(Title());
    AskGrid = [this](const TGridAnswer& current) { return AskUser(current); };

    const TFolderListing listing = MakeFolderListing(*this, "ListView", 200);
    tree_ = listing.Tree;
    list_ = listing.List;
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* selectAllAction =
        MakeAction(this, "SelectAll1", Translate("G01960", "Select &All"), {}, [this] { list_->selectAll(); });
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    list_->addAction(selectAllAction);
    // Only its key: the listing stays as it is until asked.
    auto* refresh = MakeAction(this, "Refresh1", Translate("DrgImport.Refresh", "&Refresh"), {},
                               [this] { ListFolder(tree_->CurrentFolder(), true); });
    refresh->setShortcut(QKeySequence::Refresh);
    addAction(refresh);

    auto* findAll = MakeButton(this, "FindAllButton", Translate("G01965", "Find All"), [this] { FindAll(); });
    auto* selectAll =
        MakeButton(this, "SelectAllButton", Translate("G01960", "Select &All"), [this] { list_->selectAll(); });
    LayOutImportDialog(*this, *listing.Body, {findAll, selectAll}, HelpContext);
    resize(760, 480);

    connect(list_, &QTreeWidget::itemDoubleClicked, this, &TImportDRGDlg::accept);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { ListFolder(tree_->FolderAt(current)); });
}

void TImportDRGDlg::SetFolder(const QString& folder) {
    lastFolder_ = folder;
    tree_->ShowFolder(folder);
}

bool TImportDRGDlg::Execute() {
    return exec() == Accepted;
}

std::optional<TGridAnswer> TImportDRGDlg::AskUser(const TGridAnswer& current) {
    return AskWorldFileGrid(this, current, true);
}

void TImportDRGDlg::ClearList() {
    maps_.clear();
    folderPaths_.clear();
    rows_.clear();
    list_->clear();
}

int TImportDRGDlg::RowCount() const {
    return list_->topLevelItemCount();
}

void TImportDRGDlg::ShowRows() {
    list_->clear();
    for (const TDrgRow& row : rows_) new QTreeWidgetItem(list_, {row.Caption, row.MapName});
}

void TImportDRGDlg::ListFolder(const QString& folder, bool force) {
    // The body runs when the request's turn comes, so the folder is compared with lastFolder_ as
    // it stands then, not at the time of asking.
    turns_.Request(folder, [this, folder, force]() -> TListingTurns::TShow {
        if (!force && folder.compare(lastFolder_, Qt::CaseInsensitive) == 0) return {};
        lastFolder_ = folder;
        tree_->ShowFolder(folder);
        setWindowTitle(folder.isEmpty() ? Title() : Title() + " - " + folder);
        return FindRowsOf(folder, &TDrgScanner::ScanFolder);
    });
}

void TImportDRGDlg::FindAll() {
    // The rows of a Find All are selected once they are shown, so OK takes all of them unless the
    // user changes the selection.
    turns_.Request(lastFolder_,
                   [this] { return FindRowsOf(lastFolder_, &TDrgScanner::FindAll, [this] { list_->selectAll(); }); });
}

TListingTurns::TShow TImportDRGDlg::FindRowsOf(const QString& folder, void (TDrgScanner::*scan)(const QString&),
                                               std::function<void()> then) {
    const THourglass hourglass;
    // Emptied before the scan: the old folder's rows are gone while a question stands, and stay
    // gone if the new ones are dropped.
    ClearList();
    // FindRows runs here, while the function is being built and the hourglass stands; the later
    // call just shows what was found.
    return [this, rows = FindRows(folder, AskGrid, scan), then = std::move(then)]() mutable {
        rows_ = std::move(rows);
        ShowRows();
        if (then) then();
    };
}

const TCvnMapInfo* TImportDRGDlg::GetMap(int index) const {
    return index >= 0 && index < GetMapCount() ? &maps_[std::size_t(index)] : nullptr;
}

QString TImportDRGDlg::GetFileName(int index) const {
    return index >= 0 && index < folderPaths_.size() ? folderPaths_[index] : QString();
}

void TImportDRGDlg::accept() {
    // Both lists are filled anew on OK, one folder path for each map, so an index means the same
    // row in both.
    maps_.clear();
    folderPaths_.clear();
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        if (!list_->topLevelItem(i)->isSelected()) continue;
        const TDrgRow& row = rows_[std::size_t(i)];
        maps_.push_back(row.Map);
        // The caption "north/a.tif" has its last slash at 5 and gives "north/"; "a.tif" has none
        // and gives an empty path.
        const qsizetype slash = row.Caption.lastIndexOf('/');
        folderPaths_ << (slash < 0 ? QString() : row.Caption.left(slash + 1));
    }
    QDialog::accept();
}
