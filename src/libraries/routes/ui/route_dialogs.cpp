/*
 * Supplies the form for finishing a drawn route with that route's count and length, and edits one
 * route point in a dialog. The dialog copies the point's values when it is built, Apply takes over
 * the fields that the user touched, and ApplyTo writes the result to a route, so it belongs after
 * an accepted dialog.
 */
#include "libraries/routes/ui/route_dialogs.h"

#include <QPointer>

#include "core/translate.h"
#include "core/units/display_settings.h"
#include "geodesy/entry/location_edit.h"
#include "geodesy/entry/measurement_edits.h"
#include "libraries/routes/route.h"

namespace {

TCvnSpeedUnits UserSpeedUnits() {
    switch (DistanceUnits.Get()) {
        case TUnitSystem::Nautical: return TCvnSpeedUnits::Knots;
        case TUnitSystem::Statute: return TCvnSpeedUnits::MilesPerHour;
        default: return TCvnSpeedUnits::KilometresPerHour;
    }
}

}  // namespace

// The two functions read the route whenever they are called, so it must outlive the form.
TFinishRouteForm::TFinishRouteForm(const TCvnBaseRoute& route, QWidget* parent)
    : TFinishLineForm(route,
                      {.ObjectName = "FinishRouteForm",
                       .EditName = "RouteNameEdit",
                       .Title = Translate("F0303700", "Drawing Route"),
                       .CancelQuestion = Translate("F0303710", "Delete Route Points?"),
                       .Count = [&route] { return route.Count(); },
                       .Length = [&route] { return route.TotalLength(); }},
                      parent) {}

TRPEditDlg::TRPEditDlg(QWidget* parent, const TCvnRoutePoint& point)
    : TDialog(parent, "RPEditDlg", Translate("G07040", "Edit Route Point")),
      locationEdit_(Make<TLocationEdit>(this, "LocationEdit")),
      speedEdit_(Make<TCvnSpeedEdit>(this, "PlannedSpeedEdit")),
      location_(point.Location()),
      speed_(point.Speed) {
    locationEdit_->SetPosition(location_);
    speedEdit_->SetUnits(UserSpeedUnits());
    speedEdit_->SetSpeed(speed_);
    Body()->addWidget(locationEdit_);
    AddForm()->addRow(Translate("G03570", "Speed:"), speedEdit_);
    // Connected after the fields are filled, so that filling them does not count as an edit by the
    // user.
    connect(locationEdit_, &TLocationEdit::OnChange, this, [this] { locationEdited_ = true; });
    connect(speedEdit_, &TCvnSpeedEdit::OnChange, this, [this] { speedEdited_ = true; });
}

void TRPEditDlg::Apply() {
    if (locationEdited_) location_ = locationEdit_->GetPosition();
    if (speedEdited_) speed_ = static_cast<float>(speedEdit_->GetSpeed());
}

void TRPEditDlg::ApplyTo(TCvnBaseRoute& route, int index) const {
    // The question about a linked waypoint comes first: while it stands, the organiser's synchronisation may rebuild
    // the route or delete it, and then neither the point nor the route is written.
    const QPointer<TCvnBaseRoute> kept = &route;
    TCvnRoutePoint& point = route.GetPoint(index);
    const std::weak_ptr<const void> life = point.Lifetime();
    const std::optional<bool> goesAlong = point.WaypointGoesAlong(location_);
    if (!kept || life.expired()) return;
    const TUpdateLock lock(*kept);
    // The speed is written even when the answer about the waypoint is empty; the position then
    // stays.
    point.Speed = speed_;
    if (goesAlong) MoveRoutePoint(point, location_, *goesAlong);
    // `Speed` is a plain member that reports nothing when written, so the route is told here,
    // still under the lock.
    kept->PointsEdited();
}
