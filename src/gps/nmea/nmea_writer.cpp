/*
 * Writes a fix as an RMC sentence, with each angle as degrees and minutes followed by its side.
 */
#include "gps/nmea/nmea_writer.h"

#include "core/text/nmea_fields.h"
#include "core/units/units.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

QString FormatAngle(double degrees, int degreeDigits, char positive, char negative) {
    constexpr int StepsPerMinute = 10'000;
    // The angle is rounded before it is split, so that minutes never print as 60: 12.9999999 gives
    // 1300.0000. In the same way 48.1173 gives 28,870,380 steps, or 4807.0380.
    const int steps = Round(std::abs(degrees) * 60 * StepsPerMinute);
    const int minutes = steps / StepsPerMinute;
    return FormatInvariant("%.*d%.2d.%.4d,%s", degreeDigits, minutes / 60, minutes % 60, steps % StepsPerMinute,
                           degrees < 0 ? negative : positive);
}

}  // namespace

QString FormatNmeaPosition(const TLatLong& position) {
    return FormatAngle(position.Latitude, 2, 'N', 'S') + ',' + FormatAngle(position.Longitude, 3, 'E', 'W');
}

// An invalid fix is marked V but still carries its position. Speed goes from km/h to knots.
QByteArray BuildRmcSentence(const TGpsFix& fix) {
    const QDateTime time = ToQDateTime(fix.Time);
    const QString sentence =
        FormatInvariant("$GPRMC,%s,%s,%s,%.2f,%.1f,%s,,", time.toString("HHmmss"), fix.Valid ? 'A' : 'V',
                        FormatNmeaPosition(fix.Location), fix.Speed / KmhPerKnot, fix.Course, time.toString("ddMMyy"));
    return AppendNmeaChecksum(QStringView(sentence));
}
