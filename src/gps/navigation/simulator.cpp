/*
 * Moves a vessel along a copy of a route and feeds its position to the receiver as simulated
 * fixes. The timer calls `Step` each second, which advances the distance travelled, and `Report`
 * turns that distance into a position and course. `SetRoute` has to come first, as `Start` does
 * nothing without points.
 */
#include "gps/navigation/simulator.h"

#include "core/geo/great_circle.h"
#include "core/translate.h"
#include "core/units/units.h"

void TSimulator::SetRoute(const QString& name, const TCvnBaseRoute& route) {
    if (route.Count() < 2)
        throw ECorvane(Translate("Sim.ShortRoute", "The simulator needs a route of at least two points."));
    name_ = name;
    points_ = NavPointsOf(route);
    // Running totals, one for each point: legs of 100 m and 150 m give 0, 100 and 250.
    distances_ = {0};
    for (std::size_t i = 1; i < points_.size(); ++i) {
        distances_.push_back(distances_.back() + SolveGeodesic(points_[i - 1].Location, points_[i].Location).Distance);
    }
    length_ = distances_.back();
    Stop();
}

void TSimulator::Start() {
    if (!HasRoute()) return;
    paused_ = false;
    timer_.Start(std::chrono::seconds(1));
    Report();
}

void TSimulator::Pause() {
    // The timer runs on, so fixes keep coming from the same spot with speed 0. Without a run there
    // is nothing to pause.
    paused_ = IsRunning();
    emit OnChange();
}

void TSimulator::Stop() {
    timer_.Stop();
    paused_ = false;
    travelled_ = 0;
    receiver_.EndSimulation();
    emit OnChange();
}

void TSimulator::Step() {
    // The end is reported once as a fix, and the step after it stops the run.
    if (travelled_ >= length_) return Stop();
    // At 20 km/h a step is 20 * 1000 / 3600, about 5.6 m.
    if (!paused_) travelled_ = std::clamp(travelled_ + SimulatorSpeed.Get() * MetresPerKilometre / 3600, 0.0, length_);
    Report();
}

void TSimulator::Report() {
    // Finds the end of the current leg. With totals 0, 100 and 250, a vessel at 100 is already on
    // the second leg. Leaving the last total out of the search keeps `next` on a real point at 250
    // too.
    const auto next = std::upper_bound(distances_.begin(), distances_.end() - 1, travelled_) - distances_.begin();
    const TLatLong& from = points_[next - 1].Location;
    const TLatLong& to = points_[next].Location;
    const TGcResult leg = SolveGeodesic(from, to);
    const TLatLong position = GreatCircleDestination(from, travelled_ - distances_[next - 1], leg.ForwardAzimuth);
    const TGcResult ahead = SolveGeodesic(position, to);
    // Within a metre of the point the bearing to it is unsteady or undefined, so the leg's own is
    // used.
    receiver_.Simulate(position, ahead.Distance > 1 ? ahead.ForwardAzimuth : leg.ForwardAzimuth,
                       paused_ ? 0 : SimulatorSpeed.Get());
    emit OnChange();
}
