/*
 * Converts positions for the Krovak, New Zealand and Swiss grids, whose constants are fixed in the
 * classes. Krovak and Swiss map the ellipsoid conformally to a sphere, tip that sphere, and lay a
 * cone or a cylinder on the tipped coordinates; their inverses run the same steps backwards with
 * the opposite tilt. New Zealand uses fixed polynomials instead, one of them in complex numbers.
 * The sphere helpers take and give radians.
 */
#include <complex>

#include "geodesy/projections/formulas/ellipsoid_series.h"
#include "geodesy/projections/formulas/formulas.h"

namespace {

/// tan(π/4 + angle/2), and its inverse.
double HalfTangent(double angle) {
    // On a sphere this is the reciprocal of the t from ConformalT: 1 at the equator and growing
    // towards the north pole. Its logarithm is the Mercator northing.
    return std::tan(Pi / 4 + angle / 2);
}

double AngleOfHalfTangent(double tangent) {
    return 2 * std::atan(tangent) - Pi / 2;
}

struct TSpherePoint {
    double Latitude;
    double Longitude;
};

/// The point on a sphere whose axis is tipped by `tilt` in the plane of meridian 0. Good within 90° of that meridian.
TSpherePoint Tipped(const TSpherePoint& point, double tilt) {
    const double cosPhi = std::cos(point.Latitude);
    // The point (0, 0) moves to latitude `tilt`, and a second call with -tilt brings it back. The
    // inverses rely on this.
    const double latitude =
        std::asin(std::cos(tilt) * std::sin(point.Latitude) + std::sin(tilt) * cosPhi * std::cos(point.Longitude));
    return {latitude, std::asin(cosPhi * std::sin(point.Longitude) / std::cos(latitude))};
}

/// Gives southing first, then westing.
class TKrovak : public TProjectionFormulas {
public:
    explicit TKrovak(const TEllipsoid& ellipsoid) : earth_(ellipsoid) {
        const double sinCentre = std::sin(CentreLatitude), e2 = earth_.E2;
        b_ = std::sqrt(1 + earth_.SecondE2 * std::pow(std::cos(CentreLatitude), 4));
        // Chosen so that the centre latitude lands on asin(sinCentre / b_) on the sphere: there
        // the power of t in Project cancels the one in t0_.
        t0_ = HalfTangent(std::asin(sinCentre / b_)) * std::pow(earth_.ConformalT(CentreLatitude), b_);
        // The mean radius of curvature at the centre, scaled, times the cotangent of Parallel. It
        // is the map radius of that parallel on the tipped sphere.
        r0_ = Scale * earth_.A * std::sqrt(1 - e2) / (1 - e2 * sinCentre * sinCentre) / std::tan(Parallel);
    }

    TDoublePoint Project(const TLatLong& position) const override {
        const double u = AngleOfHalfTangent(t0_ / std::pow(earth_.ConformalT(DegToRad(position.Latitude)), b_));
        // The longitude difference is taken westwards, which makes Y a westing. Unproject negates
        // v for the same reason.
        const auto [t, d] = Tipped({u, b_ * DegToRad(Meridian - position.Longitude)}, AxisTilt);
        // At t = Parallel the ratio is 1 and r is r0_. Both coordinates are measured from the apex
        // of the cone.
        const double r = r0_ * std::pow(HalfTangent(Parallel) / HalfTangent(t), n_);
        return {r * std::cos(n_ * d), r * std::sin(n_ * d)};
    }

