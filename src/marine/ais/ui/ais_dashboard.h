#pragma once

#include <QStackedWidget>

#include "mapview/ui/dashboard_frame.h"
#include "marine/ais/nmea_vdm.h"

class QLineEdit;
class QListWidget;

class QTreeView;
class QTreeWidget;
class TAisInput;
class TAisOptionPages;
class TAisReceiverPage;
class TVesselListModel;

/// The list of vessels, the selected one in detail, and the AIS options. It asks for the map to be centred on a vessel
/// with `OnShowPosition`.
class TAISDashFrame : public TDashboardFrame {
public:
    TAISDashFrame(TCvnNmeaVdm& traffic, TAisInput& input, QWidget* parent = nullptr);

    void ShowOptionsPage();
    void ChangePort();
    /// "Query AIS Targets": selects the vessel nearest to the map position within the search window in the list, and
    /// leaves the map where it is; `present` first shows the panel. False, with nothing changed, where there is none.
    bool SelectVesselAt(const TLatLong& position, double degreesPerPixel, const std::function<void()>& present);
    /// Removes the vessels silent for too long first.
    void RefreshVesselList();
    void LoadOptionControls();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AddPage(const QString& caption, QWidget* content, const QList<QAction*>& tools, int helpContext);
    QWidget* MakeListPage();
    QWidget* MakeVesselPage();
    void SortBy(int column);
    void RowChosen(const QModelIndex& index, bool centre);
    void ShowSelectedVessel();
    /// "Last AIS Msg" and the line, at each sentence heard.
    void ShowLastSentence();

    TCvnNmeaVdm& traffic_;
    TVesselListModel* model_;
    TAisOptionPages* options_;
    TAisReceiverPage* receiverPage_;
    QListWidget* tabs_;
    QStackedWidget* pages_;
    QTreeView* list_ = nullptr;
    QLabel* status_ = nullptr;
    QAction* centreOnSelected_;
    std::vector<QLineEdit*> details_;
    QTreeWidget* lastPoints_ = nullptr;
    int sortColumn_;
    bool descending_ = false;
    std::chrono::milliseconds nextRemoval_{};
    TClockTimer refreshTimer_{[this] {
        if (pages_->isVisible()) RefreshVesselList();
    }};
};
