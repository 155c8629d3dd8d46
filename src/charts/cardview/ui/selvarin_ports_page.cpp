/*
 * Builds the ports page and keeps its list sorted, selected and plotted. A click on a header sets
 * sortMode_, and ResortPorts has the reader sort the ports, repaints the model and finds the
 * selected port again. A change of row updates the services, the plot and the pilot book. The port
 * helpers take a port and a button as arguments, so they are not tied to this page's list. The
 * reader owns the order of the ports, so a row number is good only until the next sort.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "charts/cards/chart_card_library.h"
#include "charts/cards/ui/station_tables_tab.h"
#include "charts/cardview/ui/dashboard_controls.h"
#include "charts/cardview/ui/selvarin_dashboard.h"
#include "core/profile/app_profile.h"
#include "core/profile/version.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/dialog.h"
#include "core/ui/message_box.h"
#include "core/units/display_settings.h"
#include "core/units/measurement_text.h"
#include "platform/clock.h"
#include "platform/launch.h"
#include "platform/settings.h"

using namespace SelvarinDashControls;

QWidget* TSelvarinDashFrame::MakePortsPage() {
    auto* page = Make<QWidget>(pages_, "PortsTabSheet");
    auto* row = new QVBoxLayout(page);
    portList_ = Make<QTableView>(page, "PortsListView");
    portList_->setModel(&ports_);
    portList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With single selection of whole rows the current index identifies one port, which is what
    // SelectedPort depends on.
    portList_->setSelectionMode(QAbstractItemView::SingleSelection);
    portList_->verticalHeader()->hide();
    portList_->horizontalHeader()->setStretchLastSection(false);
    portList_->horizontalHeader()->setSectionResizeMode(TSelvarinPortsModel::PortColumn, QHeaderView::Stretch);
    portList_->setColumnWidth(TSelvarinPortsModel::DistanceColumn, 64);
    portList_->setColumnWidth(TSelvarinPortsModel::DirectionColumn, 55);
    portServices_ = Make<QTreeWidget>(page, "TreeView1");
    portServices_->setHeaderHidden(true);
    // The pop-up menu of the port's services: every service with all of its own, open or closed.
    portServices_->setContextMenuPolicy(Qt::ActionsContextMenu);
    QAction* expand = MakeAction(portServices_, "ExpandAll1", Translate("SelvarinDash.ExpandAll", "Expand All"), {},
                                 [this] { portServices_->expandAll(); });
    QAction* collapse = MakeAction(portServices_, "CollapseAll1", Translate("SelvarinDash.CollapseAll", "Collapse All"),
                                   {}, [this] { portServices_->collapseAll(); });
    portServices_->addActions({expand, collapse});
    auto* buttons = new QHBoxLayout;
    portWaypoint_ = Button(page, "PortWPButton", Translate("SelvarinDash.CreateWaypoint", "Create Waypoint"));
    portWaypoint_->setEnabled(false);
    portPlot_ = Button(page, "PortPlotButton", Translate("SelvarinDash.PlotPort", "Plot Port Location"), true);
    portsGps_ =
        Button(page, "PortsGPSButton", Translate("SelvarinDash.DistanceFromGps", "Calculate Distance From GPS"), true);
    // SetGpsValid enables the button at the first valid fix.
    portsGps_->setEnabled(false);
    for (QToolButton* button : {portWaypoint_, portPlot_, portsGps_}) buttons->addWidget(button);
    buttons->addStretch();
    portPages_ = Make<QTabWidget>(page, "PortPageControl");
    portPages_->addTab(portServices_, Translate("SelvarinDash.ServicesTab", "Services"));
    auto* pilot = pilotPage_ = Make<QWidget>(portPages_, "PilotBookTabSheet");
    auto* pilotColumn = new QVBoxLayout(pilot);
    pilotBook_ = Make<QLabel>(pilot, "PilotBookPanel");
    pilotBook_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With the size hint ignored, a picture drawn in the label cannot hold the panel at its size,
    // so the panel can shrink as well as grow.
    pilotBook_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The page is drawn for the panel's size: widening the dock or moving a splitter draws it again.
    pilotBook_->installEventFilter(this);
    pilotBookNote_ = Make<QLabel>(pilot, "Label6");
    pilotBookNote_->setWordWrap(true);
    pilotColumn->addWidget(pilotBookNote_);
    pilotColumn->addWidget(pilotBook_, 1);
    portPages_->addTab(pilot, Translate("SelvarinDash.PilotBookTab", "Pilot Book"));
    connect(portPages_, &QTabWidget::currentChanged, this, [this] { ShowPilotBook(); });
    const TTabPanes panes = ArrangeTabPanes(page, "Ports", portList_, portPages_, buttons);
    portsSplitter_ = panes.Outer;
    portsButtonsSplitter_ = panes.Inner;
    row->addWidget(portsSplitter_);
    connect(portList_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortPortsBy(column); });
    // The selection model exists only once setModel has run, so this connection must come after
    // it. The signal also follows changes made in code, such as selectRow.
    connect(portList_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        portWaypoint_->setEnabled(SelectedPort() != nullptr);
        FillPortServices();
        PlotPort(SelectedPort(), *portPlot_);
        ShowPilotBook();
    });
    connect(portList_, &QTableView::doubleClicked, this, [this] { GoToPort(SelectedPort(), *portPlot_); });
    ConnectPortButtons(&TSelvarinDashFrame::SelectedPort, *portPlot_, *portWaypoint_);
    // FollowGps handles this button together with the GPS buttons of the other pages.
    connect(portsGps_, &QToolButton::toggled, this, [this](bool on) { FollowGps(on); });
    return page;
}

// Ports.

const TCvnSlvPort* TSelvarinDashFrame::SelectedPort() const {
    const QModelIndex current = portList_->currentIndex();
    return reader_ && current.isValid() ? reader_->GetPort(current.row()) : nullptr;
}

void TSelvarinDashFrame::SortPortsBy(int column) {
    using enum PortSortMode;
    // A click on the active column reverses it, and coming from another column starts with A-Z or
    // nearest first. A click on the direction column keeps the mode and merely sorts again.
    if (column == TSelvarinPortsModel::PortColumn)
        sortMode_ = sortMode_ == NameAscending ? NameDescending : NameAscending;
    if (column == TSelvarinPortsModel::DistanceColumn)
        sortMode_ = sortMode_ == NearestFirst ? FarthestFirst : NearestFirst;
    ResortPorts();
}

void TSelvarinDashFrame::ResortPorts() {
    if (!reader_) return;
    using enum PortSortMode;
    // The port is taken before the reader sorts, while its row still leads to it.
    const TCvnSlvPort* selected = SelectedPort();
    const bool byGps = GetGpsValid() && portsGps_->isChecked();
    if (sortMode_ == NearestFirst || sortMode_ == FarthestFirst) {
        const bool nearest = sortMode_ == NearestFirst;
        if (byGps) {
            reader_->SortPortsByDistance(nearest, GetGpsPosition());
        } else if (!HasQueryPosition() || portsGps_->isChecked()) {
            // There is no usable position to sort by, so the ports are put in name order, A-Z for
            // nearest first. sortMode_ is kept, so sorting by distance takes effect once a
            // position is known.
            reader_->SortPortsByName(nearest);
        } else {
            reader_->SortPortsByDistance(nearest, GetQueryPosition());
        }
    } else if (sortMode_ == NameAscending || sortMode_ == NameDescending) {
        reader_->SortPortsByName(sortMode_ == NameAscending);
        // The sort by name is given no position, so the distances are brought up to date
        // separately.
        if (HasQueryPosition() || byGps) reader_->UpdatePortDistances(DistanceReference());
    }
    // This also repaints the model and has to precede selectRow, since a reset would clear the
    // selection.
    ports_.SetDistancesKnown(byGps || (!portsGps_->isChecked() && HasQueryPosition()));
    if (selected) {
        const int row = reader_->IndexOfPort(selected);
        // A port that is no longer listed leaves the selection alone.
        if (row >= 0) portList_->selectRow(row);
    }
    // The arrow shows the order on "Port" or "Dist", downwards for Z-A and farthest first.
    const bool byName = sortMode_ == NameAscending || sortMode_ == NameDescending;
    const bool sorted = byName || sortMode_ == NearestFirst || sortMode_ == FarthestFirst;
    const Qt::SortOrder order =
        sortMode_ == NameDescending || sortMode_ == FarthestFirst ? Qt::DescendingOrder : Qt::AscendingOrder;
    // Both lists show the reader's one order, so both headers get the same arrow.
    for (QHeaderView* header : {portList_->horizontalHeader(), serviceList_->header()}) {
        header->setSortIndicatorShown(sorted);
        header->setSortIndicator(byName ? TSelvarinPortsModel::PortColumn : TSelvarinPortsModel::DistanceColumn, order);
    }
    // The services list is refilled only while its page is showing.
    if (pages_->currentWidget() == servicesPage_) FillServicesList();
}

// Without a port nothing is emitted, so an earlier plot stays; with one, an unchecked button
// clears the plot.
void TSelvarinDashFrame::PlotPort(const TCvnSlvPort* port, const QToolButton& plotButton) {
    if (!port) return;
    if (plotButton.isChecked()) {
        emit OnPlotPoint(port->Position, port->Name);
    } else {
        emit OnClearPlot();
    }
}

void TSelvarinDashFrame::CreateWaypointOf(const TCvnSlvPort* port) {
    // OnCreateWaypoint is tested because it may be unset; then the click has no effect.
    if (port && OnCreateWaypoint) OnCreateWaypoint(port->Name, port->Position, port->GetServicesText());
}

void TSelvarinDashFrame::GoToPort(const TCvnSlvPort* port, QToolButton& plotButton) {
    if (!port) return;
    emit OnShowPosition(port->Position);
    plotButton.setChecked(true);
    // setChecked emits toggled only when the state changes. If the button was already checked
    // nothing would be plotted, hence the direct call.
    PlotPort(port, plotButton);
}

// The method pointer is called at each click, so the port is the one selected then and not when
// the page was built. The button captured by reference is also the sender, so the connection ends
// with it.
void TSelvarinDashFrame::ConnectPortButtons(TPortOfPage selected, QToolButton& plotButton,
                                            QToolButton& waypointButton) {
    connect(&plotButton, &QToolButton::toggled, this,
            [this, selected, &plotButton] { PlotPort((this->*selected)(), plotButton); });
    connect(&waypointButton, &QToolButton::clicked, this, [this, selected] { CreateWaypointOf((this->*selected)()); });
}
