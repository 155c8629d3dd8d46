/*
 * Builds the form for a forecast request and turns its figures into a link for the mail program.
 * Choosing a type resets the spacing and the times and refills the regions, while choosing a
 * region overwrites the four edges, which can still be edited by hand. `Apply` reads the edges and
 * not the region, so the request asks for the area that the boxes show.
 */
#include "marine/grib/ui/grib_request_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include "core/ui/help_button.h"
#include "gps/ui/controls.h"
#include "marine/grib/grib_settings.h"
#include "platform/launch.h"
#include "platform/numbers.h"

namespace {

constexpr int HelpContext = 3140;

// The order matters, because the spin box rounds its range and value to the decimals in force and
// clamps the value to the range. A step of zero marks a fixed figure: it is shown but cannot be
// edited.
void SetUp(QDoubleSpinBox& edit, const TRequestRange& range, int decimals) {
    edit.setDecimals(decimals);
    edit.setRange(range.Minimum, range.Maximum);
    edit.setSingleStep(range.Step);
    edit.setValue(range.Usual);
    edit.setEnabled(range.Step > 0);
}

}  // namespace

// The box holds no sign, so the hemisphere supplies it: 30 beside the second entry, South or West,
// gives -30.
int TGribRequestDlg::TEdge::Value() const {
    return Hemisphere->currentIndex() == 0 ? Degrees->value() : -Degrees->value();
}

// The sign comes separately because a zero cannot carry one: `ShowArea` shows a western edge of 0
// as 0 West.
void TGribRequestDlg::TEdge::SetValue(int degrees, bool negative) const {
    Degrees->setValue(std::abs(degrees));
    Hemisphere->setCurrentIndex(negative ? 1 : 0);
}

// The area is rounded outwards so that whole degrees still cover it: 50.3 to 51.2 North becomes 50
// to 52.
TGribRequestDlg::TGribRequestDlg(QWidget* parent, const TLatLongBox& area)
    : TDialog(parent, "GribRequestDlg", Translate("Grib03070", "GRIB Request Options")),
      selected_{Floor(area.South), Ceil(area.North), Floor(area.West), Ceil(area.East)},
      type_(Make<QComboBox>(this, "TypeComboBox")),
      region_(Make<QComboBox>(this, "AvailableAreaComboBox")),
      spacing_(Make<QDoubleSpinBox>(this, "SpacingSpinEdit")),
      every_(Make<QDoubleSpinBox>(this, "EverySpinEdit")),
      days_(Make<QDoubleSpinBox>(this, "DaysSpinEdit")),
      address_(Make<QLineEdit>(this, "AddressEdit", GribRequestAddress.Get())) {
    // Filled before the signal is connected, so adding the first type does not yet call
    // `ShowType`; the constructor calls it at its end. The entries keep the order of
    // `GribRequestTypes`, which `Type` relies on.
    for (const TGribRequestType& type : GribRequestTypes()) type_->addItem(Translate(type.Caption));
    AddForm(Translate("Grib.Type", "Type"))->addRow(type_);
    AddForm(Translate("Grib03200", "Available Regions"))->addRow(region_);

    QFormLayout& edges = *AddForm(Translate("Grib03080", "Area"));
    north_ = AddEdge(edges, "North", Translate("Grib03090", "North:"), true);
    south_ = AddEdge(edges, "South", Translate("Grib03100", "South:"), true);
    west_ = AddEdge(edges, "West", Translate("Grib03110", "West:"), false);
    east_ = AddEdge(edges, "East", Translate("Grib03120", "East:"), false);
    spacing_->setSuffix(' ' + Translate("Grib03140", "Degree(s)"));
    edges.addRow(Translate("Grib03130", "Spacing"), spacing_);

    QFormLayout& times = *AddForm(Translate("Grib03150", "Time"));
    every_->setSuffix(' ' + Translate("Grib03170", "Hours"));
    days_->setSuffix(' ' + Translate("Grib03190", "Days"));
    times.addRow(Translate("Grib03160", "Every"), every_);
    times.addRow(Translate("Grib03180", "For"), days_);
    AddForm()->addRow(Translate("Grib.SendTo", "Send to:"), address_);
    AddHelpButton(*this, HelpContext);
    // The dialog follows its size hint, so it shrinks and grows as `ShowType` hides and shows
    // groups.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(type_, &QComboBox::currentIndexChanged, this, &TGribRequestDlg::ShowType);
    connect(region_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The entry after the last region stands for the area the dialog was opened with.
        ShowArea(index < std::ssize(Type().Regions) ? Type().Regions[index].Area : selected_);
    });
    ShowArea(selected_);
    ShowType();
}

TGribRequestDlg::TEdge TGribRequestDlg::AddEdge(QFormLayout& form, const QString& name, const QString& caption,
                                                bool isLatitude) {
    const TEdge edge{Make<QSpinBox>(this, name + "Edit"), Make<QComboBox>(this, name + "Combo")};
    // The minimum stays at the spin box's default of 0, which leaves the sign to the hemisphere.
    edge.Degrees->setMaximum(isLatitude ? 90 : 180);
    edge.Degrees->setSuffix("°");
    edge.Hemisphere->addItems(isLatitude
                                  ? QStringList{Translate("Grib.North", "North"), Translate("Grib.South", "South")}
                                  : QStringList{Translate("Grib.East", "East"), Translate("Grib.West", "West")});
    form.addRow(caption, RowOf({edge.Degrees, edge.Hemisphere}));
    return edge;
}

const TGribRequestType& TGribRequestDlg::Type() const {
    return GribRequestTypes()[type_->currentIndex()];
}

void TGribRequestDlg::ShowType() {
    const TGribRequestType& type = Type();
    SetUp(*spacing_, type.Spacing, type.SpacingDecimals);
    SetUp(*every_, type.Every, 0);
    SetUp(*days_, type.Days, 0);
    // Hides the hours and the days together. The hidden boxes keep their values, and `Apply` still
    // passes them on.
    every_->parentWidget()->setVisible(type.HasTimes());

    // Clearing the list would emit index -1, which the handler would take for the number of a
    // region.
    const QSignalBlocker quiet(region_);
    region_->clear();
    for (const TRequestRegion& region : type.Regions) region_->addItem(Translate(region.Caption));
    region_->addItem(Translate("Grib03350", "Selected Area.Could be out of covarage"));
    region_->setCurrentIndex(region_->count() - 1);
    region_->parentWidget()->setVisible(!type.Regions.empty());
}

void TGribRequestDlg::ShowArea(const TRequestArea& area) {
    north_.SetValue(area.North, area.North < 0);
    south_.SetValue(area.South, area.South < 0);
    west_.SetValue(area.West, area.West <= 0);
    east_.SetValue(area.East, area.East <= 0);
}

void TGribRequestDlg::Apply() {
    const QString address = address_->text().trimmed();
    const QUrl link =
        GribRequestLink(address, GribRequestBody(Type(), {south_.Value(), north_.Value(), west_.Value(), east_.Value()},
                                                 spacing_->value(), Round(every_->value()), Round(days_->value())));
    // Stored before the mail program is tried, so the address is kept even if that fails.
    GribRequestAddress.Set(address);
    if (!OpenAddress(link)) throw ECorvane(Translate("Grib.NoMailProgram", "The mail program could not be started."));
}
