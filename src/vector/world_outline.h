#pragma once

#include "vector/shapes/shape.h"

class QColor;
class QPainter;
class TMapProjection;

/// The layer of the file, or an empty one when the file cannot be read: a view then shows sea where the land would lie,
/// and a layer that fails once is not read again on every frame.
TCvnShape LoadWorldLayer(const QString& path);

/// The countries of the world, read on first use.
const TCvnShape& WorldOutline();
/// Reads the countries and the lakes on a thread of their own, so that a first frame that draws them, such as that
/// of the world map at the start, finds them read. A use before they are waits for them.
void ReadWorldAhead();

/// Fills the viewport with sea, land and lakes, in the display mode's own colours when it is the screen's.
void DrawWorld(QPainter& painter, const TMapProjection& projection);
/// The sea that `DrawWorld` fills with, for maps that leave the outline out but keep its sea.
QColor WorldSeaColour(const TMapProjection& projection);
