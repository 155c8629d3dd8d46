#pragma once

#include <QAbstractListModel>

#include "core/types.h"

/// The area that the user selects: two corners, and points that the selection is to hold, such as those clicked
/// with Shift held. Changes are told by `Changed`.
class TAreaSelection : public QAbstractListModel {
    Q_OBJECT
public:
    struct TPoint {
        QString Name;
        TLatLong Position;
    };

    using QAbstractListModel::QAbstractListModel;

    /// These refuse a latitude or longitude out of range with ECorvane.
    void SetFirstCorner(const TLatLong& position);
    void SetSecondCorner(const TLatLong& position);
    /// Adds a point named "MOUSE".
    void AddMousePoint(const TLatLong& position);
    void Clear();
    void SetShown(bool shown);

    /// `InvalidLatLong` when not set.
    const TLatLong& FirstCorner() const { return first_; }
    const TLatLong& SecondCorner() const { return second_; }
    bool Shown() const { return shown_; }
    int GetPointCount() const { return static_cast<int>(points_.size()); }
    const TPoint& GetPoint(int index) const { return points_.at(index); }
    TLatLongArray Positions() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

signals:
    void Changed();

private:
    TLatLong first_ = InvalidLatLong;
    TLatLong second_ = InvalidLatLong;
    std::vector<TPoint> points_;
    bool shown_ = true;
};
