/*
 * Shows sunrise and sunset for a place, a date and an offset from UTC. The place comes from the
 * user's typing, the map centre or the GPS receiver; the offset comes from the system or from two
 * number fields. Changes to these inputs lead to Recompute, which reads everything back from the
 * fields and does nothing while the window is hidden. The last fix and the last map centre are
 * kept apart from the entry field, so that ticking the GPS box can bring them back.
 */
#include "geodesy/ui/sun_calculator.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeZone>

#include "core/objects/observers.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "core/ui/windows.h"
#include "geodesy/almanac/sun_times.h"
#include "geodesy/entry/location_edit.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace {

constexpr int SunCalculatorHelp = 2655;

/// Up and Down step by a day; Page Up and Page Down by a month, with Shift by a year.
class TSteppingDateEdit : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Shift has an effect on the Page keys alone; Up and Down step by a day with or without
        // it.
        const int months = event->modifiers().testFlag(Qt::ShiftModifier) ? 12 : 1;
        switch (event->key()) {
            case Qt::Key_Up: return setDate(date().addDays(1));
            case Qt::Key_Down: return setDate(date().addDays(-1));
            // addMonths falls back to the last day of a shorter month: 31 January goes to 28 or 29
            // February, and Page Down from there gives 28 or 29 January, not the 31st.
            case Qt::Key_PageUp: return setDate(date().addMonths(months));
            case Qt::Key_PageDown: return setDate(date().addMonths(-months));
            default: return QDateEdit::keyPressEvent(event);
        }
    }
};

QLineEdit* MakeResultField(QWidget* parent, const QString& name) {
    auto* field = Make<QLineEdit>(parent, name);
    field->setReadOnly(true);
    // Tab passes over the results, while a click still allows text to be selected and copied.
    field->setFocusPolicy(Qt::ClickFocus);
    return field;
}

// With a buddy, the shortcut marked by & in the text moves the focus to that widget. Plain
// headings have none.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, QWidget* buddy = nullptr) {
    auto* label = Make<QLabel>(parent, name, text);
    label->setBuddy(buddy);
    return label;
}

QString SpecialCondition(const TSunriseSunsetResult& result) {
    // The whole-day cases come first, since a day with neither event would otherwise be described
    // as merely lacking a sunrise. An ordinary day gives an empty text, which Recompute drops.
    if (result.SunDownAllDay) return Translate("@SunDownAllDay", "Sun down all day");
    if (result.SunUpAllDay) return Translate("@SunUpAllDay", "Sun up all day");
    if (!result.Sunrise) return Translate("@NoSunriseThisDay", "No sunrise this day");
    if (!result.Sunset) return Translate("@NoSunsetThisDay", "No sunset this day");
    return {};
}

}  // namespace

TfrmSRCalc::TfrmSRCalc(bool liveGps, QWidget* parent)
    : TToolWindow(parent, "SunCalculator", Translate("Sun.Title", "Sunrise/Sunset Calculator")), liveGps_(liveGps) {
    auto* body = new QVBoxLayout(this);
    body->addWidget(MakeLocationGroup());
    body->addWidget(MakeDateGroup());
    body->addWidget(MakeResultGroup());
    body->addStretch();

    auto* buttons = new QHBoxLayout;
    body->addLayout(buttons);
    buttons->addStretch();
    buttons->addWidget(MakeButton(this, "CloseButton", Translate("Sun.Close", "&Close"), [this] { close(); }));
    buttons->addWidget(
        MakeButton(this, "HelpButton", Translate("Sun.Help", "&Help"), [] { ShowHelp(SunCalculatorHelp); }));
    SetHelpContext(*this, SunCalculatorHelp);
    setWindowFlag(Qt::WindowStaysOnTopHint);

    // Both need the widgets of all three groups, so they follow the building of the window.
    ApplyZoneChoice();
    ApplyGpsChoice();
    if (liveGps_) {
        // Added last, so that a fix finds the window complete.
        GpsObservers().Add(
            {GpsEvent::Position, 0, this, [this](QObject*, GpsEvents, const TGpsFix& fix) { TakeFix(fix); }});
    }
}

