/*
 * Drives an opened map through its reading paths in turn: two tiles, a scaled painting, the
 * overview and, on a referenced map, a trip to a location and back.
 */
#include "fuzz/map_steps.h"

#include <QPainter>

#include "fuzz/fuzz_target.h"
#include "raster/base_map.h"

void ExerciseMap(TCvnBaseMap& map) {
    const QSize size = map.ImageSize();
    FuzzExpect(map.IsLoaded() && !size.isEmpty(), "an open map has pixels");
    constexpr int Tile = 64;
    const QRect corner(0, 0, Tile, Tile);
    FuzzExpect(map.Draw(corner).size() == corner.size(), "a tile has the size asked for");
    // The tile starts at the centre, so on a map narrower than 128 pixels it runs past the edge
    // and must still have its full size.
    const QRect middle(size.width() / 2, size.height() / 2, Tile, Tile);
    FuzzExpect(map.DrawRect(middle).size() == middle.size(), "a tile has the size asked for");

    QImage view(128, 96, QImage::Format_RGB32);
    view.fill(Qt::white);
    QPainter painter(&view);
    painter.scale(0.25, 0.25);
    map.Paint(painter, view.rect());
    painter.end();

    map.OverviewSize = {32, 24};
    map.GetBitmap();
    if (map.IsReferenced()) map.LatLonToPixel(map.PixelToLatLon({size.width() / 2.0, size.height() / 2.0}));
}
