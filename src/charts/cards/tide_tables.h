#pragma once

#include <QDate>
#include <QStringList>

#include <vector>

#include "charts/cards/chart_card_queries.h"
#include "charts/cards/chart_card_reader.h"
#include "core/units/display_settings.h"

// The tide and current tables of a station for a chosen day and the day after: the four events of each day, a
// prediction every half hour across both, and for tides the moon and sun. Each row carries its minutes from midnight
// of the chosen day, by which an event and a prediction find each other.

struct TTideTableRow {
    QString Caption;
    QStringList Cells;
    int Minutes = 0;

    bool operator==(const TTideTableRow&) const = default;
};

struct TTideTables {
    std::vector<TTideTableRow> Today;
    std::vector<TTideTableRow> Tomorrow;
    /// In time order, the chosen day's before the next day's.
    std::vector<TTideTableRow> Predictions;
    /// Tides only.
    QString MoonRise, MoonSet, SunRise, SunSet;
};

QString TideKindText(std::uint8_t kind);
QString CurrentKindText(std::uint8_t kind);
/// "hh:mm" of a fraction of a day, the seconds dropped, so that an event keeps the hour and the day it falls in.
QString TideClockText(double timeOfDay);
/// "Next Day (%s)" with the day after `day`.
QString NextDayText(const QDate& day);

/// Asks the station for both days; it is left at the chosen day.
TTideTables BuildTideTables(TCvnSlvTideObject& station, const QDate& day, ChartCardDepthUnits units);
TTideTables BuildCurrentTables(TCvnSlvCurrentObject& station, const QDate& day);

/// The row nearest to `minutes`, a tie going to the later; -1 for no rows.
int NearestPrediction(const std::vector<TTideTableRow>& rows, int minutes);

/// An event row in one of the two days' lists.
struct TEventChoice {
    bool Today = true;
    /// -1 for none.
    int Index = -1;

    bool operator==(const TEventChoice&) const = default;
};

TEventChoice NearestEvent(const std::vector<TTideTableRow>& today, const std::vector<TTideTableRow>& tomorrow,
                          int minutes);
