/*
 * Offers the pen, transparency and spacing settings of barbs and contours on two tabs, with a
 * button to restore the defaults. Each control has a handler that stores its value through Change
 * and a loader in loaders_ that shows the stored value. Change stores, reloads all controls and
 * redraws the layer. Loading sets off the same handlers, so loading_ makes Change ignore them
 * meanwhile.
 */
#include "marine/grib/ui/grib_options.h"

#include <QCheckBox>
#include <QScopedValueRollback>
#include <QSpinBox>

#include "core/translate.h"
#include "core/ui/color_button.h"
#include "core/ui/dialog.h"
#include "core/ui/icons.h"
#include "core/ui/line_width_box.h"
#include "marine/grib/grib_layer.h"
#include "marine/grib/grib_settings.h"
#include "platform/numbers.h"

namespace {

// One percent is 2.55 steps of transparency. Rounding both ways brings a percentage back
// unchanged: 25 is stored as 64, and 64 / 2.55 = 25.1 shows as 25.
constexpr double TransparencyAPercent = TGribPenSettings::Invisible / 100.0;
constexpr double FineSpacing = 0.5;
constexpr double WidestSpacing = 10'000;

}  // namespace

TGribOptions::TGribOptions(TCvnGribData& layer, QWidget* parent) : QTabWidget(parent), layer_(layer) {
    const QString options = ' ' + Translate("Grib03009", "Options");
    auto* byValue = Make<QCheckBox>(this, "BarbColorValueBox", Translate("Grib.ColorByValue", "Color by strength"));
    AddPenPage("Barb", Translate("Grib03015", "Barb") + options, BarbPen).addRow(byValue);
    connect(byValue, &QCheckBox::toggled, this, [this](bool on) { Change([on] { BarbColorValue.Set(on); }); });
    loaders_.push_back([byValue] { byValue->setChecked(BarbColorValue.Get()); });
    AddSpacing(AddPenPage("Contour", Translate("Grib03025", "Contour") + options, ContourPen));

    auto* reset = Make<QToolButton>(this, "DisplayDefaultButton");
    reset->setAutoRaise(true);
    // The reset goes through Change too, so the controls show the restored values and the layer is
    // redrawn.
    reset->setDefaultAction(MakeAction(this, "GribDefaults", Translate("Ais01180", "Default Settings"),
                                       ToolIcon("rotate-ccw"),
                                       [this] { Change([this] { ResetGribDisplay(layer_.ContourField()); }); }));
    setCornerWidget(reset);
    setUsesScrollButtons(false);
    // Must come after the pages are built, since they register the loaders.
    LoadControls();
}

// The handlers and the loader keep a reference to pen after this returns, so it must outlive the
// widget, as the global BarbPen and ContourPen do. The form is returned so that the caller can add
// rows.
QFormLayout& TGribOptions::AddPenPage(const QString& name, const QString& title, const TGribPenSettings& pen) {
    auto* page = Make<QWidget>(this, name + "Page");
    auto* width = Make<TLineWidthBox>(page, name + "ComboBox", 1, TGribPenSettings::MaxWidth);
    auto* color = Make<TColorButton>(page, name + "ColorButton");
    auto* transparency = Make<QSpinBox>(page, name + "TransparencySpinEdit");
    transparency->setRange(0, 100);
    transparency->setSuffix(" %");
    // Without this, typing 75 would store and draw 7 first.
    transparency->setKeyboardTracking(false);
    connect(width, &QComboBox::currentIndexChanged, this,
            [this, &pen, width] { Change([&] { pen.Width.Set(width->LineWidth()); }); });
    connect(color, &TColorButton::ColorChanged, this,
            [this, &pen](const QColor& chosen) { Change([&] { pen.Color.Set(chosen); }); });
    connect(transparency, &QSpinBox::valueChanged, this, [this, &pen](int percent) {
        Change([&] { pen.Transparency.Set(Round(percent * TransparencyAPercent)); });
    });
    loaders_.push_back([=, &pen] {
        width->SetColor(pen.Color.Get());
        width->SetLineWidth(pen.Width.Get());
        color->SetColor(pen.Color.Get());
        transparency->setValue(Round(pen.Transparency.Get() / TransparencyAPercent));
    });

    auto* form = new QFormLayout(page);
    form->addRow(Translate("Grib03030", "Line Width:"), width);
    form->addRow(Translate("Grib03040", "Color:"), color);
    form->addRow(Translate("Grib03050", "Transparency:"), transparency);
    addTab(page, title);
    return *form;
}

void TGribOptions::AddSpacing(QFormLayout& form) {
    auto* spacing = Make<QDoubleSpinBox>(this, "ContourSpacingSpinEdit");
    spacing->setKeyboardTracking(false);
    form.addRow(Translate("Grib03060", "Spacing:"), spacing);
    connect(spacing, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        // Spacing is stored for the contour field shown at that moment; with no field, nothing is
        // stored.
        if (const auto type = layer_.ContourField()) Change([&] { SetContourSpacing(*type, value); });
    });
    loaders_.push_back([this, spacing] {
        // With no contour field, pressure only supplies a number to show, and the box is disabled.
        const WeatherType type = layer_.ContourField().value_or(WeatherType::Pressure);
        spacing->setEnabled(layer_.ContourField().has_value());
        // Decimals, then range, then value: the spin box rounds a value to its decimals and clamps
        // it to its range, so 0.5 set too early would be lost. The minimum is one step, which
        // keeps the spacing above zero.
        spacing->setDecimals(HasFineSpacing(type) ? 1 : 0);
        spacing->setSingleStep(HasFineSpacing(type) ? FineSpacing : 1);
        spacing->setRange(spacing->singleStep(), WidestSpacing);
        spacing->setValue(GetContourSpacing(type));
    });
}

void TGribOptions::LoadControls() {
    // Puts the former value back on leaving, even when a loader throws.
    const QScopedValueRollback guard(loading_, true);
    for (const auto& load : loaders_) load();
}

void TGribOptions::Change(const std::function<void()>& store) {
    // Controls that are being loaded report changes as if the user had made them. Without this
    // return, they would be stored again and would start another load.
    if (loading_) return;
    store();
    ContourColorBack.Set(ContourColorBack.Get());
    // Other controls can depend on the value just stored: the width box, for one, is drawn in the
    // pen's color.
    LoadControls();
    layer_.Redraw();
}
