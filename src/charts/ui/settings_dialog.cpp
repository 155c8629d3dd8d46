/*
 * Builds a dialog for the chart display and query shading settings, with previews that follow each
 * entry. The widgets hold what the user has entered; EnteredDisplay and EnteredShading read it
 * back, both for the previews and for Apply, which stores it. Depths, switches and shades are kept
 * in lists that pair a pointer to a settings member with its widget, so the same loops fill and
 * read them. The widgets must therefore be made before ShowDepths and ShowShading fill them.
 * Changes in the widgets ask the dialog to update, which repaints the previews inside it.
 */
#include "charts/ui/settings_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

#include "charts/presentation/colour_tables.h"
#include "core/translate.h"
#include "core/ui/color_button.h"
#include "core/ui/help_button.h"
#include "geodesy/entry/measurement_edits.h"

namespace {

constexpr int HelpTopic = 9000;
// Opacity is entered as an alpha value from 0 to 255, not as a percentage.
constexpr int Opaque = 255;
// Upper limit for both the line width and the point radius.
constexpr int LargestMark = 50;

// Leaves its painting to a function, which also gets the widget itself to learn its size and
// place.
class TPreview : public QWidget {
public:
    using TPaint = std::function<void(QPainter&, const QWidget&)>;

    TPreview(TPaint paint, QWidget* parent) : QWidget(parent), paint_(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paint_(painter, *this);
    }

private:
    // Bound to the dialog by the callers below, so it must not run after the dialog is gone.
    TPaint paint_;
};

// The index stands for the setting's value, so the items must be in the order of the enum or flag
// that the caller casts to and from.
QComboBox* MakeChoice(QWidget* dialog, const QString& name, const QStringList& items, int chosen) {
    auto* box = Make<QComboBox>(dialog, name);
    box->addItems(items);
    box->setCurrentIndex(chosen);
    // Connected after the box is filled, so that setting the first choice asks for no repaint.
    QObject::connect(box, &QComboBox::currentIndexChanged, dialog, qOverload<>(&QWidget::update));
    return box;
}

Settings CustomColoursKey() {
    return EncQueryKey().Sub("Custom Colors");
}

// Qt keeps the custom colours for the whole application, not for one dialog. The slot's present
// colour is passed along as the fallback for a slot with nothing stored.
void LoadCustomColours() {
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        QColorDialog::setCustomColor(i, CustomColoursKey().ReadColor(QString::number(i), QColorDialog::customColor(i)));
    }
}

// Writes all the slots under their index as name, the same names that LoadCustomColours reads. It
// runs after a click on a colour button, so custom colours are kept even if the settings are never
// applied.
void StoreCustomColours() {
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        CustomColoursKey().WriteColor(QString::number(i), QColorDialog::customColor(i));
    }
}

}  // namespace

TS57SettingsDlg::TS57SettingsDlg(QWidget* parent, std::function<void()> onApply)
    : TDialog(parent, "S57SettingsDlg", Translate("F0307600", "ENC Display Settings")) {
    // In the order of EncColourTable, since EnteredDisplay casts the chosen index straight back to
    // it.
    const QStringList tables{Translate("Enc.DayBright", "Day Bright"), Translate("Enc.DayWhiteback", "Day Whiteback"),
                             Translate("Enc.DayBlackback", "Day Blackback"), Translate("Enc.Dusk", "Dusk"),
                             Translate("Enc.Night", "Night")};
    colourTable_ = MakeChoice(this, "ColourTableComboBox", tables, static_cast<int>(display_.ColourTable));
    AddForm()->addRow(Translate("Enc.ColourTable", "Day/Night Display"), colourTable_);
    auto* groups = new QHBoxLayout;
    Body()->addLayout(groups);
    groups->addWidget(MakeDisplayGroup());
    groups->addWidget(MakeShadingGroup());
    // Fills the edits that MakeDisplayGroup has just made; before that the list of depths is
    // empty.
    ShowDepths();
    ShowShading(TEncQueryShading::Load());
    LoadCustomColours();

    AddHelpButton(*this, HelpTopic);
    // Without a callback the dialog gets no Apply button.
    if (onApply) {
        const auto apply = [this, onApply = std::move(onApply)] {
            // Stores first, so that a callback which loads the settings again finds the new ones.
            Apply();
            onApply();
        };
        Buttons()->addButton(MakeButton(this, "ApplyButton", Translate("Enc.Apply", "&Apply"), apply),
                             QDialogButtonBox::ApplyRole);
    }
    const Settings key = EncPresentationKey();
    const QPoint place(key.ReadInt("Left"), key.ReadInt("Top"));
    // The stored place is used only if there is one and it lies on a present screen. After a
    // second screen to the left is unplugged, a place such as (-1500, 200) is on none, and the
    // dialog opens where it otherwise would.
    if (key.Find("Left") && QGuiApplication::screenAt(place)) move(place);
}

