/*
 * Prints the MGRS reference of each latitude and longitude on standard input, in the default datum
 * and style.
 */
#include "geodesy/datums/datum.h"
#include "geodesy/text/grid_references.h"
#include "probe/probe.h"

namespace {

const TProbeCommand mgrs("mgrs", "< \"lat lon\" lines", 0, [](const QStringList&) {
    ForEachInputLine(2, [](const std::vector<double>& numbers) {
        PrintJson(FormatMgrs({numbers[0], numbers[1]}, DefaultDatum(), TMgrsStyle{}));
    });
});

}  // namespace
