/*
 * Drives a route simulator from a small tool window with a route, a speed and buttons to start,
 * pause and stop. The buttons call the simulator and change no widget themselves; its change
 * signal runs one refresh that reads the simulator's state back into the label, bar and buttons.
 * The speed goes another way, through the SimulatorSpeed setting, which the field both shows and
 * writes.
 */
#include "gps/ui/simulator_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/units/display_settings.h"
#include "core/units/units.h"
#include "geodesy/entry/measurement_edits.h"
#include "platform/numbers.h"

namespace {

QWidget* MakeSpeedEdit(QWidget* parent) {
    static constexpr TCvnSpeedUnits UnitsOfSystem[] = {TCvnSpeedUnits::KilometresPerHour, TCvnSpeedUnits::Knots,
                                                       TCvnSpeedUnits::MilesPerHour};
    auto* edit = Make<TCvnSpeedEdit>(parent, "SimulatorSpeed");
    // The simulator keeps its speed when the units change; the field shows it to a tenth.
    FollowSettings(*edit, [edit] {
        // Without the blocker, showing the rounded speed would fire OnChange and store the rounded
        // value over the exact one.
        const QSignalBlocker quiet(edit);
        // The clamp keeps a setting outside the table within it: 5 would give the last entry,
        // miles per hour.
        edit->SetUnits(UnitsOfSystem[std::clamp(static_cast<int>(DistanceUnits.Get()), 0, 2)]);
        edit->SetSpeed(RoundedIn(SimulatorSpeed.Get(), KmhPer(edit->GetUnits()), 1));
    });
    QObject::connect(edit, &TMeasurementEdit::OnChange,
                     [edit] { SimulatorSpeed.Set(std::max(edit->GetSpeed(), 0.0)); });
    return edit;
}

}  // namespace

TCvnSimForm::TCvnSimForm(TSimulator& simulator, QWidget* parent)
    : TToolWindow(parent, "SimForm", Translate("Sim.Title", "Simulator")), simulator_(simulator) {
    auto* name = MakePlainLabel(this, "RouteLabel");
    auto* choose = MakeButton(this, "RouteButton", Translate("Nav.AlongRoute", "&Route..."), [this] {
        if (const auto chosen = ChooseRoute(this)) SetRoute(chosen->Name, *chosen->Route);
    });
    auto* form = new QFormLayout(this);
    form->addRow(RowOf({name, choose}));
    form->addRow(Translate("Sim.Speed", "Speed:"), MakeSpeedEdit(this));

    auto* progress = Make<QProgressBar>(this, "ProgressBar");
    auto* start = MakeButton(this, "StartButton", Translate("Sim.Start", "St&art"), [this] { simulator_.Start(); });
    auto* pause = MakeButton(this, "PauseButton", Translate("Sim.Pause", "&Pause"), [this] { simulator_.Pause(); });
    auto* stop = MakeButton(this, "StopButton", Translate("Nav.Stop", "&Stop"), [this] { simulator_.Stop(); });
    start->setIcon(ToolIcon("play"));
    pause->setIcon(ToolIcon("pause"));
    stop->setIcon(ToolIcon("square"));
    form->addRow(progress);
    form->addRow(RowOf({start, pause, stop}));

    // Captures the widget pointers by value, since the lambda outlives the constructor.
    const auto refresh = [=, this] {
        const bool isMoving = simulator_.IsRunning() && !simulator_.IsPaused();
        name->setText(simulator_.HasRoute() ? simulator_.RouteName() : Translate("Sim.NoRoute", "No route is chosen."));
        // With Qt's default maximum of 100, a progress of 0.25 sets the bar to 25.
        progress->setValue(Round(simulator_.Progress() * progress->maximum()));
        choose->setEnabled(ChooseRoute != nullptr);
        // A paused run counts as not moving, so Start and Stop are then both enabled and Pause is
        // not.
        start->setEnabled(simulator_.HasRoute() && !isMoving);
        pause->setEnabled(isMoving);
        stop->setEnabled(simulator_.IsRunning());
    };
    connect(&simulator, &TSimulator::OnChange, this, refresh);
    // ChooseRoute is a plain member whose assignment sends no signal; showing the window picks it
    // up.
    connect(this, &TToolWindow::VisibilityChanged, this, [refresh](bool visible) {
        if (visible) refresh();
    });
}

void TCvnSimForm::SetRoute(const QString& name, const TCvnBaseRoute& route) {
    simulator_.SetRoute(name, route);
    Present();
}
