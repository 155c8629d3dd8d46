#include <malloc.h>

#include <map>

#include "charts/drawing/enc_chart.h"
#include "charts/engine/s57.h"
#include "charts/s57/s57_dictionary.h"
#include "probe/probe.h"

namespace {

/// Bytes: larger than any list of the largest cells.
constexpr int LargestHeapBlock = 64 << 20;

QString GeometryOf(const TEncFeature& feature) {
    switch (feature.Primitive) {
        case S57Primitive::Point: return feature.Points.size() > 1 ? "MULTIPOINT" : "POINT";
        case S57Primitive::Line: return "LINESTRING";
        case S57Primitive::Area: return "POLYGON";
        default: return "NONE";
    }
}

/// Latitude and longitude of the first point, or null for a feature without a place.
QJsonValue FirstPointOf(const TEncCell& cell, const TEncFeature& feature) {
    std::optional<TLatLong> first;
    if (!feature.Points.empty()) {
        first = feature.Points.front();
    } else if (!feature.Chains.empty()) {
        const TLatLongArray points = cell.PointsOf(feature.Chains.front());
        if (!points.empty()) first = points.front();
    }
    return first ? QJsonValue(QJsonArray{first->Latitude, first->Longitude}) : QJsonValue();
}

/// By the attributes' codes, the values as stored; null for an unknown value.
QJsonObject AttributesOf(const TEncFeature& feature) {
    QJsonObject attributes;
    for (const TS57Attribute& attribute : feature.Attributes) {
        attributes[QString::number(static_cast<int>(attribute.Code))] =
            attribute.Value.isEmpty() ? QJsonValue() : QJsonValue(attribute.Value.ToString());
    }
    return attributes;
}

// Without options, the count of features of each class; with --features, one line a feature. The cell's updates are
// applied in both.
const TProbeCommand enc("enc", "FILE [--features]", 1, [](const QStringList& arguments) {
    // The cell's large lists (its records, fields, features and points, each some megabytes) come from the heap, which
    // the allocator keeps in huge pages, rather than each from pages of its own mapped afresh: the kernel then
    // clears a large page at a time, and a list freed is there for the next.
    mallopt(M_MMAP_THRESHOLD, LargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, LargestHeapBlock);
    // Not taken down: the process ends with the command, and freeing a large chart takes a while.
    auto engine = std::make_unique<TS57>();
    // It only reads: should it end while reading, the program has no cell to ask about at its next start.
    engine->NoteOpenings = false;
    if (!engine->AddChartFile(arguments[0], true)) throw ECorvane(arguments[0] + ": Unrecognized file");
    const TEncCell& cell = engine->Charts().front().Chart->Cell();
    if (arguments.contains("--features")) {
        for (const TEncFeature& feature : cell.Features) {
            PrintJson(QJsonObject{{"class", S57ClassAcronym(feature.ObjectClass)},
                                  {"rcid", static_cast<qint64>(feature.RecordId)},
                                  {"geometry", GeometryOf(feature)},
                                  {"first", FirstPointOf(cell, feature)},
                                  {"attributes", AttributesOf(feature)}});
        }
    } else {
        // Counted by code, and named once for each class.
        std::map<S57Class, int> perClass;
        for (const TEncFeature& feature : cell.Features) ++perClass[feature.ObjectClass];
        QJsonObject counts;
        for (const auto& [code, count] : perClass) {
            const QString acronym = S57ClassAcronym(code);
            counts[acronym] = counts.value(acronym).toInt() + count;
        }
        PrintJson(counts);
    }
    (void)engine.release();
});

}  // namespace
