#pragma once

#include <functional>
#include <memory>

#include "core/ui/dialog.h"
#include "handheld/palm/palm_library.h"
#include "handheld/ui/palm_map_options.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class TCvnBaseRoute;
class TCvnBaseTrack;
class TCvnBaseWaypoint;
class TPalmListModel;

/// The "Palm Library" window: what the Palm organiser receives at its next synchronisation, the map files of the data
/// folder that it does not, and the Palm options. It owns the run's one Palm library; the other windows put data onto
/// the organiser through it.
class TCvnPalmLibForm : public TToolWindow {
    Q_OBJECT
public:
    TCvnPalmLibForm(std::unique_ptr<TPalmLib> palm, QWidget* parent);
    ~TCvnPalmLibForm() override;

    TPalmLib& Library() const { return *palm_; }

    void AddMap(const TPalmMapRec& map) { palm_->AddOrUpdateMap(map); }
    void AddWaypoint(const TCvnBaseWaypoint& waypoint);
    /// Its waypoints outside the organiser's own folder, for which `isCopy` holds, are copies.
    void AddRoute(const TCvnBaseRoute& route, const std::function<bool(const TCvnBaseWaypoint&)>& isCopy = {});
    void AddTrack(const TCvnBaseTrack& track);
    /// A waypoint that a Palm route uses is refused with an error box; gives whether it was deleted.
    bool DeleteWaypoint(const QString& name);
    void DeleteRoute(const QString& name);
    void DeleteTrack(const QString& name);
    void ShowOptions();
    void ShowMaps();

signals:
    /// After each refresh of the lists.
    void OnChange();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum Page { MapsPage, WaypointsPage, RoutesPage, TrackPage, ArchivePage, OptionsPage };

    QWidget* MakeListPage(const QString& name, TPalmListModel* model, QTableView*& view);
    QWidget* MakeTrackPage();
    QWidget* MakeOptionsPage();
    void MakeMenus();
    void RefreshLists();
    QTableView* CurrentList() const;
    std::vector<int> SelectedRows(const QTableView* view) const;
    QStringList SelectedCaptions() const;
    void UpdateButtons();

    void DeleteSelected();
    void UndeleteSelected();
    void SelectAll();
    void ViewMap();
    void CopyToActiveMaps();
    void DeleteArchived();
    void ShowListMenu(QTableView* view, const QPoint& at);

    void FillOptions();
    void ApplyOptions();
    void OptionChanged();
    /// Gives false when the user chose to stay.
    bool AskToApply(bool closing);
    void PageChanged(int page);

    std::unique_ptr<TPalmLib> palm_;
    QTabWidget* pages_;
    TPalmListModel* maps_;
    TPalmListModel* waypoints_;
    TPalmListModel* routes_;
    TPalmListModel* archive_;
    QTableView* mapList_ = nullptr;
    QTableView* waypointList_ = nullptr;
    QTableView* routeList_ = nullptr;
    QTableView* archiveList_ = nullptr;
    QLabel* trackName_;
    QLabel* trackSize_;
    QLabel* trackDistance_;
    PalmMapOptions::TMapOptionRows mapOptions_;
    QCheckBox* allMaps_;
    QPushButton* applyButton_;
    QComboBox* syncMethod_;
    QLineEdit* userName_;
    QPushButton* viewButton_;
    QPushButton* deleteButton_;
    QMenu* listMenu_;
    QMenu* archiveMenu_;
    QAction* deleteAction_;
    QAction* undeleteAction_;
    QAction* viewAction_;
    int lastPage_ = MapsPage;
    bool filling_ = false;
};
