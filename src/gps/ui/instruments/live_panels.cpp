/*
 * Keeps panels of readouts in step with the receiver. FollowReceiver is the common mechanism:
 * changes start a zero-length timer whose handler refreshes the view if it is visible, and a show
 * event refreshes it at once, so hidden panels cost nothing and catch up when they appear. The fix
 * panel builds its readouts from a table that pairs each with a function giving its text. The
 * steering panel takes its values from the navigator, or from the receiver's own sentences when
 * the navigator is idle. The receiver and the navigator are held by reference and must outlive the
 * panels.
 */
#include "gps/ui/instruments/live_panels.h"

#include <QEvent>

#include "core/time/local_time.h"
#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/units/measurement_text.h"
#include "geodesy/text/bearing_text.h"
#include "geodesy/text/location_text.h"
#include "gps/ui/instruments/dials.h"
#include "platform/format.h"

namespace {

// Calls back whenever the view is shown. It is a child of the view it filters, so it needs no
// other owner and ends with it.
class TShowWatcher : public QObject {
public:
    TShowWatcher(QWidget& view, std::function<void()> onShow) : QObject(&view), onShow_(std::move(onShow)) {
        view.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) onShow_();
        // The event is only observed; returning true would keep it from the view.
        return false;
    }

private:
    std::function<void()> onShow_;
};

// One readout of the fix panel. `From` is the least detail at which it appears, and an empty
// string from `Text` means there is no value to show.
struct TFixValue {
    const char* Name;
    TText Caption;
    TFixPanel::Detail From;
    QString (*Text)(const TGpsReceiver&);
    TText Hint = {};
};

const TFixValue FixValues[] = {
    {"SpeedReadout", TText{"Gps.Speed", "Speed"}, TFixPanel::Detail::Motion,
     [](const TGpsReceiver& gps) { return FormatSpeed(gps.Fix().Speed); }},
    {"CourseReadout", TText{"Gps.Course", "Course"}, TFixPanel::Detail::Motion,
     [](const TGpsReceiver& gps) { return FormatBearing(gps.Fix().Location, gps.Fix().Course); }},
    {"AltitudeReadout", TText{"Gps.Altitude", "Altitude"}, TFixPanel::Detail::Motion,
     [](const TGpsReceiver& gps) { return gps.Altitude() ? FormatDepth(*gps.Altitude()) : QString(); }},
    {"TimeReadout", TText{"Gps.Time", "Time"}, TFixPanel::Detail::Motion,
     [](const TGpsReceiver& gps) {
         const TDateTime time = gps.Fix().Time;
         // A time above 1 carries a date; a smaller one is only the part of a day, and today's UTC
         // date is added before the change to local time. So 0.5 becomes noon UTC today, and 0
         // counts as no time and shows nothing.
         return time > 0
                    ? ToQDateTime(UtcToLocalTime(time > 1 ? time : std::floor(NowUtc()) + time)).toString("HH:mm:ss")
                    : QString();
     }},
    {"DepthReadout", TText{"Gps.Depth", "Depth"}, TFixPanel::Detail::Position,
     [](const TGpsReceiver& gps) {
         // Tells a depth that is switched off from one that is merely not known, which stays
         // blank.
         if (!ReadsDepthSentences()) return Translate("Gps.DepthOff", "off");
         return gps.Depth() ? FormatDepth(*gps.Depth()) : QString();
     },
     TText{"Gps.DepthHint", "The depth comes from $GPDBT or $GPDPT, once one is chosen in the advanced preferences."}},
    {"DilutionReadout", TText{"Gps.Dilution", "HDOP"}, TFixPanel::Detail::All,
     [](const TGpsReceiver& gps) {
         const auto dilution = gps.HorizontalDilution();
         return dilution ? Format("%.1f", *dilution) : QString();
     }},
};

}  // namespace

