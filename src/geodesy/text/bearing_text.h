#pragma once

#include "core/types.h"
#include "core/units/display_settings.h"

// Each takes a true bearing in degrees and gives "123.4° T" or "123.4° M".

/// The variation that applies at a place: the model's in automatic mode, else `UserVariation`. With `useModel`, for
/// places away from the vessel, the model also stands in for the receiver's value.
double VariationAt(const TLatLong& location, bool useModel = false);

/// True or magnetic as the user chose, with the variation at `location`.
QString FormatBearing(const TLatLong& location, double bearing, bool useModel = false);
QString FormatMagneticBearing(const TLatLong& location, double bearing, bool useModel = false);
QString FormatTrueBearing(double bearing);
/// True or magnetic as the user chose, with `UserVariation`: for headings, and bearings at the vessel.
QString FormatHeading(double bearing);
