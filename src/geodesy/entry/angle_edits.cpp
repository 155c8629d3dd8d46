/*
 * Shows angles as degrees, minutes and seconds with a hemisphere list, and reads them back. One
 * widget handles a single angle; the other stacks a latitude and a longitude, converts between
 * WGS84 and the shown datum, and remembers the position it was given until a field changes. Both
 * build their fields and do their arithmetic through the same local helpers. Setters fill the
 * fields with the widget's own signals blocked, so that listeners hear of one change and not of
 * each field.
 */
#include "geodesy/entry/angle_edits.h"

#include <QComboBox>
#include <QLabel>

#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/units/angle_parser.h"
#include "core/units/angle_text.h"
#include "geodesy/datums/datum.h"
#include "geodesy/entry/number_edits.h"
#include "geodesy/text/display_grid.h"
#include "geodesy/text/wrap_location.h"

namespace {

using TFields = std::array<TCvnFloatEdit*, 3>;

// The values serve as array indexes and as column offsets in the grid, so they must run from 0 in
// this order.
enum Part { Degrees, Minutes, Seconds };
// These are list positions: HemisphereNames must give north or east first and south or west
// second.
enum HemisphereItem { PositiveItem, NegativeItem };

constexpr std::array<const char*, 3> PartNames{"Deg", "Min", "Sec"};
constexpr std::array PartHeadings{TText{"G00090", "Deg."}, TText{"G00100", "Min."}, TText{"G00110", "Sec."}};
constexpr int FieldSpacing = 4;

// The layout is installed on the panel, which owns it. That is why the helpers below can find the
// panel again through grid.parentWidget().
QGridLayout& MakeGrid(QWidget* panel) {
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins({});
    grid->setSpacing(FieldSpacing);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return *grid;
}

std::array<QLabel*, 3> AddHeadings(QGridLayout& grid, int firstColumn) {
    std::array<QLabel*, 3> headings{};
    for (const Part part : {Degrees, Minutes, Seconds}) {
        headings[part] =
            Make<QLabel>(grid.parentWidget(), QString(PartNames[part]) + "Label", Translate(PartHeadings[part]));
        grid.addWidget(headings[part], 0, firstColumn + part, Qt::AlignHCenter);
    }
    return headings;
}

TFields AddFields(QGridLayout& grid, int row, int firstColumn, const QString& namePrefix) {
    TFields fields{};
    for (const Part part : {Degrees, Minutes, Seconds}) {
        fields[part] = Make<TCvnFloatEdit>(grid.parentWidget(), namePrefix + PartNames[part] + "Edit");
        fields[part]->SetWidthInDigits(part == Degrees ? 9 : 7);
        grid.addWidget(fields[part], row, firstColumn + part);
    }
    return fields;
}

// For None the list is empty and the combo box has index -1. ReadAngle then sees no negative
// hemisphere, and the sign comes from the degrees alone.
QStringList HemisphereNames(TDMS_NSEW hemispheres) {
    switch (hemispheres) {
        case TDMS_NSEW::NorthSouth: return {Translate("G00010", "North"), Translate("G00020", "South")};
        case TDMS_NSEW::EastWest: return {Translate("G00030", "East"), Translate("G00040", "West")};
        default: return {};
    }
}

/// The equator counts as north, the prime meridian as west.
void SelectHemisphere(QComboBox& combo, TDMS_NSEW hemispheres, double angle) {
    const bool positive = hemispheres == TDMS_NSEW::EastWest ? angle > 0 : angle >= 0;
    combo.setCurrentIndex(positive ? PositiveItem : NegativeItem);
}

// Does not touch the hemisphere list; both callers set that with SelectHemisphere.
void ShowSize(const TFields& fields, double angle) {
    const TDmsTexts texts = FormatDmsParts(angle);
    fields[Degrees]->setText(texts.Degrees);
    fields[Minutes]->setText(texts.Minutes);
    fields[Seconds]->setText(texts.Seconds);
    // Puts the start of a text in view when it is longer than its field.
    for (TCvnFloatEdit* field : fields) field->setCursorPosition(0);
}

// Asks for one digit at least, so an empty text or a lone minus sign is refused here before
// Value() is used.
void RequireNumber(const TCvnFloatEdit& field) {
    const QString text = field.text();
    if (std::ranges::any_of(text, [](QChar character) { return character.isDigit(); })) return;
    throw ECorvane("'" + text + "' " + Translate("F0303800", "is not a valid floating point value."));
}

QString PartName(Part part) {
    switch (part) {
        case Degrees: return Translate("Location.DegreesName", "degrees");
        case Minutes: return Translate("Location.MinutesName", "minutes");
        default: return Translate("Location.SecondsName", "seconds");
    }
}

/// A number out of its field's range is refused, never taken as another, and the field is named. The focus stays
/// where it is: some windows read the position at every key. The minus sign of the degrees stands for the hemisphere.
void RequireInRange(const TCvnFloatEdit& field, const QString& rowName, Part part) {
    const double value = field.Value();
    // Degrees are compared by size, so -45 passes a limit of 90 just as 45 does. The message gives
    // their lower bound as 0 for the same reason: 95 in the latitude row is answered with a range
    // from 0 to 90.
    if (part == Degrees ? std::abs(value) <= field.MaxValue() : field.InRange()) return;
    throw ECorvane(Translate("Location.FieldOutOfRange", "%1 %2 must be from %3 to %4; %5 cannot be taken.")
                       .arg(rowName, PartName(part), QLocale().toString(part == Degrees ? 0 : field.MinValue()),
                            QLocale().toString(field.MaxValue()), field.text().trimmed()));
}

/// Empty fields count as 0. A minus sign before the degrees applies to the whole angle. Without a row name the
/// fields have no range.
double ReadAngle(const TFields& fields, const QComboBox& hemisphere, const QString& rowName = {}) {
    // Digits are checked before ranges, so a text that is no number gets the message about its
    // form and not one about its range.
    for (const TCvnFloatEdit* field : fields) {
        if (!field->text().trimmed().isEmpty()) RequireNumber(*field);
    }
    if (!rowName.isEmpty()) {
        for (const Part part : {Degrees, Minutes, Seconds}) RequireInRange(*fields[part], rowName, part);
    }
    const double degrees = fields[Degrees]->Value();
    // Minutes and seconds add to the size of the angle, not to the signed degrees: -10 with 30
    // minutes is -10.5, not -9.5.
    const double size = std::abs(degrees) + fields[Minutes]->Value() / 60 + fields[Seconds]->Value() / 3600;
    // The two signs cancel out: -10 under north gives -10, while -10 under south gives 10. Unlike
    // a comparison with 0, signbit also tells a negative zero from zero, which matters for angles
    // such as -0° 30'.
    return std::signbit(degrees) != (hemisphere.currentIndex() == NegativeItem) ? -size : size;
}

QString LatitudeName() {
    return Translate("Location.LatitudeName", "Latitude");
}

QString LongitudeName() {
    return Translate("Location.LongitudeName", "Longitude");
}

}  // namespace

