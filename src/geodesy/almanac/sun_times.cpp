#include "geodesy/almanac/sun_times.h"

#include <QCalendar>
#include <QDate>

#include "platform/numbers.h"

// The low-precision solar coordinates of Van Flandern and Pulkkinen (1979), scanned hour by hour after R. W. Sinnott.

namespace {

constexpr int FirstGregorianYear = 1583;
constexpr double J2000 = 2451545;
constexpr double DaysPerCentury = 36525;
constexpr int HoursPerDay = 24;
constexpr double FullCircle = 2 * std::numbers::pi;
constexpr double SiderealAnglePerHour = DegToRad(15 * 1.0027379);
/// Of the sun's centre when its upper limb touches the horizon, with refraction.
constexpr double HorizonZenithDistance = DegToRad(90.833);

/// Radians.
struct TSolarPosition {
    double RightAscension;
    double Declination;
};

/// The sun as seen from the place, in radians.
struct TSunDirection {
    double HourAngle;
    double Declination;
};

/// From J2000.0 to 0h UT of the date.
double DaysFromJ2000(int year, int month, int day) {
    const QCalendar calendar(year >= FirstGregorianYear ? QCalendar::System::Gregorian : QCalendar::System::Julian);
    // Counted from the first of the month, as the two calendars differ in which leap days they have.
    const qint64 dayNumber = calendar.dateFromParts(year, month, 1).toJulianDay() + day - 1;
    return static_cast<double>(dayNumber) - 0.5 - J2000;
}

double AngleOfTurns(double turns) {
    return (turns - std::floor(turns)) * FullCircle;
}

/// The local sidereal time at 0h zone time.
double SiderealAngle(double days, double zoneHours, double longitude) {
    const double seconds = 24110.5 + 8640184.813 * days / DaysPerCentury + 86636.6 * zoneHours / HoursPerDay;
    return AngleOfTurns(seconds / 86400 + longitude / 360);
}

TSolarPosition SunPositionLowPrecision(double days, double centuriesFrom1900) {
    using std::cos, std::sin;
    const double l = AngleOfTurns(0.779072 + 0.00273790931 * days);
    const double g = AngleOfTurns(0.993126 + 0.0027377785 * days);
    const double v = 0.39785 * sin(l) - 0.01 * sin(l - g) + 0.00333 * sin(l + g) - 0.00021 * centuriesFrom1900 * sin(l);
    const double u = 1 - 0.03349 * cos(g) - 0.00014 * cos(2 * l) + 0.00008 * cos(l);
    const double w = -0.0001 - 0.04129 * sin(2 * l) + 0.03211 * sin(g) + 0.00104 * sin(2 * l - g) -
                     0.00035 * sin(2 * l + g) - 0.00008 * centuriesFrom1900 * sin(g);
    return {l + std::asin(w / std::sqrt(u - v * v)), std::asin(v / std::sqrt(u))};
}

/// The sun's course over one day at one place. Times are hours from 0h zone time.
class TSolarDay {
public:
    TSolarDay(double days, double zoneHours, const TLatLong& location)
        : latitude_(DegToRad(location.Latitude)), siderealAngle_(SiderealAngle(days, zoneHours, location.Longitude)) {
        const double centuries = days / DaysPerCentury + 1;
        const double midnight = days + zoneHours / HoursPerDay;
        start_ = SunPositionLowPrecision(midnight, centuries);
        end_ = SunPositionLowPrecision(midnight + 1, centuries);
        if (end_.RightAscension < start_.RightAscension) end_.RightAscension += FullCircle;
    }

    /// Positive while the sun is up.
    double Height(double time) const {
        const TSunDirection sun = Direction(time);
        return std::sin(latitude_) * std::sin(sun.Declination) +
               std::cos(latitude_) * std::cos(sun.Declination) * std::cos(sun.HourAngle) -
               std::cos(HorizonZenithDistance);
    }

    /// The event in an hour whose ends lie on different sides of the horizon.
    TSunEvent Crossing(int hour) const {
        const double time = hour + RootOfParabola(Height(hour), Height(hour + 0.5), Height(hour + 1));
        const double hourAngle = Direction(time).HourAngle;
        const double declination = Direction(hour + 0.5).Declination;
        const double east = -std::cos(declination) * std::sin(hourAngle);
        const double north = std::cos(latitude_) * std::sin(declination) -
                             std::sin(latitude_) * std::cos(declination) * std::cos(hourAngle);
        const int minutes = Floor(time * 60 + 0.5);
        return {minutes / 60, minutes % 60, std::fmod(RadToDeg(std::atan2(east, north)) + 360, 360)};
    }

private:
    TSunDirection Direction(double time) const {
        const double part = time / HoursPerDay;
        const double rightAscension = std::lerp(start_.RightAscension, end_.RightAscension, part);
        return {siderealAngle_ + time * SiderealAnglePerHour - rightAscension,
                std::lerp(start_.Declination, end_.Declination, part)};
    }

    /// Between 0 and 1, of the parabola with these values at 0, 1/2 and 1. This form also holds for a straight line.
    static double RootOfParabola(double first, double middle, double last) {
        const double a = 2 * last - 4 * middle + 2 * first;
        const double b = 4 * middle - 3 * first - last;
        const double slope = std::copysign(std::sqrt(std::max(b * b - 4 * a * first, 0.0)), last - first);
        return first == 0 ? 0 : std::clamp(-2 * first / (b + slope), 0.0, 1.0);
    }

    double latitude_;
    double siderealAngle_;
    TSolarPosition start_{};
    TSolarPosition end_{};
};

}  // namespace

TSunriseSunsetResult ComputeSunriseSunset(int year, int month, int day, double zoneHours, const TLatLong& location) {
    const TSolarDay sun(DaysFromJ2000(year, month, day), zoneHours, location);
    TSunriseSunsetResult result;
    bool isUp = sun.Height(0) > 0;
    for (int hour = 0; hour < HoursPerDay; ++hour) {
        if ((sun.Height(hour + 1) > 0) == isUp) continue;
        isUp = !isUp;
        (isUp ? result.Sunrise : result.Sunset) = sun.Crossing(hour);
    }
    if (!result.Sunrise && !result.Sunset) (isUp ? result.SunUpAllDay : result.SunDownAllDay) = true;
    return result;
}