QGroupBox* TfrmSRCalc::MakeLocationGroup() {
    auto* group = Make<QGroupBox>(this, "LocationGroup", Translate("Sun.Location", "Location"));
    locationEdit_ = Make<TLocationEdit>(group, "LocationEdit");
    useGps_ = Make<QCheckBox>(group, "UseGpsCheckBox", Translate("Sun.UseGps", "Use &GPS"));
    // Without a live receiver the box is hidden and also unticked, so the code that asks isChecked
    // leaves the entry field to the user.
    useGps_->setChecked(liveGps_);
    auto* column = new QVBoxLayout(group);
    column->addWidget(locationEdit_);
    column->addWidget(useGps_);
    useGps_->setVisible(liveGps_);
    connect(locationEdit_, &TLocationEdit::OnChange, this, &TfrmSRCalc::Recompute);
    connect(useGps_, &QCheckBox::toggled, this, &TfrmSRCalc::ApplyGpsChoice);
    return group;
}

QGroupBox* TfrmSRCalc::MakeDateGroup() {
    auto* group = Make<QGroupBox>(this, "DateGroup", Translate("Sun.DateAndZone", "Date/Time Zone"));
    dateEdit_ = Make<TSteppingDateEdit>(group, "DateEdit", ToQDateTime(NowLocal()).date());
    dateEdit_->setCalendarPopup(true);
    biasHours_ = Make<QSpinBox>(group, "BiasHourEdit");
    biasHours_->setRange(-12, 13);
    biasMinutes_ = Make<QSpinBox>(group, "BiasMinuteEdit");
    // The minutes have no sign of their own. ZoneHours gives them that of the hours, so -3 and 30
    // mean -3:30.
    biasMinutes_->setRange(0, 45);
    biasMinutes_->setSingleStep(15);
    // Made without a text: ApplyZoneChoice writes it, with the name of the zone.
    useSystemZone_ = Make<QCheckBox>(group, "UseSystemZoneCheckBox");
    useSystemZone_->setChecked(true);

    auto* form = new QFormLayout(group);
    form->addRow(Translate("Sun.Date", "&Date"), dateEdit_);
    auto* bias = new QHBoxLayout;
    form->addRow(Translate("Sun.Bias", "Local Time - UTC"), bias);
    bias->addWidget(MakeLabel(group, "HoursLabel", Translate("Sun.Hours", "&Hours"), biasHours_));
    bias->addWidget(biasHours_, 1);
    bias->addWidget(MakeLabel(group, "MinutesLabel", Translate("Sun.Minutes", "&Minutes"), biasMinutes_));
    bias->addWidget(biasMinutes_, 1);
    form->addRow(useSystemZone_);

    connect(dateEdit_, &QDateEdit::dateChanged, this, &TfrmSRCalc::Recompute);
    connect(biasHours_, &QSpinBox::valueChanged, this, &TfrmSRCalc::Recompute);
    connect(biasMinutes_, &QSpinBox::valueChanged, this, &TfrmSRCalc::Recompute);
    connect(useSystemZone_, &QCheckBox::toggled, this, &TfrmSRCalc::ApplyZoneChoice);
    return group;
}

