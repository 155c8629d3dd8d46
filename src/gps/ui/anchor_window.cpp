/*
 * Shows the state of the anchor watch and lets the user arm, move, silence and disarm it. The
 * buttons only call the watch; its `OnStateChange` leads through `WatchChanged` to `Refresh`,
 * which receiver updates reach directly and which derives the lamp, the readouts and the enabled
 * buttons anew from watch and receiver. Apart from its widgets the window remembers just the last
 * watch state, to notice the moment an alarm begins.
 */
#include "gps/ui/anchor_window.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/units/measurement_text.h"
#include "geodesy/entry/location_edit.h"
#include "geodesy/entry/measurement_edits.h"
#include "geodesy/text/bearing_text.h"
#include "gps/ui/instruments/live_panels.h"

namespace {

QWidget* MakeRadiusEdit(QWidget* parent, TAnchorWatch& watch) {
    auto* edit = Make<TCvnDistEdit>(parent, "AlarmDistance");
    // The alarm keeps its distance when the units change; the field shows it to the unit.
    FollowSettings(*edit, [edit] {
        // Filling the field must not look like typing: that would start the timer, and the rounded
        // figure would replace the exact distance. 50 m, for instance, shows as 164 ft, which is
        // only 49.99 m.
        const QSignalBlocker quiet(edit);
        edit->SetUnits(DistanceUnits.Get() == TUnitSystem::Statute ? TCvnDistanceUnits::Feet
                                                                   : TCvnDistanceUnits::Metres);
        edit->SetDistance(RoundedIn(AnchorAlarmDistance.Get(), MetresPer(edit->GetUnits()), 0));
    });
    // After a pause, or the first digit typed would set the alarm off.
    auto* typed = new QTimer(edit);
    typed->setSingleShot(true);
    typed->setInterval(std::chrono::seconds(1));
    const auto apply = [edit, &watch] {
        // A distance of zero is ignored, and the alarm keeps its former one.
        if (edit->GetDistance() > 0) watch.SetAlarmDistance(edit->GetDistance());
    };
    typed->callOnTimeout(&watch, apply);
    // Each change starts the second anew, so only a figure left alone for that long is applied.
    // Enter, or leaving the field, applies it without the wait.
    QObject::connect(edit, &TMeasurementEdit::OnChange, typed, qOverload<>(&QTimer::start));
    QObject::connect(edit->findChild<QLineEdit*>(), &QLineEdit::editingFinished, &watch, apply);
    return edit;
}

}  // namespace

TCvnAnchorForm::TCvnAnchorForm(const TGpsReceiver& receiver, TAnchorWatch& watch, QWidget* parent)
    : TToolWindow(parent, "AnchorForm", Translate("Anchor.Title", "Anchor Watch")), receiver_(receiver), watch_(watch) {
    status_ = Make<TStatusLamp>(this, "WatchStatus");
    status_->setFont(ScaledFont(font(), 1.2, QFont::DemiBold));
    auto* panel = Make<TReadoutPanel>(this, "AnchorReadouts", 2);
    distance_ = panel->Add("DistanceReadout", Translate("Anchor.Distance", "Distance to anchor"));
    bearing_ = panel->Add("BearingReadout", Translate("Anchor.Bearing", "Bearing to anchor"));
    // `Refresh` enables the button only while the fix is current, so the anchor is set at a
    // present position.
    hereButton_ = MakeButton(this, "DropButton", Translate("Anchor.Drop", "&Anchor Here"),
                             [this] { watch_.Arm(receiver_.Fix().Location); });
    hereButton_->setIcon(ToolIcon("anchor"));
    silenceButton_ =
        MakeButton(this, "SilenceButton", Translate("Anchor.Silence", "&Silence"), [this] { watch_.Silence(); });
    silenceButton_->setToolTip(Translate("Anchor.SilenceHint", "Keeps the alarm quiet for a minute."));
    offButton_ =
        MakeButton(this, "OffButton", Translate("Anchor.SwitchOff", "Watch &Off"), [this] { watch_.Disarm(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(panel, 1);
    layout->addLayout(RowOf({hereButton_, silenceButton_, offButton_}));
    layout->addWidget(BuildCircleGroup());
    FollowReceiver(*this, receiver, [this] { Refresh(); });
    connect(&watch, &TAnchorWatch::OnStateChange, this, &TCvnAnchorForm::WatchChanged);
}

QWidget* TCvnAnchorForm::BuildCircleGroup() {
    auto* group = Make<QGroupBox>(this, "CircleGroup", Translate("Anchor.Circle", "Alarm Circle"));
    auto* form = new QFormLayout(group);
    // Line and icon are no part of the watch's state, but its signal tells its followers about the
    // new look. `WatchChanged` thus also runs when the state is the same.
    const auto changed = [this] { emit watch_.OnStateChange(); };
    form->addRow(Translate("Anchor.Radius", "Radius:"), MakeRadiusEdit(group, watch_));
    anchor_ = Make<TLocationEdit>(group, "AnchorPosition");
    form->addRow(Translate("Anchor.Position", "Anchor:"), anchor_);
    moveButton_ = MakeButton(group, "MoveButton", Translate("Anchor.Move", "&Move Anchor to This Position"),
                             [this] { watch_.Arm(anchor_->GetPosition()); });
    form->addRow(QString(), moveButton_);
    form->addRow(Translate("Anchor.Line", "Line:"),
                 RowOf({MakeSettingSpin(group, "LineWidthSpinEdit", AnchorCircleWidth, 1, 7, {}, changed),
                        MakeSettingColor(group, "LineColorButton", AnchorCircleColor, changed), nullptr}));
    form->addRow(Translate("Anchor.Icon", "Icon:"),
                 RowOf({MakeSettingIcon(group, "IconButton", Translate("G00150", "Change..."), AnchorIconFile,
                                        ChooseIcon, changed),
                        nullptr}));
    return group;
}

void TCvnAnchorForm::WatchChanged() {
    const WatchState state = watch_.GetWatchState();
    // While the watch is off, the field keeps what it last showed.
    if (state != WatchState::Off) anchor_->SetPosition(watch_.Anchor());
    Refresh();
    // The exchange stands first so that the new state is stored every time. The window comes
    // forward on the step into the alarm, not again for later signals during it.
    if (std::exchange(shownState_, state) != state && state == WatchState::Alarm) Present();
}

void TCvnAnchorForm::Refresh() {
    const WatchState state = watch_.GetWatchState();
    const auto toAnchor = watch_.ToAnchor();
    if (state == WatchState::Off) {
        status_->Show(Lamp::Off, Translate("Anchor.Off", "The watch is off"));
    } else if (state == WatchState::Alarm) {
        status_->Show(Lamp::Danger, toAnchor ? Translate("Anchor.Dragging", "Alarm: outside the circle")
                                             : Translate("Anchor.Blind", "Alarm: no position"));
    } else if (receiver_.IsFixCurrent()) {
        status_->Show(Lamp::Good, Translate("Anchor.Armed", "Watching"));
    } else {
        status_->Show(Lamp::Caution, FixStatusText(receiver_));
    }
    distance_->SetText(toAnchor ? FormatDistance(toAnchor->Distance) : QString());
    bearing_->SetText(toAnchor ? FormatBearing(watch_.Anchor(), toAnchor->ForwardAzimuth) : QString());
    hereButton_->setEnabled(receiver_.IsFixCurrent());
    // Moving needs a running watch but no fix, as the position comes from the field.
    moveButton_->setEnabled(state != WatchState::Off);
    silenceButton_->setEnabled(state == WatchState::Alarm);
    offButton_->setEnabled(state != WatchState::Off);
}
