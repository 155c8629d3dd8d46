#pragma once

#include <QDialog>

#include "core/translate.h"
#include "core/ui/dialog.h"
#include "elevation/data/elevation_search.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QTreeWidget;

/// The count line under a list of elevation files: "3 Files of 12 Selected", "1 File", "No Files" and so on.
QString ElevationFileCountText(int selected, int total);

/// Lists the grid or DEM files found in a folder tree for the user to choose, with the copy choice.
class TSelectElevationFilesDlg : public TDialog {
    Q_OBJECT
public:
    /// "SelectDEMFilesForm" for DEM files, else "SelectBILFilesForm".
    TSelectElevationFilesDlg(QWidget* parent, bool dem);

    void Search(const QString& folder, GridSearch kind);
    void SearchDem(const QString& folder);
    int RowCount() const;
    /// The chosen paths, in list order, after OK.
    QStringList SelectedFiles() const;
    qint64 SelectedBytes() const;
    /// The sum of the selected rows' shown sizes, as the size panel gives it.
    qint64 SelectedKilobytes() const;
    bool CopyFiles() const;

protected:
    void Apply() override;

private:
    void Fill(const std::vector<TFoundFile>& files);
    void ShowCounts();

    QTreeWidget* list_;
    QCheckBox* copy_;
    QLabel* counts_;
    QLabel* size_;
};

/// Lists the DTED cells of a folder tree and groups the chosen ones by their root folder.
class TSearchDtedFilesDlg : public TDialog {
    Q_OBJECT
public:
    explicit TSearchDtedFilesDlg(QWidget* parent);

    void Search(const QString& folder);
    int RowCount() const;
    /// The groups of the selected cells.
    const std::vector<TDtedGroup>& Groups() const { return groups_; }
    bool CopyFiles() const;
    /// The damaged cells that the search passed over, each with its name and what is wrong.
    const QStringList& Refused() const { return refused_; }

protected:
    void Apply() override;

private:
    void SelectionChanged();

    QTreeWidget* list_;
    QCheckBox* copy_;
    QLabel* counts_;
    QLabel* groupCount_;
    QLabel* coverage_;
    QStringList refused_;
    std::vector<TDtedCell> cells_;
    std::vector<TDtedGroup> groups_;
};

enum class ReplaceAnswer { Yes, YesToAll, No, NoToAll, Cancel };

/// Asks whether a file already in the library is to be replaced; `where` says where it is, with "%s" for its name.
ReplaceAnswer AskReplace(QWidget* parent, const QString& fileName,
                         const TText& where = TText{"F0301100", "%s already exists in the elevation library!"});

/// Offers to copy files that lie on removable media. `askAgain` is cleared when the user asks not to be asked.
bool AskCopyFiles(QWidget* parent, bool& askAgain);

/// The modeless window that counts the imported files, with a button that stops the import.
class TImportDlg : public QDialog {
    Q_OBJECT
public:
    explicit TImportDlg(QWidget* parent);
    void SetMax(int value);
    void SetPosition(int value);
    void SetFile(const QString& name);
    bool Cancelled() const { return cancelled_; }

signals:
    void CancelPressed();

private:
    QLabel* file_;
    QProgressBar* progress_;
    bool cancelled_ = false;
};
