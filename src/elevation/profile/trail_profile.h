#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "core/types.h"
#include "elevation/data/height_query.h"

class TCvnBaseTrack;
class TCvnBaseRoute;

/// An altitude of the profile that has no value, in every unit.
inline constexpr double NoTrailAltitude = -32000;

/// Where the shown altitudes of a profile come from.
enum class TrailDataSource : int { Track = 0, Dem = 1, Mixed = 2 };

/// One point of a profile. Distances and altitudes are in the units of its list.
struct TTrailPoint {
    TLatLong Position;
    double Distance = 0;
    /// `NoTrailAltitude` when the track has none there, and always for routes.
    double TrackAltitude = NoTrailAltitude;
    double ModelAltitude = NoTrailAltitude;
    double Altitude = NoTrailAltitude;
    /// Of the library waypoint that a route point is linked to.
    QString Name;
    bool SegmentStart = false;
    /// Added between far-apart points, with a model height.
    bool Inserted = false;
    /// 1-based number of the track or route point; 0 for inserted points.
    int Number = 0;

    bool HasAltitude() const { return Altitude != NoTrailAltitude; }
};

/// The height query that a profile asks; tests hand their own.
using TProfileHeightQuery = std::function<TElevationResult(const TLatLong&)>;

/// The default elevation and distance units by the program's distance-unit setting: metres and kilometres for
/// metric, feet and statute miles otherwise.
int DefaultTrailAltitudeUnit();
int DefaultTrailDistanceUnit();
/// The word of a profile's unit code: "feet", "m", "km", "miles", "nm", else "unknown".
QString TrailUnitWord(int unitCode);

/// The points behind a profile chart, with their statistics.
class TCrvTrailList {
public:
    /// Code 0 becomes the default unit. Without a query the program's height query answers.
    TCrvTrailList(int altUnits, int distUnits, TProfileHeightQuery query = {});

    /// Clear the list and build it; false and an empty list without a track or route.
    bool LoadTrack(const TCvnBaseTrack* track, const QString& title);
    /// Routes always show the model heights.
    bool LoadRoute(const TCvnBaseRoute* route, const QString& title);

    void SetDataSource(TrailDataSource source);
    /// Track when the track recorded any altitude, else DEM.
    void ChooseInitialDataSource();
    void SetAltUnits(int code);
    void SetDistUnits(int code);

    int Count() const { return static_cast<int>(points_.size()); }
    /// Null outside the list.
    const TTrailPoint* GetPoint(int index) const;
    /// The nearest point that is not inserted; the later one of two at equal distance.
    int NearestBasePoint(int index) const;

    QString Title;
    int AltUnits() const { return altUnits_; }
    int DistUnits() const { return distUnits_; }
    TrailDataSource DataSource() const { return dataSource_; }
    bool HasTrackAltitudes() const { return hasTrackAltitudes_; }

    double TotalAscent = 0;
    double TotalDescent = 0;
    /// Over the points that have an altitude; none when no point has one.
    std::optional<double> MinAltitude;
    std::optional<double> MaxAltitude;
    double MinDistance = 0;
    double MaxDistance = 0;

    /// Pixels; the densification step is the profile's length over twice this, and never below 30 metres.
    int ScreenWidth = 1920;

private:
    void Clear();
    double ConvertAltitude(double metres) const;
    double ModelHeight(const TLatLong& position, bool addDepth) const;
    void Densify();
    void ComputeStatistics();

    TProfileHeightQuery query_;
    int altUnits_;
    int distUnits_;
    TrailDataSource dataSource_ = TrailDataSource::Dem;
    bool busy_ = false;
    bool hasTrackAltitudes_ = false;
    bool densified_ = false;
    std::vector<TTrailPoint> points_;
};
