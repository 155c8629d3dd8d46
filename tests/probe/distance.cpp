/*
 * Reads two positions from each line of standard input, latitude first, and prints the
 * great-circle distance between them as one JSON number.
 */
#include "core/geo/great_circle.h"
#include "probe/probe.h"

namespace {

const TProbeCommand distance("distance", "(\"lat lon lat lon\" lines on standard input)", 0, [](const QStringList&) {
    ForEachInputLine(4, [](const std::vector<double>& numbers) {
        const TLatLong from{numbers[0], numbers[1]};
        const TLatLong to{numbers[2], numbers[3]};
        PrintJson(GreatCircleDistanceBearing(from, to).Distance);
    });
});

}  // namespace
