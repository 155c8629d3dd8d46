/*
 * Builds the preferences as groups of controls in two columns, one helper filling the form of each
 * group. The controls take their start values from the settings while the dialog is built, and
 * queue their store steps with OnOk, which Apply later runs in the order they were queued. The
 * position group is more entangled: its two format boxes decide whether the datum box is enabled,
 * one of their entries opens a second dialog, and StoreGrids writes the related choices together.
 * Where the profile or the installed apps rule out the handheld switches or the outline row,
 * neither the control nor its store step is made.
 */
#include "app/ui/preferences_dialog.h"

#include <QButtonGroup>
#include <QRadioButton>

#include "app/ui/recent_choice_box.h"
#include "core/companions.h"
#include "core/profile/app_profile.h"
#include "core/profile/handheld_settings.h"
#include "core/translate.h"
#include "core/ui/color_button.h"
#include "core/ui/line_width_box.h"
#include "core/units/display_settings.h"
#include "geodesy/datums/datum_registry.h"
#include "geodesy/datums/display_datums.h"
#include "geodesy/projections/user_grid.h"
#include "geodesy/text/display_grid.h"
#include "geodesy/ui/datum_combo_box.h"
#include "geodesy/ui/select_user_grid_dialog.h"
#include "mapview/display_settings.h"
#include "mapview/grid/grid_system.h"

namespace {

/// In the list of grid lines: whatever the location format is.
constexpr int SameAsLocation = 65535;

// The combo boxes carry a grid as the int in their item data, and StoreGrids casts it back.
constexpr int CodeOf(DisplayGrid grid) {
    return static_cast<int>(grid);
}

/// Latitude and longitude, the named grids by name, then the user's own.
std::vector<TRecentChoiceBox::TChoice> LocationFormats() {
    std::vector<TRecentChoiceBox::TChoice> choices;
    for (const auto& [grid, name] : DisplayGridNames()) choices.push_back({Translate(name), CodeOf(grid)});
    // False sorts before true, so the key puts LatLong first, then the named grids by caption
    // without regard to case, then UtmUser, and User last. For example, LatLong gives (false,
    // false, false), UtmUser (true, false, true) and User (true, true, false). The captions are
    // translated before the sort, so the order follows the user's language.
    std::ranges::sort(choices, {}, [](const auto& choice) {
        return std::tuple(choice.Code != CodeOf(DisplayGrid::LatLong), choice.Code == CodeOf(DisplayGrid::User),
                          choice.Code == CodeOf(DisplayGrid::UtmUser), choice.Text.toCaseFolded());
    });
    return choices;
}

std::vector<TRecentChoiceBox::TChoice> GridLineFormats() {
    auto choices = LocationFormats();
    // Grid lines are not offered for these two directly. They can still be reached through the
    // first entry, when the location format is one of them.
    std::erase_if(choices, [](const auto& choice) {
        return choice.Code == CodeOf(DisplayGrid::Mgrs) || choice.Code == CodeOf(DisplayGrid::User);
    });
    // Goes in after the sort, so it stays on top whatever its caption is. Its code must differ
    // from that of each DisplayGrid, since StoreGrids tells it apart by the code alone.
    choices.insert(choices.begin(), {Translate("G03090", "Location Format"), SameAsLocation});
    return choices;
}

}  // namespace

TCvnPrefsDlg::TCvnPrefsDlg(QWidget* parent)
    : TSettingsDialog(parent, "CvnPrefsDlg", Translate("G03035", "Preferences"), 110) {
    AddUnits(AddGroup(Column::Left, Translate("Preferences.Units", "Units")));
    AddGrids(AddGroup(Column::Left, Translate("Preferences.Positions", "Positions")));
    AddCourses(AddGroup(Column::Right, Translate("G03180", "Magnetic Variation")));
    AddMaps(AddGroup(Column::Right, Translate("G03304", "Maps")));
    // Repeats the three conditions of AddHandhelds, so that the group is not shown empty. A
    // further handheld switch needs its condition in both places.
    const bool hasHandheld = IsPocketPcAppInstalled() || IsPalmAppInstalled() || GetAppProfile().ShowPathAway;
    if (GetAppProfile().GpsEnabled && hasHandheld) AddHandhelds(AddGroup(Column::Right, Translate("Pref01000", "PDA")));
}

