#pragma once

#include "marine/grib/weather_types.h"
#include "platform/settings.h"

/// The same key in every edition.
Settings GribSettings(const QString& section);

struct TGribPenSettings {
    static constexpr int MaxWidth = 8;
    static constexpr int Invisible = 255;

    TSetting<QColor> Color;
    TSetting<int> Width;
    /// From 0 to `Invisible`.
    TSetting<int> Transparency;

    QColor ColorWithAlpha() const;
    /// Whether any of the three was ever stored.
    bool IsChosen() const;
};

inline const TGribPenSettings BarbPen{{"Barbs", "Color", QColor(Qt::red), GribSettings},
                                      {"Barbs", "Width", 1, GribSettings},
                                      {"Barbs", "Transparency", 0, GribSettings}};
inline const TGribPenSettings ContourPen{{"Contours", "Color", QColor(Qt::black), GribSettings},
                                         {"Contours", "Width", 1, GribSettings},
                                         {"Contours", "Transparency", 0, GribSettings}};
inline const TSetting<bool> BarbColorValue{"Barbs", "ColorValue", true, GribSettings};
/// Nothing draws by it: it is kept, and written back whenever the display settings are stored.
inline const TSetting<bool> ContourColorBack{"Contours", "ColorBack", true, GribSettings};
/// Of the service that answers requests by e-mail.
inline const TSetting<QString> GribRequestAddress{"Addresses", "Request", {}, GribSettings};
/// A web page that tells where forecasts are to be had.
inline const TSetting<QString> GribResourcesAddress{"Addresses", "Resources", {}, GribSettings};

/// Wave heights are spaced in halves of a metre, all else in whole units.
bool HasFineSpacing(WeatherType type);
double GetContourSpacing(WeatherType type);
void SetContourSpacing(WeatherType type, double spacing);
/// Resets the pens, and the spacing of `shown` when that kind has one of its own.
void ResetGribDisplay(std::optional<WeatherType> shown);
