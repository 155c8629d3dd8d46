#pragma once

#include "charts/presentation/feature_style.h"

/// How a class is drawn as far as no attribute has a say.
struct TEncClassStyle {
    EncLayer Layer = EncLayer::Works;
    /// Of an area.
    std::optional<EncColour> Fill;
    /// Of a line, or around an area.
    std::optional<TEncLineStyle> Line;
    /// Of a point; on the layer of limits also of an area.
    const char* Symbol = "";
    /// How the object's name is written, if at all.
    std::optional<EncTextStyle> Name;
};

/// Classes without a style of their own get a question mark; those that only describe the chart draw nothing.
const TEncClassStyle& StyleOfClass(S57Class objectClass);
