/*
 * Shows the trip's totals beside the receiver's current speed and altitude. One refresh lambda
 * fills the readouts; it is handed to FollowReceiver and also called after a reset. The lambda
 * keeps references to the receiver and the trip, so both must outlive the window.
 */
#include "gps/ui/trip_window.h"

#include <QPushButton>

#include "core/time/local_time.h"
#include "core/translate.h"
#include "core/units/measurement_text.h"
#include "gps/ui/controls.h"
#include "gps/ui/instruments/live_panels.h"

TTripForm::TTripForm(const TGpsReceiver& receiver, TTrip& trip, QWidget* parent)
    : TToolWindow(parent, "TripForm", Translate("Trip.Title", "Trip")) {
    auto* panel = Make<TReadoutPanel>(this, "TripReadouts", 2);
    TReadout* distance = panel->Add("DistanceReadout", Translate("Nav.Distance", "Distance"));
    TReadout* time = panel->Add("MovingTimeReadout", Translate("Trip.MovingTime", "Time under way"));
    TReadout* average = panel->Add("AverageReadout", Translate("Trip.Average", "Average speed"));
    TReadout* maximum = panel->Add("MaximumReadout", Translate("Trip.Maximum", "Top speed"));
    TReadout* speed = panel->Add("SpeedReadout", Translate("Gps.Speed", "Speed"));
    TReadout* altitude = panel->Add("AltitudeReadout", Translate("Gps.Altitude", "Altitude"));
    TReadout* odometer = panel->AddWide("OdometerReadout", Translate("Trip.Odometer", "Odometer"));

    const auto refresh = [=, &receiver, &trip] {
        distance->SetText(FormatDistance(trip.Distance()));
        // FormatDuration takes days, so 5400 seconds are passed as 0.0625.
        time->SetText(FormatDuration(trip.MovingTime() / SecondsPerDay));
        average->SetText(FormatSpeed(trip.AverageSpeed()));
        maximum->SetText(FormatSpeed(trip.MaxSpeed()));
        // Without a current fix the readout is emptied, so that an old speed does not pass for the
        // present one.
        speed->SetText(receiver.IsFixCurrent() ? FormatSpeed(receiver.Fix().Speed) : QString());
        // A current fix may still lack an altitude, so that is tested before the dereference.
        altitude->SetText(receiver.IsFixCurrent() && receiver.Altitude() ? FormatDepth(*receiver.Altitude())
                                                                         : QString());
        odometer->SetText(FormatDistance(trip.Odometer()));
    };
    auto* reset = MakeButton(this, "ResetButton", Translate("Trip.Reset", "&New Trip"), [refresh, &trip] {
        if (!Confirm(Translate("Trip.ConfirmReset", "Set the trip's distance, time and speeds to zero?"))) return;
        trip.Reset();
        // Shows the zeros at once, without waiting for the receiver.
        refresh();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(RowOf({nullptr, reset}));
    FollowReceiver(*this, receiver, refresh);
}
