#pragma once

#include <optional>

#include "core/types.h"

/// The model's coefficients are missing or damaged.
struct EWMM : ECorvane {
    using ECorvane::ECorvane;
};

struct TMagneticField {
    /// Degrees east of true north.
    double Declination = 0;
    /// Degrees below the horizontal.
    double Inclination = 0;
    /// Nanotesla.
    double TotalIntensity = 0;
    /// Degrees east of polar grid north; only from 55° of latitude on.
    std::optional<double> GridVariation;
};

/// The World Magnetic Model at a height above the ellipsoid: that of 2025 from 2025.0 on, else that of 2010.
/// Safe to call from any thread.
TMagneticField ComputeGeomag(double heightKm, double latitude, double longitude, double year);

double CurrentDecimalYear();
/// Degrees, east positive. A year before 1900 stands for today.
double MagneticDeclination(double latitude, double longitude, double heightMetres = 0, double year = 0);
/// The declination today, at sea level.
double GetMagneticVariation(const TLatLong& location);