TDMSEdit::TDMSEdit(QWidget* parent) : QWidget(parent) {
    QGridLayout& grid = MakeGrid(this);
    headings_ = AddHeadings(grid, 0);
    fields_ = AddFields(grid, 1, 0, {});
    hemisphereCombo_ = Make<QComboBox>(this, "NSEWCombo");
    hemisphereCombo_->hide();
    // The headings and fields already take up columns 0 to 2, so columnCount() puts the list in
    // column 3. It stays hidden until SetNSEW names a pair of hemispheres.
    grid.addWidget(hemisphereCombo_, 1, grid.columnCount());
    SetDMSLabel(false);
    setFocusProxy(fields_[Degrees]);

    for (TCvnFloatEdit* field : fields_) connect(field, &TNumberEdit::OnChange, this, &TDMSEdit::OnChange);
    connect(hemisphereCombo_, &QComboBox::currentIndexChanged, this, &TDMSEdit::OnChange);
}

double TDMSEdit::GetValue() const {
    // ReadAngle would count an empty field as 0; this loop refuses it first. No row name is passed
    // on, so no range is checked.
    for (const TCvnFloatEdit* field : fields_) RequireNumber(*field);
    return ReadAngle(fields_, *hemisphereCombo_);
}

void TDMSEdit::SetValue(double degrees) {
    value_ = degrees;
    {
        // The fields and the list forward their changes to OnChange. The inner scope ends the
        // blocking before the emit below, which would otherwise be lost too.
        const QSignalBlocker quiet(this);
        SelectHemisphere(*hemisphereCombo_, hemispheres_, value_);
        ShowSize(fields_, value_);
    }
    emit OnChange();
}

