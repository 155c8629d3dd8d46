#pragma once

#include <QDialog>

#include "maplibrary/import/drg_import.h"
#include "maplibrary/import/ui/listing_turns.h"

class TDiskFolderTree;
class QTreeWidget;

/// "Import DRG/ChartTiff/JPR Charts": lists the georeferenced images of the folder chosen in a folder tree, or of it
/// and all its subfolders; the images the user selects are handed to the caller.
class TImportDRGDlg : public QDialog {
    Q_OBJECT
public:
    explicit TImportDRGDlg(QWidget* parent = nullptr);

    /// The folder shown first; it is listed once another folder was chosen, or on Refresh.
    void SetFolder(const QString& folder);
    const QString& LastFolder() const { return lastFolder_; }
    bool Execute();

    /// Lists the folder unless it is the one listed last; `force` lists it again. Asked while a listing runs (from a
    /// question that it asks), the folder is listed after it, in its place.
    void ListFolder(const QString& folder, bool force = false);
    void FindAll();
    void ClearList();
    int RowCount() const;

    // After OK, in row order.
    int GetMapCount() const { return int(maps_.size()); }
    /// Null out of range.
    const TCvnMapInfo* GetMap(int index) const;
    /// The folder part of the row's caption: empty for the listed folder itself, else a subfolder with a trailing
    /// slash. Empty out of range.
    QString GetFileName(int index) const;

    void accept() override;

    /// Asks the grid of a world file that names none. The dialog's own asks the user.
    TAskGrid AskGrid;

private:
    void ShowRows();
    /// Empties the list and finds the rows through `scan`; `then` follows their showing.
    TListingTurns::TShow FindRowsOf(const QString& folder, void (TDrgScanner::*scan)(const QString&),
                                    std::function<void()> then = {});
    std::optional<TGridAnswer> AskUser(const TGridAnswer& current);

    QString lastFolder_;
    TListingTurns turns_;
    std::vector<TDrgRow> rows_;
    std::vector<TCvnMapInfo> maps_;
    QStringList folderPaths_;
    TDiskFolderTree* tree_;
    QTreeWidget* list_;
};
