/*
 * Turns a station's events and timed steps into table rows for two days, and finds the row nearest
 * to a given minute. The builders ask the station for the next day first and the chosen day last,
 * copying the rows out before the station is asked again. Rows of the next day count on from 1440
 * minutes, so the two searches can compare rows of both days with one minute value. The searches
 * need rows in time order.
 */
#include "charts/cards/tide_tables.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

#include "core/translate.h"
#include "core/units/measurement_text.h"
#include "core/units/units.h"
#include "platform/date_time.h"
#include "platform/format.h"

namespace {

constexpr int MinutesPerDay = 1440;
constexpr double KilometresPerNauticalMile = 1.852;

QString DirectionText(double degrees) {
    return QString::number(degrees, 'f', 0) + QChar(0x00B0);
}

// Rounds to the nearest minute: 0.4375 of a day gives 630, or 2070 with a base of 1440 for the
// next day.
int MinutesOf(double timeOfDay, int base) {
    return base + static_cast<int>(std::lround(timeOfDay * MinutesPerDay));
}

/// In the panel's depth unit: metres, feet, or fathoms of six feet.
QString FormatTideHeight(double metres, ChartCardDepthUnits units) {
    if (units == ChartCardDepthUnits::Feet) return FormatDepth(metres, TDepthUnits::Feet);
    // An unknown height goes to FormatDepth even for fathoms, as the division below would treat it
    // as a real depth.
    if (units != ChartCardDepthUnits::Fathoms || !IsKnownValue(metres)) return FormatDepth(metres, TDepthUnits::Metres);
    // For example, 3.6576 m is 12 feet, which is 2.0 fathoms.
    return Format("%.1n %s", metres / MetresPerFoot / 6, Translate("Units.Fathoms", "fathoms"));
}

/// Both days in time order: the events of the second pair may come first.
template <class Event>
std::vector<const Event*> InTimeOrder(const Event (&events)[4], int first, int second) {
    // Only the first event of each pair is compared; the other two are taken to alternate in the
    // same way. With tides (0 and 2), event 0 at 0.30 and event 2 at 0.05 give the order 2, 0, 3,
    // 1. With currents (0 and 1), a swap gives 1, 0, 3, 2.
    const bool swapped = events[first].TimeOfDay > events[second].TimeOfDay;
    std::vector<int> order = first == 0 && second == 2 ? std::vector{0, 2, 1, 3} : std::vector{0, 1, 2, 3};
    if (swapped) order = first == 0 && second == 2 ? std::vector{2, 0, 3, 1} : std::vector{1, 0, 3, 2};
    // The pointers lead into the station's own array, so they must be used before the station is
    // asked for another day.
    std::vector<const Event*> sorted;
    for (const int i : order) sorted.push_back(&events[i]);
    return sorted;
}

void AddTideEvents(const TCvnSlvTideObject& station, int base, ChartCardDepthUnits units,
                   std::vector<TTideTableRow>& rows) {
    for (const auto* event : InTimeOrder(station.Events, 0, 2)) {
        // An empty slot makes no row, so a day may have fewer than four.
        if (event->Kind == static_cast<std::uint8_t>(TideKind::None)) continue;
        rows.push_back({TideKindText(event->Kind),
                        {TideClockText(event->TimeOfDay), FormatTideHeight(event->Height, units)},
                        MinutesOf(event->TimeOfDay, base)});
    }
}

void AddCurrentEvents(const TCvnSlvCurrentObject& station, int base, std::vector<TTideTableRow>& rows) {
    for (const auto* event : InTimeOrder(station.Events, 0, 1)) {
        if (event->Kind == static_cast<std::uint8_t>(CurrentKind::None)) continue;
        // A second time of exactly 0 means that there is none, and shows as dashes.
        rows.push_back({CurrentKindText(event->Kind),
                        {TideClockText(event->TimeOfDay), FormatSpeed(event->Speed), DirectionText(event->Direction),
                         event->SecondTimeOfDay != 0 ? TideClockText(event->SecondTimeOfDay) : "--:--"},
                        MinutesOf(event->TimeOfDay, base)});
    }
}

QString StepCaption(TDateTime time) {
    const QDateTime moment = ToQDateTime(time);
    return QLocale().toString(moment.date(), QLocale::ShortFormat) + ' ' + moment.time().toString("hh:mm");
}

int StepMinutes(TDateTime time, TDateTime day) {
    // The difference is in days, so a step at 00:30 on the day after gives 1.0208 days, or 1470
    // minutes.
    return static_cast<int>(std::lround((time - day) * MinutesPerDay));
}

template <class Station, class Cells>
void AddSteps(const Station& station, TDateTime day, const Cells& cells, std::vector<TTideTableRow>& rows) {
    for (int i = 0; i < station.GetStepCount(); ++i) {
        const auto step = *station.GetStep(i);
        // A time of 0 marks a step that was not filled in.
        if (step.Time == 0) continue;
        rows.push_back({StepCaption(step.Time), cells(step), StepMinutes(step.Time, day)});
    }
}

template <class Station>
void AskFor(Station& station, TDateTime day) {
    // Neither call below takes a day, so the date has to be set before them.
    station.Date = day;
    station.GetMoonSunInfo();
    station.GetPrediction();
}

}  // namespace