QGroupBox* TS57SettingsDlg::MakeDisplayGroup() {
    auto* group = Make<QGroupBox>(this, "DisplayGroup", Translate("F0307610", "Chart Display"));
    auto* form = new QFormLayout(group);
    form->addRow(MakeDepthRows());
    symbols_ =
        MakeChoice(this, "SymbolComboBox", {Translate("F0307730", "Modern"), Translate("F0307740", "Traditional")},
                   display_.Traditional);
    form->addRow(Translate("F0307660", "Symbols:"), symbols_);
    units_ = MakeChoice(this, "DepthUnitsComboBox", {Translate("G00361", "metres"), Translate("G00375", "feet")},
                        static_cast<int>(display_.DepthUnits));
    form->addRow(Translate("F0307670", "Depth Display Units:"), units_);
    // Depths typed so far are taken into display_ before ShowDepths writes the edits anew in the
    // other units; without that step they would be lost. The box already has its new index here,
    // so EnteredDisplay returns the new units too.
    connect(units_, &QComboBox::currentIndexChanged, this, [this] {
        display_ = EnteredDisplay();
        ShowDepths();
    });
    form->addRow(MakeSwitches());
    return group;
}

QLayout* TS57SettingsDlg::MakeDepthRows() {
    // PaintDepthBands finds the contours by their position in this list: 1, 2 and 3 are shallow,
    // safety and deep. The safety depth at 0 bounds no band, so a new row must not shift the
    // others.
    const std::tuple<double TEncDisplaySettings::*, const char*, TText> rows[] = {
        {&TEncDisplaySettings::SafetyDepth, "SafetyDepthEdit", TText{"F0307620", "Safety Depth"}},
        {&TEncDisplaySettings::ShallowContour, "ShallowContourEdit", TText{"F0307630", "Shallow Contour"}},
        {&TEncDisplaySettings::SafetyContour, "SafetyContourEdit", TText{"F0307640", "Safety Contour"}},
        {&TEncDisplaySettings::DeepContour, "DeepContourEdit", TText{"F0307650", "Deep Contour"}}};
    auto* grid = new QGridLayout;
    int row = 0;
    for (const auto& [value, name, caption] : rows) {
        // The zero is a placeholder until ShowDepths records what the edit really shows.
        depths_.push_back({value, Make<TCvnAltEdit>(this, name), 0});
        grid->addWidget(new QLabel(Translate(caption), this), row, 0);
        grid->addWidget(depths_.back().Edit, row++, 1);
    }
    // Room for the band below the deep contour.
    grid->setRowMinimumHeight(row, fontMetrics().height());
    auto* bands = Make<TPreview>(this, "DepthPreview", std::bind_front(&TS57SettingsDlg::PaintDepthBands, this));
    bands->setMinimumWidth(60);
    // After four rows this spans five: the edits and the spare row below them, where the last band
    // is painted.
    grid->addWidget(bands, 0, 2, row + 1, 1);
    return grid;
}

// Lays the switches out two to a row and ties each to its flag in the settings.
QLayout* TS57SettingsDlg::MakeSwitches() {
    const std::tuple<bool TEncDisplaySettings::*, const char*, TText> rows[] = {
        {&TEncDisplaySettings::Soundings, "SoundingsCheckBox", TText{"F0307680", "Depth Soundings"}},
        {&TEncDisplaySettings::Lights, "LightsCheckBox", TText{"F0307690", "Lights"}},
        {&TEncDisplaySettings::TextImportant, "TextImportantCheckBox", TText{"F0307700", "Text Important"}},
        {&TEncDisplaySettings::TextOther, "TextOtherCheckBox", TText{"F0307710", "Text Other"}},
        {&TEncDisplaySettings::TwoShades, "TwoShadesCheckBox", TText{"F0307720", "Two Shades"}},
        {&TEncDisplaySettings::AreaLabels, "AreaLabelsCheckBox", TText{"Enc.AreaLabels", "Area Labels"}}};
    auto* grid = new QGridLayout;
    for (const auto& [value, name, caption] : rows) {
        auto* box = Make<QCheckBox>(this, name, Translate(caption));
        box->setChecked(display_.*value);
        connect(box, &QCheckBox::toggled, this, qOverload<>(&QWidget::update));
        // The count before the new box is added gives its cell: the third box finds 2 and goes to
        // row 1, column 0. Adding it to the list first would shift the whole grid.
        grid->addWidget(box, switches_.size() / 2, switches_.size() % 2);
        switches_.emplace_back(value, box);
    }
    return grid;
}

