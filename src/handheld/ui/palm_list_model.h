#pragma once

#include <QAbstractTableModel>

#include "handheld/palm/palm_library.h"

/// One list of the Palm library window: its rows are taken from the library at each `Refresh`.
class TPalmListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Kind { Maps, Waypoints, Routes, Archive };

    struct TRow {
        QStringList Columns;
        TPalmStatus Status = TPalmStatus::InStep;
        /// The archive's own entry; unused by the other lists.
        TPalmMapRec Archived;
    };

    TPalmListModel(TPalmLib& palm, Kind kind, QObject* parent);

    /// `shownMaps`: the maps list, for the archive's names and paths.
    void Refresh(const TPalmListModel* shownMaps = nullptr);
    const TRow& Row(int row) const { return rows_.at(row); }
    /// The first column: the name on the organiser.
    QString Caption(int row) const { return rows_.at(row).Columns.value(0); }
    /// The archive lets an entry go once it is active or deleted.
    void RemoveRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    /// Waypoint rows may be dragged onto the waypoints window, which takes them in as the organiser keeps them.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

private:
    TPalmLib& palm_;
    Kind kind_;
    std::vector<TRow> rows_;
};
