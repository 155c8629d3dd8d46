#include "charts/drawing/enc_chart.h"
#include "charts/engine/s57.h"
#include "charts/s57/s57_dictionary.h"
#include "probe/probe.h"

namespace {

const TProbeCommand enc("enc", "FILE", 1, [](const QStringList& arguments) {
    TS57 engine;
    if (!engine.AddChartFile(arguments[0], true)) throw ECorvane(arguments[0] + ": Unrecognized file");
    QJsonObject counts;
    for (const TEncFeature& feature : engine.Charts().front().Chart->Cell().Features) {
        const QString acronym = S57ClassAcronym(feature.ObjectClass);
        counts[acronym] = counts.value(acronym).toInt() + 1;
    }
    PrintJson(counts);
});

}  // namespace
