/*
 * Builds the page that finds ports by the services they offer, and fills its two lists. Ticks in
 * the filter tree and the GPS button both lead to FillServicesList, which rebuilds the port list
 * from the ticks and from the ports in reader_. Each row carries its port's index in reader_, and
 * SelectedServicePort turns the current row back into a port for plotting, waypoints and double
 * clicks. The refill also reads portsGps_ and direction_, which this page does not create, so both
 * must exist before a ticked service can list ports. FillPortServices is separate: it shows the
 * services of the one port that SelectedPort returns.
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

QWidget* TSelvarinDashFrame::MakeServicesPage() {
    auto* page = Make<QWidget>(pages_, "ServicesTabSheet");
    auto* row = new QVBoxLayout(page);
    serviceFilter_ = Make<QTreeWidget>(page, "RzCheckTree1");
    serviceFilter_->setHeaderLabels({Translate("SelvarinDash.SelectServices", "Select Services")});
    serviceList_ = Make<QTreeWidget>(page, "ServicesListView");
    serviceList_->setHeaderLabels({Translate("SelvarinDash.Port", "Port"), Translate("SelvarinDash.Distance", "Dist"),
                                   Translate("SelvarinDash.Direction", "Dir")});
    serviceList_->setRootIsDecorated(false);
    // A tree's header stretches its last section by default. With that off, the port column takes
    // the spare width and the other two keep their 64 pixels.
    serviceList_->header()->setStretchLastSection(false);
    serviceList_->header()->setSectionResizeMode(TSelvarinPortsModel::PortColumn, QHeaderView::Stretch);
    serviceList_->setColumnWidth(TSelvarinPortsModel::DistanceColumn, 64);
    serviceList_->setColumnWidth(TSelvarinPortsModel::DirectionColumn, 64);
    auto* buttons = new QHBoxLayout;
    serviceWaypoint_ = Button(page, "ServicesWPButton", Translate("SelvarinDash.CreateWaypoint", "Create Waypoint"));
    serviceWaypoint_->setEnabled(false);
    servicePlot_ = Button(page, "ServicesPlotButton", Translate("SelvarinDash.PlotPort", "Plot Port Location"), true);
    servicesGps_ = Button(page, "ServicesGpsButton",
                          Translate("SelvarinDash.DistanceFromGps", "Calculate Distance From GPS"), true);
    servicesGps_->setEnabled(false);
    for (QToolButton* button : {serviceWaypoint_, servicePlot_, servicesGps_}) buttons->addWidget(button);
    buttons->addStretch();
    const TTabPanes panes = ArrangeTabPanes(page, "Services", serviceFilter_, serviceList_, buttons);
    servicesSplitter_ = panes.Outer;
    servicesButtonsSplitter_ = panes.Inner;
    row->addWidget(servicesSplitter_);
    connect(serviceFilter_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        // A category may be ticked only when all of its services are; any tick of it opens it.
        if (!item->parent()) item->setExpanded(true);
        if (!item->parent() && item->checkState(0) == Qt::Checked) {
            for (int i = 0; i < item->childCount(); ++i) {
                if (item->child(i)->checkState(0) != Qt::Checked) {
                    // Without the blocker, unticking would emit itemChanged again and run this
                    // handler, and so the refill, a second time. With two of three services
                    // ticked, a tick on their category is taken back here, before the refill reads
                    // it.
                    const QSignalBlocker quiet(serviceFilter_);
                    item->setCheckState(0, Qt::Unchecked);
                    break;
                }
            }
        }
        FillServicesList();
    });
    // Does not run during FillServicesList, which blocks the list's signals and therefore sets the
    // waypoint button itself.
    connect(serviceList_, &QTreeWidget::currentItemChanged, this, [this] {
        serviceWaypoint_->setEnabled(SelectedServicePort() != nullptr);
        PlotPort(SelectedServicePort(), *servicePlot_);
    });
    connect(serviceList_, &QTreeWidget::itemDoubleClicked, this,
            [this] { GoToPort(SelectedServicePort(), *servicePlot_); });
    ConnectPortButtons(&TSelvarinDashFrame::SelectedServicePort, *servicePlot_, *serviceWaypoint_);
    connect(servicesGps_, &QToolButton::toggled, this, [this](bool on) {
        FollowGps(on);
        FillServicesList();
    });
    return page;
}

// Rebuilds a two-level tree from a flat list, relying on its order: a sub-service goes under the
// nearest top-level item before it. Main A, sub B, sub C, main D gives A with B and C below it,
// then D. With no port selected the tree is left empty.
void TSelvarinDashFrame::FillPortServices() {
    portServices_->clear();
    const TCvnSlvPort* port = SelectedPort();
    if (!port) return;
    QTreeWidgetItem* topLevel = nullptr;
    for (const TCvnSlvService& service : port->Services) {
        // A sub-service that comes before any top-level item has no parent to go under, so it
        // becomes a top-level item itself and takes the sub-services that follow.
        const bool sub = service.IsSubService() && topLevel;
        auto* item =
            sub ? new QTreeWidgetItem(topLevel, {service.Name}) : new QTreeWidgetItem(portServices_, {service.Name});
        if (!sub) topLevel = item;
    }
    portServices_->expandAll();
}

// Null without a reader or a current row. The index is only good for the reader that the list was
// filled from, so the list must be refilled when reader_ changes.
const TCvnSlvPort* TSelvarinDashFrame::SelectedServicePort() const {
    const QTreeWidgetItem* item = serviceList_->currentItem();
    return reader_ && item ? reader_->GetPort(item->data(0, Qt::UserRole).toInt()) : nullptr;
}

void TSelvarinDashFrame::FillServicesList() {
    // Taken before the clear, which deletes the items. The name is kept, not the row, because
    // another filter can move the port to another row.
    const QString selected = serviceList_->currentItem() ? serviceList_->currentItem()->text(0) : QString();
    const QSignalBlocker quiet(serviceList_);
    serviceList_->clear();
    serviceWaypoint_->setEnabled(false);
    if (!reader_) return;
    std::vector<const TCvnSlvService*> wanted;
    // Gathers the ticked child services or the ticked top-level ones, depending on the flag.
    const auto collect = [&](bool children) {
        for (int i = 0; i < serviceFilter_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = serviceFilter_->topLevelItem(i);
            if (!children && top->checkState(0) == Qt::Checked)
                wanted.push_back(reader_->GetService(top->data(0, Qt::UserRole).toInt()));
            for (int k = 0; children && k < top->childCount(); ++k) {
                if (top->child(k)->checkState(0) == Qt::Checked)
                    wanted.push_back(reader_->GetService(top->child(k)->data(0, Qt::UserRole).toInt()));
            }
        }
    };
    collect(true);
    // Top-level ticks count only when no child is ticked anywhere: with one child ticked, a ticked
    // category adds no condition.
    if (wanted.empty()) collect(false);
    std::erase(wanted, nullptr);
    // all_of is true for an empty list, so without this return every port would be listed when
    // nothing is ticked.
    if (wanted.empty()) return;
    const bool known = (portsGps_->isChecked() && GetGpsValid()) || (!portsGps_->isChecked() && HasQueryPosition());
    for (int i = 0; i < reader_->GetPortCount(); ++i) {
        const TCvnSlvPort* port = reader_->GetPort(i);
        // A port must have all the wanted services: two ticks narrow the list, they do not widen
        // it.
        if (!std::ranges::all_of(wanted, [&](const TCvnSlvService* s) { return port->HasService(*s); })) continue;
        auto* item = new QTreeWidgetItem(
            serviceList_, {port->Name, known ? FormatDistanceFixed(port->Distance) : "******",
                           known ? DirectionText(port->Bearing, direction_->currentData().toInt() == 1) : QString()});
        // The index in the reader, not the row: if ports 0 and 3 match, the second row holds 3.
        item->setData(0, Qt::UserRole, i);
        // If several listed ports share the name, the last of them becomes current. If none has
        // it, no row is current and the waypoint button stays disabled.
        if (!selected.isEmpty() && port->Name == selected) {
            serviceList_->setCurrentItem(item);
            serviceWaypoint_->setEnabled(true);
        }
    }
}
