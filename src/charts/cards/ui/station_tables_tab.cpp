/*
 * Shows tide or current predictions for one station and day in three linked lists: today's events,
 * the next day's events and the predictions. SetStations takes the reader and fills the station
 * box; a change of station, day or units ends in StationSelected, which builds the tables and
 * refills the lists. Rows carry their time in minutes, and through it a choice in one list selects
 * the nearest row in another, with signals blocked so that the selections do not chase each other.
 * The reader is held as a plain pointer, so SetStations must be called with another one, or null,
 * before it goes.
 */
#include "charts/cards/ui/station_tables_tab.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <cmath>

#include "charts/cards/chart_card_reader.h"
#include "core/translate.h"
#include "core/ui/dialog.h"
#include "platform/clock.h"

namespace {

// The item data role under which Fill stores a row's minutes, in column 0. The lists are matched
// by this number, not by the text shown.
constexpr int MinutesRole = Qt::UserRole;

int MinutesOf(const QTreeWidgetItem* item) {
    return item->data(0, MinutesRole).toInt();
}

/// Widens the columns to their contents; they never narrow. The last one takes what room is left.
void FitListColumns(QTreeWidget& list) {
    // An empty list keeps the widths it has, so that a station without rows does not disturb the
    // columns.
    if (list.topLevelItemCount() == 0) return;
    for (int column = 0; column + 1 < list.columnCount(); ++column) {
        const int width = list.columnWidth(column);
        list.resizeColumnToContents(column);
        // The old width is read before the resize overwrites it, and the larger one wins. With a
        // width of 40 and contents of 52 the column becomes 66; later contents of 30 would ask for
        // 44, and it stays at 66.
        list.setColumnWidth(column, std::max(width, list.columnWidth(column) + 14));
    }
}

}  // namespace

