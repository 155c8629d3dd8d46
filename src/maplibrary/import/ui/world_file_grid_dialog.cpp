/*
 * Asks for the grid, zone, datum and scale of a world file and makes a projection of them.
 * AskWorldFileGrid fills the form from the current answer, shows it and returns the new answer, or
 * nothing if the form was not accepted. GridChosen is the centre: it fits the zone controls to the
 * selected grid and takes over that grid's default datum. Code that selects a grid while another
 * datum has to stand therefore blocks the combo's signals or sets the datum afterwards. Apply
 * reads the controls back on OK.
 */
#include "maplibrary/import/ui/world_file_grid_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <array>

#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "geodesy/projections/user_grid.h"
#include "geodesy/ui/datum_dialog.h"

namespace {

constexpr int HelpContext = 1180;
constexpr int MostZone = 60;
constexpr int MostScale = 100'000'000;

}  // namespace

TTFWInfoForm::TTFWInfoForm(QWidget* parent) : TDialog(parent, "TFWInfoForm", Translate("G06320", "TIFF / TFW Grid")) {
    QFormLayout* form = AddForm();
    projectionCombo_ = Make<QComboBox>(this, "ProjectionComboBox");
    projectionCombo_->setMaxVisibleItems(12);
    for (const TWorldFileGrid& grid : WorldFileGrids()) projectionCombo_->addItem(Translate(grid.Caption), grid.Code);
    // The user grids share one code, so they are told apart by name.
    for (const TUserGrid& grid : UserGridList().Grids()) projectionCombo_->addItem(grid.Name, UserGridCode);
    form->addRow(Translate("G06330", "Map Grid:"), projectionCombo_);

    zoneSpin_ = Make<QSpinBox>(this, "ZoneSpinEdit");
    zoneSpin_->setRange(1, MostZone);
    nsCombo_ = Make<QComboBox>(this, "NSComboBox");
    nsCombo_->addItems({Translate("G00010", "North"), Translate("G00020", "South")});
    // No hemisphere yet: GridChosen picks North if none is set when a grid needs one.
    nsCombo_->setCurrentIndex(-1);
    frenchZoneCombo_ = Make<QComboBox>(this, "FrenchZoneComboBox");
    frenchZoneCombo_->addItems({Translate("G01433", "I"), Translate("G01434", "II"), Translate("G01435", "III"),
                                Translate("G01436", "IV"), Translate("G01437", "II \u00E9tendu")});
    auto* zoneRow = new QHBoxLayout;
    zoneRow->addWidget(zoneSpin_);
    zoneRow->addWidget(nsCombo_);
    zoneRow->addWidget(frenchZoneCombo_);
    zoneRow->addStretch();
    form->addRow(Translate("G05840", "Zone:"), zoneRow);

    datumLabel_ = Make<QLabel>(this, "DatumLabel");
    auto* datumButton =
        MakeButton(this, "DatumButton", Translate("Tfw.Datum", "Datum..."), [this] { ChooseDatumClicked(); });
    auto* datumRow = new QHBoxLayout;
    datumRow->addWidget(datumLabel_, 1);
    datumRow->addWidget(datumButton);
    form->addRow(Translate("G06340", "Datum:"), datumRow);

    scaleCheck_ = Make<QCheckBox>(this, "ScaleCheckBox", Translate("G06550", "Scale:"));
    scaleEdit_ = Make<QSpinBox>(this, "ScaleEdit");
    scaleEdit_->setRange(0, MostScale);
    scaleEdit_->setPrefix("1: ");
    scaleEdit_->setEnabled(false);
    form->addRow(scaleCheck_, scaleEdit_);

    globalCheck_ = Make<QCheckBox>(this, "GlobalCheckBox",
                                   Translate("G06350", "Use this grid and datum for all maps in directory"));
    globalCheck_->setChecked(true);
    Body()->addWidget(globalCheck_);

    auto* help = Buttons()->addButton(Translate("G00140", "&Help..."), QDialogButtonBox::HelpRole);
    help->setObjectName("HelpButton");
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(HelpContext); });
    SetHelpContext(*this, HelpContext);
    connect(scaleCheck_, &QCheckBox::toggled, scaleEdit_, &QSpinBox::setEnabled);
    // Connected only now: the first item added had already made itself current, and GridChosen
    // needs the controls made in between. The direct call below makes up for the missed signal.
    connect(projectionCombo_, &QComboBox::currentIndexChanged, this, [this] { GridChosen(); });
    SetProjection(nullptr);
    GridChosen();
    // The first grid's own datum only comes with choosing it; a fresh dialog starts on WGS84.
    datum_ = TDatum();
    ShowDatum();
    ShowDatum();
}

void TTFWInfoForm::SetProjection(const TProjection* projection) {
    if (!projection) {
        projection_.reset();
        return;
    }
    // A copy, so the form does not depend on the caller's object.
    projection_ = std::make_shared<TProjection>(*projection);
    const int code = WorldFileGridOf(*projection);
    // Blocked, then called by hand: GridChosen runs once, even when the index does not change.
    const QSignalBlocker quiet(projectionCombo_);
    // A code missing from the combo gives -1, which falls back to the first grid.
    projectionCombo_->setCurrentIndex(std::max(0, projectionCombo_->findData(code)));
    GridChosen();
    // Set after GridChosen, which may pick a hemisphere of its own.
    SetZone(projection->Params().Zone, projection->Params().South);
    if (code == 19) SetFrenchZone(projection->Params().Zone);
}

