#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "core/graphics/display_mode.h"
#include "elevation/profile/trail_profile.h"

class QAreaSeries;
class TProfileAreaLines;
class QGraphicsItem;
class QButtonGroup;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QScrollArea;
class QSlider;
class QValueAxis;

/// The elevation profile of one track or route: altitude over distance, with the climb, descent and extremes
/// below the chart. The owner holds the track or route; the window only reads it when it rebuilds.
class TCvnProfiler : public QWidget {
    Q_OBJECT
public:
    /// Unit codes 0 take the stored units, else the default ones. `settingsKey` may be empty: nothing is stored.
    static TCvnProfiler* CreateForTracks(QWidget* owner, const TCvnBaseTrack* track, const QString& title, int altUnits,
                                         int distUnits, const QString& settingsKey, TProfileHeightQuery query = {});
    static TCvnProfiler* CreateForRoute(QWidget* owner, const TCvnBaseRoute* route, const QString& title, int altUnits,
                                        int distUnits, const QString& settingsKey, TProfileHeightQuery query = {});

    /// Rebuilds from the track, keeping the data source and units in use.
    void ShowTrackProfile(const TCvnBaseTrack* track, const QString& title);
    void ShowRouteProfile(const TCvnBaseRoute* route, const QString& title);
    /// Rebuilds from the track or route given at construction; nothing without a point list.
    void Refresh();

    /// Null after a failed build.
    const TCrvTrailList* PointList() const { return points_.get(); }
    /// Ground scale of the vertical axis over that of the horizontal one, per pixel.
    double ScaleRatio() const { return scaleRatio_; }
    /// Sets the exaggeration that the edit shows, 1 / `ScaleRatio`.
    void SetVerticalExaggeration(double value);
    void SetDataSource(TrailDataSource source);
    void SetUnits(int altUnits, int distUnits);
    /// Index of the chart point nearest to `distance`, or -1.
    int PointAtDistance(double distance) const;
    /// The location and number of a point, or of the nearest base point for an inserted one.
    QString PointDescription(int index) const;

    /// Opens the elevation library window; the button is hidden without it.
    std::function<void()> ShowElevationLibrary;

    /// The track or route was cleared away; the window shows what it had and rebuilds no more.
    void Forget();

signals:
    /// A double click on a point of the profile: the map may show its position.
    void OnLLDblClick(const TLatLong& position);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TCvnProfiler(QWidget* owner, const QString& settingsKey, TProfileHeightQuery query);
    void BuildWindow();
    void ApplyColours(DisplayMode mode);
    QWidget* BuildUnitsPanel();
    QWidget* BuildDisplayPanel();
    QWidget* BuildDataSourceBox();
    QWidget* BuildStatistics();
    /// Units other than 1 to 4 come from its settings, as does its place.
    static TCvnProfiler* Create(QWidget* owner, int altUnits, int distUnits, const QString& settingsKey,
                                TProfileHeightQuery query);
    void LoadUnitSettings(int& altUnits, int& distUnits);
    void SaveUnit(const QString& section, int code) const;
    void Rebuild(const std::function<bool(TCrvTrailList&)>& load, std::optional<TrailDataSource> source);
    void ShowListState();
    void FillChart();
    void SetupAxes();
    void PlaceNames();
    void UpdateVerticalExaggeration();
    double PlotRatio() const;
    void ScaleChart(bool vertical, int position);
    void Print();
    void PointClicked(const QPointF& point, bool doubleClick);

    QString settingsKey_;
    TProfileHeightQuery query_;
    std::unique_ptr<TCrvTrailList> points_;
    const TCvnBaseTrack* track_ = nullptr;
    const TCvnBaseRoute* route_ = nullptr;
    int altUnits_ = 0;
    int distUnits_ = 0;
    double scaleRatio_ = 1;
    QSize savedChartSize_;
    bool showNames_ = false;

    QChart* chart_ = nullptr;
    QChartView* chartView_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QValueAxis* distanceAxis_ = nullptr;
    QValueAxis* altitudeAxis_ = nullptr;
    QValueAxis* rightAxis_ = nullptr;
    TProfileAreaLines* areaLines_ = nullptr;
    QComboBox* altUnitsBox_ = nullptr;
    QComboBox* distUnitsBox_ = nullptr;
    QSlider* vertScale_ = nullptr;
    QSlider* horizScale_ = nullptr;
    QDoubleSpinBox* exaggeration_ = nullptr;
    QCheckBox* lock_ = nullptr;
    QCheckBox* names_ = nullptr;
    QButtonGroup* dataSource_ = nullptr;
    QLabel* distance_ = nullptr;
    QLabel* ascent_ = nullptr;
    QLabel* descent_ = nullptr;
    QLabel* maxAltitude_ = nullptr;
    QLabel* minAltitude_ = nullptr;
    QAction* elevationLibrary_ = nullptr;
    std::vector<QGraphicsItem*> nameItems_;
};