QGroupBox* TS57SettingsDlg::MakeShadingGroup() {
    auto* group = Make<QGroupBox>(this, "ShadingGroup", Translate("F0307750", "Query Shading"));
    auto* columns = new QHBoxLayout(group);
    auto* form = new QFormLayout;
    columns->addLayout(form);
    AddShade(*form, &TEncQueryShading::Area, "Area", Translate("F0307760", "Area Color:"),
             Translate("F0307770", "Area Opacity:"));
    AddShade(*form, &TEncQueryShading::Line, "Line", Translate("F0307780", "Line Color:"),
             Translate("F0307790", "Line Opacity"));
    lineWidth_ = MakeShadingSpin("LineWidthEdit", LargestMark);
    form->addRow(Translate("F0307800", "Line Width:"), lineWidth_);
    AddShade(*form, &TEncQueryShading::Point, "Point", Translate("F0307810", "Point Color:"),
             Translate("F0307820", "Point Opacity"));
    pointRadius_ = MakeShadingSpin("PointRadiusEdit", LargestMark);
    form->addRow(Translate("F0307830", "Point Radius"), pointRadius_);

    auto* side = new QVBoxLayout;
    columns->addLayout(side);
    auto* preview = Make<TPreview>(this, "ShadingPreview", std::bind_front(&TS57SettingsDlg::PaintShading, this));
    // PaintShading uses fixed coordinates that are meant for this size.
    preview->setFixedSize(200, 200);
    side->addWidget(preview);
    // Shows the shading as a default-constructed value has it; nothing is stored until Apply runs.
    side->addWidget(MakeButton(this, "DefaultsButton", Translate("F0307840", "Defaults"), [this] { ShowShading({}); }));
    side->addStretch();
    return group;
}

// One QColor in the settings is edited by two widgets, the button for the colour and the spin box
// for its alpha. ShowShading takes them apart and EnteredShading joins them again.
void TS57SettingsDlg::AddShade(QFormLayout& form, QColor TEncQueryShading::*value, const QString& name,
                               const QString& colourCaption, const QString& opacityCaption) {
    auto* colour = Make<TColorButton>(this, name + "ColorButton");
    connect(colour, &TColorButton::ColorChanged, this, qOverload<>(&QWidget::update));
    // Runs once the button's own colour dialog has closed.
    connect(colour, &TColorButton::clicked, this, StoreCustomColours);
    shades_.push_back({value, colour, MakeShadingSpin(name + "OpacityEdit", Opaque)});
    form.addRow(colourCaption, colour);
    form.addRow(opacityCaption, shades_.back().Opacity);
}

// The minimum stays at Qt's default of 0.
QSpinBox* TS57SettingsDlg::MakeShadingSpin(const QString& name, int maximum) {
    auto* spin = Make<QSpinBox>(this, name);
    spin->setMaximum(maximum);
    connect(spin, &QSpinBox::valueChanged, this, qOverload<>(&QWidget::update));
    return spin;
}

// Writes display_ to the edits in the chosen units and notes what each edit then gives back.
void TS57SettingsDlg::ShowDepths() {
    const bool feet = display_.DepthUnits == TDepthUnits::Feet;
    for (TDepthField& field : depths_) {
        // Units come before the distance, so that the distance is shown and read back in the new
        // ones.
        field.Edit->SetUnits(feet ? TCvnDistanceUnits::Feet : TCvnDistanceUnits::Metres);
        field.Edit->SetDistance(display_.*field.Value);
        // An edit may round what it shows, so its own reading is kept, not the value that was set.
        // If 10 came back as 9.997, an untouched edit would still match Shown, and EnteredDisplay
        // would keep the exact 10.
        field.Shown = field.Edit->GetDistance();
    }
}

void TS57SettingsDlg::ShowShading(const TEncQueryShading& shading) {
    for (const TShadeField& field : shades_) {
        // The button gets the colour without its alpha, which goes to the spin box: a shade with
        // alpha 128 shows as an opaque button and the number 128.
        field.Colour->SetColor((shading.*field.Value).rgb());
        field.Opacity->setValue((shading.*field.Value).alpha());
    }
    // The spin boxes clamp to their range, so a stored width of 60 shows as 50 and is stored as 50
    // by the next Apply.
    lineWidth_->setValue(shading.LineWidth);
    pointRadius_->setValue(shading.PointRadius);
}

