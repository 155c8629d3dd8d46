#pragma once

#include "charts/presentation/enc_settings.h"

/// What a colour is for; each colour table has its own value.
enum class EncColour {
    VeryShallow,
    MediumShallow,
    MediumDeep,
    Deep,
    Contour,
    SafetyContour,
    Drying,
    NoData,
    Land,
    BuiltUp,
    Building,
    Structure,
    LandLine,
    Coast,
    Ink,
    FaintInk,
    Halo,
    LandText,
    WaterText,
    Magenta,
    FaintMagenta,
    White,
    Black,
    Red,
    Green,
    Yellow,
    Orange,
    Blue
};

QColor EncColourOf(EncColour colour, EncColourTable table);
/// What symbols call the colour.
const char* EncColourName(EncColour colour);
/// Replaces each colour that a symbol names, such as "$ink", by its value.
QString ResolveEncColours(QString svg, EncColourTable table);