// Builds the controls for one kind; Name picks each object name by kind_, which is therefore set
// first. The signals are connected last, when all the lists exist, because their handlers reach
// across several of them. The moon, sun and time zone fields are made for tides and stay null for
// currents.
TStationTablesTab::TStationTablesTab(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    setObjectName(Name("TidesTabSheet", "CurrentsTabSheet"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    stations_ = Make<QComboBox>(this, Name("TideComboBox", "CurrentComboBox"));
    stations_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    day_ = Make<QDateEdit>(this, Name("TideDateTimeEdit", "CurrentDateTimeEdit"));
    day_->setCalendarPopup(true);
    // Set before dateChanged is connected: DayChanged would write to nextDay_, which does not
    // exist yet.
    day_->setDate(ToQDateTime(NowLocal()).date());
    top->addWidget(stations_, 1);
    top->addWidget(day_);
    layout->addLayout(top);

    const bool tides = kind_ == Kind::Tides;
    const QStringList eventHeaders =
        tides ? QStringList{Translate("ChartCard.Event", "Event"), Translate("ChartCard.Time", "Time"),
                            Translate("ChartCard.Height", "Height")}
              : QStringList{Translate("ChartCard.Event", "Event"), Translate("ChartCard.Time", "Time"),
                            Translate("ChartCard.Speed", "Speed"), Translate("ChartCard.Direction", "Direction"),
                            Translate("ChartCard.Slack", "Slack")};
    auto* days = new QGridLayout;
    days->addWidget(new QLabel(Translate("ChartCard.Today", "Today"), this), 0, 0);
    nextDay_ = Make<QLabel>(this, Name("TideTomorrowLabel", "CurrentTomorrowLabel"));
    days->addWidget(nextDay_, 0, 1);
    today_ = MakeList(Name("TodayTideListView", "TodayCurrentListView"), eventHeaders);
    tomorrow_ = MakeList(Name("TomorrowTideListView", "TomorrowCurrentListView"), eventHeaders);
    days->addWidget(today_, 1, 0);
    days->addWidget(tomorrow_, 1, 1);
    layout->addLayout(days, 1);

    const QStringList predictionHeaders =
        tides ? QStringList{Translate("ChartCard.DateTime", "Date and time"), Translate("ChartCard.Height", "Height")}
              : QStringList{Translate("ChartCard.DateTime", "Date and time"), Translate("ChartCard.Speed", "Speed"),
                            Translate("ChartCard.Direction", "Direction")};
    predictions_ = MakeList(Name("TidePredictionsListView", "CurrentPredictionsListView"), predictionHeaders);
    layout->addWidget(predictions_, 2);

    if (tides) {
        auto* moonSun = new QGridLayout;
        // Each caption and its field take two grid columns: column 1 here puts the caption in grid
        // column 2 and the field in 3. That is why the time zone label below spans four.
        const auto addEdit = [&](const char* name, const QString& caption, int row, int column) {
            auto* edit = Make<QLineEdit>(this, name);
            edit->setReadOnly(true);
            moonSun->addWidget(new QLabel(caption, this), row, column * 2);
            moonSun->addWidget(edit, row, column * 2 + 1);
            return edit;
        };
        moonRise_ = addEdit("TideMoonRiseEdit", Translate("ChartCard.MoonRise", "Moon rise:"), 0, 0);
        moonSet_ = addEdit("TideMoonSetEdit", Translate("ChartCard.MoonSet", "Moon set:"), 0, 1);
        sunRise_ = addEdit("TideSunRiseEdit", Translate("ChartCard.SunRise", "Sun rise:"), 1, 0);
        sunSet_ = addEdit("TideSunSetEdit", Translate("ChartCard.SunSet", "Sun set:"), 1, 1);
        timeZone_ = Make<QLabel>(this, "TimeZoneLabel");
        moonSun->addWidget(timeZone_, 2, 0, 1, 4);
        layout->addLayout(moonSun);
    }

    // The activated signal comes from the user's choice alone, not from setCurrentIndex, so
    // SetStations has to call StationSelected itself.
    connect(stations_, &QComboBox::activated, this, [this] { StationSelected(); });
    connect(day_, &QDateEdit::dateChanged, this, [this] { DayChanged(); });
    connect(today_, &QTreeWidget::itemSelectionChanged, this, [this] { EventChosen(today_); });
    connect(tomorrow_, &QTreeWidget::itemSelectionChanged, this, [this] { EventChosen(tomorrow_); });
    connect(predictions_, &QTreeWidget::itemSelectionChanged, this, [this] { PredictionChosen(); });
    nextDay_->setText(NextDayText(Day()));
}

// Single selection matters to EventChosen and PredictionChosen, which take the first selected row
// as the choice.
QTreeWidget* TStationTablesTab::MakeList(const QString& objectName, const QStringList& headers) {
    auto* list = Make<QTreeWidget>(this, objectName);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHeaderLabels(headers);
    // Narrow to start with: the columns grow to what they show.
    list->header()->setDefaultSectionSize(40);
    return list;
}

void TStationTablesTab::SetStations(TCvnSelvarinMap* reader) {
    reader_ = reader;
    const QSignalBlocker blocker(stations_);
    stations_->clear();
    // A null reader counts as no stations: the box is emptied and StationSelected then clears the
    // lists.
    const int count = !reader                ? 0
                      : kind_ == Kind::Tides ? reader->GetTideStationCount()
                                             : reader->GetCurrentStationCount();
    for (int i = 0; i < count; ++i) {
        const TCvnSlvQueryStationObject* station =
            kind_ == Kind::Tides ? static_cast<TCvnSlvQueryStationObject*>(reader->GetTideStation(i))
                                 : reader->GetCurrentStation(i);
        // The station's index in the reader goes along as item data; StationSelected reads it back
        // to ask for the station.
        stations_->addItem(station->Name, i);
    }
    // A new query shows the first of its stations, the nearest.
    stations_->setCurrentIndex(count > 0 ? 0 : -1);
    StationSelected();
}

bool TStationTablesTab::HasStations() const {
    return stations_->count() > 0;
}

void TStationTablesTab::SetDepthUnits(ChartCardDepthUnits units) {
    // Building the tables again is spared when nothing changes. The units are kept for either
    // kind, but only the tide tables are built with them.
    if (units == units_) return;
    units_ = units;
    if (kind_ == Kind::Tides) StationSelected();
}

QDate TStationTablesTab::Day() const {
    return day_->date();
}

void TStationTablesTab::DayChanged() {
    nextDay_->setText(NextDayText(Day()));
    StationSelected();
}

void TStationTablesTab::StationSelected() {
    stations_->setToolTip(stations_->currentText());
    // Emptied first, so that without a reader, a choice or a station the lists and fields below
    // are cleared instead of keeping the old station's values.
    tables_ = {};
    const int index = stations_->currentIndex() < 0 ? -1 : stations_->currentData().toInt();
    if (reader_ && index >= 0) {
        if (kind_ == Kind::Tides) {
            if (TCvnSlvTideObject* station = reader_->GetTideStation(index)) {
                tables_ = BuildTideTables(*station, Day(), units_);
            }
        } else if (TCvnSlvCurrentObject* station = reader_->GetCurrentStation(index)) {
            tables_ = BuildCurrentTables(*station, Day());
        }
    }
    Fill(today_, tables_.Today);
    Fill(tomorrow_, tables_.Tomorrow);
    Fill(predictions_, tables_.Predictions);
    // The four moon and sun fields are made together, so this one pointer answers for them all.
    if (moonRise_) {
        moonRise_->setText(tables_.MoonRise);
        moonSet_->setText(tables_.MoonSet);
        sunRise_->setText(tables_.SunRise);
        sunSet_->setText(tables_.SunSet);
    }
    for (QTreeWidget* list : {today_, tomorrow_, predictions_}) FitListColumns(*list);
}

void TStationTablesTab::Fill(QTreeWidget* list, const std::vector<TTideTableRow>& rows) {
    // Clearing a list that has a selection would otherwise signal a selection change and run the
    // handlers in the middle of the refill.
    const QSignalBlocker blocker(list);
    list->setUpdatesEnabled(false);
    list->clear();
    QList<QTreeWidgetItem*> items;
    for (const TTideTableRow& row : rows) {
        auto* item = new QTreeWidgetItem(QStringList{row.Caption} + row.Cells);
        item->setData(0, MinutesRole, row.Minutes);
        items << item;
    }
    // Added in one call with updates off, so that a long list is laid out once. The list owns the
    // items from here on.
    list->addTopLevelItems(items);
    list->setUpdatesEnabled(true);
}

void TStationTablesTab::Select(QTreeWidget* list, int index) {
    const QSignalBlocker blocker(list);
    list->clearSelection();
    // An index outside the list, such as -1 for nothing found, gives a null item: the selection is
    // then just cleared.
    if (QTreeWidgetItem* item = list->topLevelItem(index)) {
        item->setSelected(true);
        list->setCurrentItem(item);
        list->scrollToItem(item);
    }
}

namespace {

// Gives the search functions rows that hold nothing but their minutes. Row i stands for item i, so
// an index found in them can be passed straight to Select.
std::vector<TTideTableRow> RowsOf(const QTreeWidget& list) {
    std::vector<TTideTableRow> rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) rows.push_back({{}, {}, MinutesOf(list.topLevelItem(i))});
    return rows;
}

}  // namespace

void TStationTablesTab::SelectNearestPrediction(int minutes) {
    Select(predictions_, NearestPrediction(RowsOf(*predictions_), minutes));
}

// The nearest event may lie in either list. It is selected there and the other list is cleared, so
// that at most one event is selected across both.
void TStationTablesTab::SelectNearestEvent(int minutes) {
    const TEventChoice choice = NearestEvent(RowsOf(*today_), RowsOf(*tomorrow_), minutes);
    Select(choice.Today ? today_ : tomorrow_, choice.Index);
    const QSignalBlocker blocker(choice.Today ? tomorrow_ : today_);
    (choice.Today ? tomorrow_ : today_)->clearSelection();
}

void TStationTablesTab::EventChosen(QTreeWidget* list) {
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    // Clearing a selection by hand also signals; there is then no time to look for.
    if (selected.isEmpty()) return;
    QTreeWidget* other = list == today_ ? tomorrow_ : today_;
    const QSignalBlocker blocker(other);
    other->clearSelection();
    // Select blocks the predictions' signals, so PredictionChosen does not run in turn and move
    // the event that the user has just chosen.
    SelectNearestPrediction(MinutesOf(selected.front()));
}

void TStationTablesTab::PredictionChosen() {
    const QList<QTreeWidgetItem*> selected = predictions_->selectedItems();
    if (!selected.isEmpty()) SelectNearestEvent(MinutesOf(selected.front()));
}

void TStationTablesTab::SetTimeZoneText(const QString& text) {
    if (timeZone_) timeZone_->setText(text);
}

void TStationTablesTab::ShowNow() {
    const QDateTime now = ToQDateTime(NowLocal());
    // The difference is in days, and 1440 minutes make a day: 14:30 on the chosen day is 0.604167
    // of a day, which gives 870. Rounding matters because the fraction is not exact, and
    // truncation could yield 869.
    const int minutes = static_cast<int>(std::lround((ToDateTime(now) - ToDateTime(Day())) * 1440));
    SelectNearestPrediction(minutes);
    SelectNearestEvent(minutes);
}
