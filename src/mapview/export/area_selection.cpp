/*
 * Holds the two corners and the clicked points of an area selection, and serves the points as rows
 * of a list model. Positions pass a range check before they are stored, so a refused one changes
 * nothing. Views follow the rows through the model's own signals, while other listeners rely on
 * Changed.
 */
#include "mapview/export/area_selection.h"

#include "core/translate.h"
#include "geodesy/text/location_text.h"

namespace {

void RequireValid(const TLatLong& position) {
    // Negated so that NaN is refused too: NaN <= 90 is false, just as 90.5 <= 90 is.
    if (!(std::abs(position.Latitude) <= 90)) {
        throw ECorvane(Translate("Selection.BadLatitude", "The latitude must lie between -90 and 90 degrees."));
    }
    if (!(std::abs(position.Longitude) <= 180)) {
        throw ECorvane(Translate("Selection.BadLongitude", "The longitude must lie between -180 and 180 degrees."));
    }
}

}  // namespace

void TAreaSelection::SetFirstCorner(const TLatLong& position) {
    RequireValid(position);
    // Stored without a signal: set this corner first, and the Changed of SetSecondCorner announces
    // both.
    first_ = position;
}

void TAreaSelection::SetSecondCorner(const TLatLong& position) {
    RequireValid(position);
    second_ = position;
    emit Changed();
}

void TAreaSelection::AddMousePoint(const TLatLong& position) {
    RequireValid(position);
    // Must precede push_back, because the new row's index is the old count: with 3 points, row 3
    // is announced.
    beginInsertRows({}, GetPointCount(), GetPointCount());
    points_.push_back({"MOUSE", position});
    endInsertRows();
    emit Changed();
}

void TAreaSelection::Clear() {
    beginResetModel();
    points_.clear();
    endResetModel();
    first_ = second_ = InvalidLatLong;
    emit Changed();
}

void TAreaSelection::SetShown(bool shown) {
    // An unchanged value emits nothing, which ends the round trip with a check box that is updated
    // on Changed.
    if (std::exchange(shown_, shown) != shown) emit Changed();
}

TLatLongArray TAreaSelection::Positions() const {
    TLatLongArray positions;
    for (const TPoint& point : points_) positions.push_back(point.Position);
    return positions;
}

int TAreaSelection::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : GetPointCount();
}

QVariant TAreaSelection::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= GetPointCount()) return {};
    const TPoint& point = points_[index.row()];
    return point.Name + "  " + FormatLatLong(point.Position);
}
