/*
 * Sums a spherical harmonic series for the earth's magnetic field at one place and time.
 * ComputeGeomag converts the place to earth-centred coordinates, has the series summed there, then
 * turns the result back to the local vertical and derives the angles from it. The coefficients
 * come from two resources read through ScanFormatted; they are loaded once, shared by all callers
 * and not changed afterwards. Latitudes and longitudes are degrees at the public functions and
 * radians inside.
 */
#include "geodesy/almanac/magnetic_model.h"

#include <QFile>

#include "geodesy/almanac/scanner.h"
#include "platform/clock.h"
#include "platform/numbers.h"

namespace {

// Sizes the TTerms tables; LoadWmmCoefficients rejects rows of a higher degree, which would index
// past their end.
constexpr int MaxDegree = 12;
constexpr double NewerModelEpoch = 2025;
constexpr double FirstLiteralYear = 1900;
constexpr double LeastGridLatitude = 55;

// Kilometres.
constexpr double SemiMajorAxis = 6378.137;
constexpr double SemiMinorAxis = 6356.7523142;
constexpr double MeanRadius = 6371.2;

/// By degree n and order m.
template <class T>
using TTerms = std::array<std::array<T, MaxDegree + 1>, MaxDegree + 1>;

/// Gauss coefficients in nanotesla, and their change in a year.
struct TCoefficient {
    double G = 0;
    double H = 0;
    double RateOfG = 0;
    double RateOfH = 0;
};

struct TWMMCoefficients {
    double Epoch = 0;
    /// Scaled to go with unnormalised Legendre functions.
    TTerms<TCoefficient> Terms{};
};

// The first loop gives the factor for order 0; the second carries it up order by order, the extra
// 2 under the root entering once, at order 1. For n = 2 and m = 1 that is 1.5, then 1.5 * sqrt(2 *
// 2 / 3) = 1.732.
double SchmidtFactor(int n, int m) {
    double factor = 1;
    for (int degree = 1; degree <= n; ++degree) factor *= (2.0 * degree - 1) / degree;
    for (int order = 1; order <= m; ++order)
        factor *= std::sqrt((n - order + 1.0) * (order == 1 ? 2 : 1) / (n + order));
    return factor;
}

TWMMCoefficients LoadWmmCoefficients(const QString& resource) {
    const EWMM damaged("Error parsing World Magnetic Model coefficients");
    QFile file(resource);
    TWMMCoefficients model;
    if (!file.open(QIODevice::ReadOnly)) throw damaged;
    if (ScanFormatted(file.readLine().toStdString(), "%f", {&model.Epoch}) != 1) throw damaged;

    // readLine keeps the line break, so an empty result means there is nothing more to read, while
    // a blank line fails the field count below. Terms without a row stay zero.
    for (QByteArray line = file.readLine(); !line.isEmpty() && !line.startsWith("9999"); line = file.readLine()) {
        int n = 0;
        int m = 0;
        TCoefficient read;
        const std::initializer_list<TScanTarget> fields{&n, &m, &read.G, &read.H, &read.RateOfG, &read.RateOfH};
        if (ScanFormatted(line.toStdString(), "%d%d%f%f%f%f", fields) != std::ssize(fields)) throw damaged;
        // The first two tests together also rule out a negative n.
        if (m < 0 || m > n || n > MaxDegree) throw damaged;
        const double factor = SchmidtFactor(n, m);
        model.Terms[n][m] = {read.G * factor, read.H * factor, read.RateOfG * factor, read.RateOfH * factor};
    }
    return model;
}

// Both models load on the first call, whichever year it asks for, so damage to either stops both.
// The language lets one thread run a static initialiser while others wait, and runs it again on
// the next call if it threw.
const TWMMCoefficients& ModelFor(double year) {
    static const TWMMCoefficients older = LoadWmmCoefficients(":/magnetic/WMM2010.COF");
    static const TWMMCoefficients newer = LoadWmmCoefficients(":/magnetic/WMM2025.COF");
    return year >= NewerModelEpoch ? newer : older;
}

/// A place as seen from the earth's centre.
struct TSphericalPlace {
    double Radius;
    double CosColatitude;
    double SinColatitude;
    /// Of the angle between the radius and the ellipsoid's normal.
    double CosTilt;
    double SinTilt;
};

// Takes kilometres and radians. The tilt vanishes at the equator and the poles and is negative in
// the south; at 45° and height 0 its sine is about 0.0034, an angle of 0.19°.
TSphericalPlace ToSpherical(double height, double latitude) {
    constexpr double a2 = SemiMajorAxis * SemiMajorAxis;
    constexpr double b2 = SemiMinorAxis * SemiMinorAxis;
    const double sine = std::sin(latitude);
    const double cosine = std::cos(latitude);
    const double d = std::sqrt(a2 * cosine * cosine + b2 * sine * sine);
    const double fromAxis = (a2 / d + height) * cosine;
    const double fromEquator = (b2 / d + height) * sine;
    const double radius = std::hypot(fromAxis, fromEquator);
    return {radius, fromEquator / radius, fromAxis / radius, (height + d) / radius,
            (a2 - b2) * cosine * sine / (radius * d)};
}

/// An associated Legendre function of the colatitude.
struct TLegendre {
    double Value = 0;
    double Derivative = 0;
    /// The value over the colatitude's sine, for orders above 0. Its own recursion keeps it finite at the poles.
    double OverSine = 0;
};

// Each degree is built from the two before it. For n = 2 and m = 0, k is 1/3 and the value cosine²
// - 1/3, which SchmidtFactor's 1.5 turns into (3 cosine² - 1) / 2. Derivatives are by the
// colatitude, in radians.
TTerms<TLegendre> LegendreFunctions(double cosine, double sine) {
    TTerms<TLegendre> p{};
    p[0][0].Value = 1;
    for (int n = 1; n <= MaxDegree; ++n) {
        for (int m = 0; m < n; ++m) {
            const TLegendre& last = p[n - 1][m];
            // Degree 1 has no second predecessor, and index -1 must not be read. For m = n - 1 the
            // entry's order exceeds its degree, so it is still zero.
            const TLegendre before = n > 1 ? p[n - 2][m] : TLegendre{};
            const double k = ((n - 1.0) * (n - 1) - m * m) / ((2 * n - 1) * (2 * n - 3));
            p[n][m] = {cosine * last.Value - k * before.Value,
                       cosine * last.Derivative - sine * last.Value - k * before.Derivative,
                       cosine * last.OverSine - k * before.OverSine};
        }
        const TLegendre& diagonal = p[n - 1][n - 1];
        // The diagonal value is the sine to the power n, so its quotient by the sine is the
        // previous diagonal value, with no division.
        p[n][n] = {sine * diagonal.Value, sine * diagonal.Derivative + cosine * diagonal.Value, diagonal.Value};
    }
    return p;
}

/// Nanotesla.
struct TFieldVector {
    double North = 0;
    double East = 0;
    double Down = 0;
};

TFieldVector SphericalField(const TSphericalPlace& place, double longitude, double year) {
    const TWMMCoefficients& model = ModelFor(year);
    // Negative for a year before the epoch; the yearly rates then run backwards.
    const double age = year - model.Epoch;
    const TTerms<TLegendre> legendre = LegendreFunctions(place.CosColatitude, place.SinColatitude);
    std::array<double, MaxDegree + 1> sines{};
    std::array<double, MaxDegree + 1> cosines{};
    for (int m = 0; m <= MaxDegree; ++m) {
        sines[m] = std::sin(m * longitude);
        cosines[m] = std::cos(m * longitude);
    }

    const double ratio = MeanRadius / place.Radius;
    // Multiplied once more before each degree is used, so degree n gets the ratio to the power n +
    // 2.
    double falloff = ratio * ratio;
    TFieldVector field;
    for (int n = 1; n <= MaxDegree; ++n) {
        falloff *= ratio;
        for (int m = 0; m <= n; ++m) {
            const TCoefficient& term = model.Terms[n][m];
            const double g = falloff * (term.G + age * term.RateOfG);
            const double h = falloff * (term.H + age * term.RateOfH);
            const double inPhase = g * cosines[m] + h * sines[m];
            field.North += inPhase * legendre[n][m].Derivative;
            // OverSine stands in for Value / sine, which would be 0 / 0 at a pole.
            field.East += m * (g * sines[m] - h * cosines[m]) * legendre[n][m].OverSine;
            field.Down -= (n + 1) * inPhase * legendre[n][m].Value;
        }
    }
    return field;
}

}  // namespace

