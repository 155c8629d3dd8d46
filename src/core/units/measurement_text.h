#pragma once

#include "core/units/display_settings.h"
#include "core/units/units.h"

// Measurements in the user's units, each with its unit word. Bearings are in geodesy/text/bearing_text.h.

QString FormatDistance(double metres);
/// With three decimals, for legs and track lengths.
QString FormatDistanceFine(double metres);
/// Keeps one decimal for short metric distances too, for columns.
QString FormatDistanceFixed(double metres);
QString FormatSpeed(double kmPerHour);
/// A depth or a height; "n/a" when it is not known.
QString FormatDepth(double metres, TDepthUnits units = GetDepthUnits());

/// "1 : 25 000"; 0 is an unknown scale.
QString FormatScale(qint64 denominator);
/// Keeps the two leading digits, rounding up only from 95 hundredths of the second.
qint64 RoundToNiceNumber(qint64 value);
/// "%.3f" for 3.
QString FloatFormatForDecimals(int decimals);
/// One of the sixteen points between `prefix` and `suffix`; empty when the angle is well outside 0 to 360.
QString FormatCompassPoint(const QString& prefix, const QString& suffix, double degrees);
