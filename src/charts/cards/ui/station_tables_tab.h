#pragma once

#include <QWidget>

#include "charts/cards/tide_tables.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTreeWidget;
class TCvnSelvarinMap;

/// The Tides or the Currents tab of the chart-card dashboard: a station, a day, the events of that day and the next,
/// and a prediction every half hour. Choosing an event chooses the nearest prediction, and the reverse.
class TStationTablesTab : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Tides, Currents };

    TStationTablesTab(Kind kind, QWidget* parent = nullptr);

    /// Lists the stations of the reader's last station query, keeping the chosen one by its name, and shows it.
    void SetStations(TCvnSelvarinMap* reader);
    bool HasStations() const;
    void SetDepthUnits(ChartCardDepthUnits units);
    QDate Day() const;

    /// Builds the lists anew for the chosen station and day.
    void StationSelected();
    void SelectNearestPrediction(int minutes);
    void SelectNearestEvent(int minutes);
    /// Chooses what lies nearest the present time, when the chosen day is today.
    void ShowNow();
    /// The PC's time zone, in which the tide times are given; the Currents tab has no place for it.
    void SetTimeZoneText(const QString& text);

private:
    QString Name(const char* tide, const char* current) const { return kind_ == Kind::Tides ? tide : current; }
    QTreeWidget* MakeList(const QString& objectName, const QStringList& headers);
    void Fill(QTreeWidget* list, const std::vector<TTideTableRow>& rows);
    void DayChanged();
    void EventChosen(QTreeWidget* list);
    void PredictionChosen();
    void Select(QTreeWidget* list, int index);

    Kind kind_;
    TCvnSelvarinMap* reader_ = nullptr;
    ChartCardDepthUnits units_ = ChartCardDepthUnits::Feet;
    TTideTables tables_;
    QComboBox* stations_;
    QDateEdit* day_;
    QLabel* nextDay_;
    QTreeWidget* today_;
    QTreeWidget* tomorrow_;
    QTreeWidget* predictions_;
    QLineEdit* moonRise_ = nullptr;
    QLineEdit* moonSet_ = nullptr;
    QLineEdit* sunRise_ = nullptr;
    QLineEdit* sunSet_ = nullptr;
    QLabel* timeZone_ = nullptr;
};
