/*
 * Shows a track or route as a filled altitude chart with unit, scale and data source controls and
 * a row of statistics. Every load goes through Rebuild, which makes a new TCrvTrailList and calls
 * ShowListState; from there FillChart remakes the series and SetupAxes sets ranges, labels and
 * texts. Changes of unit or source alter the existing list and join the same path at
 * ShowListState. Two kinds of scaling work side by side: the sliders resize the chart view
 * relative to savedChartSize_, while the exaggeration box changes the altitude range. When code
 * moves those controls it blocks their signals, so that they do not set each other off.
 */
#include "elevation/profile/ui/profile_window.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/graphics/display_mode.h"
#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "core/ui/theme.h"
#include "elevation/data/elevation_units.h"
#include "elevation/profile/ui/profile_area_lines.h"
#include "geodesy/text/location_text.h"
#include "platform/settings.h"

namespace {

// The fill before TransformColor fits it to the display mode; the outline and the vertical lines
// take its darker shade.
constexpr QColor SeriesColour{0, 113, 0};
// Limits of the exaggeration box. A measured value beyond them is clamped for display only, while
// scaleRatio_ keeps the true ratio.
constexpr double LeastExaggeration = 0.1;
constexpr double MostExaggeration = 10000;
constexpr int ProfileHelpTopic = 2740;
constexpr int LeastChartHeight = 150;

QString FormatValue(double value, const QString& unit) {
    return QString::number(value, 'f', 2) + ' ' + unit;
}

/// Sets both ends, the one first that keeps the minimum below the maximum.
void SetRange(QValueAxis* axis, double minimum, double maximum) {
    // From 0 to 10, a move to -20 to -10 sets the minimum first, and a move to 20 to 30 sets the
    // maximum first.
    if (maximum < axis->min()) {
        axis->setMin(minimum);
        axis->setMax(maximum);
    } else {
        axis->setMax(maximum);
        axis->setMin(minimum);
    }
}

/// Labels at round values counted from 0 (1, 2 or 5 times a power of ten), so that no label names an axis end that
/// lies in the margin beyond the line as if it were a distance or a height of it. Turned labels of one character make
/// the chart elide the axis title, so those get `leastDecimals`.
void SetRoundTicks(QValueAxis* axis, int leastDecimals = 0) {
    constexpr int MostIntervals = 8;
    const double span = axis->max() - axis->min();
    // SetupAxes gives a list without altitudes an axis from 0 to 0, and the logarithm of a zero
    // span would yield no usable step.
    if (!(span > 0) || !std::isfinite(span)) {
        axis->setTickType(QValueAxis::TicksFixed);
        return;
    }
    // A span of 37 gives least = 4.625 and power = 1, so the factors 1 and 2 are too small and the
    // step becomes 5. The factor 10 is there for a least above 5 times power, so that the search
    // still finds an entry.
    const double least = span / MostIntervals;
    const double power = std::pow(10.0, std::floor(std::log10(least)));
    constexpr std::array Factors{1.0, 2.0, 5.0, 10.0};
    const double step = *std::ranges::find_if(Factors, [&](double factor) { return factor * power >= least; }) * power;
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
    // The decimals follow the size of the step: 0.5 has a logarithm of about -0.3, floored to -1,
    // hence one decimal, while 20 gives -1 and falls back to leastDecimals. The 1e-9 keeps a step
    // such as 0.001 from gaining a digit when its logarithm comes out a hair below -3.
    axis->setLabelFormat(
        QString("%.%1f").arg(std::max(leastDecimals, -static_cast<int>(std::floor(std::log10(step) + 1e-9)))));
}

// The index of an item is the unit code itself, with 0 for the default: it is saved, handed to the
// list and set back from the list's codes. The order of the items must therefore not change.
QComboBox* UnitBox(QWidget* parent, const QString& name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems({Translate("F0302120", "Default"), Translate("F0302130", "Feet"), Translate("F0302140", "Metres"),
                   Translate("F0302150", "Kilometres"), Translate("F0302160", "Miles")});
    return box;
}

}  // namespace

TCvnProfiler::TCvnProfiler(QWidget* owner, const QString& settingsKey, TProfileHeightQuery query)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint), settingsKey_(settingsKey), query_(std::move(query)) {
    setObjectName("CvnProfiler");
    // Closing only hides the window, so it can be shown again with its profile; as a child of its
    // owner it is deleted together with it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    BuildWindow();
    // The size for a first use; Create restores a saved geometry after this, which then replaces
    // it.
    resize(605, 492);
}

// The common part of both factories. LoadUnitSettings may replace the two codes through its
// reference parameters, and they have to be in the members before Rebuild runs, since it builds
// the list with them.
TCvnProfiler* TCvnProfiler::Create(QWidget* owner, int altUnits, int distUnits, const QString& settingsKey,
                                   TProfileHeightQuery query) {
    auto* window = new TCvnProfiler(owner, settingsKey, std::move(query));
    window->LoadUnitSettings(altUnits, distUnits);
    window->altUnits_ = altUnits;
    window->distUnits_ = distUnits;
    return window;
}

