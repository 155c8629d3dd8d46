/*
 * Chooses the level before anything is painted, so a false result leaves the picture as it was.
 */
#include "support/vector/img_drawing.h"

#include "vector/img/img_file.h"

bool DrawImgMap(TGarminImgFile& file, QPainter& painter, int level, const TMapProjection& projection, double scale) {
    const std::optional<int> zoom = file.LevelToDraw(projection, level, scale);
    if (!zoom) return false;
    file.FillBackground(painter, projection);
    file.DrawPhases(&painter, *zoom, AllPhases, projection, scale, file.ScreenLabels);
    return true;
}
