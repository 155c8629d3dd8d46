#pragma once

#include <QAbstractTableModel>

#include "marine/ais/nmea_vdm.h"
#include "marine/ais/vessel_columns.h"

/// The vessels that are shown, in the order of one column. Rows come, go and move only at `Refresh`.
class TVesselListModel : public QAbstractTableModel {
public:
    TVesselListModel(const TCvnNmeaVdm& traffic, QObject* parent) : QAbstractTableModel(parent), traffic_(traffic) {}

    /// The selection stays with its vessel.
    void Refresh();
    const TNmeaVdmVessel* VesselAt(const QModelIndex& index) const;
    QModelIndex IndexOfMmsi(int mmsi) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    std::vector<int> SortedVessels() const;

    const TCvnNmeaVdm& traffic_;
    std::vector<int> rows_;
    VesselColumn sortColumn_ = VesselColumn::Mmsi;
    Qt::SortOrder order_ = Qt::AscendingOrder;
};
