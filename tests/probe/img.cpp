#include "probe/probe.h"
#include "vector/img/img_file.h"
#include "vector/img/img_styles.h"

namespace {

const TProbeCommand img("img", "FILE", 1, [](const QStringList& arguments) {
    TCvnGarminResources resources;
    TGarminImgFile file;
    file.SetResources(&resources);
    file.LoadFromFile(arguments[0]);
    if (!file.HasTre()) throw ECorvane(arguments[0] + ": no map in the file");
    const int zoom = file.MinZoom;
    PrintJson(QJsonObject{{"points", file.CountPoints(zoom)},
                          {"lines", file.CountPolylines(zoom)},
                          {"polygons", file.CountPolygons(zoom)}});
});

}  // namespace
