#pragma once

#include <QString>

#include "core/units/display_settings.h"

// Latitudes and longitudes in the user's format and resolution.

/// `shortForm` leaves out trailing parts that are zero, as the labels of grid lines want.
QString FormatLatitude(double latitude, bool shortForm = false);
QString FormatLongitude(double longitude, bool shortForm = false);
/// In the given format, whatever the user chose; still with the user's resolution.
QString FormatLatitude(double latitude, TLatLongFormat format, bool shortForm = false);
QString FormatLongitude(double longitude, TLatLongFormat format, bool shortForm = false);

struct TDmsTexts {
    QString Degrees;
    QString Minutes;
    QString Seconds;
};

/// The size of the angle, for three entry fields. Parts that the user's format does not have are "0".
TDmsTexts FormatDmsParts(double angle);
