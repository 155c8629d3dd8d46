/*
 * Turns metres and km/h into text with a translated unit word, and formats scales, rounded numbers
 * and compass points. The distance functions differ only in the decimals they hand to
 * DistanceText, which picks the unit from DistanceUnits; speeds follow the same setting. Depths
 * take their own unit as an argument.
 */
#include "core/units/measurement_text.h"

#include <array>

#include "core/translate.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

constexpr int UsualDecimals = 1;
constexpr int FineDecimals = 3;
constexpr int ShortNauticalDecimals = 4;
/// Shorter statute distances are given in feet.
constexpr double LeastMiles = 0.25;
/// Shorter metric distances are given to the metre.
constexpr double LeastCoarseKilometres = 2;
constexpr int GreatestDepthWithDecimal = 999;

QString WithUnit(double value, int decimals, const QString& unit) {
    return Format("%.*f %s", decimals, value, unit);
}

// The two decimal counts apply to kilometres and to miles of either kind. Short nautical and
// statute distances ignore them and use fixed counts.
QString DistanceText(double metres, int kilometreDecimals, int mileDecimals) {
    switch (DistanceUnits.Get()) {
        case TUnitSystem::Nautical: {
            const double miles = metres / MetresPerNauticalMile;
            // Exactly one mile still counts as short: 1852 m gives "1.0000 nm", 3704 m with one
            // decimal "2.0 nm".
            return WithUnit(miles, miles > 1 ? mileDecimals : ShortNauticalDecimals, Translate("G00400", "nm"));
        }
        case TUnitSystem::Statute: {
            const double miles = metres / MetresPerMile;
            if (miles > LeastMiles) return WithUnit(miles, mileDecimals, Translate("G00390", "miles"));
            // 400 m is 0.249 miles, so it comes out as 1312.3 feet.
            return WithUnit(metres / MetresPerFoot, UsualDecimals, Translate("G00375", "feet"));
        }
        // Metric, and also any stored number outside the enumeration.
        default: return WithUnit(metres / MetresPerKilometre, kilometreDecimals, Translate("G00370", "km"));
    }
}

}  // namespace

QString FormatDistance(double metres) {
    // 1500 m gives "1.500 km", 2000 m "2.0 km". The test affects the kilometre decimals only.
    const bool coarse = metres / MetresPerKilometre >= LeastCoarseKilometres;
    return DistanceText(metres, coarse ? UsualDecimals : FineDecimals, UsualDecimals);
}

QString FormatDistanceFine(double metres) {
    return DistanceText(metres, FineDecimals, FineDecimals);
}

QString FormatDistanceFixed(double metres) {
    return DistanceText(metres, UsualDecimals, UsualDecimals);
}

QString FormatSpeed(double kmPerHour) {
    switch (DistanceUnits.Get()) {
        case TUnitSystem::Nautical: return WithUnit(kmPerHour / KmhPerKnot, UsualDecimals, Translate("G00780", "kt"));
        case TUnitSystem::Statute: return WithUnit(kmPerHour / KmhPerMph, UsualDecimals, Translate("G00770", "mph"));
        default: return WithUnit(kmPerHour, UsualDecimals, Translate("G00760", "km/h"));
    }
}

QString FormatDepth(double metres, TDepthUnits units) {
    if (!IsKnownValue(metres)) return "n/a";
    const bool inFeet = units == TDepthUnits::Feet;
    const double value = inFeet ? metres / MetresPerFoot : metres;
    // The rounded value decides, so 999.4 keeps its decimal and 999.6, which rounds to 1000, loses
    // it.
    return Format(Round(value) <= GreatestDepthWithDecimal ? "%.1n %s" : "%.0n %s", value,
                  inFeet ? Translate("G00375", "feet") : Translate("G00360", "m"));
}

QString FormatScale(qint64 denominator) {
    if (denominator == 0) return Translate("G00790", "unknown");
    QString groups;
    // Splits off three digits at a time from the right, zero-padded: 1250000 yields " 000", then "
    // 250", and leaves 1 for the front, giving "1 : 1 250 000".
    for (; denominator >= 1000; denominator /= 1000) groups.prepend(Format(" %3.3d", denominator % 1000));
    return Format("1 : %d%s", denominator, groups);
}

qint64 RoundToNiceNumber(qint64 value) {
    constexpr quint64 greatestLead = 100;
    // Values up to 100, negative ones included, come back unchanged.
    if (value <= qint64{greatestLead}) return value;
    // Unsigned, so that the greatest values have room for the offset.
    for (quint64 unit = 10;; unit *= 10) {
        // The offset is a twentieth of the unit, which makes the division round up late: with unit
        // 1000, 25 949 gives lead 25 and 25 950 gives 26. For unit 10 the offset is 0, so 109
        // becomes 100.
        const quint64 lead = (static_cast<quint64>(value) + unit / 20) / unit;
        if (lead <= greatestLead) return static_cast<qint64>(lead * unit);
    }
}

QString FloatFormatForDecimals(int decimals) {
    return "%." + QString::number(decimals) + 'f';
}

QString FormatCompassPoint(const QString& prefix, const QString& suffix, double degrees) {
    // "N" stands at both ends so that angles just below 360 need no wrap-around: 350 / 22.5 rounds
    // to 16, the last entry.
    static constexpr std::array points{"N",   "NNE", "NE",  "ENE", "E",   "ESE", "SE",  "SSE", "S",
                                       "SSW", "SW",  "WSW", "W",   "WNW", "NW",  "NNW", "N"};
    constexpr double degreesPerPoint = 22.5;
    const int point = Round(Round(degrees) / degreesPerPoint);
    // Slight overshoot still finds a point: -5 rounds to 0 and 368 to 16, both "N", while 372
    // gives 17 and an empty text.
    if (point < 0 || point >= std::ssize(points)) return {};
    return prefix + points[point] + suffix;
}
