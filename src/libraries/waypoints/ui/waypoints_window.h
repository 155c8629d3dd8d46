#pragma once

#include "core/ui/dialog.h"
#include "libraries/ui/receiver_transfers.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/clock.h"

class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QToolBar;
class TCommandRegistry;
class TLibraryBrowser;
class TProximityWatch;
class TWaypointPages;
Q_MOC_INCLUDE(<QMenu>)

/// The waypoint library's window. Its tool bar ends with the commands of `Menu::WaypointsWindow`.
class TCvnWPForm : public TToolWindow {
    Q_OBJECT
public:
    TCvnWPForm(TWaypointLibrary& library, TProximityWatch& watch, TCommandRegistry& commands, QWidget* parent);
    ~TCvnWPForm() override;

    TLibraryBrowser& Browser() const { return *browser_; }

    /// A folder that another program keeps in step, such as the organiser's "Palm": it takes no sub-folders, keeps its
    /// name and place, and is not deleted from here. None at first.
    std::function<bool(const TFolder& folder)> IsKeptFolder;
    /// In list order.
    std::vector<TCvnWP*> SelectedWaypoints() const;
    /// All of the current folder, in list order.
    std::vector<TCvnWP*> ListedWaypoints() const;
    /// Opens its folder and selects it alone; a hidden window stays hidden.
    void SelectWaypoint(TCvnWP& waypoint);

    /// Adds a waypoint and has the user edit it; Cancel takes it away again.
    void NewWaypoint(const TLatLong& position);
    /// At the fix; without one, at the centre of the map.
    void NewWaypoint();
    /// Gives whether the user confirmed.
    bool EditWaypointProperties(TCvnWP& waypoint);
    void EditWaypointDefaults();
    /// Asks first.
    void DeleteWaypoints(const std::vector<TCvnWP*>& waypoints);
    /// Takes dropped photos and sounds, and hands waypoint files to `OnImportFile`. A file that fails is reported, and
    /// the others go on.
    void ImportFiles(const QStringList& paths);

    /// For when units or formats have changed.
    void RefreshTexts();

    /// The waypoints go up as one list.
    TReceiverTransfers<const std::vector<TCvnWP*>&> Transfers;
    /// For when the receiver in use changed.
    void UpdateDeviceButtons();
    /// "Upload to GPS": the selected waypoints, or all of the folder.
    void UploadWaypoints();
    void DownloadWaypoints();

signals:
    /// The first selected waypoint, whose map object is to lie over the others: at once when it is the only one
    /// selected, else when the details catch up with the selection.
    void OnWaypointSelected(TCvnWP& waypoint);
    void OnWaypointDblClick(TCvnWP& waypoint);
    /// "Find Map" is offered only while something is connected to this.
    void OnFindMap(TCvnWP& waypoint);
    /// A dropped waypoint file, to be read into the current folder. The receiver reports its
    /// own errors.
    void OnImportFile(const QString& path);
    /// The list's menu is about to open; items may be appended.
    void FillingItemMenu(QMenu& menu);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void MakeActions();
    void MakeToolBar();
    void SetUpBrowser();
    QLayout* MakeBottomRow();
    void ReadColumnWidths();

    TCvnWP* SingleSelection() const;
    /// The selected waypoint whose row has the focus, else the first selected one; none without a selection.
    TCvnWP* FocusedSelection() const;
    void SelectionChanged();
    void UpdateDetails();
    void RaiseSelected();
    void Activate(TCvnWP& waypoint);
    bool Edit(TCvnWP& waypoint, const QString& title);
    void ShowItemMenu(const QPoint& at);
    void ShowFolderMenu(const QPoint& at);
    void DeleteFolder();
    bool IsKept(const TFolder& folder) const;
    void FindMap();
    void FindText();
    void ChoosePhotos();
    void TakeDrop(const QMimeData& data, TFolder& target);

    TWaypointLibrary& library_;
    TProximityWatch& watch_;
    TCommandRegistry& commands_;
    QToolBar* toolBar_;
    QLineEdit* searchEdit_;
    TLibraryBrowser* browser_;
    TWaypointPages* pages_;
    QLabel* countLabel_;
    QLabel* selectedLabel_;
    int sortColumn_ = 0;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QAction* parentAction_ = nullptr;
    QAction* newFolderAction_ = nullptr;
    QAction* editAction_ = nullptr;
    QAction* renameAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QAction* findMapAction_ = nullptr;
    QAction* uploadAction_ = nullptr;
    QAction* downloadAction_ = nullptr;
    TClockTimer detailsTimer_{[this] {
        UpdateDetails();
        RaiseSelected();
    }};
    bool pressedOnLinkMarker_ = false;
    bool filled_ = false;
};
