/*
 * Shows a waypoint's fields for editing and writes back those that changed. Fill loads the
 * controls, then reads them back into `shown_`; WriteTo compares a second reading with that
 * snapshot, so values rounded for display do not count as edits. Until the user touches the
 * altitude, each change of position makes FollowHeight look up a new one. Dates are shown in local
 * time and stored in UTC.
 */
#include "libraries/waypoints/ui/waypoint_info_page.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

#include "core/geo/great_circle.h"
#include "core/time/local_time.h"
#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/units/display_settings.h"
#include "core/units/units.h"
#include "geodesy/entry/location_edit.h"
#include "geodesy/entry/measurement_edits.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/clock.h"

namespace {

/// What a waypoint without a date holds.
constexpr TDateTime NoTime = 0;

/// Heights are known to a tenth of a metre at best.
constexpr const char* AltitudeFormat = "%.1f";

/// Metres: nearer than this the fields read back the waypoint's own place, give or take the rounding of their text.
constexpr double SamePlace = 0.1;

/// What the waypoint list shows for a waypoint without a date.
QString NoDate() {
    return Translate("Waypoint.NotAvailable", "n/a");
}

}  // namespace

// The order of the connections matters. The two that enable fields come before Fill, so that they
// react while it loads the waypoint. Those that notice typing and follow the position come after
// it, so that loading does not count as the user's work.
TWaypointInfoPage::TWaypointInfoPage(const TCvnWP& waypoint, QWidget* parent)
    : QWidget(parent),
      name_(Make<QLineEdit>(this, "NameEdit")),
      comment_(Make<QLineEdit>(this, "CommentEdit")),
      proximity_(Make<TCvnDistEdit>(this, "ProximityEdit")),
      dateKnown_(Make<QCheckBox>(this, "DateCheckBox", Translate("Waypoints.DateLabel", "Date:"))),
      date_(Make<QDateEdit>(this, "DatePicker")),
      time_(Make<QTimeEdit>(this, "TimePicker")),
      altitudeKnown_(Make<QCheckBox>(this, "AltitudeCheckBox", Translate("Waypoints.AltitudeLabel", "Altitude:"))),
      altitude_(Make<TCvnDistEdit>(this, "AltitudeEdit")),
      location_(Make<TLocationEdit>(this, "LocationEdit")),
      description_(Make<QPlainTextEdit>(this, "WPMemo")),
      library_(TWaypointLibrary::Holding(waypoint)) {
    date_->setCalendarPopup(true);
    // Widens a two-digit year, which would hide the century: "dd.MM.yy" becomes "dd.MM.yyyy". The
    // test keeps a format that already has four digits from being doubled to eight.
    if (!date_->displayFormat().contains("yyyy")) date_->setDisplayFormat(date_->displayFormat().replace("yy", "yyyy"));
    time_->setDisplayFormat("HH:mm:ss");
    description_->setTabChangesFocus(true);
    altitude_->SetFormatString(AltitudeFormat);
    connect(altitudeKnown_, &QCheckBox::toggled, altitude_, &QWidget::setEnabled);
    connect(dateKnown_, &QCheckBox::toggled, this, &TWaypointInfoPage::ShowDateKnown);
    setFocusProxy(name_);

    auto* moment = new QHBoxLayout;
    moment->addWidget(date_);
    moment->addWidget(time_);
    auto* form = new QFormLayout;
    form->addRow(Translate("Waypoints.NameLabel", "Name:"), name_);
    form->addRow(Translate("Waypoints.CommentLabel", "Comment:"), comment_);
    form->addRow(Translate("Waypoints.ProximityLabel", "Proximity:"), proximity_);
    form->addRow(dateKnown_, moment);
    form->addRow(altitudeKnown_, altitude_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(location_);
    layout->addWidget(Make<QLabel>(this, "DescriptionLabel", Translate("Waypoints.DescriptionLabel", "Description:")));
    layout->addWidget(description_, 1);
    Fill(waypoint);

    // Once set, the flag stays set. Changes that FollowHeight makes itself are told apart by
    // `followingHeight_`.
    const auto typed = [this] { altitudeTyped_ = altitudeTyped_ || !followingHeight_; };
    connect(altitude_, &TCvnDistEdit::OnChange, this, typed);
    connect(altitudeKnown_, &QCheckBox::toggled, this, typed);
    connect(location_, &TLocationEdit::OnChange, this, &TWaypointInfoPage::FollowHeight);
}

void TWaypointInfoPage::Fill(const TCvnWP& waypoint) {
    name_->setText(waypoint.Name());
    name_->selectAll();
    comment_->setText(waypoint.Comment());
    description_->setPlainText(waypoint.Description);
    const bool metric = DistanceUnits.Get() == TUnitSystem::Metric;
    for (TCvnDistEdit* edit : {proximity_, altitude_}) {
        edit->SetUnits(metric ? TCvnDistanceUnits::Metres : TCvnDistanceUnits::Feet);
    }
    proximity_->SetDistance(waypoint.Proximity());
    ShowAltitude(waypoint.Altitude);
    // A waypoint counts as dated exactly when its formatted time is not the "n/a" text. An undated
    // one gets the present moment here, which ShowDateKnown then replaces by the pickers' minimum.
    const bool dated = FormatDateTimeOrNA(waypoint.Time) != NoDate();
    const QDateTime local = ToQDateTime(UtcToLocalTime(dated ? waypoint.Time : NowUtc()));
    date_->setDate(local.date());
    time_->setTime(local.time());
    dateKnown_->setChecked(dated);
    // Called directly as well, because the check box starts unchecked and sends no signal when it
    // stays so.
    ShowDateKnown(dated);
    location_->SetPosition(waypoint.Location());

    // Taken from the fields and not from the waypoint, so that it carries the same rounding as a
    // later reading. An altitude of 123.456 m shows as 123.5; left alone it reads 123.5 both
    // times, and the waypoint keeps 123.456.
    shown_ = Entries();
    try {
        shown_.Location = location_->GetPosition();
    } catch (const ECorvane&) {
        // Off the user's grid, or damaged: whatever is entered counts as a change.
    }
}

void TWaypointInfoPage::ShowAltitude(double metres) {
    const bool known = IsKnownValue(metres);
    altitudeKnown_->setChecked(known);
    // Set directly too, since the box signals nothing when its state does not change.
    altitude_->setEnabled(known);
    altitude_->SetDistance(known ? metres : 0);
}

void TWaypointInfoPage::FollowHeight() {
    if (altitudeTyped_) return;
    TLatLong position;
    try {
        position = location_->GetPosition();
    } catch (const ECorvane&) {
        return;  // Not yet a position: the last one's height stays.
    }
    // Back at the original place, 0.04 m off through rounding, the waypoint gets its own altitude
    // again; 5 m away the library is asked.
    const bool ownPlace = shown_.Location && SolveGeodesic(*shown_.Location, position).Distance < SamePlace;
    const double metres = ownPlace ? shown_.Altitude : library_ ? library_->HeightAt(position) : UnknownAltitude;
    // Marks the signals sent by ShowAltitude as the page's own, otherwise the first lookup would
    // count as typing and stop all later ones. The old value returns when the scope ends, even by
    // an exception.
    const QScopedValueRollback following(followingHeight_, true);
    ShowAltitude(metres);
}

void TWaypointInfoPage::ShowDateKnown(bool known) {
    // The pickers always hold a moment; without a date they say so in place of showing it.
    for (QDateTimeEdit* picker : std::initializer_list<QDateTimeEdit*>{date_, time_}) {
        picker->setEnabled(known);
        picker->setSpecialValueText(known ? QString() : NoDate());
        // Qt shows the special text just at a picker's minimum, so the pickers are moved there.
        // With a date known the text is cleared, so that midnight, the minimum of the time picker,
        // shows as a time.
        if (!known) picker->setDateTime(picker->minimumDateTime());
    }
    // A date still at its minimum means the pickers held none, so ticking the box starts from the
    // present moment. A date loaded by Fill is left as it is.
    if (known && date_->date() == date_->minimumDate()) {
        const QDateTime now = ToQDateTime(UtcToLocalTime(NowUtc()));
        date_->setDate(now.date());
        time_->setTime(now.time());
    }
}

// An unticked box gives the value for "unknown", whatever its field holds. The time is local here.
// The location stays empty because reading it can throw, and the callers deal with that in
// different ways.
TWaypointInfoPage::TEntries TWaypointInfoPage::Entries() const {
    return {comment_->text(),
            description_->toPlainText(),
            proximity_->GetDistance(),
            altitudeKnown_->isChecked() ? altitude_->GetDistance() : UnknownAltitude,
            dateKnown_->isChecked() ? ToDateTime(date_->date(), time_->time()) : NoTime,
            std::nullopt};
}

// A name made up of spaces counts as missing.
bool TWaypointInfoPage::HasName() const {
    return !name_->text().trimmed().isEmpty();
}

void TWaypointInfoPage::WriteTo(TCvnWP& waypoint) const {
    // The position and the entries are read before the first assignment, so an entry that throws
    // leaves the waypoint untouched.
    const TLatLong location = location_->GetPosition();
    const TEntries entered = Entries();
    if (entered.Description != shown_.Description) waypoint.Description = entered.Description;
    if (entered.Altitude != shown_.Altitude) waypoint.Altitude = entered.Altitude;
    if (entered.LocalTime != shown_.LocalTime)
        waypoint.Time = entered.LocalTime == NoTime ? NoTime : LocalTimeToUtc(entered.LocalTime);
    if (entered.Comment != shown_.Comment) waypoint.SetComment(entered.Comment);
    if (entered.Proximity != shown_.Proximity) waypoint.SetProximity(entered.Proximity);
    // If the original position could not be read, `shown_.Location` is empty and differs from any
    // position, so the entered one is written.
    if (location != shown_.Location) waypoint.SetLocation(location);
    waypoint.SetName(name_->text());
}
