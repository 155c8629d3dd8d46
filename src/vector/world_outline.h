#pragma once

#include "vector/shapes/shape.h"

class QPainter;
class TMapProjection;

/// The countries of the world, read on first use.
const TCvnShape& WorldOutline();

/// Fills the viewport with sea, land and lakes, in the display mode's own colours when it is the screen's.
void DrawWorld(QPainter& painter, const TMapProjection& projection);
