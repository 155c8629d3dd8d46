#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "core/ui/dialog.h"
#include "elevation/data/cel_library.h"
#include "elevation/data/elevation_sources.h"
#include "platform/volumes.h"
#include "platform/worker.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTimer;
class QTreeView;
class TLocationEdit;
class TImportDlg;
class TQueryElevationForm;

/// Adds a CEL file to the library unless it has that file or there is none, naming it on the splash screen while it
/// loads. True when a row was added; throws ECorvane for a file that cannot be read.
bool LoadCelFile(TCelLibrary& library, const QString& path, bool checked);

/// The rows of the CEL page: a tick, the file name, its kind and its folder.
class TCelListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TCelListModel(TCelLibrary& library);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TCelLibrary& library_;
};

/// The rows of the source page: the registered sources, then the ones still being imported.
class TSourceListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class RowState { Present, Importing, Missing };

    explicit TSourceListModel(TElevHeadersList& list);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void Reload();
    /// A row for an import that has not arrived; `failed` shows it as missing.
    void AddPending(const QString& name);
    void SetPendingFailed(const QString& name);
    void RemovePending(const QString& name);
    /// The source of a row, null for a pending one.
    TElevHeader* SourceAt(int row) const;
    QString CaptionAt(int row) const;
    RowState StateAt(int row) const;
    bool HasCaption(const QString& caption) const;

    /// A row as the user knows it: its source, or for a row still without one its caption.
    struct TRowId {
        const TElevHeader* Source = nullptr;
        QString Caption;
    };
    TRowId IdAt(int row) const;
    /// The row that now shows it, or -1. A row that was waiting for its source is found once the source is there.
    int RowOf(const TRowId& id) const;

private:
    struct TPending {
        QString Name;
        bool Failed = false;
    };
    TElevHeadersList& list_;
    std::vector<TPending> pending_;
};

/// The user's elevation library: the CEL files on one page, the imported SDTS, DTED, DEM and grid sources on the
/// other, with their imports, deletions and the height query.
class TElevLibForm : public TToolWindow {
    Q_OBJECT
public:
    /// `programKey` holds the CEL list; `settingsKey` the window's own choices.
    TElevLibForm(QWidget* parent, TCelLibrary& library, const QString& programKey);
    ~TElevLibForm() override;

    TCelLibrary& Library() { return library_; }
    TElevHeadersList& Sources() { return sources_; }

    /// Adds a CEL file; one that the user picked shows the reader's error when it cannot be read.
    bool AddCelFile(const QString& path, bool checked, bool showWarning);
    void ShowDataWarnings();
    /// Takes over the previous program generation's source list and CEL list.
    void ImportOldLibrary();
    /// Makes the folder the library folder and reads its "Corvane.ell".
    void LoadSourceList(const QString& folder);
    /// 0 SDTS, 1 DTED, 2 DEM, 3 BIL, 4 HGT, 5 ASCII grid.
    void Import(int type);
    int ImportType() const;
    void DeleteSelectedSources();
    void ShowQueryForm();
    void RefreshSourceView();

    /// The volumes that tell whether a folder lies on a card, stick or disc.
    std::function<std::vector<TVolume>()> ListVolumes = MountedVolumes;

signals:
    /// The registered sources changed.
    void OnLibraryChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* MakeCelPage();
    QWidget* MakeSourcePage();
    void OpenCelFiles();
    void DeleteSelectedCelFiles();
    void CelSelectionChanged();
    void SourceSelectionChanged();
    /// Chooses again the rows chosen before the list was shown anew, which forgets the view's choice.
    void ChooseKeptSources();
    /// Import and Delete are offered when they can act: neither during an import, Delete only for chosen rows that
    /// are not still being converted.
    void UpdateSourceCommands();
    void UseChanged();
    void ShowSourceCounts();
    void ImportSdts();
    void ImportDted();
    void ImportFiles(int type);
    /// Copies into a folder the user picks; false when the import is to end.
    std::optional<QString> ChooseCopyDestination(qint64 bytes);
    bool OnRemovableMedia(const QString& path) const;
    struct TFileCopy {
        QString Source;
        QString Target;
        /// Shown in the status bar while this file is copied; empty keeps what is shown.
        QString Label;
    };
    /// Copies on a worker while the window goes on drawing, with the status bar's bar following the bytes. Throws
    /// what the copy threw, or `ECancelled` when the progress window's Cancel stopped it part way.
    void CopyShowingProgress(const std::vector<TFileCopy>& copies, TImportDlg& progress);
    /// The copies of a grid and its companion files; `target` gets the grid's path in the destination.
    std::vector<TFileCopy> GridCopies(const QString& path, const QString& destination, QString& target) const;
    /// Removes the sources listed under the name, all but the one kept.
    void RemoveSourcesNamed(const QString& name, const TElevHeader* kept);
    void FinishImport(bool changed);
    /// Stores the changed list of sources, showing why when it cannot, and says that the library changed.
    void SaveChangedSources();
    void ShowImportActive(bool active);
    void StepImportImage();
    /// The rows of the source model that are selected, from the last to the first.
    std::vector<int> SelectedSourceRows() const;

    TCelLibrary& library_;
    TElevHeadersList& sources_;
    QString programKey_;
    QString settingsKey_;
    bool askForRemovableDrive_ = true;
    QString lastSdtsFolder_;
    TCelListModel* celModel_;
    TSourceListModel* sourceModel_;
    QSortFilterProxyModel* sortedSources_;
    QTabWidget* pages_;
    QTreeView* celList_;
    QLabel* celStatus_;
    QCheckBox* useElevation_;
    QCheckBox* useBathymetric_;
    QRadioButton* elevationPriority_;
    QRadioButton* bathymetricPriority_;
    QComboBox* importType_;
    QTreeView* filesList_;
    QPlainTextEdit* info_;
    QLabel* countPane_;
    QLabel* progressPane_;
    QProgressBar* progress_;
    /// Turns a step each 100 ms while files are imported, in twelve steps a turn.
    QLabel* importActive_;
    QTimer* progressTimer_;
    int importFrame_ = 0;
    /// The rows the user chose on the source page, kept over the resets of the list.
    std::vector<TSourceListModel::TRowId> chosenSources_;
    QPointer<TQueryElevationForm> queryForm_;
    /// An import is under way: a second one, or a deletion, waits for its end.
    bool importing_ = false;
    TWorker copier_;
};

/// Shows the warnings of the listed CEL files, at most once a day.
void ShowDataWarnings(const TCelLibrary& library, const QString& programKey);

/// Asks the height at an entered position.
class TQueryElevationForm : public TToolWindow {
    Q_OBJECT
public:
    explicit TQueryElevationForm(QWidget* parent);
    /// "n/a" where no source answers.
    QString HeightText() const;
    /// Asks the height at the entered position again, as after a change of the library.
    void UpdateElevation();

private:
    TLocationEdit* location_;
    QLabel* height_;
};
