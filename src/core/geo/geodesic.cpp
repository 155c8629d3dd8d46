// Vincenty's solutions of the inverse and the direct problem, on the auxiliary sphere.

#include "core/geo/angles.h"
#include "core/geo/great_circle.h"
#include "core/geo/wgs84.h"
#include "core/translate.h"

namespace {

using std::numbers::pi;
using Wgs84::Flattening;

/// Radians; about twenty micrometres on the ground.
constexpr double Tolerance = 3e-12;
constexpr int MaxPasses = 12;
/// Radians. Below this a line is flat to a micrometre.
constexpr double ShortLine = 1e-4;

struct TSinCos {
    double Sin;
    double Cos;
};

TSinCos SinCos(double angle) {
    return {std::sin(angle), std::cos(angle)};
}

/// `VectorAngle` by way of the quicker arc tangent of one argument.
double AngleOf(double y, double x) {
    if (x == 0) return VectorAngle(y, x);
    return std::atan(y / x) + (x > 0 ? 0 : y < 0 ? -pi : pi);
}

inline TSinCos ReducedLatitude(double degrees) {
    const TSinCos latitude = SinCos(DegToRad(degrees));
    const double sine = (1 - Flattening) * latitude.Sin;
    const double length = std::sqrt(sine * sine + latitude.Cos * latitude.Cos);
    return {sine / length, latitude.Cos / length};
}

/// An arc of a great circle of the auxiliary sphere.
struct TArc {
    double Angle;
    TSinCos Sigma;
    /// Of the azimuth at which the circle crosses the equator.
    double SinAlpha;
    /// Of twice the angle from the equator to the arc's middle.
    double CosTwiceMiddle;

    double CosAlphaSquared() const { return 1 - SinAlpha * SinAlpha; }

    /// By how much the longitude on the sphere exceeds that on the ellipsoid.
    double LongitudeExcess() const {
        const double c = Flattening / 16 * CosAlphaSquared() * (4 + Flattening * (4 - 3 * CosAlphaSquared()));
        const double term = CosTwiceMiddle + c * Sigma.Cos * (2 * CosTwiceMiddle * CosTwiceMiddle - 1);
        return (1 - c) * Flattening * SinAlpha * (Angle + c * Sigma.Sin * term);
    }
};

/// Relates angles along one great circle to lengths on the ellipsoid.
class TLengthSeries {
public:
    explicit TLengthSeries(double cosAlphaSquared) {
        const double uu = cosAlphaSquared * (Wgs84::EccentricitySquared / (1 - Wgs84::EccentricitySquared));
        radius_ = Wgs84::SemiMinorAxis * (1 + uu / 16384 * (4096 + uu * (-768 + uu * (320 - 175 * uu))));
        b_ = uu / 1024 * (256 + uu * (-128 + uu * (74 - 47 * uu)));
    }

    double Radius() const { return radius_; }