QString TideKindText(std::uint8_t kind) {
    // The kind is the index, so the order of the entries must not change: 0 gives HIGH, 5 gives
    // FALLING, and 6 or more gives an empty text.
    static const TText texts[] = {TText{"SEL02200", "HIGH"}, TText{"SEL02210", "LOW"},    TText{"SEL02220", "UP"},
                                  TText{"SEL02230", "DOWN"}, TText{"SEL02240", "RISING"}, TText{"SEL02250", "FALLING"}};
    return kind < std::size(texts) ? Translate(texts[kind]) : QString();
}

QString CurrentKindText(std::uint8_t kind) {
    // Indexed by kind as in TideKindText: 0 gives MAX FLOOD, 7 gives SLACK, and 8 or more gives an
    // empty text.
    static const TText texts[] = {
        TText{"SEL02300", "MAX FLOOD"},        TText{"SEL02310", "MAX EBB"}, TText{"SEL02320", "SLACK BEFORE FLOOD"},
        TText{"SEL02330", "SLACK BEFORE EBB"}, TText{"SEL02340", "FLOOD"},   TText{"SEL02350", "EBB"},
        TText{"SEL02360", "UNDIRECT"},         TText{"SEL02370", "SLACK"}};
    return kind < std::size(texts) ? Translate(texts[kind]) : QString();
}

QString TideClockText(double timeOfDay) {
    // To the millisecond first, so that 10:30 stored a hair below it stays 10:30.
    constexpr long LastMillisecond = 24L * 3600 * 1000 - 1;
    // A time that rounds up to 24:00 is held at 23:59 and a negative one at 00:00, so the result
    // is always a valid time of day.
    const long milliseconds = std::clamp(std::lround(timeOfDay * SecondsPerDay * 1000), 0L, LastMillisecond);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(milliseconds)).toString("hh:mm");
}

QString NextDayText(const QDate& day) {
    return Translate("SEL02080", "Next Day (%s)")
        .replace("%s", QLocale().toString(day.addDays(1), QLocale::ShortFormat));
}

