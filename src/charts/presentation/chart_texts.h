#pragma once

#include "charts/presentation/feature_style.h"

// What is written on the chart, in the international abbreviations.

/// Whole feet, or metres with the decimetres of a shallow sounding behind a '.'; a drying height starts with '-'.
QString SoundingText(double metres, TDepthUnits units);
/// A contour's depth, without its unit.
QString ContourText(double metres, TDepthUnits units);
/// A depth, height or clearance with its unit, such as "9.1m".
QString VerticalText(double metres, TDepthUnits units);
/// The same in whole units, for a light or a peak.
QString HeightText(double metres, TDepthUnits units);
/// Such as "Fl(2) R 6s 11m 14M".
QString LightCharacteristic(const TS57Feature& light, TDepthUnits units);
/// The number or letters painted on a buoy or beacon, in quotes; empty when its name ends in none.
QString MarkDesignation(const TS57Feature& mark);
QString SeabedText(const TS57Feature& seabed);
/// The clearance under a bridge or an overhead line; empty when it is not charted.
QString ClearanceText(const TS57Feature& feature, TDepthUnits units);
/// The object's name, or else its name in the national language.
QString FeatureName(const TS57Feature& feature);
