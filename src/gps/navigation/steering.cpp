/*
 * Works out how a vessel lies to a leg and puts the result into APB and RMB sentences.
 * `ComputeSteering` fills a `TSteering` from the two leg ends and a fix, in metres, degrees and
 * km/h. The two builders convert it to nautical miles and knots, keep the fields within their
 * widths and add the checksum. Nothing is kept between calls.
 */
#include "gps/navigation/steering.h"

#include "core/geo/angles.h"
#include "core/geo/great_circle.h"
#include "core/text/nmea_fields.h"
#include "core/units/units.h"
#include "gps/nmea/nmea_writer.h"
#include "platform/format.h"

namespace {

constexpr double MeanEarthRadius = 6'371'009;
// In km/h. Below it the time to go would be huge or negative, so none is given.
constexpr double SlowestApproach = 0.2;
/// With two of them RMB still fits the 82 characters of a sentence.
constexpr int MaxNameLength = 6;

/// Only letters and digits, since a comma or a star would change the sentence.
QString IdOf(const TLegEnd& point) {
    QString id;
    // Decomposing splits an accented letter into its base and a mark, and only the mark is
    // dropped: "Île 12" becomes "Ile12".
    for (const QChar c : point.Name.normalized(QString::NormalizationForm_D)) {
        if (c.unicode() < 128 && c.isLetterOrNumber()) id += c;
    }
    return id.left(MaxNameLength);
}

/// Nautical miles, which the format holds to 9.99, and the side to steer to.
QString CrossTrackFields(const TSteering& steering) {
    // The sign goes into the letter: 926 m to the right of the leg gives "0.500,L", steer left.
    return FormatInvariant("%.3f,%s", std::min(std::abs(steering.CrossTrack) / MetresPerNauticalMile, 9.99),
                           steering.CrossTrack > 0 ? 'L' : 'R');
}

QString BearingField(double degrees) {
    // Rounds before wrapping, so 359.96 becomes 3600 tenths and then "0.0", never "360.0".
    return FormatInvariant("%.1f", Round(degrees * 10) % 3600 / 10.0);
}

char Flag(bool isSet) {
    return isSet ? 'A' : 'V';
}

}  // namespace

std::optional<double> TSteering::SecondsToGo() const {
    if (ClosingSpeed < SlowestApproach) return std::nullopt;
    // 500 m at a closing speed of 5 km/h gives 0.5 / 5 * 3600 = 360 seconds.
    return Distance / MetresPerKilometre / ClosingSpeed * 3600;
}

TSteering ComputeSteering(const TLegEnd& origin, const TLegEnd& destination, const TGpsFix& fix,
                          double arrivalDistance) {
    // When both ends coincide the leg has no direction. The angle is then 0, which leaves no
    // cross-track error and no passing, and the bearing to the destination serves as the leg's.
    const TGcResult leg = SolveGeodesic(origin.Location, destination.Location);
    const TGcResult toGo = SolveGeodesic(fix.Location, destination.Location);
    // Seen from the destination, the angle between the leg and the vessel.
    const double offLeg = leg.Distance > 0 ? DegToRad(leg.BackAzimuth - toGo.BackAzimuth) : 0;
    // Take a leg due north and a vessel 1000 m south-east of its end: `offLeg` is 45 degrees, so
    // the cross track is about 707 m to the right and the end is not passed. From 1000 m
    // north-east the angle is 135 degrees; the cross track is the same, but the negative cosine
    // marks the end as passed.
    return {.Origin = origin,
            .Destination = destination,
            .Distance = toGo.Distance,
            .Bearing = toGo.ForwardAzimuth,
            .LegBearing = leg.Distance > 0 ? leg.ForwardAzimuth : toGo.ForwardAzimuth,
            .CrossTrack = MeanEarthRadius * std::asin(std::sin(toGo.Distance / MeanEarthRadius) * std::sin(offLeg)),
            .ClosingSpeed = fix.Speed * std::cos(DegToRad(fix.Course - toGo.ForwardAzimuth)),
            .InArrivalCircle = toGo.Distance <= arrivalDistance,
            .PassedPerpendicular = toGo.Distance > 0 && std::cos(offLeg) < 0};
}

QByteArray BuildApbSentence(const TSteering& steering) {
    // Goes out twice, as the bearing to the destination and as the heading to steer; the leg's
    // bearing has its own field.
    const QString bearing = BearingField(steering.Bearing);
    const QString sentence =
        FormatInvariant("$GPAPB,A,A,%s,N,%s,%s,%s,T,%s,%s,T,%s,T", CrossTrackFields(steering),
                        Flag(steering.InArrivalCircle), Flag(steering.PassedPerpendicular),
                        BearingField(steering.LegBearing), IdOf(steering.Destination), bearing, bearing);
    return AppendNmeaChecksum(QStringView(sentence));
}

QByteArray BuildRmbSentence(const TSteering& steering) {
    // Keeps the field short: 2.5 miles goes out as "2.500", 12.34 as "12.3", and anything beyond
    // the cap as "999.9".
    const double miles = std::min(steering.Distance / MetresPerNauticalMile, 999.9);
    const QString sentence =
        FormatInvariant("$GPRMB,A,%s,%s,%s,%s,%.*f,%s,%.1f,%s", CrossTrackFields(steering), IdOf(steering.Origin),
                        IdOf(steering.Destination), FormatNmeaPosition(steering.Destination.Location),
                        miles < 10 ? 3 : 1, miles, BearingField(steering.Bearing), steering.ClosingSpeed / KmhPerKnot,
                        Flag(steering.InArrivalCircle || steering.PassedPerpendicular));
    return AppendNmeaChecksum(QStringView(sentence));
}
