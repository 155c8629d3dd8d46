/*
 * Prints the height in metres that one elevation file gives for a position, or null where it has
 * none. HeightOf picks the reader by extension, and FoundHeight then separates heights from no
 * data.
 */
#include "elevation/data/cel_file.h"
#include "elevation/data/elevation_sources.h"
#include "elevation/data/elevation_units.h"
#include "elevation/data/height_query.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "probe/probe.h"
#include "support/elevation/single_source.h"

namespace {

/// Metres as the library would answer from this one file, or no data.
double HeightOf(const QString& path, const TLatLong& position) {
    if (HasExtension(path, ".CEL")) return TCvnElevation::Load(path)->GetElevation(position, true);
    const auto source = OpenElevationSource(path);
    if (!source) throw EBadData(path + " is no elevation file that the program reads.");
    const double value = source->GetElevation(position);
    // Values below -31999 mean no data and stay unscaled: times 0.3048, -32768 would become about
    // -9988 and no longer stand out.
    return value < -31999 ? value : value * UnitConversionFactor(source->Units, 2);
}

const TProbeCommand height("height", "FILE LAT LON", 3, [](const QStringList& arguments) {
    const auto latitude = ParseDouble(arguments[1]);
    const auto longitude = ParseDouble(arguments[2]);
    // Checked before the file is opened.
    if (!latitude || !longitude) throw ECorvane("Expected a latitude and a longitude in degrees.");
    const auto metres = FoundHeight(HeightOf(arguments[0], {*latitude, *longitude}));
    PrintJson(metres ? QJsonValue(*metres) : QJsonValue());
});

}  // namespace
