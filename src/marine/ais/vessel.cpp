/*
 * Keeps what one vessel has reported and derives its present position and closest approach from
 * the last point. Points lie in `history_` with the newest at the back. Speeds are in km/h, ages
 * in minutes and `TDateTime` in days.
 */
#include "marine/ais/vessel.h"

#include <atomic>

#include "core/geo/great_circle.h"
#include "core/units/units.h"
#include "platform/numbers.h"

namespace {

constexpr double MetresAMinutePerKmh = MetresPerKilometre / 60;
/// Metres a minute.
constexpr double LeastRelativeSpeed = 0.001;
constexpr TAisNavPoint NoReport;

/// x points east and y north.
QPointF Vector(double length, double azimuth) {
    return QPointF(std::sin(DegToRad(azimuth)), std::cos(DegToRad(azimuth))) * length;
}

}  // namespace

// Parts missing from the report keep their old values. A dimension of 0 does not replace a known
// one: a bow length of 100 survives a report of 0 but not one of 120.
void TNmeaVdmVessel::TakeStaticReport(const TStaticReport& report) {
    if (report.Name) Name = *report.Name;
    if (report.Voyage) Voyage = *report.Voyage;
    if (!report.Particulars) return;
    const TShipDimensions known = std::exchange(Particulars, *report.Particulars).Dimensions;
    for (const auto side : {&TShipDimensions::ToBow, &TShipDimensions::ToStern, &TShipDimensions::ToPort,
                            &TShipDimensions::ToStarboard}) {
        if (Particulars.Dimensions.*side == 0) Particulars.Dimensions.*side = known.*side;
    }
}

void TNmeaVdmVessel::AddNavPoint(const TAisNavPoint& point, int historyLimit) {
    history_.push_back(point);
    TouchHistory();
    SetMaxNavPoints(historyLimit);
}

// The last point stays even at a limit of 0. The revision changes only if points are dropped.
void TNmeaVdmVessel::SetMaxNavPoints(int limit) {
    if (std::ssize(history_) <= std::max(limit, 1)) return;
    while (std::ssize(history_) > std::max(limit, 1)) history_.pop_front();
    TouchHistory();
}

void TNmeaVdmVessel::TouchHistory() {
    // Shared by all vessels, so no two histories carry the same number.
    static std::atomic<std::uint64_t> revisions;
    historyRevision_ = ++revisions;
}

const TAisNavPoint& TNmeaVdmVessel::GetLastNavPoint() const {
    return history_.empty() ? NoReport : history_.back();
}

double TNmeaVdmVessel::MessageAge(TDateTime now) const {
    return history_.empty() ? 0 : (now - history_.back().Time) * MinutesPerDay;
}

TLatLong TNmeaVdmVessel::GetDeadReckonedPosition(TDateTime now, int lostAfterMinutes) const {
    const TAisNavPoint& last = GetLastNavPoint();
    const double age = MessageAge(now);
    // Also refuses a report dated after `now`.
    if (!HasValidPosition() || !last.Speed || !last.Course || age <= 0 || age > lostAfterMinutes) return last.Position;
    const TLatLong reckoned =
        RhumbLineDestination(last.Position, *last.Speed * MetresAMinutePerKmh * age, *last.Course);
    return IsValidLatLong(reckoned) ? reckoned : last.Position;
}

std::optional<TCpa> TNmeaVdmVessel::ComputeCpa(const TOwnShipFix& own, double range, double bearing,
                                               TDateTime now) const {
    const TAisNavPoint& last = GetLastNavPoint();
    if (!last.Speed || !last.Course) return std::nullopt;
    // A flat plane with own ship at the origin. For a vessel 300 m east and 2000 m north, closing
    // northward at 500 m a minute, `minutes` is 1,000,000 / 250,000 = 4 and the miss is 300 m.
    const QPointF offset = Vector(range, bearing);
    const QPointF closing = (Vector(own.Speed, own.Course) - Vector(*last.Speed, *last.Course)) * MetresAMinutePerKmh;
    // With equal velocities the range stays constant and the division below would be by nearly
    // zero.
    if (std::abs(closing.x()) < LeastRelativeSpeed && std::abs(closing.y()) < LeastRelativeSpeed) return std::nullopt;
    const double minutes = QPointF::dotProduct(closing, offset) / QPointF::dotProduct(closing, closing);
    // The closest approach is already past.
    if (minutes < 0) return std::nullopt;
    const QPointF miss = closing * minutes - offset;
    return TCpa{std::hypot(miss.x(), miss.y()), minutes, now + minutes / MinutesPerDay};
}