// The window keeps the bare track pointer for Refresh, so Forget has to be called before the track
// goes if a Refresh may still follow. No source is asked for here, which leaves the choice to the
// list: the track's altitudes if it recorded any, else the model's.
TCvnProfiler* TCvnProfiler::CreateForTracks(QWidget* owner, const TCvnBaseTrack* track, const QString& title,
                                            int altUnits, int distUnits, const QString& settingsKey,
                                            TProfileHeightQuery query) {
    TCvnProfiler* window = Create(owner, altUnits, distUnits, settingsKey, std::move(query));
    window->track_ = track;
    window->Rebuild([&](TCrvTrailList& list) { return list.LoadTrack(track, title); }, std::nullopt);
    return window;
}

TCvnProfiler* TCvnProfiler::CreateForRoute(QWidget* owner, const TCvnBaseRoute* route, const QString& title,
                                           int altUnits, int distUnits, const QString& settingsKey,
                                           TProfileHeightQuery query) {
    TCvnProfiler* window = Create(owner, altUnits, distUnits, settingsKey, std::move(query));
    window->route_ = route;
    // Route points carry no recorded altitudes, so the model is the only source that can fill the
    // chart.
    window->Rebuild([&](TCrvTrailList& list) { return list.LoadRoute(route, title); }, TrailDataSource::Dem);
    return window;
}