void TTFWInfoForm::SetDatum(const TDatum* datum) {
    datum_ = datum ? *datum : TDatum();
    ShowDatum();
}

void TTFWInfoForm::SetShowUseForAll(bool show) {
    globalCheck_->setVisible(show);
}

void TTFWInfoForm::SelectGrid(int code, const QString& userGrid) {
    for (int i = 0; i < projectionCombo_->count(); ++i) {
        if (projectionCombo_->itemData(i).toInt() == code &&
            (code != UserGridCode || projectionCombo_->itemText(i) == userGrid)) {
            projectionCombo_->setCurrentIndex(i);
            return;
        }
    }
}

void TTFWInfoForm::SetZone(int zone, bool south) {
    // Zone 0 leaves the number as it is, since the box starts at 1.
    if (zone >= 1) zoneSpin_->setValue(zone);
    nsCombo_->setCurrentIndex(south ? 1 : 0);
}

void TTFWInfoForm::SetFrenchZone(int zone) {
    // The zone is the index itself: 1 is "II", and with the five entries a zone of 7 becomes 4.
    frenchZoneCombo_->setCurrentIndex(std::clamp(zone, 0, frenchZoneCombo_->count() - 1));
}

void TTFWInfoForm::showEvent(QShowEvent* event) {
    ShowDatum();
    // The caller sets Scale after construction, so it is read when the form is shown.
    scaleEdit_->setValue(Scale);
    TDialog::showEvent(event);
}

int TTFWInfoForm::SelectedCode() const {
    return projectionCombo_->currentData().toInt();
}

void TTFWInfoForm::GridChosen() {
    const int code = SelectedCode();
    const TWorldFileGrid* grid = FindWorldFileGrid(code);
    // A code outside the table counts as having no zone: number and hemisphere stay visible but
    // disabled.
    const TGridZone zone = grid ? grid->Zone : TGridZone::None;
    frenchZoneCombo_->setVisible(zone == TGridZone::FrenchZone);
    zoneSpin_->setVisible(zone != TGridZone::FrenchZone);
    nsCombo_->setVisible(zone != TGridZone::FrenchZone);
    zoneSpin_->setEnabled(zone == TGridZone::Zone || zone == TGridZone::ZoneAndHemisphere);
    nsCombo_->setEnabled(zone == TGridZone::ZoneAndHemisphere);
    if (zone == TGridZone::ZoneAndHemisphere && nsCombo_->currentIndex() < 0) nsCombo_->setCurrentIndex(0);
    if (code == UserGridCode) {
        try {
            datum_ = FindUserGrid(projectionCombo_->currentText()).Datum();
        } catch (const ECorvane&) {
            // The grid went away: the datum stays.
        }
    } else if (grid) {
        // A grid without a default datum keeps the one in force.
        if (const auto datum = DefaultDatumOfGrid(*grid)) datum_ = *datum;
    }
    ShowDatum();
}

void TTFWInfoForm::ShowDatum() {
    datumLabel_->setText(datum_.GetName());
}

void TTFWInfoForm::ChooseDatumClicked() {
    // Without a choice both the grid and the datum stay.
    if (const TDatum* chosen = ChooseDatum(this, &datum_)) {
        datum_ = *chosen;
        SelectGridNamingDatum();
        ShowDatum();
    }
}

// Follows the datum to the grid that names it, among codes 4 and 5 alone. With 4 selected and a
// datum chosen that is the default of 5 but not of 4, the combo moves to 5; a datum that neither
// names moves nothing.
void TTFWInfoForm::SelectGridNamingDatum() {
    constexpr std::array utmCodes{4, 5};
    if (std::ranges::find(utmCodes, SelectedCode()) == utmCodes.end()) return;
    for (const int code : utmCodes) {
        const auto named = DefaultDatumOfGrid(*FindWorldFileGrid(code));
        if (!named || named->GetName() != datum_.GetName()) continue;
        // The zone and hemisphere stay, and so does the datum just chosen.
        const QSignalBlocker quiet(projectionCombo_);
        SelectGrid(code);
    }
}

void TTFWInfoForm::Apply() {
    // Thrown before anything is written, so UseForAll, Scale and projection_ keep their values.
    if (projectionCombo_->currentIndex() < 0) throw ECorvane(Translate("Tfw.NoGrid", "Please choose a grid."));
    UseForAll = globalCheck_->isChecked();
    Scale = scaleEdit_->value();
    const int code = SelectedCode();
    // Code 19 takes its zone from the French list, counted from 0 as in SetFrenchZone, so "III"
    // gives 2. Other codes take the number box, 1 to 60, even where it is disabled.
    const int zone = code == 19 ? frenchZoneCombo_->currentIndex() : zoneSpin_->value();
    projection_ = std::make_shared<TProjection>(
        MakeWorldFileProjection(code, zone, nsCombo_->currentIndex() == 1, datum_, projectionCombo_->currentText()));
}

std::optional<TGridAnswer> AskWorldFileGrid(QWidget* parent, const TGridAnswer& current, bool offerUseForAll) {
    TTFWInfoForm form(parent);
    form.SetShowUseForAll(offerUseForAll);
    form.SetProjection(current.Projection.get());
    // The datum comes after the projection: SetProjection runs GridChosen, which may put the
    // grid's default datum in its place.
    form.SetDatum(&current.Datum);
    form.Scale = current.Scale;
    if (!form.Execute()) return std::nullopt;
    return form.Answer();
}
