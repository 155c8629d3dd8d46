/*
 * Shows one route's points in a table, with the leg that leads to each, and turns drags into route
 * points and back. Whatever is dragged is first read into a scratch route by `AppendDragged`; both
 * the test for a drop and the drop itself go through it, so they agree on which drags are usable.
 * A drag out of the grid carries copies of the rows in a route of its own, which another route's
 * grid recognises and takes in full.
 */
#include "libraries/routes/ui/route_grid.h"

#include "core/time/local_time.h"
#include "core/translate.h"
#include "core/ui/library_browser.h"
#include "core/units/measurement_text.h"
#include "geodesy/text/bearing_text.h"
#include "geodesy/text/location_text.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/tracks/ui/track_grid.h"
#include "libraries/waypoints/waypoint_library.h"

namespace {

/// A leg's metres divided by its km/h and by this give days.
constexpr double MetresPerDayAtOneKmh = 24'000;

/// To everything but a route's grid these are plain positions.
class TRoutePointsDrag : public TPointsDrag {
public:
    // The base is initialised before the member, so `*rows` is read while the parameter still owns
    // the route, and only then is it moved away.
    explicit TRoutePointsDrag(std::unique_ptr<TCvnBaseRoute> rows)
        : TPointsDrag(TrackPointsOfRoute(*rows)), Rows(std::move(rows)) {}

    const std::unique_ptr<TCvnBaseRoute> Rows;
};

/// With their names, speeds and links; the first becomes the target's point `at`.
void InsertCopies(TCvnBaseRoute& target, int at, const TCvnBaseRoute& source, int first, int count) {
    // `source` must be another route than `target`, since each insertion shifts the points behind
    // it. With `at` 2 and three points, the copies land at 2, 3 and 4 and so keep their order.
    const TUpdateLock lock(target);
    for (int offset = 0; offset < count; ++offset) {
        const TCvnRoutePoint& point = source.GetPoint(first + offset);
        target.AddPoint(std::make_unique<TCvnRoutePoint>(point.Location(), point.Name), at + offset).Assign(point);
    }
}

void AppendPositions(TCvnBaseRoute& target, TTrackPointSpan points) {
    for (const TCvnTrackPoint& point : points) target.AddPoint(point.Location);
}

/// Appends nothing for a drag that it does not know.
void AppendDragged(TCvnBaseRoute& target, const QMimeData& data) {
    // This test must come first: such a drag is a `TPointsDrag` too, and the next branch would
    // reduce it to positions. The class has no `Q_OBJECT`, hence `dynamic_cast`.
    if (const auto* rows = dynamic_cast<const TRoutePointsDrag*>(&data)) {
        return InsertCopies(target, target.Count(), *rows->Rows, 0, rows->Rows->Count());
    }
    if (const auto* rows = qobject_cast<const TPointsDrag*>(&data)) return AppendPositions(target, rows->Points);

    const TLibraryDrag* drag = TLibraryDrag::From(&data);
    const std::vector<TItemId> items = drag ? drag->Items() : std::vector<TItemId>();
    // This also covers a null `drag`, which gives no items, so `drag->Tree()` below is reached
    // only with a real one.
    if (items.empty()) return;
    if (qobject_cast<TWaypointLibrary*>(drag->Tree())) {
        // Waypoints are taken all together, but of dragged routes or tracks only the first is
        // read.
        for (TCvnWP* waypoint : TWaypointLibrary::Typed(items)) target.AddWaypoint(*waypoint);
    } else if (qobject_cast<TRouteLibrary*>(drag->Tree())) {
        const TCvnRoute& route = TRouteLibrary::ItemOf(items.front());
        InsertCopies(target, target.Count(), route, 0, route.Count());
    } else if (qobject_cast<TTrackLibrary*>(drag->Tree())) {
        AppendPositions(target, TTrackLibrary::ItemOf(items.front()).Points());
    }
}

/// Warns that the variation is one that the user typed in.
QColor BearingColor() {
    return VariationMode.Get() == TVariationMode::Fixed ? QColor(Qt::darkRed) : QColor();
}

QString LegTime(const TCvnRoutePoint& point) {
    // A leg of 12,000 m at 6 km/h gives 12,000 / 6 / 24,000 = 0.083 days, which is two hours.
    // Without a speed the text stays empty and nothing is divided by zero.
    return point.Speed > 0 ? FormatDuration(point.LegDistance() / point.Speed / MetresPerDayAtOneKmh) : QString();
}

std::vector<TGridColumn> PointColumns(const TCvnBaseRoute& route) {
    using TPoint = const TCvnRoutePoint&;
    // The column functions keep a reference to the route and read it at each call, so the route
    // must outlive the grid.
    const auto ofPoint = [&route](auto text) { return [&route, text](int row) { return text(route.GetPoint(row)); }; };
    // No leg leads to the first point, so row 0 stays blank in these columns.
    const auto ofLeg = [&route](auto text) {
        return [&route, text](int row) { return row > 0 ? text(route.GetPoint(row)) : QString(); };
    };
    return {
        {Translate("G02590", "Point"), 7, [](int row) { return QString::number(row + 1); }},
        {Translate("G04570", "Waypoint"), 18,
         ofPoint([](TPoint point) { return point.Waypoint() ? point.DisplayName() : QString(); })},
        {Translate("G02600", "Location"), 36, ofPoint([](TPoint point) { return FormatLocation(point.Location()); })},
        {Translate("G04580", "Bearing"), 12,
         ofLeg([](TPoint point) { return FormatBearing(point.Location(), point.Course()); }), BearingColor},
        {Translate("G02630", "Distance"), 16,
         ofLeg([](TPoint point) { return FormatDistanceFine(point.LegDistance()); })},
        {Translate("G02640", "Speed"), 13,
         ofLeg([](TPoint point) { return point.Speed > 0 ? FormatSpeed(point.Speed) : QString(); })},
        {Translate("G02620", "Time"), 12, ofLeg(LegTime)},
    };
}

}  // namespace

TCvnRouteGrid::TCvnRouteGrid(TCvnBaseRoute& route, QWidget* parent)
    : TPointGrid(
          route, [&route] { return route.Count(); }, PointColumns(route), parent),
      route_(route) {}

bool TCvnRouteGrid::CanDrop(const QMimeData& data) const {
    if (RefusesDrops && RefusesDrops()) return false;
    // Reading the whole drag into a trial route also turns away a drag of a known kind that holds
    // no points.
    TCvnBaseRoute trial;
    AppendDragged(trial, data);
    return trial.Count() > 0;
}

void TCvnRouteGrid::Drop(const QMimeData& data, int index) {
    const int before = route_.Count();
    // An index outside the route means its end: with five points, both -1 and 9 become 5.
    if (index < 0 || index > before) index = before;
    if (RefusesDrops && RefusesDrops()) return;
    // The drag is read completely before the route changes, because it may be this very route,
    // dragged from the library's list.
    TCvnBaseRoute dropped;
    AppendDragged(dropped, data);
    if (dropped.Count() == 0) return;
    InsertCopies(route_, index, dropped, 0, dropped.Count());
    SelectRun({index, index + dropped.Count() - 1});
}

std::unique_ptr<QMimeData> TCvnRouteGrid::DragOf(TRun run) const {
    // The rows are copied, so later edits of the route do not reach a drag that is under way.
    auto rows = std::make_unique<TCvnBaseRoute>();
    InsertCopies(*rows, 0, route_, run.First, run.Count());
    return std::make_unique<TRoutePointsDrag>(std::move(rows));
}
