#pragma once

#include "mapview/map_view.h"
#include "platform/settings.h"

/// The map is shown with its own top up, whatever the method.
inline const TSetting<bool> OrientationOverride{"Orientation", "Override", true};
/// A `TCvnMapOrientation`.
inline const TSetting<int> OrientationMethod{"Orientation", "Method", CVN_COURSE_UP};
/// The bearing that `CVN_OTHER_UP` puts at the top.
inline const TSetting<double> ManualUpAngle{"Orientation", "Manual", 0};
/// The least change of course, in degrees, that turns the map.
inline const TSetting<double> OrientationTolerance{"Orientation", "Tolerance", 5};
/// The least number of seconds between two turns.
inline const TSetting<int> OrientationInterval{"Orientation", "Interval", 15};

/// Decides which way the map is turned, from the user's choice and the courses that it is fed.
class TMapOrientation : public QObject {
    Q_OBJECT
public:
    TCvnMapOrientation GetMode() const;
    /// The true bearing to show at the top; 0 for the modes that need none.
    double GetUpAngle() const;

    /// Applies at once. `CVN_MAP_UP` only overrides the method, which is kept for later.
    void SetMode(TCvnMapOrientation mode);
    void SetOverride(bool on);

    // True bearings. A change within the tolerance is ignored, and one that comes too soon waits for the interval.
    void SetCourse(double degrees) { Follow(course_, degrees, CVN_COURSE_UP); }
    void SetRouteBearing(double degrees) { Follow(routeBearing_, degrees, CVN_ROUTE_UP); }

signals:
    void OnChange();

private:
    void Follow(double& bearing, double degrees, TCvnMapOrientation mode);
    void RequestApply();
    void Apply();

    double course_ = 0;
    double routeBearing_ = 0;
    std::optional<std::chrono::milliseconds> lastApplied_;
    TClockTimer pending_{[this] { Apply(); }};
};
