#pragma once

#include "charts/cell/enc_cell.h"
#include "charts/presentation/colour_tables.h"

/// The order of drawing among areas, among lines and among symbols.
enum class EncLayer { Ground, Cover, Works, Limits, Hazards, Aids, Topmarks };

enum class EncLinePattern {
    Solid,
    Dashed,
    Dotted,
    /// Dashes with a tick into the area: a restriction.
    Ticked,
    /// A cable.
    Wavy,
    /// Dashes with a dot: a pipeline.
    Beaded
};

struct TEncLineStyle {
    EncColour Colour = EncColour::Ink;
    /// In pixels of an ordinary screen, like every size of the presentation.
    double Width = 1;
    EncLinePattern Pattern = EncLinePattern::Solid;
};

enum class EncTextStyle { Sounding, ShoalSounding, Contour, Aid, Note, Regulation, Place, Town, Water };

struct TEncLabel {
    QString Text;
    EncTextStyle Style = EncTextStyle::Note;
};

/// True bearings from seaward, clockwise.
struct TEncLightSector {
    double From = 0;
    double To = 0;
    EncColour Colour = EncColour::Yellow;
};

/// How one feature is drawn under the present settings.
struct TEncFeatureStyle {
    EncLayer Layer = EncLayer::Works;
    std::optional<EncColour> Fill;
    bool TranslucentFill = false;
    std::optional<TEncLineStyle> Line;
    /// See symbols.h. An area or a line has it in the middle of its visible part.
    QString Symbol;
    /// Turns the symbol from north to this true bearing; without it the symbol stands upright on the screen.
    std::optional<double> SymbolBearing;
    std::optional<TEncLightSector> Sector;
    std::optional<TEncLabel> Label;
    /// The largest scale denominator at which the feature shows; 0 for no limit.
    double MinimumScale = 0;
};

TEncFeatureStyle StyleFeature(const TEncCell& cell, const TEncFeature& feature, const TEncDisplaySettings& settings);

/// The edges that part water at least as deep as the safety contour from shallower water and land. Where the cell
/// has no contour of that depth, this is the next deeper one.
std::vector<int> FindSafetyContour(const TEncCell& cell, double safetyContour);
