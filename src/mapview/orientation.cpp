/*
 * Combines the stored settings with the bearings fed in to give one up angle, and emits `OnChange`
 * at once for the user's choices but at limited intervals for bearings.
 */
#include "mapview/orientation.h"

#include "core/geo/angles.h"

TCvnMapOrientation TMapOrientation::GetMode() const {
    const int method = OrientationMethod.Get();
    const bool known = method >= CVN_MAP_UP && method <= CVN_OTHER_UP;
    return OrientationOverride.Get() || !known ? CVN_MAP_UP : static_cast<TCvnMapOrientation>(method);
}

double TMapOrientation::GetUpAngle() const {
    switch (GetMode()) {
        case CVN_COURSE_UP: return course_;
        case CVN_ROUTE_UP: return routeBearing_;
        case CVN_OTHER_UP: return ManualUpAngle.Get();
        default: return 0;
    }
}

void TMapOrientation::SetMode(TCvnMapOrientation mode) {
    if (mode != CVN_MAP_UP) OrientationMethod.Set(mode);
    SetOverride(mode == CVN_MAP_UP);
}

void TMapOrientation::SetOverride(bool on) {
    OrientationOverride.Set(on);
    Apply();
}

void TMapOrientation::Follow(double& bearing, double degrees, TCvnMapOrientation mode) {
    // Compared with the last accepted bearing, so slow drift adds up: from 0 with tolerance 5, 3
    // is ignored and 6 is taken.
    if (!std::isfinite(degrees) || AngleBetween(degrees, bearing) < OrientationTolerance.Get()) return;
    bearing = degrees;
    if (GetMode() == mode) RequestApply();
}

void TMapOrientation::RequestApply() {
    using namespace std::chrono;
    // With an interval of 15, a request 10 seconds after the last turn waits 5 more.
    const milliseconds wait = lastApplied_ ? *lastApplied_ + seconds(OrientationInterval.Get()) - Ticks() : 0ms;
    if (wait > 0ms) {
        pending_.StartOnce(wait);
    } else {
        Apply();
    }
}

void TMapOrientation::Apply() {
    pending_.Stop();
    lastApplied_ = Ticks();
    emit OnChange();
}
