/*
 * Joins a number field to a list of units and converts between what is shown and a fixed unit,
 * kilometres an hour or metres. The base class passes on changes of either part as one signal and
 * calls UnitsChosen first when the unit changed. Only the distance panel uses that call to
 * recalculate its number; in the speed and altitude panels the same number then stands for another
 * quantity.
 */
#include "geodesy/entry/measurement_edits.h"

#include <QComboBox>

#include <utility>

#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/units/units.h"
#include "geodesy/entry/number_edits.h"

namespace {

// Positions in the altitude panel's own list of two, which is why that panel compares units
// instead of using Select.
enum AltitudeItem { FeetItem, MetresItem };

/// The lists are in the order of the enumerations; a unit that is not listed gives the first.
template <class Units>
void Select(QComboBox& combo, Units units) {
    // Checked against the length of the list: in a list of three, index 3 or -1 selects item 0.
    const int index = static_cast<int>(units);
    combo.setCurrentIndex(index >= 0 && index < combo.count() ? index : 0);
}

}  // namespace

TMeasurementEdit::TMeasurementEdit(QWidget* parent, const QString& editName, const QStringList& unitNames)
    : QWidget(parent), number_(Make<TCvnFloatEdit>(this, editName)), unitsCombo_(Make<QComboBox>(this, "UnitsCombo")) {
    // Filled before the connections are made. The first item becomes current at once, and a call
    // of UnitsChosen from this constructor would not reach the derived class.
    unitsCombo_->addItems(unitNames);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins({});
    row->addWidget(number_, 1);
    row->addWidget(unitsCombo_);
    setFocusProxy(number_);
    connect(number_, &TNumberEdit::OnChange, this, &TMeasurementEdit::OnChange);
    connect(unitsCombo_, &QComboBox::currentIndexChanged, this, [this] {
        UnitsChosen();
        emit OnChange();
    });
}

TCvnSpeedEdit::TCvnSpeedEdit(QWidget* parent)
    : TMeasurementEdit(parent, "SpeedEdit",
                       {Translate("G00760", "km/h"), Translate("G00770", "mph"), Translate("G00781", "knots")}) {}

double TCvnSpeedEdit::GetSpeed() const {
    return Number().Value() * KmhPer(GetUnits());
}

void TCvnSpeedEdit::SetSpeed(double kmPerHour) {
    Number().SetValue(kmPerHour / KmhPer(GetUnits()));
}

TCvnSpeedUnits TCvnSpeedEdit::GetUnits() const {
    return static_cast<TCvnSpeedUnits>(UnitsCombo().currentIndex());
}

void TCvnSpeedEdit::SetUnits(TCvnSpeedUnits units) {
    Select(UnitsCombo(), units);
}

// The base has filled the list by the time shownUnits_ is set, so it starts with the first unit.
TCvnDistEdit::TCvnDistEdit(QWidget* parent)
    : TMeasurementEdit(parent, "DistanceEdit",
                       {Translate("G00361", "metres"), Translate("G00370", "km"), Translate("G00375", "feet"),
                        Translate("G00377", "yards"), Translate("G00390", "miles"), Translate("G00400", "nm")}),
      shownUnits_(GetUnits()) {}

double TCvnDistEdit::GetDistance() const {
    return Number().Value() * MetresPer(GetUnits());
}

void TCvnDistEdit::SetDistance(double metres) {
    Number().SetValue(metres / MetresPer(GetUnits()));
}

TCvnDistanceUnits TCvnDistEdit::GetUnits() const {
    return static_cast<TCvnDistanceUnits>(UnitsCombo().currentIndex());
}

void TCvnDistEdit::SetUnits(TCvnDistanceUnits units) {
    // Read while the list still has the old unit; afterwards the same number would be multiplied
    // by the new one.
    const double metres = GetDistance();
    // Nobody hears of the old number in the new unit.
    const QSignalBlocker quiet(UnitsCombo());
    Select(UnitsCombo(), units);
    // With the list silenced UnitsChosen does not run, so the unit of the number is brought up to
    // date here.
    shownUnits_ = GetUnits();
    SetDistance(metres);
}

// The list already has the new unit, so the old one comes from shownUnits_, which takes over the
// new one in the same step, even for an empty field. With 2 shown in km, choosing metres gives 2 *
// 1000 = 2000 m, shown as 2000.
void TCvnDistEdit::UnitsChosen() {
    // A unit chosen to see the distance in it must not change the distance: taken as feet, a waypoint's altitude of
    // 66 m shown as "66" would be saved as 20 m.
    const double metres = Number().Value() * MetresPer(std::exchange(shownUnits_, GetUnits()));
    // An empty field stays empty.
    if (!Number().text().trimmed().isEmpty()) SetDistance(metres);
}

void TCvnDistEdit::SetFormatString(const QString& format) {
    Number().SetFormatString(format);
}

TCvnAltEdit::TCvnAltEdit(QWidget* parent) : TMeasurementEdit(parent, "DistanceEdit", {"FT", "M"}) {
    UnitsCombo().setCurrentIndex(MetresItem);
}

double TCvnAltEdit::GetDistance() const {
    return Number().Value() * MetresPer(GetUnits());
}

void TCvnAltEdit::SetDistance(double metres) {
    // The field holds the rounded number, so the distance read back can differ from the one set:
    // 20 m in feet is 65.6, is kept as 66 and reads back as about 20.12 m.
    Number().SetValue(std::nearbyint(metres / MetresPer(GetUnits())));
}

TCvnDistanceUnits TCvnAltEdit::GetUnits() const {
    return UnitsCombo().currentIndex() == FeetItem ? TCvnDistanceUnits::Feet : TCvnDistanceUnits::Metres;
}

void TCvnAltEdit::SetUnits(TCvnDistanceUnits units) {
    UnitsCombo().setCurrentIndex(units == TCvnDistanceUnits::Metres ? MetresItem : FeetItem);
}