    TLatLong Unproject(const TDoublePoint& point) const override {
        const double t =
            AngleOfHalfTangent(std::pow(r0_ / std::hypot(point.X, point.Y), 1 / n_) * HalfTangent(Parallel));
        const auto [u, v] = Tipped({t, std::atan2(point.Y, point.X) / n_}, -AxisTilt);
        const double onSphere = std::pow(HalfTangent(u) / t0_, 1 / b_);
        double phi = u;
        for (int step = 0; step < MaxSteps; ++step) {
            // The wanted latitude also stands inside the ellipsoid's correction, hence the
            // fixed-point iteration, which starts from the latitude on the sphere. Each pass
            // shrinks the error by roughly the square of the eccentricity, so few passes are
            // needed.
            const double next =
                AngleOfHalfTangent(onSphere * std::exp(earth_.E * std::atanh(earth_.E * std::sin(phi))));
            if (std::abs(next - phi) < Tolerance) return PositionAt(next, -v / b_, Meridian);
            phi = next;
        }
        throw EProjError("Kovak Projection: Exceeded Maximum Count");
    }

private:
    static constexpr double CentreLatitude = DegToRad(49.5);
    static constexpr double Parallel = DegToRad(78.5);
    static constexpr double AxisTilt = 0.52862776299015357248;
    static constexpr double Meridian = 24 + 50.0 / 60;
    static constexpr double Scale = 0.9999;
    static constexpr int MaxSteps = 100;
    static constexpr double Tolerance = 1e-14;

    TEllipsoidSeries earth_;
    double n_ = std::sin(Parallel);
    double b_;
    double t0_;
    double r0_;
};

using TComplex = std::complex<double>;

/// The sum of factors[k] times x to the power k + 1.
template <class T, std::size_t Count>
T PowerSeries(const std::array<T, Count>& factors, T x) {
    T sum{};
    // Horner's scheme from the highest power down. Multiplying after each addition leaves no
    // constant term: factors {2, 3} at x = 2 give 3 * 2 = 6, then (6 + 2) * 2 = 16. The test runs
    // before the decrement, so the unsigned k stops safely at 0.
    for (std::size_t k = Count; k-- > 0;) sum = (sum + factors[k]) * x;
    return sum;
}

/// The New Zealand Map Grid, whose series hold the International ellipsoid.
class TNewZealand : public TProjectionFormulas {
public:
    TDoublePoint Project(const TLatLong& position) const override {
        // One degree north of the origin enters the series as 0.036. The resulting isometric
        // difference is the real part of the complex number and the longitude the imaginary part,
        // so north comes out real and east imaginary.
        const double psi = PowerSeries(ToIsometric, (position.Latitude - Origin.Latitude) * UnitsPerDegree);
        const TComplex z = PowerSeries(ToPlane, {psi, DegToRad(position.Longitude - Origin.Longitude)});
        return {FalseOrigin.X + Axis * z.imag(), FalseOrigin.Y + Axis * z.real()};
    }

    TLatLong Unproject(const TDoublePoint& point) const override {
        // Newton's method on the complex polynomial, starting from the target itself. If MaxSteps
        // runs out, the last value is used and nothing is thrown.
        const TComplex target = TComplex(point.Y - FalseOrigin.Y, point.X - FalseOrigin.X) / Axis;
        TComplex zeta = target;
        for (int step = 0; step < MaxSteps; ++step) {
            const TComplex change = (PowerSeries(ToPlane, zeta) - target) / Slope(zeta);
            zeta -= change;
            // std::norm is the squared magnitude, so the tolerance is squared as well.
            if (std::norm(change) < Tolerance * Tolerance) break;
        }
        // phi is 82° too low, and taking off Origin.Latitude adds 41° back. At the origin the
        // series gives 0, and 0 - 82 + 41 = -41.
        const double phi = PowerSeries(FromIsometric, zeta.real()) * RadiansPerUnit - TwiceOriginRadians;
        return {RadToDeg(phi) - Origin.Latitude, Origin.Longitude + RadToDeg(zeta.imag())};
    }

private:
    // The derivative of PowerSeries(ToPlane, zeta). Each factor is weighted by its power, and the
    // last step adds without multiplying because every power has dropped by one.
    static TComplex Slope(TComplex zeta) {
        TComplex sum;
        for (std::size_t k = ToPlane.size(); k > 0; --k) sum = sum * zeta + static_cast<double>(k) * ToPlane[k - 1];
        return sum;
    }

