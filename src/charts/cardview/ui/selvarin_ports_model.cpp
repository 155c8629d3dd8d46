
/*
 * Presents the reader's ports as a table without copying them: each cell is fetched from the
 * reader when the view asks for it. Sorting and measuring happen in the reader, so whoever does
 * either must call Refresh or SetDistancesKnown afterwards to have the rows redrawn. rows_ holds
 * the count last reported to the view and decides between a repaint and a full reset.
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

// The ports model.

void TSelvarinPortsModel::SetReader(TCvnSelvarinMap* reader) {
    beginResetModel();
    // The pointer is used by later calls, so the reader must outlive its use here or be replaced
    // first. Null is allowed and gives an empty table.
    reader_ = reader;
    rows_ = rowCount();
    endResetModel();
}

// The refresh runs even if the flag has not changed, and ResortPorts relies on that to show a new
// order.
void TSelvarinPortsModel::SetDistancesKnown(bool known) {
    known_ = known;
    Refresh();
}

void TSelvarinPortsModel::SetBearings(bool bearings) {
    bearings_ = bearings;
    Refresh();
}

void TSelvarinPortsModel::Refresh() {
    // The same ports repainted keep the list's selection, which a reset would clear at every fix.
    if (rowCount() == rows_) {
        // With no rows there is no valid index to report. Selection stays on the row number, not
        // on the port, so after a sort the caller has to select the port's new row.
        if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, ColumnCount - 1));
        return;
    }
    beginResetModel();
    rows_ = rowCount();
    endResetModel();
}

int TSelvarinPortsModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() || !reader_ ? 0 : reader_->GetPortCount();
}

int TSelvarinPortsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TSelvarinPortsModel::data(const QModelIndex& index, int role) const {
    const TCvnSlvPort* port = reader_ ? reader_->GetPort(index.row()) : nullptr;
    if (!port) return {};
    // Distance and direction are aligned right; port names keep the view's default.
    if (role == Qt::TextAlignmentRole && index.column() != PortColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case PortColumn: return port->Name;
        // Asterisks stand in while there is no position to measure from, because port->Distance
        // may then be left over from an earlier one.
        case DistanceColumn: return known_ ? FormatDistanceFixed(port->Distance) : QString("******");
        default:
            if (!known_) return QString("***");
            return DirectionText(port->Bearing, bearings_);
    }
}

QVariant TSelvarinPortsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case PortColumn: return Translate("SelvarinDash.Port", "Port");
        case DistanceColumn: return Translate("SelvarinDash.Distance", "Dist");
        default: return Translate("SelvarinDash.Direction", "Dir");
    }
}
