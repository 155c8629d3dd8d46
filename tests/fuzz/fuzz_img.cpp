/*
 * Opens the input with one map object and loads it whole with a second, which starts with no state
 * from the first. The loaded map is counted at each zoom, painted into an off-screen image through
 * a projection centred on its bounds, and queried at that same centre.
 */
#include <QPainter>

#include "fuzz/fuzz_target.h"
#include "mapview/paint/map_projection.h"
#include "support/vector/img_builder.h"
#include "support/vector/img_drawing.h"
#include "vector/img/img_drawing.h"
#include "vector/img/img_file.h"
#include "vector/img/img_styles.h"

namespace {

/// North up about a position, at `scale` on a 96 dpi screen.
TMapProjection Around(const TLatLong& centre, QSize frame, double scale) {
    // Takes 111,000 metres to a degree of latitude and 96 pixels to 0.0254 metres: at 1:200,000 a
    // degree is about 2,098 pixels.
    const double pixelsPerDegree = 111'000 * 96 / 0.0254 / scale;
    const double aspect = std::cos(centre.Latitude * M_PI / 180);
    QTransform toDevice = QTransform::fromTranslate(frame.width() / 2.0, frame.height() / 2.0)
                              .scale(pixelsPerDegree * aspect, -pixelsPerDegree);
    // Qt applies the last call first: the centre moves to the origin, the scale flips y because
    // device y grows downwards, and the result shifts to the frame's middle.
    return {GeographicPlane(), toDevice.translate(-centre.Longitude, -centre.Latitude), QRectF(QPointF(), frame)};
}

}  // namespace

// A Garmin IMG map: its description as the library lists it, then the whole map read, counted, drawn over its middle
// and queried there.
CVN_FUZZ_TARGET(img) {
    // Parsed once, on the first input, and shared by the later ones.
    static const TCvnGarminResources styles = [] {
        TCvnGarminResources resources;
        resources.LoadFromXml(DefaultImgStylesXml());
        return resources;
    }();
    const QString path = FuzzFile(data, "map.img");
    FuzzRefusable([&] {
        TGarminImgFile file;
        file.Open(path);
    });
    FuzzRefusable([&] {
        TGarminImgFile file;
        TCvnGarminScreenLabels labels;
        file.SetResources(&styles);
        file.ScreenLabels = &labels;
        file.LoadFromFile(path);
        if (file.Levels().empty()) return;
        file.GetInfoText();
        for (int zoom = 0; zoom < TGarminImgFile::LevelCount; ++zoom) {
            FuzzExpect(file.CountPoints(zoom) >= 0 && file.CountPolylines(zoom) >= 0 && file.CountPolygons(zoom) >= 0,
                       "counts of objects are not negative");
        }
        const TLatLongBox& box = file.MapBounds;
        const TLatLong middle{(box.North + box.South) / 2, (box.East + box.West) / 2};
        const QSize frame(200, 150);
        QImage picture(frame, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        // The frame's 200 pixels span about 159 metres at the first scale and 10.6 kilometres at
        // the second.
        for (const double scale : {3'000.0, 200'000.0})
            DrawImgMap(file, painter, -1, Around(middle, frame, scale), scale);
        painter.end();
        file.QueryObjects(middle, 0, false, 0.01, box, 3'000);
    });
}

CVN_FUZZ_SEEDS(img) {
    return {TImgBuilder().Build(), TImgBuilder{.Steps = 3, .XorKey = 0x5a}.Build()};
}
