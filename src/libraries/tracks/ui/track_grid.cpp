/*
 * Gives the track grid its columns, and turns rows into drags and drags into inserted points.
 * Cells are formatted from the live track by row number. A drag carries its points in full for
 * other point grids, and in a reduced form of positions and altitudes. A drop takes the full
 * points when the drag has them, and otherwise asks the optional reader.
 */
#include "libraries/tracks/ui/track_grid.h"

#include "core/time/local_time.h"
#include "core/translate.h"
#include "core/units/measurement_text.h"
#include "geodesy/text/location_text.h"
#include "libraries/waypoints/dragged_points.h"

namespace {

struct TPointColumn {
    TText Title;
    /// In average characters.
    int Width;
    /// Describes the leg, and so is empty where a segment starts.
    bool OfLeg;
    // A plain function pointer, so the entries of the table can capture nothing and get all they
    // need as arguments.
    QString (*Text)(const TCvnTrackPoint& point, int index);
};

// Times are held in UTC and shown in local time, which may change the date: two hours ahead of
// UTC, 22:30:05 appears as 00:30:05 on the next day.
QString TimeText(const TCvnTrackPoint& point, int) {
    if (!point.HasTime()) return Translate("Waypoint.NotAvailable", "n/a");
    const QDateTime local = ToQDateTime(UtcToLocalTime(point.Time));
    return QLocale().toString(local.date(), QLocale::ShortFormat) + local.time().toString(" HH:mm:ss");
}

const TPointColumn Columns[] = {
    {TText{"TrackGrid.Point", "Point"}, 9, false,
     [](const TCvnTrackPoint& point, int index) -> QString {
         // Rows count from 0 and points from 1, so a differential point in row 4 reads "* 5".
         return (point.IsDifferential() ? "* " : "") + QString::number(index + 1);
     }},
    {TText{"TrackGrid.Location", "Location"}, 36, false,
     [](const TCvnTrackPoint& point, int) { return FormatLocation(point.Location); }},
    {TText{"TrackGrid.Altitude", "Altitude"}, 12, false,
     [](const TCvnTrackPoint& point, int) { return FormatDepth(point.Altitude); }},
    {TText{"TrackGrid.Time", "Time"}, 24, false, TimeText},
    {TText{"F0300030", "Distance"}, 14, true,
     [](const TCvnTrackPoint& point, int) { return FormatDistanceFine(point.LegDistance); }},
    {TText{"TrackGrid.Speed", "Speed"}, 13, true,
     [](const TCvnTrackPoint& point, int) { return FormatSpeed(point.Speed); }},
};

std::vector<TGridColumn> GridColumns(const TCvn3Track& track) {
    std::vector<TGridColumn> columns;
    for (const TPointColumn& column : Columns) {
        // Holds references to the track and to an entry of the static table, so the track must
        // outlive the grid. The row must lie below the track's count, as it is not checked here.
        const auto text = [&track, &column](int row) {
            return column.OfLeg && track.IsSegmentStart(row) ? QString() : column.Text(track.Points()[row], row);
        };
        columns.push_back({Translate(column.Title), column.Width, text});
    }
    return columns;
}

}  // namespace

TPointsDrag::TPointsDrag(TTrackPoints points) : Points(std::move(points)) {
    std::vector<TDraggedPoint> dragged;
    for (const auto& point : Points) dragged.push_back({point.Location, point.Altitude});
    // This form has no times, speeds or segment starts; `Points` keeps them.
    SetDraggedPoints(*this, dragged);
}

TCvnTrackGrid::TCvnTrackGrid(TCvn3Track& track, QWidget* parent)
    : TPointGrid(
          track, [&track] { return track.Count(); }, GridColumns(track), parent),
      track_(track) {}

TTrackPoints TCvnTrackGrid::PointsOf(const QMimeData& data) const {
    const auto* drag = qobject_cast<const TPointsDrag*>(&data);
    if (!drag) return ReadDrop ? ReadDrop(data) : TTrackPoints();
    TTrackPoints points = drag->Points;
    // The run may have been cut from the middle of a segment. Starting a new one keeps a leg from
    // joining it to the row above the drop. Points from `ReadDrop` stay as the reader gave them.
    if (!points.empty()) points.front().SetStartsSegment(true);
    return points;
}

void TCvnTrackGrid::Drop(const QMimeData& data, int index) {
    const TTrackPoints dropped = PointsOf(data);
    if (dropped.empty()) return;
    TTrackPoints points(track_.Points().begin(), track_.Points().end());
    // An index outside the track appends: with 10 points, -1 and 11 both become 10.
    if (index < 0 || index > track_.Count()) index = track_.Count();
    points.insert(points.begin() + index, dropped.begin(), dropped.end());
    track_.SetPoints(std::move(points));
    SelectPoint(index);
}

std::unique_ptr<QMimeData> TCvnTrackGrid::DragOf(TRun run) const {
    // The points are copied, so later changes to the track do not reach the drag.
    const auto first = track_.Points().begin() + run.First;
    return std::make_unique<TPointsDrag>(TTrackPoints(first, first + run.Count()));
}
