#pragma once

#include <QAbstractTableModel>

#include "libraries/waypoints/waypoint_library.h"

/// Watches the waypoints that have a radius, and lists them with their distance and direction from the last fix.
class TProximityWatch : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, DistanceColumn, RadiusColumn, ColumnCount };
    enum Role {
        /// A text that sorts nearest first, and by name without a fix.
        OrderRole = Qt::UserRole,
        /// 1 for ahead to 8, clockwise; 0 until the second check.
        SectorRole
    };

    explicit TProximityWatch(TWaypointLibrary& library);

    /// To be called with every valid fix. `course` is over ground, in degrees.
    void CheckProximityAlarms(const TLatLong& position, double course = 0);
    /// The last fix is no longer valid.
    void LoseFix();
    const std::optional<TLatLong>& Fix() const { return fix_; }
    /// The position of the last valid fix, kept while the fix is lost; none before the first.
    const std::optional<TLatLong>& LastPosition() const { return lastPosition_; }
    /// When the receiver is closed: its last position says no more where the user is.
    void ForgetPosition() { lastPosition_.reset(); }

    TCvnWP* WaypointAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_.size(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    /// The position has just come within a waypoint's radius. Sent when all waypoints have been checked.
    void OnAlarm(const QString& name, const QStringList& links);

private:
    struct TRow {
        TCvnWP* Waypoint;
        /// Metres, at the last check.
        std::optional<double> LastDistance = {};
        int DirectionSector = 0;
    };

    void Follow(TCvnWP& waypoint);
    void Drop(const TCvnWP& waypoint);
    /// Gives whether the alarm is due.
    bool Measure(TRow& row) const;
    void RowsChanged();

    std::vector<TRow> rows_;
    QSet<const TCvnWP*> watched_;
    std::optional<TLatLong> fix_;
    std::optional<TLatLong> lastPosition_;
    double course_ = 0;
};