TTideTables BuildTideTables(TCvnSlvTideObject& station, const QDate& day, ChartCardDepthUnits units) {
    TTideTables tables;
    const TDateTime chosen = ToDateTime(day);
    const auto height = [units](const TCvnSlvTideObject::TStep& step) {
        return QStringList{FormatTideHeight(step.Height, units)};
    };
    AskFor(station, chosen + 1);
    // Events carry only a time of day, so the next day's need the base of 1440. Steps carry their
    // date as well, so measuring them from the chosen day already puts the next day's at 1440 or
    // later.
    AddTideEvents(station, MinutesPerDay, units, tables.Tomorrow);
    std::vector<TTideTableRow> nextDay;
    AddSteps(station, chosen, height, nextDay);
    AskFor(station, chosen);
    // Read only after the second request, so that they are the chosen day's and not the next
    // day's.
    tables.MoonRise = station.MoonRiseText();
    tables.MoonSet = station.MoonSetText();
    tables.SunRise = station.SunRiseText();
    tables.SunSet = station.SunSetText();
    AddTideEvents(station, 0, units, tables.Today);
    AddSteps(station, chosen, height, tables.Predictions);
    // The next day's steps were collected first but go at the end, which keeps the rows in the
    // time order that NearestPrediction relies on.
    tables.Predictions.insert(tables.Predictions.end(), nextDay.begin(), nextDay.end());
    return tables;
}

// Asks for the days in the same order as BuildTideTables, and leaves the moon and sun texts empty.
TTideTables BuildCurrentTables(TCvnSlvCurrentObject& station, const QDate& day) {
    TTideTables tables;
    const TDateTime chosen = ToDateTime(day);
    const auto flow = [](const TCvnSlvCurrentObject::TStep& step) {
        // Step speeds are turned from knots to km/h for FormatSpeed: 2 knots become 3.704.
        return QStringList{FormatSpeed(step.Speed * KilometresPerNauticalMile), DirectionText(step.Direction)};
    };
    AskFor(station, chosen + 1);
    AddCurrentEvents(station, MinutesPerDay, tables.Tomorrow);
    std::vector<TTideTableRow> nextDay;
    AddSteps(station, chosen, flow, nextDay);
    AskFor(station, chosen);
    AddCurrentEvents(station, 0, tables.Today);
    AddSteps(station, chosen, flow, tables.Predictions);
    tables.Predictions.insert(tables.Predictions.end(), nextDay.begin(), nextDay.end());
    return tables;
}

namespace {

/// The first row later than `minutes`, or -1.
int FirstLater(const std::vector<TTideTableRow>& rows, int minutes) {
    // A row at exactly `minutes` does not count as later. With rows at 600, 630 and 660 and 630
    // asked for, this gives the row at 660, and Nearer then steps back to 630 at a distance of 0.
    const auto found =
        std::ranges::find_if(rows, [minutes](const TTideTableRow& row) { return row.Minutes > minutes; });
    return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

/// Of a row and the one before it, the nearer; a tie goes to the later.
int Nearer(const std::vector<TTideTableRow>& rows, int later, int minutes) {
    if (later == 0) return 0;
    return std::abs(rows[later - 1].Minutes - minutes) < std::abs(rows[later].Minutes - minutes) ? later - 1 : later;
}

}  // namespace

int NearestPrediction(const std::vector<TTideTableRow>& rows, int minutes) {
    const int later = FirstLater(rows, minutes);
    // Past the last row, the last one is nearest; with no rows this gives 0 - 1 = -1.
    if (later < 0) return static_cast<int>(rows.size()) - 1;
    return Nearer(rows, later, minutes);
}

TEventChoice NearestEvent(const std::vector<TTideTableRow>& today, const std::vector<TTideTableRow>& tomorrow,
                          int minutes) {
    // While today still has a later event, the nearest is that one or the one before it, so
    // tomorrow need not be looked at.
    if (const int later = FirstLater(today, minutes); later >= 0) return {true, Nearer(today, later, minutes)};
    const int later = FirstLater(tomorrow, minutes);
    if (later > 0) return {false, Nearer(tomorrow, later, minutes)};
    if (later == 0) {
        // The time lies between the two lists. With today's last event at 1380 and tomorrow's
        // first at 1500, 1430 chooses today (50 against 70), while 1440 is a tie and goes to
        // tomorrow.
        const bool todayCloser =
            !today.empty() && std::abs(today.back().Minutes - minutes) < std::abs(tomorrow.front().Minutes - minutes);
        return todayCloser ? TEventChoice{true, static_cast<int>(today.size()) - 1} : TEventChoice{false, 0};
    }
    return {false, static_cast<int>(tomorrow.size()) - 1};
}