    double AngleExcess(const TArc& arc) const {
        const double middle = arc.CosTwiceMiddle;
        const double third =
            b_ * (1.0 / 6) * middle * (4 * arc.Sigma.Sin * arc.Sigma.Sin - 3) * (4 * middle * middle - 3);
        return b_ * arc.Sigma.Sin * (middle + b_ / 4 * (arc.Sigma.Cos * (2 * middle * middle - 1) - third));
    }

private:
    double radius_;
    double b_;
};

double LengthOf(const TArc& arc) {
    const TLengthSeries series(arc.CosAlphaSquared());
    return series.Radius() * (arc.Angle - series.AngleExcess(arc));
}

/// Both azimuths are in radians and in the direction of travel.
TGcResult MakeResult(double startAzimuth, double endAzimuth, double distance) {
    return {NormalizeAzimuth(RadToDeg(startAzimuth)), NormalizeAzimuth(RadToDeg(endAzimuth) + 180), distance};
}

/// The legs of recorded tracks: a plane at the middle latitude, turned by the convergence of the meridians.
TGcResult SolveShortLine(double middleLatitude, double latitudeStep, double longitudeStep) {
    const auto radii = Wgs84::RadiiAt(middleLatitude);
    const TSinCos middle = SinCos(middleLatitude);
    const double east = radii.PrimeVertical * middle.Cos * longitudeStep;
    const double north = radii.Meridian * latitudeStep;
    const double azimuth = VectorAngle(east, north);
    const double turn = longitudeStep * middle.Sin / 2;
    return MakeResult(azimuth - turn, azimuth + turn, std::sqrt(east * east + north * north));
}

/// The sum of an angle and one of at most a degree or two, by series: the library's functions would take most of the
/// iteration's time.
TSinCos TurnSlightly(TSinCos angle, double turn) {
    const double square = turn * turn;
    const double sine = turn * (1 - square * (1.0 / 6 - square * (1.0 / 120)));
    const double cosine = 1 - square * (0.5 - square * (1.0 / 24 - square * (1.0 / 720)));
    return {angle.Sin * cosine + angle.Cos * sine, angle.Cos * cosine - angle.Sin * sine};
}

/// The reverse of `TurnSlightly`.
double SlightTurn(TSinCos from, TSinCos to) {
    const double sine = to.Sin * from.Cos - to.Cos * from.Sin;
    const double square = sine * sine;
    return sine * (1 + square * (1.0 / 6 + square * (3.0 / 40)));
}

/// Newton's method on the longitude on the sphere. Gives nothing near the antipode, where several geodesics meet.
std::optional<TGcResult> SolveByIteration(TSinCos from, TSinCos to, double longitudeStep) {
    constexpr double SteepestSlope = 0.3;
    TSinCos lambda = SinCos(longitudeStep);
    double excess = 0;
    TArc arc{};
    for (int pass = 0; pass < MaxPasses; ++pass) {
        const double east = to.Cos * lambda.Sin;
        const double north = from.Cos * to.Sin - from.Sin * to.Cos * lambda.Cos;
        const double across = from.Cos * to.Cos * lambda.Cos;
        const double sinSigmaSquared = east * east + north * north;
        const TSinCos sigma{std::sqrt(sinSigmaSquared), from.Sin * to.Sin + across};
        const double angle = pass == 0 ? AngleOf(sigma.Sin, sigma.Cos) : arc.Angle + SlightTurn(arc.Sigma, sigma);
        // Arranged so that no division waits for the root or for another division.
        const double overSinSigma = sigma.Sin * (1 / sinSigmaSquared);
        const double offEquator = north * north + from.Sin * from.Sin * east * east;
        const double middle = offEquator > 0 ? sigma.Cos - 2 * from.Sin * to.Sin * sinSigmaSquared / offEquator : 0;
        arc = {angle, sigma, from.Cos * east * overSinSigma, middle};

        const double sinAlphaSquared = arc.SinAlpha * arc.SinAlpha;
        const double slope =
            Flattening * (sinAlphaSquared + angle * (across - sinAlphaSquared * sigma.Cos) * overSinSigma);
        if (!(std::abs(slope) < SteepestSlope)) break;
        const double shortfall = arc.LongitudeExcess() - excess;
        if (std::abs(shortfall) < Tolerance) {
            const double endNorth = from.Cos * to.Sin * lambda.Cos - from.Sin * to.Cos;
            return MakeResult(AngleOf(east, north), AngleOf(from.Cos * lambda.Sin, endNorth), LengthOf(arc));
        }
        const double turn = shortfall * (1 / (1 - slope));
        excess += turn;
        lambda = TurnSlightly(lambda, turn);
    }
    return std::nullopt;
}

struct TShot {
    TArc Arc;
    double StartAzimuth;
    double EndAzimuth;
    double LongitudeStep;
};

/// Follows the geodesic that leaves `from` at an angle south of east until it crosses the latitude of `to` northwards.
/// `from` is in the south and no nearer to the equator than `to`.
TShot Shoot(TSinCos from, TSinCos to, double southOfEast) {
    const double sinAlpha = std::cos(southOfEast) * from.Cos;
    const double startNorth = -std::sin(southOfEast) * from.Cos;
    const double endNorth = std::sqrt(startNorth * startNorth + (from.Sin - to.Sin) * (from.Sin + to.Sin));
    const double start = std::atan2(from.Sin, startNorth);
    const double end = std::atan2(to.Sin, endNorth);
    const double onSphere = std::atan2(sinAlpha * to.Sin, endNorth) - std::atan2(sinAlpha * from.Sin, startNorth);
    const TArc arc{end - start, SinCos(end - start), sinAlpha, std::cos(start + end)};
    return {arc, pi / 2 + southOfEast, std::atan2(sinAlpha, endNorth), onSphere - arc.LongitudeExcess()};
}

/// Slow but sure near the antipode: the longitude that a shot reaches grows steadily with its azimuth.
TGcResult SolveByBisection(TSinCos from, TSinCos to, double longitudeStep) {
    if (std::abs(from.Sin) < std::abs(to.Sin)) {
        const TGcResult reverse = SolveByBisection(to, from, -longitudeStep);
        return {reverse.BackAzimuth, reverse.ForwardAzimuth, reverse.Distance};
    }
    const bool mirrored = from.Sin >= 0;
    // A hair south of the equator at least, so that the shots have a side to start from.
    from.Sin = -std::max(std::abs(from.Sin), 1e-18);
    if (mirrored) to.Sin = -to.Sin;

    constexpr int Halvings = 120;
    double low = -pi / 2;
    double high = pi / 2;
    for (int step = 0; step < Halvings; ++step) {
        const double middle = (low + high) / 2;
        (Shoot(from, to, middle).LongitudeStep < std::abs(longitudeStep) ? low : high) = middle;
    }
    const TShot shot = Shoot(from, to, high);
    const auto restore = [&](double azimuth) {
        return std::copysign(mirrored ? pi - azimuth : azimuth, longitudeStep);
    };
    return MakeResult(restore(shot.StartAzimuth), restore(shot.EndAzimuth), LengthOf(shot.Arc));
}

TGcResult Solve(const TLatLong& from, const TLatLong& to) {
    const double latitudeStep = DegToRad(to.Latitude - from.Latitude);
    const double longitudeStep = DegToRad(NormalizeDegrees180(to.Longitude - from.Longitude));
    if (!std::isfinite(latitudeStep + longitudeStep)) return {NAN, NAN, NAN};
    if (std::abs(latitudeStep) < ShortLine && std::abs(longitudeStep) < ShortLine) {
        return SolveShortLine(DegToRad(from.Latitude) + latitudeStep / 2, latitudeStep, longitudeStep);
    }
    const TSinCos start = ReducedLatitude(from.Latitude);
    const TSinCos end = ReducedLatitude(to.Latitude);
    if (const auto result = SolveByIteration(start, end, longitudeStep)) return *result;
    return SolveByBisection(start, end, longitudeStep);
}

}  // namespace