// Runs once, from the constructor. The axes are made before the area lines, which hold references
// to them, and the lines before the first ApplyColours, which colours them.
void TCvnProfiler::BuildWindow() {
    setWindowTitle(Translate("F0302000", "Trail Profile"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setObjectName("ProfileToolBar");
    bar->addAction(MakeAction(this, "PrintProfile", Translate("F0302040", "Print Profile"), ToolIcon("printer"),
                              [this] { Print(); }));
    elevationLibrary_ = MakeAction(this, "ProfileElevationLibrary", Translate("F0302050", "Elevation Library"),
                                   ToolIcon("mountain"), [this] {
                                       // Tested at the click, because the callback is a member
                                       // that can be set after the window is built; showEvent
                                       // hides the action while it is empty.
                                       if (ShowElevationLibrary) ShowElevationLibrary();
                                   });
    bar->addAction(elevationLibrary_);
    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    bar->addAction(MakeAction(this, "ProfileHelp", Translate("F0302070", "Help"), ToolIcon("circle-help"),
                              [] { ShowHelp(ProfileHelpTopic); }));
    SetHelpContext(*this, ProfileHelpTopic);
    for (QAction* action : bar->actions()) action->setToolTip(action->text());
    layout->addWidget(bar);

    chart_ = new QChart;
    chart_->setTitle(Translate("F0302080", "Trail Profile"));
    chart_->legend()->hide();
    distanceAxis_ = new QValueAxis(chart_);
    distanceAxis_->setLabelsAngle(-90);
    altitudeAxis_ = new QValueAxis(chart_);
    // No series is attached to the right axis. It matches the left one only because each range is
    // set on both, which any new code that changes the altitude range must do too.
    rightAxis_ = new QValueAxis(chart_);
    chart_->addAxis(distanceAxis_, Qt::AlignBottom);
    chart_->addAxis(altitudeAxis_, Qt::AlignLeft);
    chart_->addAxis(rightAxis_, Qt::AlignRight);
    areaLines_ = new TProfileAreaLines(chart_, *distanceAxis_, *altitudeAxis_);
    // The lines are computed from these two ranges, and the item does not watch the axes itself.
    for (QValueAxis* axis : {distanceAxis_, altitudeAxis_})
        connect(axis, &QValueAxis::rangeChanged, this, [this] { areaLines_->update(); });
    chartView_ = new QChartView(chart_);
    chartView_->setObjectName("chrTrail");
    chartView_->setRenderHint(QPainter::Antialiasing);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("ChartScrollBox");
    scroll_->setWidget(chartView_);
    // Resizable, the chart fills the viewport; ScaleChart turns this off so that the chart can
    // outgrow it and be scrolled.
    scroll_->setWidgetResizable(true);
    // However low the window is made, the chart keeps this much room between the tool bar and the panels below.
    scroll_->setMinimumHeight(LeastChartHeight);
    layout->addWidget(scroll_, 1);
    // The lines, the names and the exaggeration all depend on the plot's place or size in pixels,
    // so each is brought up to date when the plot moves or is resized.
    connect(chart_, &QChart::plotAreaChanged, this, [this] {
        areaLines_->FollowPlotArea();
        PlaceNames();
        UpdateVerticalExaggeration();
    });
    ApplyColours(GetDisplayMode());
    connect(&DisplayModeEvents(), &TDisplayModeEvents::OnDisplayModeChange, this, &TCvnProfiler::ApplyColours);

    auto* controls = new QHBoxLayout;
    controls->addWidget(BuildUnitsPanel());
    controls->addWidget(BuildDisplayPanel(), 1);
    controls->addWidget(BuildDataSourceBox());
    layout->addLayout(controls);
    layout->addWidget(BuildStatistics());
}

QWidget* TCvnProfiler::BuildUnitsPanel() {
    auto* box = new QGroupBox(Translate("F0302090", "Units"), this);
    box->setObjectName("UnitsPanel");
    auto* form = new QFormLayout(box);
    altUnitsBox_ = UnitBox(box, "AltUnitsComboBox");
    distUnitsBox_ = UnitBox(box, "DistUnitsComboBox");
    form->addRow(Translate("F0302100", "Elevation:"), altUnitsBox_);
    form->addRow(Translate("F0302110", "Distance:"), distUnitsBox_);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so showing a
    // list in ShowListState does not save its units as if they had been picked.
    connect(altUnitsBox_, &QComboBox::activated, this, [this](int item) {
        SaveUnit("Altitude", item);
        // Default is saved as code 0, but the list gets the actual unit, and ShowListState then
        // moves the box to that unit's item.
        if (points_) SetUnits(item == 0 ? DefaultTrailAltitudeUnit() : item, points_->DistUnits());
    });
    connect(distUnitsBox_, &QComboBox::activated, this, [this](int item) {
        SaveUnit("Distance", item);
        if (points_) SetUnits(points_->AltUnits(), item == 0 ? DefaultTrailDistanceUnit() : item);
    });
    return box;
}

QWidget* TCvnProfiler::BuildDisplayPanel() {
    auto* box = new QGroupBox(Translate("F0302170", "Display"), this);
    box->setObjectName("DisplayPanel");
    auto* grid = new QGridLayout(box);
    const auto slider = [box](const QString& name) {
        auto* bar = new QSlider(Qt::Horizontal, box);
        bar->setObjectName(name);
        // Position 0 stands for the fitted size and 100 for twice that, as ScaleChart works it
        // out.
        bar->setRange(0, 100);
        // Else the labels beside it leave it almost no room in a narrow window.
        bar->setMinimumWidth(box->fontMetrics().averageCharWidth() * 12);
        return bar;
    };
    vertScale_ = slider("Trb_Vert");
    horizScale_ = slider("Trb_Horiz");
    grid->addWidget(new QLabel(Translate("F0302180", "Vert. Scale:"), box), 0, 0);
    grid->addWidget(vertScale_, 0, 1);
    grid->addWidget(new QLabel(Translate("F0302190", "Horz. Scale:"), box), 1, 0);
    grid->addWidget(horizScale_, 1, 1);
    exaggeration_ = new QDoubleSpinBox(box);
    exaggeration_->setObjectName("SE_ScaleEdt");
    exaggeration_->setDecimals(1);
    exaggeration_->setSingleStep(0.1);
    // Lifts the initial value of 0 to 0.1 while valueChanged is still unconnected, so that no axis
    // is touched by it.
    exaggeration_->setRange(LeastExaggeration, MostExaggeration);
    grid->addWidget(new QLabel(Translate("F0302200", "Vertical Exaggeration"), box), 0, 2);
    grid->addWidget(exaggeration_, 1, 2);
    lock_ = new QCheckBox(Translate("F0302210", "Lock"), box);
    lock_->setObjectName("Cb_Lock");
    names_ = new QCheckBox(Translate("F0302220", "Waypoint Names"), box);
    names_->setObjectName("chxNames");
    grid->addWidget(lock_, 0, 3);
    grid->addWidget(names_, 1, 3);
    grid->setColumnStretch(1, 1);
    connect(vertScale_, &QSlider::valueChanged, this, [this](int position) { ScaleChart(true, position); });
    connect(horizScale_, &QSlider::valueChanged, this, [this](int position) { ScaleChart(false, position); });
    // On Enter, on leaving the box and on each step of its buttons, not while a number is being typed.
    exaggeration_->setKeyboardTracking(false);
    connect(exaggeration_, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { SetVerticalExaggeration(value); });
    // Also runs when Rebuild clears the box, which keeps showNames_ in step and removes the old
    // names.
    connect(names_, &QCheckBox::toggled, this, [this](bool on) {
        showNames_ = on;
        PlaceNames();
    });
    return box;
}

QWidget* TCvnProfiler::BuildDataSourceBox() {
    auto* box = new QGroupBox(Translate("F0302230", "Data Source"), this);
    box->setObjectName("Rg_DataSource");
    auto* column = new QVBoxLayout(box);
    dataSource_ = new QButtonGroup(box);
    const QStringList names{Translate("F0302240", "Track"), Translate("F0302250", "DEM"),
                            Translate("F0302260", "Mixed")};
    // The button ids are the values of TrailDataSource, so the names must stay in the order of
    // that enumeration; ShowListState also finds the buttons by these ids.
    for (int i = 0; i < names.size(); ++i) {
        auto* button = new QRadioButton(names[i], box);
        button->setObjectName(QStringLiteral("DataSource%1").arg(i));
        dataSource_->addButton(button, i);
        column->addWidget(button);
    }
    // Sent for a click by the user, not for the setChecked in ShowListState, so showing the source
    // of a list does not set it again.
    connect(dataSource_, &QButtonGroup::idClicked, this,
            [this](int id) { SetDataSource(static_cast<TrailDataSource>(id)); });
    return box;
}

QWidget* TCvnProfiler::BuildStatistics() {
    auto* panel = new QWidget(this);
    panel->setObjectName("StatisticsPanel");
    auto* row = new QHBoxLayout(panel);
    // Adds a title and an empty value label to the row and returns the label; SetupAxes fills in
    // the text.
    const auto value = [panel, row](const QString& title, const QString& name) {
        row->addWidget(new QLabel(title, panel));
        auto* label = new QLabel(panel);
        label->setObjectName(name);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(label);
        row->addSpacing(8);
        return label;
    };
    distance_ = value(Translate("F0302270", "Total Distance:"), "lblDistance");
    ascent_ = value(Translate("F0302280", "Total Ascent:"), "lblAscent");
    descent_ = value(Translate("F0302290", "Total Descent:"), "lblDescent");
    maxAltitude_ = value(Translate("F0302300", "Max Elevation:"), "lblMaxAlt");
    minAltitude_ = value(Translate("F0302310", "Min Elevation:"), "lblMinAlt");
    row->addStretch();
    return panel;
}

void TCvnProfiler::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Saved on hiding, because closing the window only hides it. Without a settings key nothing is
    // stored, and LoadUnitSettings restores nothing.
    if (!settingsKey_.isEmpty()) Settings(settingsKey_).Sub("Position").WriteBytes("Geometry", saveGeometry());
}

// Restores the geometry as well as the units. A code from 1 to 4 given by the caller wins over the
// saved one: with 2 saved, a passed 1 stays 1, while a passed 0 becomes 2. With nothing saved the
// passed code stays, and a 0 is later turned into the default unit by the list.
void TCvnProfiler::LoadUnitSettings(int& altUnits, int& distUnits) {
    if (settingsKey_.isEmpty()) return;
    const Settings key(settingsKey_);
    if (const QByteArray geometry = key.Sub("Position").ReadBytes("Geometry"); !geometry.isEmpty())
        restoreGeometry(geometry);
    if (altUnits < 1 || altUnits > 4) altUnits = key.Sub("Altitude").ReadInt("Units", altUnits);
    if (distUnits < 1 || distUnits > 4) distUnits = key.Sub("Distance").ReadInt("Units", distUnits);
}

void TCvnProfiler::SaveUnit(const QString& section, int code) const {
    if (settingsKey_.isEmpty()) return;
    const Settings key = Settings(settingsKey_).Sub(section);
    if (code >= 1 && code <= 4) {
        key.WriteInt("Units", code);
    } else {
        // Default is stored as the absence of a value, so that later windows go on following the
        // program's unit setting instead of a fixed unit.
        key.DeleteValue("Units");
    }
}

// Builds the new list to one side and replaces points_ only once loading and choosing the source
// have succeeded. An exception from either leaves no list at all, and the window then shows an
// empty chart; a load that returns false gives an empty list instead.
void TCvnProfiler::Rebuild(const std::function<bool(TCrvTrailList&)>& load, std::optional<TrailDataSource> source) {
    auto list = std::make_unique<TCrvTrailList>(altUnits_, distUnits_, query_);
    // Set before loading, because the densification step depends on it: 384 km on a screen 1920
    // pixels wide gives 384000 / 3840 = 100 metres.
    if (auto* screen = this->screen()) list->ScreenWidth = screen->size().width();
    try {
        load(*list);
        // Track and Mixed need recorded altitudes. If Mixed is carried over to a track that has
        // none, the list chooses for itself and ends up with DEM.
        if (source && (*source == TrailDataSource::Dem || list->HasTrackAltitudes())) {
            list->SetDataSource(*source);
        } else {
            list->ChooseInitialDataSource();
        }
        points_ = std::move(list);
        // Reads the codes back because the list has turned a 0 into a real unit, which the next
        // build then uses again.
        altUnits_ = points_->AltUnits();
        distUnits_ = points_->DistUnits();
    } catch (const std::exception&) {
        points_.reset();
    }
    // Each build starts without names, whether the one before showed them or not.
    names_->setChecked(false);
    ShowListState();
}

// Brings the controls into line with the list and redraws everything. Without a list the controls
// keep their state and only the chart is emptied.
void TCvnProfiler::ShowListState() {
    if (points_) {
        altUnitsBox_->setCurrentIndex(points_->AltUnits());
        distUnitsBox_->setCurrentIndex(points_->DistUnits());
        dataSource_->button(static_cast<int>(points_->DataSource()))->setChecked(true);
        // Track and Mixed are offered only with recorded altitudes; DEM stays open as the source
        // that needs none.
        const bool track = points_->HasTrackAltitudes();
        dataSource_->button(0)->setEnabled(track);
        dataSource_->button(2)->setEnabled(track);
    }
    FillChart();
}

void TCvnProfiler::ShowTrackProfile(const TCvnBaseTrack* track, const QString& title) {
    // Carries over the source the user is looking at, so that an edited track does not jump back
    // to the initial choice; with no list yet, the new one chooses.
    const auto source = points_ ? std::optional(points_->DataSource()) : std::nullopt;
    Rebuild([&](TCrvTrailList& list) { return list.LoadTrack(track, title); }, source);
}

void TCvnProfiler::ShowRouteProfile(const TCvnBaseRoute* route, const QString& title) {
    Rebuild([&](TCrvTrailList& list) { return list.LoadRoute(route, title); }, TrailDataSource::Dem);
}

// Loads the kept track or route again under the same title. After a failed build there is no list
// to take the title from, and after Forget no object to load, so in both cases nothing happens.
void TCvnProfiler::Refresh() {
    if (!points_) return;
    if (track_) {
        // The title is a reference into the old list. It stays valid during the load because
        // Rebuild lets go of that list only after the new one is complete.
        ShowTrackProfile(track_, points_->Title);
    } else if (route_) {
        ShowRouteProfile(route_, points_->Title);
    }
}

// To be called before the track or route is destroyed. The profile stays on show and its units and
// source can still be changed, since the list holds points of its own.
void TCvnProfiler::Forget() {
    track_ = nullptr;
    route_ = nullptr;
}

void TCvnProfiler::SetDataSource(TrailDataSource source) {
    if (!points_) return;
    // Falls back to the model rather than showing a chart without a single altitude.
    if (source != TrailDataSource::Dem && !points_->HasTrackAltitudes()) source = TrailDataSource::Dem;
    points_->SetDataSource(source);
    ShowListState();
}

// Converts the existing list instead of loading again, and stores the resulting codes so that the
// next Rebuild starts from them.
void TCvnProfiler::SetUnits(int altUnits, int distUnits) {
    if (!points_) return;
    points_->SetAltUnits(altUnits);
    points_->SetDistUnits(distUnits);
    altUnits_ = points_->AltUnits();
    distUnits_ = points_->DistUnits();
    ShowListState();
}

/// The chart paints with colours of its own, not the window's: by dusk and night it takes the window's, so that it is
/// no bright patch in a dark window.
void TCvnProfiler::ApplyColours(DisplayMode mode) {
    const QPalette colours = ThemePalette(mode);
    if (mode == DisplayMode::Day) {
        QLinearGradient background(0, 0, 0, 1);
        // Coordinates from 0 to 1 are then fractions of the painted shape, so the gradient spans
        // the chart at any size.
        background.setCoordinateMode(QGradient::ObjectBoundingMode);
        background.setColorAt(0, Qt::white);
        background.setColorAt(1, QColor(220, 230, 240));
        chart_->setBackgroundBrush(background);
    } else {
        chart_->setBackgroundBrush(colours.base());
    }
    const QColor ink = mode == DisplayMode::Day ? QColor(Qt::black) : colours.color(QPalette::Text);
    const QColor rule = mode == DisplayMode::Day ? QColor(Qt::lightGray) : colours.color(QPalette::Mid);
    chart_->setTitleBrush(ink);
    for (QValueAxis* axis : {distanceAxis_, altitudeAxis_, rightAxis_}) {
        axis->setLabelsColor(ink);
        axis->setTitleBrush(ink);
        axis->setLinePenColor(rule);
        axis->setGridLineColor(rule);
    }
    const QColor fill = QColor::fromRgba(TransformColor(SeriesColour.rgba(), mode));
    for (QAbstractSeries* series : chart_->series()) {
        if (auto* area = qobject_cast<QAreaSeries*>(series)) {
            area->setColor(fill);
            area->setBorderColor(fill.darker());
            // Takes the width from the present pen, so that the thin outline set in FillChart
            // survives a change of colours.
            area->setPen(QPen(fill.darker(), area->pen().widthF()));
        }
    }
    areaLines_->SetColour(fill.darker());
    // The cast holds because PlaceNames puts nothing but QGraphicsSimpleTextItem objects into
    // nameItems_.
    for (QGraphicsItem* item : nameItems_) static_cast<QGraphicsSimpleTextItem*>(item)->setBrush(ink);
}

// Draws the list as one filled area for each unbroken run of points with altitudes. It is called
// for each new or changed list, and without one it leaves an empty chart and a bare window title.
void TCvnProfiler::FillChart() {
    // Deletes the old areas too, and with each its line, which was made its child.
    chart_->removeAllSeries();
    setWindowTitle(Translate("F0302000", "Trail Profile") + (points_ ? " - " + points_->Title : QString()));
    lock_->setChecked(false);
    std::vector<QPointF> areaLines;
    if (points_) {
        // A point without an altitude, or the start of a segment, breaks the filled area.
        QLineSeries* upper = nullptr;
        // Closes the current run, if there is one, and clears upper so that the next usable point
        // starts a new line.
        const auto finish = [&] {
            if (!upper) return;
            auto* area = new QAreaSeries(upper);
            // The area does not own its line.
            upper->setParent(area);
            // One pixel wide: a wider outline costs several times as much to draw along a long track.
            area->setPen(QPen(SeriesColour.darker(), 1));
            chart_->addSeries(area);
            area->attachAxis(distanceAxis_);
            area->attachAxis(altitudeAxis_);
            connect(area, &QAreaSeries::clicked, this, [this](const QPointF& point) { PointClicked(point, false); });
            connect(area, &QAreaSeries::doubleClicked, this,
                    [this](const QPointF& point) { PointClicked(point, true); });
            upper = nullptr;
        };
        for (int i = 0; i < points_->Count(); ++i) {
            const TTrailPoint& point = *points_->GetPoint(i);
            // The threshold lies just above NoTrailAltitude, -32000. For altitudes 10, 12, none,
            // 15 the third point closes the first area and is skipped, and the fourth opens a
            // second one. A segment start that has an altitude closes the area before it and
            // becomes the first point of the next.
            if (point.SegmentStart || point.Altitude < -31999) finish();
            if (point.Altitude < -31999) continue;
            if (!upper) upper = new QLineSeries;
            upper->append(point.Distance, point.Altitude);
            // With the other sources the vector stays empty, and passing it on below removes the
            // lines of an earlier profile.
            if (points_->DataSource() == TrailDataSource::Track) areaLines.emplace_back(point.Distance, point.Altitude);
        }
        finish();
    }
    areaLines_->SetPoints(std::move(areaLines));
    // Has to follow the creation of the areas, which get their fill for the current display mode
    // here.
    ApplyColours(GetDisplayMode());
    SetupAxes();
}

// Fits the axes to the whole list, which also undoes a range set through the exaggeration box, and
// writes the statistics. Without a list the axes and texts stay as they were.
void TCvnProfiler::SetupAxes() {
    if (!points_) return;
    const TCrvTrailList& list = *points_;
    // Leaves 3 percent free to the right of the line: a profile of 100 km gets an axis up to 103.
    SetRange(distanceAxis_, list.MinDistance, list.Count() ? 1.03 * list.MaxDistance : list.MaxDistance);
    if (list.MinAltitude && list.MaxAltitude) {
        // The floor of 1 keeps a flat profile drawable: at a constant 250 the axis runs from 249.9
        // to 250.1 instead of having no height.
        const double range = std::max(*list.MaxAltitude - *list.MinAltitude, 1.0);
        for (QValueAxis* axis : {altitudeAxis_, rightAxis_})
            SetRange(axis, *list.MinAltitude - 0.1 * range, *list.MaxAltitude + 0.1 * range);
    } else {
        for (QValueAxis* axis : {altitudeAxis_, rightAxis_}) SetRange(axis, 0, 0);
    }
    SetRoundTicks(distanceAxis_, 1);
    for (QValueAxis* axis : {altitudeAxis_, rightAxis_}) SetRoundTicks(axis);
    altitudeAxis_->setTitleText(Translate("F0302010", "Elevation") + " (" + TrailUnitWord(list.AltUnits()) + ")");
    distanceAxis_->setTitleText(Translate("F0302015", "Distance") + " (" + TrailUnitWord(list.DistUnits()) + ")");
    const QString altitudeWord = TrailUnitWord(list.AltUnits());
    const QString none = Translate("Elev.NotAvailable", "n/a");
    // For an empty list this asks for index -1 and gets null, and the distance is shown as 0.
    const TTrailPoint* last = list.GetPoint(list.Count() - 1);
    distance_->setText(FormatValue(last ? last->Distance : 0, TrailUnitWord(list.DistUnits())));
    ascent_->setText(FormatValue(list.TotalAscent, altitudeWord));
    descent_->setText(FormatValue(list.TotalDescent, altitudeWord));
    maxAltitude_->setText(list.MaxAltitude ? FormatValue(*list.MaxAltitude, altitudeWord) : none);
    minAltitude_->setText(list.MinAltitude ? FormatValue(*list.MinAltitude, altitudeWord) : none);
    // A new range can leave the plot area as it was, and then plotAreaChanged does not come to do
    // these two steps.
    PlaceNames();
    UpdateVerticalExaggeration();
}

// Removes the old name items and makes them anew from the present axes and plot, so it can be
// called at any time and as often as needed.
void TCvnProfiler::PlaceNames() {
    for (QGraphicsItem* item : nameItems_) delete item;
    nameItems_.clear();
    // mapToPosition needs a series to find the axes. All the areas share the same two, so the
    // first one serves for every name.
    if (!points_ || !showNames_ || chart_->series().isEmpty()) return;
    QAbstractSeries* series = chart_->series().front();
    for (int i = 0; i < points_->Count(); ++i) {
        const TTrailPoint& point = *points_->GetPoint(i);
        if (point.Name.isEmpty() || !point.HasAltitude()) continue;
        auto* item = new QGraphicsSimpleTextItem(point.Name, chart_);
        item->setBrush(chart_->titleBrush());
        // Lifts the text 18 pixels above its point and shifts it 4 to the left, so that it does
        // not cover the line.
        item->setPos(chart_->mapToPosition({point.Distance, point.Altitude}, series) + QPointF(-4, -18));
        nameItems_.push_back(item);
    }
}

// Height per vertical pixel over distance per horizontal pixel, both in distance units; its
// inverse is the vertical exaggeration. With 500 m on 250 pixels and 10 km on 500 pixels it is
// 0.001 x 2 / 0.02 = 0.1, an exaggeration of 10. A result of 0 means that there is no list, no
// plot or no range to measure.
double TCvnProfiler::PlotRatio() const {
    const QRectF plot = chart_->plotArea();
    const double distanceRange = distanceAxis_->max() - distanceAxis_->min();
    const double altitudeRange = altitudeAxis_->max() - altitudeAxis_->min();
    if (!points_ || plot.width() <= 0 || plot.height() <= 0 || distanceRange <= 0 || altitudeRange <= 0) return 0;
    return UnitConversionFactor(points_->AltUnits(), points_->DistUnits()) * (altitudeRange / plot.height()) /
           (distanceRange / plot.width());
}

void TCvnProfiler::UpdateVerticalExaggeration() {
    const double ratio = PlotRatio();
    // A ratio of 1 stands in when nothing can be measured, so that the division below is defined.
    scaleRatio_ = ratio > 0 ? ratio : 1;
    // The box rounds to one decimal. Without the blocker, setValue would call
    // SetVerticalExaggeration and move the axis to the rounded value.
    const QSignalBlocker quiet(exaggeration_);
    exaggeration_->setValue(std::clamp(1 / scaleRatio_, LeastExaggeration, MostExaggeration));
}

void TCvnProfiler::SetVerticalExaggeration(double value) {
    if (!points_ || value < LeastExaggeration || PlotRatio() <= 0) return;
    // The altitude range that gives the plot 1 / value as its ratio, from the same lower edge.
    const double ratio = 1 / value;
    const QRectF plot = chart_->plotArea();
    const double distanceRange = distanceAxis_->max() - distanceAxis_->min();
    // In the example at PlotRatio, an exaggeration of 5 gives 0.2 x 0.02 x 250 / 0.001 = 1000 m,
    // twice the former range of 500 m, so the line becomes half as high.
    const double altitudeRange = ratio * (distanceRange / plot.width()) * plot.height() /
                                 UnitConversionFactor(points_->AltUnits(), points_->DistUnits());
    for (QValueAxis* axis : {altitudeAxis_, rightAxis_}) {
        // Both passes read the lower edge of the left axis, which the first pass leaves unchanged,
        // so the two axes end up equal.
        SetRange(axis, altitudeAxis_->min(), altitudeAxis_->min() + altitudeRange);
        SetRoundTicks(axis);
    }
    UpdateVerticalExaggeration();
}

void TCvnProfiler::ScaleChart(bool vertical, int position) {
    // The base size is first taken when the window is shown or resized; until then there is
    // nothing to scale from.
    if (!savedChartSize_.isValid() || savedChartSize_.isEmpty()) return;
    scroll_->setWidgetResizable(false);
    QSize size = chartView_->size();
    // Applied to the saved size and not to the present one, so that repeated moves of a slider do
    // not add up: position 50 is 1.5 times the fitted size however it was reached.
    const double factor = position / 100.0 + 1;
    // Locked, the other side follows so that the plot keeps the exaggeration that `ScaleRatio` gives: from its
    // definition, plot width = ScaleRatio x distance range x plot height / (units x altitude range). The frame round
    // the plot keeps its size.
    const QRectF plot = chart_->plotArea();
    const QSizeF frame(chartView_->width() - plot.width(), chartView_->height() - plot.height());
    const double distanceRange = distanceAxis_->max() - distanceAxis_->min();
    const double altitudeRange = altitudeAxis_->max() - altitudeAxis_->min();
    const double units = points_ ? UnitConversionFactor(points_->AltUnits(), points_->DistUnits()) : 0;
    const bool locked = lock_->isChecked() && PlotRatio() > 0 && units > 0 && distanceRange > 0 && altitudeRange > 0;
    // With the ratio 0.1, 10 km and 500 m this is 0.1 x 10 / (0.001 x 500) = 2, the 500 by 250
    // pixels of that plot.
    const double widthPerHeight = locked ? scaleRatio_ * distanceRange / (units * altitudeRange) : 0;
    // The locked branch sets the other slider, which would otherwise call this method again and
    // scale back in the other direction.
    const QSignalBlocker quietV(vertScale_), quietH(horizScale_);
    if (vertical) {
        size.setHeight(qRound(factor * savedChartSize_.height()));
        if (locked) {
            // A view of 600 by 330 with a plot of 500 by 250 has a frame of 100 by 80. At position
            // 50 the height becomes 495 and the width 100 + 2 x 415 = 930, which puts the other
            // slider at 55. That slider stops at its ends, but the size itself may go beyond them.
            size.setWidth(qRound(frame.width() + widthPerHeight * (size.height() - frame.height())));
            horizScale_->setValue(qRound((double(size.width()) / savedChartSize_.width() - 1) * 100));
        }
    } else {
        size.setWidth(qRound(factor * savedChartSize_.width()));
        if (locked) {
            size.setHeight(qRound(frame.height() + (size.width() - frame.width()) / widthPerHeight));
            vertScale_->setValue(qRound((double(size.height()) / savedChartSize_.height() - 1) * 100));
        }
    }
    // The locked side is calculated and can come out at zero or less when the chart is very small.
    chartView_->resize(size.expandedTo({1, 1}));
    UpdateVerticalExaggeration();
}

void TCvnProfiler::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Decided at each showing, which leaves the owner time to set the callback after creating the
    // window.
    elevationLibrary_->setVisible(static_cast<bool>(ShowElevationLibrary));
    const QSignalBlocker quietV(vertScale_), quietH(horizScale_);
    vertScale_->setValue(0);
    horizScale_->setValue(0);
    scroll_->setWidgetResizable(true);
    // The viewport size is what position 0 of both sliders refers to.
    savedChartSize_ = scroll_->viewport()->size();
    UpdateVerticalExaggeration();
}