void TCvnPrefsDlg::AddUnits(QFormLayout& form) {
    form.addRow(Translate("Pref02010", "Distance / Speed:"),
                MakeChoice("UnitsComboBox", DistanceUnits,
                           {{Translate("G03110", "Metric"), TUnitSystem::Metric},
                            {Translate("G03120", "Statute"), TUnitSystem::Statute},
                            {Translate("G03130", "Nautical"), TUnitSystem::Nautical}}));
    form.addRow(
        Translate("Pref02020", "Latitude / Longitude:"),
        MakeChoice("LLFormatComboBox", LatLongFormat,
                   {{Translate("G03150", "Degrees"), TLatLongFormat::Degrees},
                    {Translate("G03160", "Degrees, Minutes"), TLatLongFormat::DegreesMinutes},
                    {Translate("G03170", "Degrees, Minutes, Seconds"), TLatLongFormat::DegreesMinutesSeconds}}));
    // The depth unit is reached through a pair of functions, not a setting object, so this uses
    // the overload with a start value and a store function. The type has to be named because it
    // cannot be deduced from a plain function passed as a std::function.
    form.addRow(Translate("Pref02030", "Altitude / Depth:"),
                MakeChoice<TDepthUnits>("AltitudeDepthComboBox",
                                        {{Translate("G00361", "metres"), TDepthUnits::Metres},
                                         {Translate("G00375", "feet"), TDepthUnits::Feet}},
                                        GetDepthUnits(), SetDepthUnits));
}

void TCvnPrefsDlg::AddGrids(QFormLayout& form) {
    location_ = Make<TRecentChoiceBox>(this, "LocationComboBox", "Recent Location Format", LocationFormats());
    location_->SetCode(CodeOf(LocationGrid.Get()));
    form.addRow(Translate("G03290", "Location Format:"), location_);
    gridLines_ = Make<TRecentChoiceBox>(this, "GridComboBox", "Recent Grid Lines", GridLineFormats());
    // The flag goes before the stored grid. While the lines follow the location, ChosenLinesGrid
    // may hold a grid that this list lacks, such as Mgrs.
    gridLines_->SetCode(GridFollowsLocation.Get() ? SameAsLocation : CodeOf(ChosenLinesGrid.Get()));
    form.addRow(Translate("G03300", "Grid Lines:"), gridLines_);
    // The setting is a bool shown as two choices: MakeChoice keeps true as 1 and false as 0 in the
    // item data.
    form.addRow(Translate("G03260", "Display Datum:"),
                MakeChoice("DatumComboBox", Wgs84Display,
                           {{Translate("G03270", "WGS 1984"), true}, {Translate("G03280", "Map Datum"), false}}));
    utmDatum_ = Make<TDatumComboBox>(this, "UTMDatumComboBox");
    if (const TDatum* datum = UserUtmDatum()) utmDatum_->SetDatum(*datum);
    // Read back from the box, not from UserUtmDatum, which may be null. The name is then that of
    // the datum the box shows by itself, and StoreGrids can still tell whether the user changed
    // it.
    shownUtmDatum_ = utmDatum_->Datum().Name;
    form.addRow(Translate("G09700", "User UTM Datum:"), utmDatum_);

    // The activated signal comes only from a choice by the user, so SetCode never opens the grid
    // chooser. The box connected its own Choose to this signal first, so by the time this slot
    // runs the list has been refilled with the chosen entry as the current one.
    connect(location_, &QComboBox::activated, this, &TCvnPrefsDlg::LocationFormatChosen);
    // Unlike activated, currentIndexChanged also reports changes made by code, so the datum box
    // follows when LocationFormatChosen puts the old format back.
    for (QComboBox* box : {location_, gridLines_}) {
        connect(box, &QComboBox::currentIndexChanged, this, &TCvnPrefsDlg::EnableUtmDatum);
    }
    // The codes were set before the signals were connected, so the first state has to be worked
    // out here.
    EnableUtmDatum();
    OnOk([this] { StoreGrids(); });
}

void TCvnPrefsDlg::LocationFormatChosen() {
    // LocationGrid still holds the stored format while the dialog is open, since StoreGrids writes
    // it only on OK. That makes it the value to go back to.
    if (location_->Code() != CodeOf(DisplayGrid::User)) return;
    // The chooser makes its grid the default on its own OK; without any, the location format stays as it was.
    if (!TCvnSelectUserGridDialog(this).Execute() && !DefaultUserGrid()) location_->SetCode(CodeOf(LocationGrid.Get()));
}

void TCvnPrefsDlg::EnableUtmDatum() {
    constexpr int UtmUser = CodeOf(DisplayGrid::UtmUser);
    // One datum serves both lists, so it is enough that either of them shows the user's UTM grid.
    utmDatum_->setEnabled(location_->Code() == UtmUser || gridLines_->Code() == UtmUser);
}