// Starts from a copy of display_, so settings that have no widget here keep their values. It
// changes nothing in the dialog and may be called at each repaint.
TEncDisplaySettings TS57SettingsDlg::EnteredDisplay() const {
    TEncDisplaySettings display = display_;
    display.ColourTable = static_cast<EncColourTable>(colourTable_->currentIndex());
    display.Traditional = symbols_->currentIndex() == 1;
    display.DepthUnits = static_cast<TDepthUnits>(units_->currentIndex());
    for (const auto& [value, box] : switches_) display.*value = box->isChecked();
    for (const TDepthField& field : depths_) {
        // Only an edit that differs from what it was shown with counts as changed; otherwise
        // rounding would creep into the settings with each change of units or Apply.
        if (field.Edit->GetDistance() != field.Shown) display.*field.Value = field.Edit->GetDistance();
    }
    return display;
}

TEncQueryShading TS57SettingsDlg::EnteredShading() const {
    TEncQueryShading shading{.LineWidth = lineWidth_->value(), .PointRadius = pointRadius_->value()};
    for (const TShadeField& field : shades_) {
        // The colour is assigned first and the alpha set on it afterwards, since the assignment
        // overwrites the alpha as well.
        shading.*field.Value = field.Colour->Color();
        (shading.*field.Value).setAlpha(field.Opacity->value());
    }
    return shading;
}

// Leaves display_ and the noted depths as they are. A changed edit still differs from its note, so
// a later call finds the same entry again.
void TS57SettingsDlg::Apply() {
    EnteredDisplay().Store();
    EnteredShading().Store();
    // The position includes the window frame, as the one given to move in the constructor does, so
    // the dialog does not drift from one opening to the next.
    EncPresentationKey().WriteInt("Left", x());
    EncPresentationKey().WriteInt("Top", y());
}

/// Each band ends beside the edit of its contour.
void TS57SettingsDlg::PaintDepthBands(QPainter& painter, const QWidget& box) const {
    using enum EncColour;
    // Takes the entries as they stand, not the stored settings, so the preview runs ahead of
    // Apply.
    const TEncDisplaySettings display = EnteredDisplay();
    const auto colour = [&](EncColour use) { return EncColourOf(use, display.ColourTable); };
    // Edit and preview lie in the same parent, so subtracting the preview's top gives its own
    // coordinates: an edit centred at 60 beside a preview that starts at 20 gives 40.
    const auto beside = [&](int field) { return depths_[field].Edit->geometry().center().y() - box.y(); };
    // Five edges bound four bands; band n runs from edge n to edge n + 1.
    const int edges[] = {0, beside(1), beside(2), beside(3), box.height() - 1};
    // With two shades the colours are paired, so the only change of colour falls at edge 2, the
    // safety contour.
    const EncColour fills[] = {VeryShallow, display.TwoShades ? VeryShallow : MediumShallow,
                               display.TwoShades ? Deep : MediumDeep, Deep};
    painter.setPen(colour(Contour));
    for (int band = 0; band < std::ssize(fills); ++band) {
        painter.setBrush(colour(fills[band]));
        // The outline adds a pixel to the width, hence the 1 taken off; neighbouring bands share
        // the line between them.
        painter.drawRect(0, edges[band], box.width() - 1, edges[band + 1] - edges[band]);
    }
    // Drawn after the bands, which would otherwise cover part of the thicker line.
    painter.setPen(QPen(colour(SafetyContour), 3));
    painter.drawLine(0, edges[2], box.width(), edges[2]);
}

// Paints a small made-up chart in the entered colour table and lays the entered shading over it,
// so that the opacity can be judged against water and land.
void TS57SettingsDlg::PaintShading(QPainter& painter, const QWidget& box) const {
    const EncColourTable table = EnteredDisplay().ColourTable;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(box.rect(), EncColourOf(EncColour::Deep, table));
    painter.setPen(EncColourOf(EncColour::Contour, table));
    painter.setBrush(EncColourOf(EncColour::VeryShallow, table));
    // Centred on the corner, so just a quarter of the ellipse shows; it reaches 150 pixels to the
    // left and 120 down. The smaller land ellipse is painted over it and leaves a rim of shallow
    // water.
    painter.drawEllipse(box.rect().topRight(), 150, 120);
    painter.setBrush(EncColourOf(EncColour::Land, table));
    painter.drawEllipse(box.rect().topRight(), 105, 75);

    const TEncQueryShading shading = EnteredShading();
    // Without a pen the disc has exactly the entered radius.
    painter.setPen(Qt::NoPen);
    painter.setBrush(shading.Point);
    painter.drawEllipse(QPoint(30, 160), shading.PointRadius, shading.PointRadius);
    // This pen draws the outline of the area as well as the line below. Qt takes a width of 0 as a
    // line one pixel wide, so the line does not vanish at 0.
    painter.setPen(QPen(shading.Line, shading.LineWidth));
    painter.setBrush(shading.Area);
    painter.drawRect(25, 25, 100, 100);
    painter.drawLine(190, 190, 150, 150);
}
