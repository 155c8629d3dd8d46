/*
 * Builds the options dialogs for tracks and for routes, filled from the stored settings and
 * written back on OK. The constructors add the sections from top to bottom and register closures
 * through OnApply that copy the fields into their settings; Apply checks the distances and then
 * runs the closures in that order. A limit with a tick box keeps tick and value in one number:
 * zero or more is on, below zero is off.
 */
#include "libraries/ui/line_options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QPushButton>
#include <QSpinBox>

#include "core/objects/route_point.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/color_button.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "geodesy/entry/measurement_edits.h"
#include "libraries/line_defaults.h"
#include "libraries/ui/line_style_edit.h"

namespace {

constexpr int TrackOptionsHelp = 830;
constexpr int RouteOptionsHelp = 935;
constexpr int LongestInterval = 816'400;
// Keeps the low seven bits, so a stored 0x82 reads as 2 and no stored number comes out negative.
constexpr int UnitsMask = 0x7F;

// The number to show for a stored limit: 25 stays 25, while a negative one goes through
// ToggledLimit and is held at zero or more, so that no distance field starts with a value Apply
// refuses.
template <class T>
T ShownLimit(T stored) {
    return stored < 0 ? std::max<T>(ToggledLimit(stored), 0) : stored;
}

// The counterpart of ShownLimit: an unticked limit is stored in its switched-off form instead of
// being dropped, and ShownLimit passes that form through ToggledLimit again.
template <class T>
T StoredLimit(T shown, bool on) {
    return on ? shown : ToggledLimit(shown);
}

}  // namespace

// Runs before the derived constructors, so the style section is on top and its store runs first.
// `style` is captured by reference and must outlive the dialog.
TLineOptionsDialog::TLineOptionsDialog(QWidget* parent, const QString& objectName, const QString& title,
                                       int helpContext, const TLineStyleSettings& style)
    : TDialog(parent, objectName, title, QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help) {
    connect(Buttons(), &QDialogButtonBox::helpRequested, this, [helpContext] { ShowHelp(helpContext); });
    SetHelpContext(*this, helpContext);
    auto* edit = Make<TLineStyleEdit>(this, "StyleEdit", style.Get());
    AddForm(Translate("LineOptions.Display", "Display"))->addRow(edit);
    OnApply([&style, edit] { style.Set(edit->Style()); });
}

// Nothing is stored until the check has passed, so a refused OK leaves the settings as they were.
// The fields of unticked limits are checked too, since MakeDistance lists them all.
void TLineOptionsDialog::Apply() {
    // Below zero, a limit would read back as switched off.
    if (std::ranges::any_of(distances_, [](const TCvnDistEdit* edit) { return edit->GetDistance() < 0; })) {
        throw ECorvane(Translate("LineOptions.NegativeDistance", "A distance cannot be negative."));
    }
    for (const auto& store : stores_) store();
}

void TLineOptionsDialog::AddSwitch(QFormLayout& form, const QString& objectName, const QString& caption,
                                   const TSetting<bool>& setting) {
    auto* box = Make<QCheckBox>(this, objectName, caption);
    box->setChecked(setting.Get());
    form.addRow(box);
    OnApply([&setting, box] { setting.Set(box->isChecked()); });
}

// Registers only the unit. The callers register the distance itself, because a limit with a tick
// box is stored differently from a plain distance.
TCvnDistEdit* TLineOptionsDialog::MakeDistance(const QString& objectName, const char* unitsName, double metres) {
    const TSetting<int> units{"Preferences", unitsName, static_cast<int>(TCvnDistanceUnits::Metres)};
    auto* edit = Make<TCvnDistEdit>(this, objectName);
    if (const auto stored = static_cast<TCvnDistanceUnits>(units.Get() & UnitsMask);
        stored < TCvnDistanceUnits::Unknown) {
        edit->SetUnits(stored);
    }
    edit->SetDistance(metres);
    distances_.push_back(edit);
    // `units` is a local, so the closure takes a copy; a reference would dangle by the time OK is
    // pressed.
    OnApply([units, edit] { units.Set(static_cast<int>(edit->GetUnits())); });
    return edit;
}