void TCvnPrefsDlg::StoreGrids() {
    LocationGrid.Set(static_cast<DisplayGrid>(location_->Code()));
    const bool follows = gridLines_->Code() == SameAsLocation;
    GridFollowsLocation.Set(follows);
    // When the lines follow the location, the location's grid is stored here too, so this setting
    // never receives SameAsLocation, which is no DisplayGrid.
    ChosenLinesGrid.Set(static_cast<DisplayGrid>(follows ? location_->Code() : gridLines_->Code()));
    // An enabled box is stored even when unchanged, so a datum that was merely shown by default
    // becomes the user's own once a UTM grid uses it. A disabled and unchanged box writes nothing.
    if (utmDatum_->isEnabled() || utmDatum_->Datum().Name != shownUtmDatum_) SetUserUtmDatum(&utmDatum_->Datum());
}

void TCvnPrefsDlg::AddCourses(QFormLayout& form) {
    form.addRow(Translate("G03230", "Course Display:"),
                MakeChoice("CourseFmtComboBox", MagneticBearings,
                           {{Translate("G03241", "TRUE"), false}, {Translate("G03250", "Magnetic"), true}}));
    auto* modes = new QButtonGroup(this);
    const auto makeMode = [&](const char* name, const QString& caption, TVariationMode mode) {
        auto* button = Make<QRadioButton>(this, name, caption);
        modes->addButton(button, static_cast<int>(mode));
        // The first button starts checked, and a later one that matches the setting takes the
        // check from it, as the group is exclusive. With Fixed stored, Automatic is checked first
        // and then gives way to Other. With FromGps stored but GPS disabled, no later button
        // matches and Automatic stays, so checkedId always names a real mode.
        button->setChecked(modes->buttons().size() == 1 || mode == VariationMode.Get());
        return button;
    };
    form.addRow(makeMode("MV_AUTO_RB", Translate("G03200", "Automatic"), TVariationMode::Automatic));
    if (GetAppProfile().GpsEnabled) {
        form.addRow(makeMode("MV_GPS_RB", Translate("G03210", "From GPS"), TVariationMode::FromGps));
    }
    auto* other = makeMode("MV_Override_RB", Translate("G03220", "Other"), TVariationMode::Fixed);
    auto* variation = Make<QDoubleSpinBox>(this, "MagVarEdit");
    // Must come before setValue: a spin box starts with the range 0 to 99.99 and would turn a
    // stored -12.5 into 0.
    variation->setRange(-180, 180);
    variation->setSuffix("°");
    variation->setToolTip(Translate("Preferences.VariationSign", "East is positive, west negative"));
    variation->setValue(UserVariation.Get());
    // The toggled signal reports only later changes, so the first state is set by hand.
    variation->setEnabled(other->isChecked());
    connect(other, &QRadioButton::toggled, variation, &QWidget::setEnabled);
    form.addRow(other, variation);
    OnOk([=] {
        VariationMode.Set(static_cast<TVariationMode>(modes->checkedId()));
        // A variation typed before switching to another mode is dropped, and the stored one stays
        // for the next time.
        if (other->isChecked()) UserVariation.Set(variation->value());
    });
}

void TCvnPrefsDlg::AddMaps(QFormLayout& form) {
    form.addRow(MakeSwitch("RestoreMapCheckBox", Translate("G03305", "Restore last map on startup"), RestoreLastMap));
    // Leaves before the store step is queued, so OK does not touch the outline's width and color.
    if (GetAppProfile().HideMapOutlines) return;
    auto* width = Make<TLineWidthBox>(this, "OutlineWidthComboBox", 1, 8);
    auto* color = Make<TColorButton>(this, "OutlineColorButton");
    connect(color, &TColorButton::ColorChanged, width, &TLineWidthBox::SetColor);
    width->SetLineWidth(MapOutlineWidth.Get());
    color->SetColor(MapOutlineColor.Get());
    auto* row = new QHBoxLayout;
    form.addRow(Translate("G03306", "Outline Display:"), row);
    row->addWidget(width, 1);
    row->addWidget(color);
    OnOk([=] {
        MapOutlineWidth.Set(width->LineWidth());
        MapOutlineColor.Set(color->Color());
    });
}

void TCvnPrefsDlg::AddHandhelds(QFormLayout& form) {
    if (IsPocketPcAppInstalled()) {
        form.addRow(MakeSwitch("CvnWMCheckBox", Translate("Pref01010", "Corvane Windows Mobile Edition"),
                               WindowsMobileSupport));
    }
    if (IsPalmAppInstalled()) {
        form.addRow(MakeSwitch("CvnPalmCheckBox", Translate("Pref01020", "Corvane Palm Edition"), PalmSupport));
    }
    if (GetAppProfile().ShowPathAway) {
        form.addRow(MakeSwitch("PathAwayWMCheckBox", Translate("Pref01030", "PathAway"), PathAwaySupport));
    }
}
