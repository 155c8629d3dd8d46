/*
 * Adds up distance, moving time and top speed from the receiver's fixes. The totals start from the
 * stored values and grow in memory through `AddFix`; `SaveSettings` writes them back. `counted_`
 * is the last position that went into the distance, and each step is measured from it.
 */
#include "gps/navigation/trip.h"

#include "core/geo/great_circle.h"
#include "core/units/units.h"

namespace {

const TSetting<double> StoredOdometer{"Trip", "Odometer", 0};
const TSetting<double> StoredDistance{"Trip", "Distance", 0};
const TSetting<double> StoredMovingTime{"Trip", "Moving Time", 0};
const TSetting<double> StoredMaxSpeed{"Trip", "Max Speed", 0};

/// Below this speed, in km/h, and within these metres, a position only wanders.
constexpr double SlowestMotion = 1;
constexpr double WanderDistance = 30;
/// Nothing is known of the way through a longer gap.
constexpr std::chrono::seconds LongestGap{60};

}  // namespace

TTrip::TTrip(const TGpsReceiver& receiver)
    : odometer_(StoredOdometer.Get()),
      distance_(StoredDistance.Get()),
      movingTime_(StoredMovingTime.Get()),
      maxSpeed_(StoredMaxSpeed.Get()) {
    // Simulated fixes add nothing. Forgetting the counted position also keeps the way between the
    // simulated run and the next real fix out of the totals.
    connect(&receiver, &TFixSource::OnLocationChanged, this,
            [this, &receiver] { receiver.IsSimulating() ? counted_.reset() : AddFix(receiver.Fix()); });
}

void TTrip::Reset() {
    // The odometer runs on.
    distance_ = movingTime_ = maxSpeed_ = 0;
}

void TTrip::SaveSettings() const {
    StoredOdometer.Set(odometer_);
    StoredDistance.Set(distance_);
    StoredMovingTime.Set(movingTime_);
    StoredMaxSpeed.Set(maxSpeed_);
}

double TTrip::AverageSpeed() const {
    // 18000 m in 7200 seconds of motion gives 9 km/h.
    return movingTime_ > 0 ? distance_ / MetresPerKilometre / movingTime_ * 3600 : 0;
}

void TTrip::AddFix(const TGpsFix& fix) {
    const auto now = Ticks();
    // Measured from the previous fix, counted or not, so time spent lying still stays out of the
    // moving time.
    const std::chrono::duration<double> elapsed = now - std::exchange(lastFix_, now);
    maxSpeed_ = std::max(maxSpeed_, fix.Speed);
    // The first fix, or one after a long gap, only sets a new starting point.
    if (!counted_ || elapsed > LongestGap) {
        counted_ = fix.Location;
        return;
    }
    const double step = SolveGeodesic(*counted_, fix.Location).Distance;
    // `counted_` stays put here, so a slow drift still counts once it adds up to 30 m.
    if (fix.Speed < SlowestMotion && step < WanderDistance) return;
    counted_ = fix.Location;
    odometer_ += step;
    distance_ += step;
    movingTime_ += elapsed.count();
}