void TLineOptionsDialog::AddDistance(QFormLayout& form, const QString& objectName, const QString& label,
                                     const char* unitsName, const TSetting<double>& setting) {
    TCvnDistEdit* edit = MakeDistance(objectName, unitsName, setting.Get());
    form.addRow(label, edit);
    OnApply([&setting, edit] { setting.Set(edit->GetDistance()); });
}

TTrackSettingsDlg::TTrackSettingsDlg(QWidget* parent)
    : TLineOptionsDialog(parent, "TrackSettingsDlg", Translate("TrackOptions.Title", "Track Options"), TrackOptionsHelp,
                         TrackDefaults::Style) {
    if (GetAppProfile().GpsEnabled) AddRecording();
    AddDistance(*AddForm(Translate("TrackOptions.CrossTrackError", "Crosstrack Error")), "XTEEdit",
                Translate("TrackOptions.Maximum", "Maximum"), "Track XTE Units", TrackDefaults::CrossTrackError);
}

void TTrackSettingsDlg::AddRecording() {
    QFormLayout& form = *AddForm(Translate("TrackOptions.Recording", "Recording"));
    AddSwitch(form, "RecordCheckBox", Translate("TrackOptions.Enabled", "Enabled"), TrackDefaults::Record);

    const int interval = TrackDefaults::Interval.Get();
    auto* seconds = Make<QSpinBox>(this, "IntervalEdit");
    // Must precede setValue: a spin box starts with the range 0 to 99 and would cut an interval of
    // 300 to 99.
    seconds->setRange(0, LongestInterval);
    seconds->setSuffix(' ' + Translate("TrackOptions.Seconds", "Sec."));
    seconds->setValue(ShownLimit(interval));
    QCheckBox* on = AddLimit(form, Translate("TrackOptions.Interval", "Interval:"), *seconds, interval >= 0);
    OnApply([seconds, on] { TrackDefaults::Interval.Set(StoredLimit(seconds->value(), on->isChecked())); });

    AddDistanceLimit(form, "MinDistEdit", Translate("TrackOptions.MinDistance", "Min Dist.:"), "Track Min Dist Units",
                     TrackDefaults::MinDistance);
    AddDistanceLimit(form, "MaxDistEdit", Translate("TrackOptions.MaxDistance", "Max Dist.:"), "Track Max Dist Units",
                     TrackDefaults::MaxDistance);
}

// Puts a tick box in front of the field it enables. The box is named after the field,
// "MinDistEdit" giving "MinDistCheckBox", so a field name without "Edit" would leave both with the
// same name.
QCheckBox* TTrackSettingsDlg::AddLimit(QFormLayout& form, const QString& caption, QWidget& edit, bool on) {
    auto* box = Make<QCheckBox>(this, edit.objectName().replace("Edit", "CheckBox"), caption);
    box->setChecked(on);
    // Set directly, since the box got its state before the signal was connected.
    edit.setEnabled(on);
    connect(box, &QCheckBox::toggled, &edit, &QWidget::setEnabled);
    form.addRow(box, &edit);
    return box;
}

void TTrackSettingsDlg::AddDistanceLimit(QFormLayout& form, const QString& objectName, const QString& caption,
                                         const char* unitsName, const TSetting<double>& setting) {
    TCvnDistEdit* edit = MakeDistance(objectName, unitsName, ShownLimit(setting.Get()));
    QCheckBox* on = AddLimit(form, caption, *edit, setting.Get() >= 0);
    OnApply([&setting, edit, on] { setting.Set(StoredLimit(edit->GetDistance(), on->isChecked())); });
}