void TDMSEdit::SetNSEW(TDMS_NSEW hemispheres) {
    // Refilling the list moves its index, which would be passed on as a change. Unlike SetValue,
    // this setter emits nothing.
    const QSignalBlocker quiet(this);
    hemispheres_ = hemispheres;
    hemisphereCombo_->clear();
    hemisphereCombo_->addItems(HemisphereNames(hemispheres));
    // The choice follows the last angle given to SetValue, since refilling has lost the earlier
    // selection.
    hemisphereCombo_->setCurrentIndex(value_ >= 0 ? PositiveItem : NegativeItem);
    hemisphereCombo_->setVisible(hemispheres != TDMS_NSEW::None);
}

void TDMSEdit::SetDMSLabel(bool shown) {
    for (QLabel* heading : headings_) heading->setVisible(shown);
}

TLatLongEdit::TLatLongEdit(QWidget* parent) : QWidget(parent) {
    QGridLayout& grid = MakeGrid(this);
    // Column 0 is left for the row captions. The headings must come before the rows, because
    // AddRow places itself at the grid's next free line: 1 for latitude, then 2 for longitude.
    AddHeadings(grid, 1);
    latitude_ = AddRow(grid, TDMS_NSEW::NorthSouth);
    longitude_ = AddRow(grid, TDMS_NSEW::EastWest);
    setFocusProxy(latitude_.Fields[Degrees]);
}

TLatLongEdit::TRow TLatLongEdit::AddRow(QGridLayout& grid, TDMS_NSEW hemispheres) {
    const bool isLatitude = hemispheres == TDMS_NSEW::NorthSouth;
    const QString name = isLatitude ? "Lat" : "Long";
    const int line = grid.rowCount();
    const QString caption = isLatitude ? Translate("G02410", "Lat:") : Translate("G02420", "Long:");
    grid.addWidget(Make<QLabel>(this, name + "Label", caption), line, 0);

    const TRow row{AddFields(grid, line, 1, name), Make<QComboBox>(this, isLatitude ? "NSCombo" : "EWCombo")};
    for (TCvnFloatEdit* field : row.Fields) {
        // Applies to all three fields at first; the degrees get their own limits after the loop.
        field->SetRange(0, 60);
        // The menu of the panel, which copies and pastes the whole position, stands in for the field's.
        field->setContextMenuPolicy(Qt::NoContextMenu);
        connect(field, &TNumberEdit::OnChange, this, &TLatLongEdit::FieldChanged);
    }
    // The minus sign of the degrees stands for the other hemisphere.
    const double degreeLimit = isLatitude ? 90 : 180;
    row.Fields[Degrees]->SetRange(-degreeLimit, degreeLimit);
    row.Hemisphere->addItems(HemisphereNames(hemispheres));
    grid.addWidget(row.Hemisphere, line, 1 + std::ssize(row.Fields));
    // Connected after the list is filled, so that filling it does not count as an edit.
    connect(row.Hemisphere, &QComboBox::currentIndexChanged, this, &TLatLongEdit::FieldChanged);
    return row;
}