    static constexpr double Axis = 6'378'388;
    static constexpr TLatLong Origin{-41, 173};
    static constexpr TDoublePoint FalseOrigin{2'510'000, 6'023'150};
    /// The series count latitude in units of 100 000 arc-seconds.
    static constexpr double UnitsPerDegree = 0.036;
    static constexpr double RadiansPerUnit = 0.4848136811;
    static constexpr double TwiceOriginRadians = 1.431169986;
    static constexpr int MaxSteps = 21;
    static constexpr double Tolerance = 1e-15;
    static constexpr std::array ToIsometric{0.6399175073, -0.1358797613, 0.063294409, -0.02526853, 0.0117879,
                                            -0.0055161,   0.0026906,     -0.001333,   0.00067,     -0.00034};
    static constexpr std::array FromIsometric{1.5627014243, 0.5185406398, -0.03333098, -0.1052906, -0.0368594,
                                              0.007317,     0.01220,      0.00394,     -0.0013};
    static constexpr std::array<TComplex, 6> ToPlane{{{0.7557853228, 0},
                                                      {0.249204646, 0.003371507},
                                                      {-0.001541739, 0.041058560},
                                                      {-0.10162907, 0.01727609},
                                                      {-0.26623489, -0.36249218},
                                                      {-0.6870983, -1.1651967}}};
};

/// Conformal to a sphere, then an oblique Mercator through Bern.
class TSwiss : public TProjectionFormulas {
public:
    explicit TSwiss(const TEllipsoid& ellipsoid) : earth_(ellipsoid) {}

    TDoublePoint Project(const TLatLong& position) const override {
        // The logarithm of t is the isometric latitude with its sign reversed, so s grows
        // northwards.
        const double s = K - Alpha * std::log(earth_.ConformalT(DegToRad(position.Latitude)));
        const TSpherePoint onSphere{AngleOfHalfTangent(std::exp(s)),
                                    Alpha * RadiansEastOf(position.Longitude, Meridian)};
        // Tipping back by the origin's latitude puts the origin on the equator of the tipped
        // sphere. An ordinary Mercator follows, and the origin lands on (600 000, 200 000).
        const auto [b, l] = Tipped(onSphere, -SphereOriginLatitude);
        return {Radius * l + FalseOrigin.X, Radius * std::log(HalfTangent(b)) + FalseOrigin.Y};
    }

    TLatLong Unproject(const TDoublePoint& point) const override {
        const TSpherePoint oblique{AngleOfHalfTangent(std::exp((point.Y - FalseOrigin.Y) / Radius)),
                                   (point.X - FalseOrigin.X) / Radius};
        const auto [b, l] = Tipped(oblique, SphereOriginLatitude);
        // Solves the expression for s in Project for t; the logarithm of HalfTangent(b) is s.
        const double t = std::exp((K - std::log(HalfTangent(b))) / Alpha);
        return PositionAt(earth_.LatitudeOfConformalT(t), l / Alpha, Meridian);
    }

private:
    static constexpr double Meridian = 7.4395833333333333333;
    static constexpr double Alpha = 1.00072913843;
    static constexpr double K = 0.003066732377;
    static constexpr double SphereOriginLatitude = 0.81869435857999990001;
    static constexpr double Radius = 6'378'815.9036;
    static constexpr TDoublePoint FalseOrigin{600'000, 200'000};

    TEllipsoidSeries earth_;
};

}  // namespace

TFormulas MakeKrovakGrid(const TFormulaInputs& inputs) {
    return std::make_shared<TKrovak>(inputs.Ellipsoid);
}

TFormulas MakeNewZealandGrid(const TFormulaInputs&) {
    return std::make_shared<TNewZealand>();
}

TFormulas MakeSwissGrid(const TFormulaInputs& inputs) {
    return std::make_shared<TSwiss>(inputs.Ellipsoid);
}
