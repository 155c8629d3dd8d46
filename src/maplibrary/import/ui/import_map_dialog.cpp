/*
 * Lists the maps of the tree's current folder and turns the selected rows into maps_. A new
 * current row goes through ScanFolder to turns_, which runs ListFolder now or after the listing
 * under way; what it finds is shown by ShowListing, or dropped if another folder has been asked
 * for. OK and a double click both end in Choose, which may put a notice to the user first. rows_
 * and the list are filled in the same order, so a list index is an index into rows_.
 */
#include "maplibrary/import/ui/import_map_dialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>

#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/message_box.h"
#include "core/ui/progress_form.h"
#include "maplibrary/import/ui/disk_folder_tree.h"
#include "maplibrary/import/ui/import_dialog_layout.h"
#include "platform/errors.h"
#include "raster/bsb/ui/bsb_windows.h"

namespace {

int HelpContextOf(TImportMode mode) {
    switch (mode) {
        case TImportMode::Ecw: return 1136;
        case TImportMode::EngineMaps: return 1131;
        default: return 1110;
    }
}

}  // namespace

TImportMapDlg::TImportMapDlg(TImportMode mode, const QString& startFolder, QWidget* parent)
    : QDialog(parent), mode_(mode) {
    setObjectName("ImportMapDlg");
    switch (mode) {
        // Both chart modes bear one title; in this dialog they differ in the progress window and
        // in the warning about invalid charts.
        case TImportMode::BsbCharts:
        case TImportMode::Charts: setWindowTitle(Translate("G06180", "Import BSB Charts")); break;
        case TImportMode::Ecw: setWindowTitle(Translate("G06181", "Import ECW Maps")); break;
        case TImportMode::EngineMaps: setWindowTitle(Translate("G06182", "Import Kompass Maps / MagicMaps")); break;
    }
    const TFolderListing listing = MakeFolderListing(*this, "MapList", 160);
    tree_ = listing.Tree;
    list_ = listing.List;

    auto* selectAll = new QPushButton(Translate("G01960", "Select &All"));
    selectAll->setObjectName("SelectAllButton");
    LayOutImportDialog(*this, *listing.Body, {selectAll}, HelpContextOf(mode));
    resize(720, 460);

    connect(selectAll, &QPushButton::clicked, list_, &QTreeWidget::selectAll);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { Choose(false); });
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { ScanFolder(tree_->FolderAt(current)); });
    // Comes after the connect, as it is currentChanged that sets off the listing of the start
    // folder.
    if (!startFolder.isEmpty()) tree_->ChooseFolder(startFolder);
}

bool TImportMapDlg::Execute() {
    // Shown again, the tree's folder is listed afresh.
    lastFolder_.clear();
    ScanFolder(tree_->CurrentFolder());
    return exec() == Accepted;
}

int TImportMapDlg::RowCount() const {
    return list_->topLevelItemCount();
}

void TImportMapDlg::ClearList() {
    maps_.clear();
    rows_.clear();
    list_->clear();
}

void TImportMapDlg::ShowInTree(const QString& folder) {
    tree_->ShowFolder(folder);
}

void TImportMapDlg::ScanFolder(const QString& folder) {
    turns_.Request(folder, [this, folder] { return ListFolder(folder); });
}

TListingTurns::TShow TImportMapDlg::ListFolder(const QString& folder) {
    if (folder.compare(lastFolder_, Qt::CaseInsensitive) == 0) return {};
    lastFolder_ = folder;
    ClearList();
    ShowInTree(folder);
    if (folder.isEmpty()) return {};
    TImportListing listing;
    try {
        // The hourglass and the progress window end with the try block, before the returned
        // function may show its warning.
        const THourglass hourglass;
        std::unique_ptr<TProgressForm> progress;
        // Charts of a folder are read under the window of chart imports.
        const bool bsbProgress = mode_ == TImportMode::BsbCharts;
        int position = 0;
        listing = ListImportableMaps(folder, mode_, [&](const QString& file, int count) {
            // Another folder is to be listed after a question: the rest of this one would be dropped.
            if (turns_.Overtaken()) throw ECancelled();
            // Made at the first file reported, so a folder that reports none shows no progress
            // window; that first call also gives the bar its length.
            if (!progress) {
                progress =
                    bsbProgress ? std::make_unique<TBSBProgressForm>(this) : std::make_unique<TProgressForm>(this);
                progress->SetMax(count);
                progress->show();
            }
            if (bsbProgress) {
                // The cast holds because the same flag chose the window's type above.
                static_cast<TBSBProgressForm&>(*progress).SetFileName(file);
            } else {
                progress->SetMessage(file);
            }
            progress->SetPosition(++position);
        });
    } catch (const ECancelled&) {
        // The list was emptied above and stays so: a cancelled listing leaves nothing to show.
        return {};
    }
    return [this, listing = std::move(listing)]() mutable { ShowListing(std::move(listing)); };
}

void TImportMapDlg::ShowListing(TImportListing listing) {
    // The chart import leaves unreadable charts out without a word.
    const bool allInvalid = listing.AllInvalid() && mode_ != TImportMode::BsbCharts;
    // AllInvalid had to be asked before this move takes the rows out of the listing.
    rows_ = std::move(listing.Rows);
    for (const TImportRow& row : rows_) new QTreeWidgetItem(list_, {row.FileName, row.MapName});
    if (allInvalid) {
        ShowMessageBox(Translate("MapImport.AllInvalid", "All the charts in this folder appear to be invalid."),
                       MessageKind::Warning);
    }
}

void TImportMapDlg::accept() {
    Choose(true);
}

void TImportMapDlg::Choose(bool fromButton) {
    // Taken before the notice: while it stands, the tree follows the disk, and a folder that goes takes the list to
    // another folder.
    std::vector<TImportRow> chosen;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        if (list_->topLevelItem(i)->isSelected()) chosen.push_back(rows_[size_t(i)]);
    }
    // Only the first notice of the selection is shown.
    for (const TImportRow& row : chosen) {
        if (row.Notice.isEmpty()) continue;
        QApplication::beep();
        // With the notices "", "A" and "B" on three chosen rows, A is the one shown: OK leaves the
        // loop and takes all three maps, Cancel takes none.
        if (ShowMessageBox(row.Notice, MessageKind::Information, QMessageBox::Ok | QMessageBox::Cancel) ==
            QMessageBox::Cancel) {
            maps_.clear();
            // Called on QDialog itself, as this class's accept would enter Choose again. The
            // dialog closes as accepted but with no maps; after a double click it stays open.
            if (fromButton && CancelledNoticeCloses) QDialog::accept();
            return;
        }
        break;
    }
    maps_.clear();
    for (const TImportRow& row : chosen) maps_.push_back(row.Map);
    QDialog::accept();
}