TGcResult SolveGeodesic(const TLatLong& from, const TLatLong& to) {
    if (from == to) return {};
    TGcResult result = Solve(from, to);
    if (std::abs(to.Latitude) == 90) result.BackAzimuth = to.Latitude > 0 ? 180 : 0;
    return result;
}

TGcResult GreatCircleDistanceBearing(const TLatLong& from, const TLatLong& to) {
    const bool mirrored = from.Latitude == -to.Latitude && (to.Latitude == 0 || std::abs(to.Latitude) == 45);
    if (mirrored && std::abs(std::abs(to.Longitude - from.Longitude) - 180) < 1) {
        throw ECorvane(Translate("G01130", "Great Circle: Cant calculate polar"));
    }
    return SolveGeodesic(from, to);
}

TLatLong GreatCircleDestination(const TLatLong& start, double distance, double azimuth) {
    if (distance == 0) return start;
    if (distance > pi * Wgs84::SemiMinorAxis) return NoDestination;

    const TSinCos from = ReducedLatitude(start.Latitude);
    const TSinCos heading = SinCos(DegToRad(azimuth));
    const double startAngle = std::atan2(from.Sin, from.Cos * heading.Cos);
    const double sinAlpha = from.Cos * heading.Sin;
    const TLengthSeries series(1 - sinAlpha * sinAlpha);

    double angle = distance / series.Radius();
    for (int pass = 0; pass < MaxPasses; ++pass) {
        const TArc arc{angle, SinCos(angle), sinAlpha, std::cos(2 * startAngle + angle)};
        angle = distance / series.Radius() + series.AngleExcess(arc);
        if (!(std::abs(angle - arc.Angle) < Tolerance)) continue;

        const auto [sine, cosine] = arc.Sigma;
        const double north = from.Cos * cosine * heading.Cos - from.Sin * sine;
        const double latitude = std::atan2(from.Sin * cosine + from.Cos * sine * heading.Cos,
                                           (1 - Flattening) * std::sqrt(sinAlpha * sinAlpha + north * north));
        const double onSphere = std::atan2(sine * heading.Sin, from.Cos * cosine - from.Sin * sine * heading.Cos);
        return {RadToDeg(latitude), NormalizeDegrees180(start.Longitude + RadToDeg(onSphere - arc.LongitudeExcess()))};
    }
    return NoDestination;
}
