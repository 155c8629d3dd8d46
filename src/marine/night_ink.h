#pragma once

#include <QColor>

class TMapProjection;

bool IsNightOnScreen(const TMapProjection& projection);

/// Like `TMapProjection::Ink`, but for what must still be seen by night, when that turns blues, greens and black as
/// dark as the sea: a colour then keeps its hue at a low brightness, and black becomes the colour of the windows' text.
QColor LegibleInk(const TMapProjection& projection, const QColor& dayColor);
