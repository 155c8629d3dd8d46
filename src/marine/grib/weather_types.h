/*
 * Names the kinds of weather a forecast can hold, and declares the lookups from file numbers to
 * kinds and from kinds to their texts and ways of drawing.
 */
#pragma once

#include <QString>

#include <optional>

// The values run on from 1 without gaps because they index the parameter table; insert a value and
// its row at the same place.
enum class WeatherType {
    Pressure = 1,
    GeopotentialHeight,
    Temperature,
    Visibility,
    WindDirection,
    WindSpeed,
    WindU,
    WindV,
    CurrentDirection,
    CurrentSpeed,
    CurrentU,
    CurrentV,
    PrecipitationRate,
    ThunderstormProbability,
    PrecipitationTotal,
    WaterTemperature,
    WaveHeight,
    WindWaveDirection,
    WindWaveHeight,
    WindWavePeriod,
    SwellDirection,
    SwellHeight,
    SwellPeriod,
    PrimaryWaveDirection,
    PrimaryWavePeriod,
    SecondaryWaveDirection,
    SecondaryWavePeriod,
    RainContamination,
    AgeOfData
};

// Numbers of WMO code table 2.
inline constexpr int PressureParameter = 1;
// `FindGribDataType` reads this as `Pressure` too.
inline constexpr int SeaLevelPressureParameter = 2;

// 10 m/s is about 19.4 knots. The 3600.0 keeps the division from being done in integers.
inline constexpr double KnotsPerMetreASecond = 3600.0 / 1852;

std::optional<WeatherType> FindGribDataType(int parameter);
QString GribFeatureName(WeatherType type);
QString GribFeatureUnit(WeatherType type);

bool IsDirection(WeatherType type);
/// Of wind or current: kept in metres a second, and shown in knots.
bool IsSpeed(WeatherType type);
bool HasContours(WeatherType type);
bool HasBarbs(WeatherType type);