// Does not refresh at once: the first refresh comes with the view's show event or the next signal
// from the receiver.
void FollowReceiver(QWidget& view, const TGpsReceiver& receiver, std::function<void()> refresh) {
    // Takes its own copy of `refresh`, so it has to be made before the original is moved into the
    // watcher below.
    const auto ifVisible = [&view, refresh] {
        if (view.isVisible()) refresh();
    };
    // By way of the event loop: a burst of sentences then costs one refresh, and the models have all had their turn.
    auto* pending = new QTimer(new TShowWatcher(view, std::move(refresh)));
    pending->setSingleShot(true);
    pending->callOnTimeout(&view, ifVisible);
    // Picks the `start` without an argument, which keeps the interval at its default of 0.
    // Starting a timer that is already pending just restarts it, so several signals lead to one
    // timeout.
    const auto request = qOverload<>(&QTimer::start);
    QObject::connect(&receiver, &TFixSource::OnChange, pending, request);
    QObject::connect(&receiver, &TGpsReceiver::OnStateChanged, pending, request);
    QObject::connect(&receiver, &TGpsReceiver::OnSecond, pending, request);
}

Lamp LampOf(FixState state) {
    switch (state) {
        case FixState::Fix: return Lamp::Good;
        case FixState::Differential: return Lamp::Best;
        case FixState::Old: return Lamp::Caution;
        case FixState::Lost: return Lamp::Danger;
        default: return Lamp::Off;
    }
}

QString FixStatusText(const TGpsReceiver& receiver) {
    // The order of the tests matters: a simulated position is named as such whatever its state,
    // and the age is read only after the state without a fix has been ruled out.
    if (receiver.IsSimulating()) return Translate("Gps.Simulated", "Simulated");
    const FixState state = receiver.State();
    if (state == FixState::NoFix) return Translate("Gps.NoFix", "No fix");
    if (!receiver.IsFixCurrent()) {
        // FormatDuration is given days: a count of 90000 becomes 90 seconds and then about 0.00104
        // of a day.
        const QString age = FormatDuration(receiver.FixAge()->count() / 1000.0 / SecondsPerDay);
        return Format(state == FixState::Old ? Translate("Gps.OldFix", "Old fix (%s)")
                                             : Translate("Gps.LostFix", "Fix lost (%s)"),
                      age);
    }
    const QString kind =
        state == FixState::Fix ? Translate("Gps.Fix", "Fix") : Translate("Gps.DifferentialFix", "Differential fix");
    const int used = receiver.SatellitesUsed();
    // With no count of satellites the kind of fix stands alone, rather than with a zero.
    return used > 0 ? Format(Translate("Gps.FixSatellites", "%s, %d satellites"), kind, used) : kind;
}

QString FormatCrossTrack(double metresToTheRight) {
    // The arrow points back to the leg, not to where the vessel is: 120 metres to the right gives
    // an arrow to the left. Below 1 metre there is none, so it does not flicker from side to side
    // on the leg.
    const QString side = std::abs(metresToTheRight) < 1 ? "" : metresToTheRight > 0 ? "← " : "→ ";
    return side + FormatDistance(std::abs(metresToTheRight));
}

