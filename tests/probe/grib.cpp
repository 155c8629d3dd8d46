/*
 * Prints one JSON line for each GRIB record of a file, with its parameter and the extremes of its
 * grid.
 */
#include "marine/grib/grib_record.h"
#include "platform/files.h"
#include "probe/probe.h"

namespace {

const TProbeCommand grib("grib", "FILE", 1, [](const QStringList& arguments) {
    const auto records = ReadGribRecords(ReadWholeFile(arguments[0]), [](int) { return true; });
    if (records.empty()) throw EBadData(arguments[0] + " holds no GRIB message.");
    for (const TCvnGRIBRecord& record : records) {
        // A grid without a range gives null for both, and its line is still printed.
        const auto range = record.Grid.Range();
        PrintJson(QJsonObject{{"parameter", record.Parameter},
                              {"min", range ? range->first : QJsonValue()},
                              {"max", range ? range->second : QJsonValue()}});
    }
});

}  // namespace