// A new window size drops the sliders' scaling, fits the chart to the window again and takes a new
// base size. Unlike showEvent it also sets the axes up again, so an exaggeration entered by hand
// is lost.
void TCvnProfiler::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSignalBlocker quietV(vertScale_), quietH(horizScale_);
    vertScale_->setValue(0);
    horizScale_->setValue(0);
    scroll_->setWidgetResizable(true);
    savedChartSize_ = scroll_->viewport()->size();
    SetupAxes();
}

int TCvnProfiler::PointAtDistance(double distance) const {
    if (!points_) return -1;
    int best = -1;
    for (int i = 0; i < points_->Count(); ++i) {
        const TTrailPoint* point = points_->GetPoint(i);
        const TTrailPoint* bestPoint = points_->GetPoint(best);
        if (!bestPoint || std::abs(point->Distance - distance) < std::abs(bestPoint->Distance - distance)) best = i;
    }
    return best;
}

QString TCvnProfiler::PointDescription(int index) const {
    const TTrailPoint* point = points_ ? points_->GetPoint(index) : nullptr;
    if (!point) return {};
    if (!point->Inserted)
        return FormatLocation(point->Position) + "\n" + Translate("F0302030", "Track Point No") + " = " +
               QString::number(point->Number);
    // An inserted point has no number of its own, so the position and number of the nearest
    // recorded point are shown. One exists, because points are inserted only between others.
    const TTrailPoint* base = points_->GetPoint(points_->NearestBasePoint(index));
    return FormatLocation(base->Position) + "\n" + Translate("F0302020", "Nearest Track Point No") + " = " +
           QString::number(base->Number);
}