TFixPanel::TFixPanel(const TGpsReceiver& receiver, Detail detail, QWidget* parent) : QWidget(parent) {
    auto* status = Make<TStatusLamp>(this, "FixStatus");
    auto* panel = Make<TReadoutPanel>(this, "FixReadouts", detail == Detail::All ? 3 : 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(status);
    layout->addWidget(panel, 1);

    // Pairs each readout with the function for its text. The refresh below captures this list by
    // value, so it must be complete by then; the widgets themselves belong to the panel.
    std::vector<std::pair<TReadout*, decltype(TFixValue::Text)>> readouts;
    if (detail >= Detail::Position) {
        readouts.emplace_back(panel->AddWide("PositionReadout", Translate("Gps.Position", "Position")),
                              [](const TGpsReceiver& gps) { return FormatLocation(gps.Fix().Location); });
    }
    for (const TFixValue& value : FixValues) {
        // Relies on the order of the Detail values, from the least to the most.
        if (detail < value.From) continue;
        readouts.emplace_back(panel->Add(value.Name, Translate(value.Caption)), value.Text);
        // Entries without a hint leave the key null.
        if (value.Hint.Key) readouts.back().first->setToolTip(Translate(value.Hint));
    }
    FollowReceiver(*this, receiver, [=, &receiver] {
        status->Show(receiver.IsSimulating() ? Lamp::Caution : LampOf(receiver.State()), FixStatusText(receiver));
        // Greyed when the values shown are out of date, but not when there has been no fix at all,
        // since then there is nothing stale to mark.
        panel->setEnabled(receiver.IsFixCurrent() || !receiver.FixAge());
        // Without a fix age every readout is blanked and its function is not called, so the
        // functions may take it that a fix exists.
        for (const auto& [readout, text] : readouts) readout->SetText(receiver.FixAge() ? text(receiver) : QString());
    });
}

TSteeringPanel::TSteeringPanel(const TGpsReceiver& receiver, const TNavigator& navigator, Qt::Orientation orientation,
                               QWidget* parent)
    : QWidget(parent), receiver_(receiver), navigator_(navigator), dial_(Make<TSteeringDial>(this, "SteeringDial")) {
    const bool narrow = orientation == Qt::Vertical;
    auto* panel = Make<TReadoutPanel>(this, "SteeringReadouts", 2);
    waypoint_ = panel->AddWide("WaypointReadout", Translate("Nav.Waypoint", "Waypoint"));
    if (narrow) {
        // Beside the course and the distance, the dial takes no height of its own from a column of dashboards, and
        // shrinks as they do.
        panel->AddBeside(*dial_, 2);
        // Ignored lets the layout give the dial any size regardless of its hint; the minimum set
        // next keeps it legible.
        dial_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        dial_->setMinimumSize(dial_->minimumSizeHint());
    }
    courseToSteer_ = panel->Add("CtsReadout", Translate("Nav.Cts", "Course to steer"));
    distance_ = panel->Add("DistanceReadout", Translate("Nav.Distance", "Distance"));
    crossTrack_ = panel->Add("XteReadout", Translate("Nav.Xte", "Cross track"));
    crossTrack_->setToolTip(Translate("Nav.XteHint", "The arrow shows the way back to the leg."));
    timeToGo_ = panel->Add("TimeToGoReadout", Translate("Nav.TimeToGo", "Time to go"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins({});
    // In the wide form the dial stands to the left of the readouts, sharing the width as 2 to 3.
    if (!narrow) layout->addWidget(dial_, 2);
    layout->addWidget(panel, 3);
    FollowReceiver(*this, receiver, [this] { Refresh(); });
    // The navigator's changes do not pass through FollowReceiver, so they need their own
    // visibility test. A change missed while hidden is made good by the refresh on show.
    connect(&navigator, &TNavigator::OnSteering, this, [this] {
        if (isVisible()) Refresh();
    });
}

void TSteeringPanel::Refresh() {
    std::optional<TSteering> steering = navigator_.Steering();
    const auto& own = receiver_.Driver().Nmea().Steering();
    // The receiver's own steering stands in only while the navigator is idle, and only with a
    // valid fix that is not simulated. An active route is therefore not overridden by what the
    // receiver sends.
    if (!navigator_.IsActive() && own && receiver_.IsFixValid() && !receiver_.IsSimulating()) {
        steering = {.Destination = {own->Destination},
                    .Distance = own->Distance,
                    .Bearing = own->Bearing,
                    .CrossTrack = own->CrossTrack};
    }
    // May be empty even when there is steering; the time to go is then blank while the other
    // readouts keep their values.
    const auto seconds = steering ? steering->SecondsToGo() : std::nullopt;
    // With nothing to steer to, the panel stays enabled, as its blank readouts cannot be out of
    // date.
    setEnabled(receiver_.IsFixCurrent() || !steering);
    waypoint_->SetCaption(steering && !navigator_.IsActive() ? Translate("Nav.ReceiverWaypoint", "Receiver's waypoint")
                                                             : Translate("Nav.Waypoint", "Waypoint"));
    // The name comes from the navigator's list by its target index, which is read only while it is
    // active.
    waypoint_->SetText(navigator_.IsActive() ? navigator_.Points()[navigator_.Target()].Name
                       : steering            ? steering->Destination.Name
                                             : QString());
    courseToSteer_->SetText(steering ? FormatBearing(receiver_.Fix().Location, steering->Bearing) : QString());
    distance_->SetText(steering ? FormatDistance(steering->Distance) : QString());
    crossTrack_->SetText(steering ? FormatCrossTrack(steering->CrossTrack) : QString());
    timeToGo_->SetText(seconds ? FormatDuration(*seconds / SecondsPerDay) : QString());
    // Without steering the dial gets no target and drops its arrow, while the card still turns
    // with the course.
    dial_->SetValues(
        receiver_.Fix().Course,
        steering ? std::optional(TSteeringDial::TTarget{steering->Bearing, steering->CrossTrack}) : std::nullopt);
}
