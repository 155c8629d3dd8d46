/*
 * Builds the text of a request for forecast data by e-mail and the mailto link that carries it. A
 * constant table gives each kind of forecast its model prefix, parameter list and the ranges to
 * choose from. GribRequestBody joins one entry of that table with an area, a spacing and the
 * times, and GribRequestLink puts the finished body into a link. No state is kept between calls,
 * and the body is made from whatever values are passed.
 */
#include "marine/grib/grib_request.h"

#include <QStringList>

#include "platform/errors.h"
#include "platform/format.h"

namespace {

constexpr int HoursPerDay = 24;

constexpr TRequestRegion RegionalModelRegions[] = {
    {TText{"Grib03300", "Eastern Pacific 29N,60N,160W,114W"}, {29, 60, -160, -114}},
    {TText{"Grib03310", "West Atlantic 20N,55N,93W,55W"}, {20, 55, -93, -55}},
    {TText{"Grib03320", "Carib/Centr.America 0N,32N,120W,60W"}, {0, 32, -120, -60}}};
constexpr TRequestRegion CurrentModelRegions[] = {
    {TText{"Grib03330", "Gulf Stream 20N,48N,83W,52W"}, {20, 48, -83, -52}},
    {TText{"Grib03340", "Atlantic 26S,75N,105W,22E"}, {-26, 75, -105, 22}}};

constexpr TRequestRange UsualSpacing{0.1, 5, 0.1, 0.5};
constexpr TRequestRange UsualHours{1, 24, 1, 12};
constexpr TRequestRange UsualDays{1, 10, 1, 5};

constexpr TGribRequestType Types[] = {
    {TText{"Grib03210", "Wind Speed and Barometric Pressure"}, "grib:", "|PRMSL,WIND,RAIN", 1, UsualSpacing, UsualHours,
     UsualDays},
    {TText{"Grib03220", "500mb Wind and Height"}, "grib:", "|WIND500,HGT500", 1, UsualSpacing, UsualHours, UsualDays},
    {TText{"Grib03230", "COAMPS Detailed Regional Model"},
     "coamps:",
     "|PRMSL,WIND",
     1,
     {0.2, 5, 0.2, 0.2},
     {6, 24, 6, 12},
     {1, 3, 1, 1},
     RegionalModelRegions},
    {TText{"Grib03240", "Sea Temperature"}, "grib:", "|SEATMP", 1, UsualSpacing, UsualHours, UsualDays},
    {TText{"Grib03250", "Air Temperature"}, "grib:", "|AIRTEMP", 1, UsualSpacing, UsualHours, UsualDays},
    {TText{"Grib03260", "WW3 NOAA's Wave Model"},
     "ww3:",
     "|HTSGW,DIRPW,PERPW",
     2,
     {1.25, 5, 0, 1.25},
     {3, 24, 3, 12},
     {1, 8, 1, 5},
     {},
     "1.00,1.25"},
    {TText{"Grib03270", "QSCAT Satellite Wind Observations"}, "qscat:", "", 2, {0.33, 5, 0.05, 0.33}, {}, {}},
    {TText{"Grib03280", "RTOFS Atlantic Current Model"},
     "rtofs:",
     "",
     2,
     {0.05, 5, 0.05, 0.5},
     UsualHours,
     UsualDays,
     CurrentModelRegions}};

// Zero counts as north here but as west in LongitudeText, so 0 gives 0N and 0W, while -26 gives
// 26S.
QString LatitudeText(int degrees) {
    return QString::number(std::abs(degrees)) + (degrees < 0 ? 'S' : 'N');
}

QString LongitudeText(int degrees) {
    return QString::number(std::abs(degrees)) + (degrees > 0 ? 'E' : 'W');
}

QString HoursText(int every, int days) {
    QStringList hours;
    // The hour is raised before it is written, so hour 0 is left out: every 12 for 2 days gives
    // 12,24,36,48. The floor of 1 keeps a step of zero from looping for ever.
    for (int hour = 0; hour < days * HoursPerDay;) hours << QString::number(hour += std::max(every, 1));
    return hours.join(',');
}

}  // namespace

std::span<const TGribRequestType> GribRequestTypes() {
    return Types;
}

QString GribRequestBody(const TGribRequestType& type, const TRequestArea& area, double spacing, int everyHours,
                        int days) {
    const QString step = QString::number(spacing, 'f', type.SpacingDecimals);
    // Parameters brings its own leading bar, and a type without times leaves their place empty.
    // QSCAT for 20 to 30 north and 60 to 50 west at 0.33 gives qscat:20N,30N,60W,50W|0.33,0.33|
    // and ends there.
    return FormatInvariant("%s%s,%s,%s,%s|%s|%s%s", type.Model, LatitudeText(area.South), LatitudeText(area.North),
                           LongitudeText(area.West), LongitudeText(area.East),
                           type.FixedSpacing ? QString(type.FixedSpacing) : QString(step + ',' + step),
                           type.HasTimes() ? HoursText(everyHours, days) : QString(), type.Parameters);
}

QUrl GribRequestLink(const QString& address, const QString& body) {
    if (!address.contains('@'))
        throw ECorvane(Translate("Grib.NoAddress", "Enter the e-mail address of your GRIB service."));
    // Only the address is encoded, with @ and + kept as they are. The body goes in as it stands,
    // so it must not hold characters that end a query value, such as & or #.
    return QUrl("mailto:" + QString::fromLatin1(QUrl::toPercentEncoding(address, "@+")) +
                "?subject=Grib%20Request&body=" + body);
}
