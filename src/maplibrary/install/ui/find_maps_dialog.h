#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "maplibrary/install/map_installation.h"
#include "platform/volumes.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TFindFilesThread;

/// The wizard that finds maps and data on volumes and in folders and installs them: kinds, places and heights,
/// where to look, the search, and the list of what will be installed where.
class TFindMapsDlg : public QDialog {
    Q_OBJECT
public:
    enum class Page { Kinds, PlacesAndHeights, Where, Search, Install };
    struct TCheck {
        bool InLibrary = false;
        bool Accept = true;
    };

    TFindMapsDlg(QWidget* parent, TMapLibrary& library, TInstallTargets targets);
    ~TFindMapsDlg() override;

    /// Asked of each found file. Without it every file is taken.
    std::function<TCheck(const QString& path)> OnCheckFile;
    /// The volumes that are mounted now.
    std::function<std::vector<TVolume>()> ListVolumes = MountedVolumes;
    bool EncEnabled = true;

    /// True when the maps were installed.
    bool Execute();
    /// Whether the installation began: maps may be in the library even after a Cancel.
    bool InstallStarted() const { return installStarted_; }

    Page CurrentPage() const;
    /// Adds a checked folder to search, unless it is listed already.
    void AddSearchFolder(const QString& folder);
    /// What could not be installed, once Finish has run.
    const QStringList& Failures() const { return failures_; }

    /// As Cancel: nothing while a search runs, the end of the installation while it runs.
    void reject() override;

protected:
    /// A double-click on a group button checks all of its kinds, or clears them when all were checked.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TChoice;
    void BuildKindsPage();
    void BuildPlacesPage();
    void BuildWherePage();
    void BuildSearchPage();
    void BuildInstallPage();
    QWidget* AddPage(const QString& title, const QString& hint);
    void ShowPage(int index);
    void ShowKindGroup(int group);
    void KeepKindChecks();
    void GoNext();
    void GoBack();
    bool CanLeaveWherePage();
    void BrowseSearchFolder();
    void BrowseCopyFolder();
    /// Maps are copied to fixed volumes only, from which they are read as long as they are in the library.
    std::optional<QString> ChooseCopyFolder(const QString& title, const QString& start);
    void StartSearch();
    void StopSearch();
    void SearchEnded(bool completed);
    void AddFoundFile(const QString& path);
    void FillInstallList();
    void ShowSelectedCopy();
    void SetCopyOfSelected(bool copy);
    void BrowseCopyOfSelected();
    void SetCheckOfSelected(bool checked);
    void AskLibraryFolderOfSelected();
    std::vector<int> SelectedRows() const;
    void Install();
    void InstallStep();
    void InstallEnded();
    void UpdateButtons();
    QString VolumeRootOf(const QString& path) const;
    /// The mounted volume of that path; a fixed one when none is known.
    TVolume VolumeOf(const QString& path) const;

    TMapLibrary& library_;
    TInstallTargets targets_;
    std::vector<TChoice> choices_;
    /// As they were when the search started.
    std::vector<TVolume> volumes_;
    int kindGroup_ = 0;
    std::vector<TFoundMap> found_;
    QStringList failures_;
    std::unique_ptr<TFindFilesThread> search_;
    std::unique_ptr<TMapInstaller> installer_;
    bool installCancelled_ = false;
    bool installStarted_ = false;

    QStackedWidget* pages_;
    QLabel* pageTitle_;
    QPushButton* back_;
    QPushButton* next_;
    QPushButton* finish_;
    QPushButton* cancel_;
    // Kinds
    std::vector<QPushButton*> groupButtons_;
    QListWidget* kindList_;
    QPushButton* elevation_;
    QPushButton* places_;
    // Where
    QCheckBox* fixedVolumes_;
    QCheckBox* discVolumes_;
    QCheckBox* removableVolumes_;
    QCheckBox* networkVolumes_;
    QCheckBox* useFolders_;
    QListWidget* folderList_;
    QPushButton* browseFolder_;
    QCheckBox* copyMaps_;
    QLineEdit* copyFolder_;
    QPushButton* browseCopy_;
    // Search
    QTreeWidget* results_;
    QStackedWidget* searchPanels_;
    QLabel* currentFolder_;
    QProgressBar* searchBar_;
    QLabel* searchHeadline_;
    QLabel* searchStatus_;
    // Install
    QTreeWidget* installList_;
    QCheckBox* copyTo_;
    QLineEdit* copyToFolder_;
    QPushButton* copyToBrowse_;
    QLabel* installHint_;
    QWidget* installProgress_;
    QLabel* installHeading_;
    QLabel* installText_;
    QProgressBar* installBar_;
};