QGroupBox* TfrmSRCalc::MakeResultGroup() {
    auto* group = Make<QGroupBox>(this, "ResultGroup", Translate("Sun.Results", "Sunrise/Sunset"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(MakeLabel(group, "TimeLabel", Translate("Sun.Time", "Time")), 0, 1);
    grid->addWidget(MakeLabel(group, "AzimuthLabel", Translate("Sun.Azimuth", "Azimuth")), 0, 2);
    // Fills one row below the headings of row 0 and returns its two fields, which Recompute writes
    // to later.
    const auto addEvent = [&](int row, const QString& name, const QString& caption) {
        const TEventFields fields{MakeResultField(group, name + "TimeEdit"),
                                  MakeResultField(group, name + "AzimuthEdit")};
        grid->addWidget(MakeLabel(group, name + "Label", caption), row, 0);
        grid->addWidget(fields.Time, row, 1);
        grid->addWidget(fields.Azimuth, row, 2);
        return fields;
    };
    sunrise_ = addEvent(1, "Sunrise", Translate("Sun.Sunrise", "Sunrise"));
    sunset_ = addEvent(2, "Sunset", Translate("Sun.Sunset", "Sunset"));
    conditions_ = MakeResultField(group, "SpecialConditionsEdit");
    grid->addWidget(MakeLabel(group, "ConditionsLabel", Translate("Sun.Conditions", "Special Conditions")), 3, 0);
    grid->addWidget(conditions_, 3, 1, 1, 2);
    return group;
}

void TfrmSRCalc::SetLocation(const TLatLong& location) {
    if (!IsValidLatLong(location)) return;
    // Until the receiver has a fix, the place that the user looks at stands in for it.
    mapCentre_ = location;
    // With a live receiver, an unticked box means that the user types the place, and a fix
    // outranks the map centre. In both cases the centre is just remembered.
    if (!liveGps_ || WaitsForFix()) ShowPlace(location);
}

void TfrmSRCalc::ShowPlace(const TLatLong& place) {
    try {
        locationEdit_->SetPosition(place);
    } catch (const ECorvane&) {
        // A place that the grid on show has no numbers for is held by the frame all the same, and reckoned.
    }
}

// True until the first usable fix while the box is ticked. No code clears fixPosition_, so after
// that fix it stays false.
bool TfrmSRCalc::WaitsForFix() const {
    return liveGps_ && useGps_->isChecked() && !fixPosition_;
}

void TfrmSRCalc::showEvent(QShowEvent* event) {
    // A place stored from an earlier run wins.
    if (!std::exchange(shown_, true)) CentreOnOwner(*this);
    TToolWindow::showEvent(event);
    // Catches up with changes made while the window was hidden, when Recompute returned at once.
    Recompute();
}

void TfrmSRCalc::TakeFix(const TGpsFix& fix) {
    // When reception is lost, the last good position stays in use.
    if (fix.Status == GpsFixStatus::NoFix) return;
    fixPosition_ = fix.Location;
    // The fix is kept even while the box is unticked, so ticking it later shows the position
    // without waiting for another.
    ApplyGpsChoice();
}

void TfrmSRCalc::ApplyGpsChoice() {
    locationEdit_->setEnabled(!useGps_->isChecked());
    // The fix goes before the map centre. If there is neither, the entry field keeps what it
    // holds.
    const auto& place = fixPosition_ ? fixPosition_ : mapCentre_;
    if (useGps_->isChecked() && place) ShowPlace(*place);
    // The note on the missing fix comes and goes with the choice.
    Recompute();
}

void TfrmSRCalc::ApplyZoneChoice() {
    const bool fromSystem = useSystemZone_->isChecked();
    biasHours_->setEnabled(!fromSystem);
    biasMinutes_->setEnabled(!fromSystem);
    // The number fields keep the system's values as a starting point for the user.
    if (!fromSystem) return;

    // The offset is the one in force now, daylight saving included, and is not adjusted to the
    // date entered.
    const QDateTime now = ToQDateTime(NowUtc()).toLocalTime();
    const int minutes = now.offsetFromUtc() / 60;
    // Division truncates towards zero: -210 minutes give -3 hours. The remainder would be -30, so
    // the absolute value is taken for the minutes field, giving 30.
    biasHours_->setValue(minutes / 60);
    biasMinutes_->setValue(std::abs(minutes) % 60);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QString name = zone.isValid() ? zone.displayName(now, QTimeZone::LongName) : QString();
    useSystemZone_->setText(Translate("@UseWindowsTimeZone", "Use &Windows Time Zone") +
                            (name.isEmpty() ? QString() : " (" + name + ')'));
}

// The sign is turned round: the fields hold local time minus UTC, the result is UTC minus local
// time. 5 hours 45 minutes give -5.75; -3 hours 30 minutes give 3 + 0.5 = 3.5.
double TfrmSRCalc::ZoneHours() const {
    const double fraction = biasMinutes_->value() / 60.0;
    return biasHours_->value() < 0 ? -biasHours_->value() + fraction : -biasHours_->value() - fraction;
}

void TfrmSRCalc::Recompute() {
    if (!isVisible()) return;
    TLatLong location;
    try {
        // An incomplete entry throws, and the results of the last valid one stay on show.
        location = locationEdit_->GetPosition();
    } catch (const ECorvane&) {
        // The user is still typing.
        return;
    }
    const QDate date = dateEdit_->date();
    const auto result = ComputeSunriseSunset(date.year(), date.month(), date.day(), ZoneHours(), location);
    sunrise_.Show(result.Sunrise);
    sunset_.Show(result.Sunset);
    QStringList conditions{SpecialCondition(result)};
    if (WaitsForFix()) conditions.prepend(Translate("Sun.NoFix", "No GPS fix: for the map centre"));
    // The empty text of an ordinary day is removed, or join would leave a stray separator after
    // the GPS note.
    conditions.removeAll({});
    conditions_->setText(conditions.join("; "));
}

void TfrmSRCalc::TEventFields::Show(const std::optional<TSunEvent>& event) const {
    const QString none = Translate("@NA", "N/A");
    // The minutes are padded to two digits and the hour is not: 6 and 5 give 6:05. A missing event
    // puts the same substitute text in both fields, so no old value remains.
    Time->setText(event ? Format("%d:%2.2d", event->Hour, event->Minute) : none);
    Azimuth->setText(event ? Format("%.1f", event->Azimuth) : none);
}
