#pragma once

#include "core/types.h"

// Reads angles and positions that were typed or pasted. Degrees end in D or °, minutes in M or ', seconds in S or ";
// a comma counts as a decimal point. Everything here throws ECorvane on a text that it cannot read.

QString CommasToPoints(QString text);

struct THemisphereAngle {
    /// Negative to the south and west.
    double Degrees = 0;
    bool IsLatitude = false;
};

/// An angle whose last character is N, S, E or W. In the angle, an unmarked last number is of the next smaller unit,
/// and a leading minus sign applies to the whole angle.
THemisphereAngle ParseDmsWithHemisphere(const QString& text);
/// A latitude and a longitude with their letters, in either order.
TLatLong ParseDmsPair(const QString& text1, const QString& text2);
/// A latitude and its letter, then a longitude and its letter.
TLatLong ParseLatLongPair(const QString& text);
/// The same for the clipboard, where the text may run over several lines.
TLatLong ParseLocationText(const QString& text);

/// A cheap test of whether `ParseLocationText` is worth offering. Never throws.
bool LooksLikeDmsText(const QString& text);