// Only the distance of the click counts, so a click at any height within the filled area finds the
// point above it. A single click puts the description into the chart's tool tip.
void TCvnProfiler::PointClicked(const QPointF& point, bool doubleClick) {
    const int index = PointAtDistance(point.x());
    const TTrailPoint* trail = points_ ? points_->GetPoint(index) : nullptr;
    if (!trail) return;
    if (doubleClick) {
        // Told once the double click is over, and with a copy: the map that shows the place may ask the user, and the
        // line may change meanwhile, the list be built anew and the chart's series, the clicked one too, with it.
        QTimer::singleShot(0, this, [this, position = trail->Position] { emit OnLLDblClick(position); });
        return;
    }
    chartView_->setToolTip(PointDescription(index));
}

void TCvnProfiler::Print() {
    QPrinter printer;
    // The profile closes with its line, which may go while the dialog is open: the dialog belongs to the profile's
    // owner, and the profile is touched afterwards only while it is still there.
    const QPointer<TCvnProfiler> self(this);
    QPrintDialog dialog(&printer, parentWidget());
    if (dialog.exec() != QDialog::Accepted || !self || !points_) return;
    const QString title = chart_->title();
    // The list's title may be a file name: "trips/ridge.north.gpx" is printed as "ridge.north".
    chart_->setTitle(QFileInfo(points_->Title).completeBaseName());
    // Paper is white whatever the screen shows, and the gradient ends in the colour it starts with.
    ApplyColours(DisplayMode::Day);
    // Comes after ApplyColours, which would put the day gradient back.
    chart_->setBackgroundBrush(Qt::white);
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    QSize size = chartView_->size();
    // Fills the page as far as the shape allows: a view of 600 by 330 on a page of 4000 by 6000
    // becomes 4000 by 2200.
    size.scale(page.size(), Qt::KeepAspectRatio);
    chartView_->render(&painter, QRect(page.topLeft(), size));
    // Brings back the colours of the present display mode, including the background brush replaced
    // for the paper.
    ApplyColours(GetDisplayMode());
    chart_->setTitle(title);
}
