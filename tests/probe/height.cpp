#include "elevation/data/elevation_sources.h"
#include "elevation/data/elevation_units.h"
#include "platform/numbers.h"
#include "probe/probe.h"

namespace {

const TProbeCommand height("height", "FILE LAT LON", 3, [](const QStringList& arguments) {
    const auto latitude = ParseDouble(arguments[1]);
    const auto longitude = ParseDouble(arguments[2]);
    if (!latitude || !longitude) throw ECorvane("Expected a latitude and a longitude in degrees.");
    const auto source = OpenElevationSource(arguments[0]);
    if (!source) throw EBadData(arguments[0] + " is no elevation file that the program reads.");
    const double value = source->GetElevation({*latitude, *longitude});
    PrintJson(value < -31999 ? QJsonValue() : QJsonValue(value * UnitConversionFactor(source->Units, 2)));
});

}  // namespace
