#include "probe/probe.h"
#include "vector/img/img_file.h"
#include "vector/img/img_styles.h"

namespace {

/// x is the longitude and y the latitude.
QJsonArray LatLonOf(const QPointF& position) {
    return {position.y(), position.x()};
}

/// The objects of the most detailed level, one line each: points as type x 256 + subtype, lines and areas by type.
void PrintObjects(const TGarminImgFile& file, int zoom) {
    const auto hex = [](int code) { return "0x" + QString::number(code, 16); };
    for (const TGarminImgFileGroupDef& group : file.Subdivisions()) {
        if (group.ZoomLevel != zoom) continue;
        for (const TCvnGarminPoint& point : group.PointList) {
            PrintJson(QJsonObject{{"kind", "point"},
                                  {"type", hex(point.Code)},
                                  {"label", point.Label},
                                  {"first", LatLonOf(point.Position)},
                                  {"vertices", 1}});
        }
        for (const auto& [kind, objects] : {std::pair{"line", &group.PolylineList}, {"polygon", &group.PolygonList}}) {
            for (const TCvnGarminPolyline& object : *objects) {
                PrintJson(QJsonObject{
                    {"kind", kind},
                    {"type", hex(object.Code >> 8)},
                    {"label", object.Label},
                    {"first", object.Vertices.empty() ? QJsonValue() : QJsonValue(LatLonOf(object.Vertices.front()))},
                    {"vertices", static_cast<qint64>(object.Vertices.size())}});
            }
        }
    }
}

// Without options, the count of each kind of object of the most detailed level; with --objects, one line an object.
const TProbeCommand img("img", "FILE [--objects]", 1, [](const QStringList& arguments) {
    TCvnGarminResources resources;
    TGarminImgFile file;
    file.SetResources(&resources);
    file.LoadFromFile(arguments[0]);
    if (file.Levels().empty()) throw ECorvane(arguments[0] + ": no map in the file");
    const int zoom = file.MinZoom;
    if (arguments.contains("--objects")) return PrintObjects(file, zoom);
    PrintJson(QJsonObject{{"points", file.CountPoints(zoom)},
                          {"lines", file.CountPolylines(zoom)},
                          {"polygons", file.CountPolygons(zoom)}});
});

}  // namespace
