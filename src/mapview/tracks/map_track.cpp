/*
 * Holds the edits of a track's point list. Each emits its signal after the list has changed, so a
 * receiver that reads the track finds the new points.
 */
#include "mapview/tracks/map_track.h"

#include "core/objects/base_line.h"
#include "core/translate.h"

namespace {

void CheckIndex(int index, int limit) {
    if (index < 0 || index >= limit) throw EMapTrack(Translate("G01070", "Invalid Track Point Index"));
}

}  // namespace

const TMapTrackPoint& TMapTrack::GetPoint(int index) const {
    CheckIndex(index, Count());
    return points_[index];
}

void TMapTrack::InsertPoint(int index, const TMapTrackPoint& point) {
    // An index equal to the count is allowed and appends, which AddPoint relies on.
    CheckIndex(index, Count() + 1);
    points_.insert(points_.begin() + index, point);
    emit OnPointsReplaced(index, 0, 1);
}

void TMapTrack::SetPoint(int index, const TMapTrackPoint& point) {
    CheckIndex(index, Count());
    points_[index] = point;
    emit OnPointsReplaced(index, 1, 1);
}

void TMapTrack::DeletePoint(int index) {
    if (index < 0 || index >= Count()) return;
    points_.erase(points_.begin() + index);
    emit OnPointsReplaced(index, 1, 0);
}

void TMapTrack::SetPoints(std::vector<TMapTrackPoint> points) {
    // Has to be read before the list is replaced: 3 points giving way to 5 are reported as (0, 3,
    // 5).
    const int removed = Count();
    points_ = std::move(points);
    emit OnPointsReplaced(0, removed, Count());
}

// Each setter signals only a value that differs, so this emits between none and five OnChange.
void TMapTrack::TakeLook(const TCvnBaseLine& line) {
    SetLineColor(line.LineColor());
    SetLineWidth(line.LineWidth());
    SetFillColor(line.FillColor());
    SetMarkerSize(line.MarkerSize());
    SetHidden(line.Hidden());
}