TLatLong TLatLongEdit::GetPosition() const {
    // Going through the fields would round the position to the digits shown and convert it between
    // datums twice.
    if (unedited_) return *unedited_;
    const TLatLong typed{ReadAngle(latitude_.Fields, *latitude_.Hemisphere, LatitudeName()),
                         ReadAngle(longitude_.Fields, *longitude_.Hemisphere, LongitudeName())};
    // Fields that are each in range can still add up to too much: 90 degrees and 30 minutes of
    // latitude make 90.5.
    if (!IsValidLatLong(typed)) {
        throw ECorvane(Translate("Location.OutOfRange", "A latitude ends at 90° and a longitude at 180°."));
    }
    return ShownDatum().ToWGS84(typed);
}

bool TLatLongEdit::ShowsNoPlace() const {
    // Both branches compare without a datum conversion. In the fields, 0 under west reads as a
    // negative zero, which still equals 0.
    if (unedited_) return *unedited_ == TLatLong{};
    try {
        return ReadAngle(latitude_.Fields, *latitude_.Hemisphere) == 0 &&
               ReadAngle(longitude_.Fields, *longitude_.Hemisphere) == 0;
    } catch (const ECorvane&) {
        // A text that is no number is something the user typed, so the fields do not count as
        // untouched.
        return false;
    }
}

void TLatLongEdit::SetPosition(const TLatLong& position) {
    const auto location = WrapLocation(position);
    // The datum shift can carry a point over the edge of the range, so the result is wrapped
    // again; if that fails, the unshifted location is shown. A position that cannot be wrapped at
    // all shows as zeros.
    ShowInFields(location ? WrapLocation(ShownDatum().FromWGS84(*location)).value_or(*location) : TLatLong{});
    // Must follow ShowInFields: the blocker there silences this widget but not its fields, whose
    // signals still reach FieldChanged and clear this value.
    unedited_ = location;
    emit OnChange();
}

QString TLatLongEdit::GetPositionText() const {
    static const std::array<QString, 3> marks{"° ", "' ", "\" "};
    // Trailing parts that are 0 in both rows are left out, though degrees always stay. With 10,
    // 30, 0 north and 20, 0, 0 east the text is 10° 30' N 20° 0' E.
    int last = Seconds;
    while (last > Degrees && latitude_.Fields[last]->Value() == 0 && longitude_.Fields[last]->Value() == 0) --last;

    const auto rowText = [&](const TRow& row, const char* positive, const char* negative) {
        QString text;
        bool other = row.Hemisphere->currentIndex() == NegativeItem;
        for (int part = Degrees; part <= last; ++part) {
            QString number = row.Fields[part]->text().trimmed();
            // The text names the hemisphere that a minus sign before the degrees stands for.
            if (part == Degrees && number.startsWith('-')) {
                number.remove(0, 1);
                other = !other;
            }
            // The digits are copied as typed, in the shown datum and without a range check. The
            // locale's decimal sign becomes a point, so the text does not depend on the language.
            text += (number.isEmpty() ? "0" : number.replace(QLocale().decimalPoint(), ".")) + marks[part];
        }
        return text + (other ? negative : positive);
    };
    return rowText(latitude_, "N ", "S ") + rowText(longitude_, "E", "W");
}

void TLatLongEdit::SetPositionText(const QString& text) {
    const TLatLong pasted = ParseLocationText(text);
    // Checked before any field is written, so a refused text leaves the widget as it was.
    if (!IsValidLatLong(pasted)) throw ECorvane("Invalid location text");
    ShowInFields(pasted);
    // ShowInFields keeps OnChange quiet, so the change is announced here. The pasted numbers count
    // as typed in the shown datum, and GetPosition converts them later.
    FieldChanged();
}

void TLatLongEdit::ShowInFields(const TLatLong& shown) {
    const QSignalBlocker quiet(this);
    ShowSize(latitude_.Fields, shown.Latitude);
    ShowSize(longitude_.Fields, shown.Longitude);
    SelectHemisphere(*latitude_.Hemisphere, TDMS_NSEW::NorthSouth, shown.Latitude);
    SelectHemisphere(*longitude_.Hemisphere, TDMS_NSEW::EastWest, shown.Longitude);
}

// Runs for changes made by code as well as by the user, so setters have to restore their state
// afterwards.
void TLatLongEdit::FieldChanged() {
    unedited_.reset();
    emit OnChange();
}