TMagneticField ComputeGeomag(double heightKm, double latitude, double longitude, double year) {
    const TSphericalPlace place = ToSpherical(heightKm, DegToRad(latitude));
    const TFieldVector spherical = SphericalField(place, DegToRad(longitude), year);
    // Turns the vector in the north-down plane from the earth's radius to the ellipsoid's normal;
    // east is the same in both frames.
    const double north = spherical.North * place.CosTilt + spherical.Down * place.SinTilt;
    const double down = spherical.Down * place.CosTilt - spherical.North * place.SinTilt;
    const double horizontal = std::hypot(north, spherical.East);

    TMagneticField field;
    field.Declination = RadToDeg(std::atan2(spherical.East, north));
    field.Inclination = RadToDeg(std::atan2(down, horizontal));
    field.TotalIntensity = std::hypot(horizontal, down);
    if (std::abs(latitude) >= LeastGridLatitude) {
        // The remainder lies within -180 to 180: declination -20 at latitude 80 and longitude 170
        // gives -190, hence 170.
        field.GridVariation = std::remainder(field.Declination + (latitude > 0 ? -longitude : longitude), 360);
    }
    return field;
}

double CurrentDecimalYear() {
    const QDate today = ToQDateTime(NowLocal()).date();
    // 1 January gives the bare year, and 31 December stays short of the next, at 364/365 in a
    // common year.
    return today.year() + (today.dayOfYear() - 1.0) / today.daysInYear();
}

double MagneticDeclination(double latitude, double longitude, double heightMetres, double year) {
    if (year < FirstLiteralYear) year = CurrentDecimalYear();
    return ComputeGeomag(heightMetres / 1000, latitude, longitude, year).Declination;
}

double GetMagneticVariation(const TLatLong& location) {
    return MagneticDeclination(location.Latitude, location.Longitude);
}
