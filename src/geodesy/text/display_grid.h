#pragma once

#include <span>

#include "core/translate.h"
#include "core/units/display_settings.h"

/// The coordinate systems in which a position can be shown. The numbers are stored in the settings; any other number
/// counts as latitude and longitude.
enum class DisplayGrid {
    LatLong,
    Mgrs,
    UtmUser,
    Swedish,
    UtmNad27,
    UtmWgs84,
    Uk,
    FinnishKkj,
    FinnishYkj,
    Australian,
    NewZealand,
    Canadian,
    Irish,
    Swiss,
    GaussKruger,
    Austrian,
    Israeli,
    Belgian,
    Iceland,
    French,
    Dutch = 21,
    Krovak,
    User,
    IsraeliItm,
    Hungarian,
    Argentine = 27,
    IrishTm,
    Sweref99,
    LambertNc,
};

struct TDisplayGridName {
    DisplayGrid Grid;
    TText Name;
};

/// Every grid that the user can choose, in the order of their numbers.
std::span<const TDisplayGridName> DisplayGridNames();

/// The grid of location texts, and of the grid page of location edits.
extern const TInheritedSetting<DisplayGrid> LocationGrid;
/// When set, latitudes, longitudes and MGRS references are on WGS84 whatever the display datum.
extern const TInheritedSetting<bool> Wgs84Display;

inline const TSetting<bool> MgrsSpacing{"Preferences", "MGRS Spacing", false};
/// Digits of each MGRS coordinate: 4, or else 5.
inline const TSetting<int> MgrsPrecision{"Preferences", "MGRS Precision", 5};
/// Decimals in the entry fields of SWEREF 99.
inline const TSetting<int> GridResolution{"Display", "Grid Resolution", 0, CommonSettings};

class TDatum;

/// The datum of latitudes, longitudes and MGRS references as the user sees them: the display datum, or WGS84.
TDatum ShownDatum();
