/*
 * Reads and writes the display choices, each with a fallback for when nothing valid is stored. The
 * two inherited settings ask for their fallback at each Get, so a change of shared setting or
 * profile shows at once. Depth units bypass the edition's own settings and use one key, with -1
 * standing for "nothing stored".
 */
#include "core/units/display_settings.h"

#include "core/profile/app_profile.h"

namespace {

const TSetting<TLatLongFormat> SharedLatLongFormat{"Display", "LLFormat", TLatLongFormat::DegreesMinutesSeconds,
                                                   CommonSettings};

constexpr const char* DepthUnitsName = "Depth Units";

Settings DepthUnitsKey() {
    return Settings(R"(Software\Corvane\S57\Presentation)");
}

}  // namespace

// The lambda delays the shared lookup until Get is called, instead of during static
// initialisation.
const TInheritedSetting<TLatLongFormat> LatLongFormat{"Preferences", "LLFormat",
                                                      [] { return SharedLatLongFormat.Get(); }};
const TInheritedSetting<TUnitSystem> DistanceUnits{
    "Preferences", "Units", [] { return static_cast<TUnitSystem>(GetAppProfile().DefaultUnits); }};

TDepthUnits GetDepthUnits() {
    const auto stored = static_cast<TDepthUnits>(DepthUnitsKey().ReadInt(DepthUnitsName, -1));
    // Any other number, -1 included, gives way to the profile's default.
    if (stored == TDepthUnits::Metres || stored == TDepthUnits::Feet) return stored;
    return static_cast<TDepthUnits>(GetAppProfile().DefaultDepthUnits);
}

void SetDepthUnits(TDepthUnits units) {
    DepthUnitsKey().WriteInt(DepthUnitsName, static_cast<int>(units));
}

void StoreDefaultDepthUnits() {
    const int stored = DepthUnitsKey().ReadInt(DepthUnitsName, -1);
    if (stored == static_cast<int>(TDepthUnits::Metres) || stored == static_cast<int>(TDepthUnits::Feet)) return;
    const int edition = GetAppProfile().DefaultDepthUnits;
    // An edition default outside the enumeration is not written, so the shared key stays open for
    // another edition.
    if (edition == static_cast<int>(TDepthUnits::Metres) || edition == static_cast<int>(TDepthUnits::Feet)) {
        SetDepthUnits(static_cast<TDepthUnits>(edition));
    }
}
