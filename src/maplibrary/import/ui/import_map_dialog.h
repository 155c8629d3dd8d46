#pragma once

#include <QDialog>

#include "maplibrary/import/map_import.h"
#include "maplibrary/import/ui/listing_turns.h"

class TDiskFolderTree;
class QTreeWidget;

/// Lists the importable maps of the folder chosen in a folder tree; the maps the user selects are handed to the
/// caller, which adds them to the library.
class TImportMapDlg : public QDialog {
    Q_OBJECT
public:
    TImportMapDlg(TImportMode mode, const QString& startFolder, QWidget* parent = nullptr);

    bool Execute();
    /// Lists the folder and shows it in the tree; the folder listed last is not listed again. Asked while a listing
    /// runs (from a question that it asks), the folder is listed after it, in its place.
    void ScanFolder(const QString& folder);
    const QString& LastFolder() const { return lastFolder_; }
    /// The rows of the listing.
    int RowCount() const;
    const std::vector<TImportRow>& Rows() const { return rows_; }
    /// Filled by OK, in row order.
    const std::vector<TCvnMapInfo>& Maps() const { return maps_; }

    /// OK: after the first notice of the selection, the selected maps are chosen.
    void accept() override;

    /// Makes the folder the tree's current one without listing it.
    void ShowInTree(const QString& folder);

protected:
    /// Whether Cancel on a notice after OK closes the dialog with no map, or leaves it open.
    bool CancelledNoticeCloses = true;

private:
    void ClearList();
    TListingTurns::TShow ListFolder(const QString& folder);
    void ShowListing(TImportListing listing);
    void Choose(bool fromButton);

    TImportMode mode_;
    TListingTurns turns_;
    QString lastFolder_;
    std::vector<TImportRow> rows_;
    std::vector<TCvnMapInfo> maps_;
    TDiskFolderTree* tree_;
    QTreeWidget* list_;
};
