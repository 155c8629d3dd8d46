/*
 * Maps the parameter numbers of a forecast file to `WeatherType`, and tells how a type is named,
 * measured and drawn. One table serves both directions: a number is searched for in it, while a
 * type indexes it directly. The order of its rows must therefore match the enumeration exactly.
 * Numbers that are only another way of writing a type stand in a second list.
 */
#include "marine/grib/weather_types.h"

#include <array>

#include "core/translate.h"

namespace {

using enum WeatherType;

// The parameter number identifies a row; the name does not, since "Wave Height" stands for both
// 100 and 102.
struct TGRIBDataUnitsDescr {
    int Parameter;
    TText Name;
    TText Unit;
};

/// In the order of `WeatherType`.
constexpr TGRIBDataUnitsDescr Parameters[] = {
    {1, TText{"Grib01000", "Pressure"}, TText{"Grib01500", "mbar"}},
    {7, TText{"Grib01010", "Geopotential Height"}, TText{"Grib01510", "Gpm"}},
    {11, TText{"Grib01020", "Temperature"}, TText{"Grib01520", "C"}},
    {20, TText{"Grib01030", "Visibility"}, TText{"Grib01530", "M"}},
    {31, TText{"Grib01040", "Wind Direction"}, TText{"Grib01540", "° true"}},
    {32, TText{"Grib01050", "Wind Speed"}, TText{"Grib01550", "knots"}},
    {33, TText{"Grib01060", "Wind u-component"}, TText{"Grib01560", "m/s"}},
    {34, TText{"Grib01070", "Wind v-component"}, TText{"Grib01570", "m/s"}},
    {47, TText{"Grib01080", "Current Direction"}, TText{"Grib01580", "° true"}},
    {48, TText{"Grib01090", "Current Speed"}, TText{"Grib01590", "knots"}},
    {49, TText{"Grib01100", "Current u-component"}, TText{"Grib01600", "m/s"}},
    {50, TText{"Grib01110", "Current v-component"}, TText{"Grib01610", "m/s"}},
    {59, TText{"Grib01120", "Precipitation Rate"}, TText{"Grib01620", "kg/m²/s"}},
    {60, TText{"Grib01130", "Thunderstorm Probability"}, TText{"Grib01630", "%"}},
    {61, TText{"Grib01140", "Precipitation Total"}, TText{"Grib01640", "kg/m²"}},
    {80, TText{"Grib01150", "Water Temperature"}, TText{"Grib01650", "C"}},
    {100, TText{"Grib01165", "Wave Height"}, TText{"Grib01660", "m"}},
    {101, TText{"Grib01170", "Wave Direction"}, TText{"Grib01670", "° true"}},
    {102, TText{"Grib01180", "Wave Height"}, TText{"Grib01680", "m"}},
    {103, TText{"Grib01190", "Wave Period"}, TText{"Grib01690", "s"}},
    {104, TText{"Grib01200", "Swell waves direction"}, TText{"Grib01700", "° true"}},
    {105, TText{"Grib01210", "Swell waves height"}, TText{"Grib01710", "m"}},
    {106, TText{"Grib01220", "Swell waves mean period"}, TText{"Grib01720", "s"}},
    {107, TText{"Grib01170", "Wave Direction"}, TText{"Grib01730", "° true"}},
    {108, TText{"Grib01190", "Wave Period"}, TText{"Grib01740", "s"}},
    {109, TText{"Grib01250", "Secondary wave direction"}, TText{"Grib01750", "° true"}},
    {110, TText{"Grib01260", "Secondary wave mean period"}, TText{"Grib01760", "s"}},
    {140, TText{"Grib01270", "Rain Contamination"}, TText{"Grib.YesNo", "Yes/No"}},
    {171, TText{"Grib01280", "Age of Data"}, TText{"Grib01780", "h"}},
};

// Consulted only after the main table, and in one direction: 190 is read as `WindU`, whose own row
// holds 33.
constexpr std::pair<int, WeatherType> OtherNumbers[] = {
    {SeaLevelPressureParameter, Pressure}, {190, WindU}, {191, WindV}};

// The enumeration starts at 1 and the table at 0: `Temperature` is 3 and takes row 2. The type
// must be one of the named values, as the index is not checked.
const TGRIBDataUnitsDescr& RowOf(WeatherType type) {
    return Parameters[static_cast<int>(type) - 1];
}

bool IsOneOf(WeatherType type, std::initializer_list<WeatherType> types) {
    return std::ranges::count(types, type) > 0;
}

}  // namespace

std::optional<WeatherType> FindGribDataType(int parameter) {
    const auto* row = std::ranges::find(Parameters, parameter, &TGRIBDataUnitsDescr::Parameter);
    // The reverse of `RowOf`: parameter 11 is found in row 2, which gives 3, `Temperature`.
    if (row != std::end(Parameters)) return static_cast<WeatherType>(row - Parameters + 1);
    for (const auto& [number, type] : OtherNumbers) {
        if (number == parameter) return type;
    }
    return std::nullopt;
}

QString GribFeatureName(WeatherType type) {
    return Translate(RowOf(type).Name);
}

QString GribFeatureUnit(WeatherType type) {
    return Translate(RowOf(type).Unit);
}

// Bearings in degrees, which wrap from 360 to 0 and so cannot be treated as ordinary quantities. A
// new direction must be listed here, or `HasContours` will accept it and `HasBarbs` will not.
bool IsDirection(WeatherType type) {
    return IsOneOf(type, {WindDirection, CurrentDirection, WindWaveDirection, SwellDirection, PrimaryWaveDirection,
                          SecondaryWaveDirection});
}

bool IsSpeed(WeatherType type) {
    return IsOneOf(type, {WindSpeed, CurrentSpeed});
}

// Accepts whatever is not excluded, so a type added to the enumeration gets contours unless it is
// named here.
bool HasContours(WeatherType type) {
    return !IsDirection(type) && !IsOneOf(type, {WindU, WindV, CurrentU, CurrentV, RainContamination, AgeOfData});
}

// A speed passes both tests, a direction only this one, and `WindU` neither.
bool HasBarbs(WeatherType type) {
    return IsDirection(type) || IsSpeed(type);
}
