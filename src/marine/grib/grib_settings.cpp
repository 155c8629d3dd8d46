/*
 * Reads, writes and resets the stored display settings for barbs and contours. Contour spacing has
 * one shared entry, and some kinds of weather have an entry of their own; OwnSpacing makes that
 * choice for reading, writing and resetting alike, so the three agree on the name and the default.
 */
#include "marine/grib/grib_settings.h"

#include <array>

#include "platform/numbers.h"

namespace {

using enum WeatherType;

struct TSpacingSetting {
    const char* Name;
    double Default;
};

constexpr TSpacingSetting GeneralSpacing{"Spacing", 5};
constexpr int BoldBarbWidth = 2;

std::optional<TSpacingSetting> OwnSpacing(WeatherType type) {
    if (type == Temperature) return TSpacingSetting{"AirTempSpacing", 2};
    if (type == WaterTemperature) return TSpacingSetting{"SeaTempSpacing", 2};
    if (HasFineSpacing(type)) return TSpacingSetting{"WaveHeightSpacing", 0.5};
    return std::nullopt;
}

}  // namespace

Settings GribSettings(const QString& section) {
    return Settings(R"(Software\Corvane\Corvane45\GRIB)").Sub(section);
}

QColor TGribPenSettings::ColorWithAlpha() const {
    QColor color = Color.Get();
    // Transparency is the reverse of alpha: 0 gives 255, which is opaque. The clamp keeps a stored
    // 300 from giving a negative alpha.
    color.setAlpha(Invisible - std::clamp(Transparency.Get(), 0, Invisible));
    return color;
}

bool TGribPenSettings::IsChosen() const {
    // Find tells a stored value from a default, which Get would not. All three names are sought in
    // the section of Color, so the three settings must share it.
    const Settings key = Color.Root(Color.Section);
    return std::ranges::any_of(std::array{Color.Name, Width.Name, Transparency.Name},
                               [&key](const char* name) { return key.Find(name).has_value(); });
}

bool HasFineSpacing(WeatherType type) {
    return type == WaveHeight || type == SwellHeight;
}

double GetContourSpacing(WeatherType type) {
    const auto [name, fallback] = OwnSpacing(type).value_or(GeneralSpacing);
    // Either decimal mark is read, so 2,5 gives 2.5. Text that is no number gives the default.
    return ParseDouble(GribSettings("Contours").ReadString(name).replace(',', '.')).value_or(fallback);
}

void SetContourSpacing(WeatherType type, double spacing) {
    GribSettings("Contours").WriteString(OwnSpacing(type).value_or(GeneralSpacing).Name, FloatToText(spacing));
}

void ResetGribDisplay(std::optional<WeatherType> shown) {
    for (const TGribPenSettings* pen : {&BarbPen, &ContourPen}) {
        pen->Color.Set(pen->Color.Default);
        pen->Transparency.Set(pen->Transparency.Default);
    }
    // A reset makes barbs 2 wide, although the setting's own default is 1.
    BarbPen.Width.Set(BoldBarbWidth);
    ContourPen.Width.Set(ContourPen.Width.Default);
    BarbColorValue.Set(BarbColorValue.Default);
    if (const auto own = shown ? OwnSpacing(*shown) : std::nullopt) SetContourSpacing(*shown, own->Default);
}
