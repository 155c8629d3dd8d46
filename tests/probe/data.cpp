/*
 * Prints a file's waypoint total and, for its routes and tracks, one point count each, as a JSON
 * object.
 */
#include "app/features/data_formats.h"
#include "probe/probe.h"

namespace {

template <class Line>
QJsonArray PointCounts(const std::vector<Line>& lines) {
    QJsonArray counts;
    // A line without points adds 0, so positions still match the list.
    for (const Line& line : lines) counts << qint64(line.Points.size());
    return counts;
}

const TProbeCommand data("data", "FILE", 1, [](const QStringList& arguments) {
    const TExchangeData read = AllDataFormats().Read({arguments[0]});
    PrintJson(QJsonObject{{"waypoints", qint64(read.Waypoints.size())},
                          {"routes", PointCounts(read.Routes)},
                          {"tracks", PointCounts(read.Tracks)}});
});

}  // namespace