TRouteSettingsDlg::TRouteSettingsDlg(QWidget* parent)
    : TLineOptionsDialog(parent, "RouteSettingsDlg", Translate("RouteOptions.Title", "Route Options"), RouteOptionsHelp,
                         RouteDefaults::Style),
      font_(StringToFont(RouteDefaults::PointFont.Get())) {
    AddLabels();
    AddDistance(*AddForm(Translate("RouteOptions.CrossTrackError", "Drawing Crosstrack Error")), "XTEEdit",
                Translate("RouteOptions.Maximum", "Maximum:"), "Route Draw XTE Units", RouteDefaults::CrossTrackError);
    // Without GPS these sections register no stores either, so OK leaves their settings untouched.
    // The recording section of the track dialog works the same way.
    if (GetAppProfile().GpsEnabled) {
        AddDistance(*AddForm(Translate("RouteOptions.Navigation", "Navigation")), "ProximityEdit",
                    Translate("RouteOptions.Proximity", "Proximity:"), "Route Proximity Units",
                    RouteDefaults::Proximity);
        QFormLayout& arrival = *AddForm(Translate("RouteOptions.Arrival", "Arrival Notification"));
        AddSwitch(arrival, "VisibleCheckBox", Translate("F0300040", "Visible"), RouteDefaults::NotifyVisible);
        AddSwitch(arrival, "AudibleCheckBox", Translate("RouteOptions.Audible", "Audible"),
                  RouteDefaults::NotifyAudible);
    }
    AddEditing();
}

void TRouteSettingsDlg::AddLabels() {
    QFormLayout& form = *AddForm(Translate("RouteOptions.Labels", "Labels"));
    AddSwitch(form, "LabelCheckBox", Translate("RouteOptions.LabelPoints", "Label Route Points"),
              RouteDefaults::LabelPoints);
    auto* style = Make<QComboBox>(this, "LabelStyleComboBox");
    // In the order of the LabelBackground values, because the index is cast to that type when it
    // is stored.
    style->addItems({Translate("LineStyle.None", "None"), Translate("RouteOptions.Outline", "Outline"),
                     Translate("RouteOptions.Solid", "Solid")});
    // A stored number outside the list goes to the nearest end: with three entries, 7 selects
    // index 2.
    style->setCurrentIndex(std::clamp(static_cast<int>(RouteDefaults::LabelStyle.Get()), 0, style->count() - 1));
    auto* color = Make<TColorButton>(this, "BackgroundColorButton");
    color->SetColor(RouteDefaults::Background.Get());
    auto* row = new QHBoxLayout;
    form.addRow(Translate("RouteOptions.Background", "Background"), row);
    row->addWidget(style, 1);
    row->addWidget(color);
    row->addWidget(
        MakeButton(this, "FontButton", Translate("RouteOptions.Font", "Font ..."), [this] { ChooseFont(); }));
    // No widget holds the font. ChooseFont changes `font_`, and the setting follows only here.
    OnApply([this, style, color] {
        RouteDefaults::LabelStyle.Set(static_cast<RouteDefaults::LabelBackground>(style->currentIndex()));
        RouteDefaults::Background.Set(color->Color());
        RouteDefaults::PointFont.Set(FontToString(font_));
    });
}

// Cancelling leaves `font_` alone. Accepting replaces only its Font; whatever else it holds stays
// as read from the setting.
void TRouteSettingsDlg::ChooseFont() {
    QFontDialog dialog(font_.Font, this);
    dialog.setObjectName("FontDialog");
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec()) font_.Font = dialog.selectedFont();
}

// Each entry carries its MoveWaypoints value as data, so, unlike the label styles, the entries may
// stand in any order.
void TRouteSettingsDlg::AddEditing() {
    auto* choice = Make<QComboBox>(this, "MoveWaypointsComboBox");
    choice->addItem(Translate("RouteOptions.Ask", "Ask"), static_cast<int>(MoveWaypoints::Ask));
    choice->addItem(Translate("RouteOptions.Always", "Always"), static_cast<int>(MoveWaypoints::Always));
    choice->addItem(Translate("RouteOptions.Never", "Never"), static_cast<int>(MoveWaypoints::Never));
    // findData gives -1 for a value that no entry carries, which then selects the first entry,
    // Ask.
    choice->setCurrentIndex(std::max(choice->findData(static_cast<int>(RouteMoveWaypoints.Get())), 0));
    AddForm(Translate("RouteOptions.Editing", "Editing"))
        ->addRow(Translate("RouteOptions.MoveWaypoints", "Move Waypoints:"), choice);
    OnApply([choice] { RouteMoveWaypoints.Set(static_cast<MoveWaypoints>(choice->currentData().toInt())); });
}
