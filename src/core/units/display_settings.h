#pragma once

#include "platform/settings.h"

// How the user wants measurements shown. The numbers of the enumerations are stored in the settings.

enum class TLatLongFormat { DegreesMinutesSeconds, DegreesMinutes, Degrees };
enum class TUnitSystem { Metric, Nautical, Statute };
enum class TDepthUnits { Metres, Feet };
enum class TVariationMode {
    /// From the magnetic model.
    Automatic,
    /// What the receiver reports, which is kept in `UserVariation`.
    FromGps,
    Fixed
};

/// A setting whose default is itself looked up, in the shared settings or the edition's profile.
template <class T>
struct TInheritedSetting {
    const char* Section;
    const char* Name;
    T (*Default)();

    T Get() const { return TSetting<T>{Section, Name, Default()}.Get(); }
    void Set(const T& value) const { TSetting<T>{Section, Name, value}.Set(value); }
};

extern const TInheritedSetting<TLatLongFormat> LatLongFormat;
/// Governs speeds as well.
extern const TInheritedSetting<TUnitSystem> DistanceUnits;
/// Decimals of decimal degrees; minutes get two fewer, seconds four.
inline const TSetting<int> LatLongResolution{"Display", "LL Resolution", 6, CommonSettings};

/// The bearing mode: magnetic when set, else true.
inline const TSetting<bool> MagneticBearings{"Preferences", "Display Magnetic", false};
inline const TSetting<TVariationMode> VariationMode{"Preferences", "Magnetic Source", TVariationMode::Automatic};
/// Degrees, east positive. Unless the mode is Fixed, whoever follows the receiver keeps it at the vessel's variation.
inline const TSetting<double> UserVariation{"Preferences", "Magnetic Variation", 0};

/// The units of depths and heights, which all editions share; the edition's default until some are stored.
TDepthUnits GetDepthUnits();
void SetDepthUnits(TDepthUnits units);
/// At start-up, where no depth units are stored yet: stores the edition's, which every edition then shows.
void StoreDefaultDepthUnits();
