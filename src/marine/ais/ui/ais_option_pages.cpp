/*
 * Builds the two pages of AIS settings and keeps their controls and the settings in step. A helper
 * for one kind of control makes the widget, connects its signal to `Change` and adds to `loaders_`
 * a function that copies the setting back into the widget. `Change` alters one field in a fresh
 * copy of the settings, stores the whole copy and then runs the loaders, so controls that depend
 * on another one follow at once. `loading_` is set meanwhile, so that the signals the loaders
 * cause are not stored as entries. Nothing here loads the controls when they are made:
 * `LoadOptionControls` has to be called after the pages are built.
 */
#include "marine/ais/ui/ais_option_pages.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>

#include "core/graphics/display_mode.h"
#include "core/translate.h"
#include "core/ui/color_button.h"
#include "core/ui/dialog.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/line_width_box.h"
#include "core/units/measurement_text.h"
#include "gps/ui/controls.h"

namespace {

constexpr int MaxMinutes = 999;
constexpr int MaxScale = 999'999'999;
constexpr double MaxMeasure = 999;
constexpr QSize SampleSize{31, 18};

// The factor turns metres into the unit shown. The setting is read at each call, so a change of
// units is met the next time a control is loaded.
std::pair<double, QString> DistanceUnit() {
    switch (DistanceUnits.Get()) {
        case TUnitSystem::Nautical: return {1 / MetresPerNauticalMile, Translate("G00400", "nm")};
        case TUnitSystem::Statute: return {1 / MetresPerMile, Translate("G00390", "miles")};
        default: return {1 / MetresPerKilometre, Translate("G00370", "km")};
    }
}

// Speeds are kept in km/h, hence the factor 1 for metric units.
std::pair<double, QString> SpeedUnit() {
    switch (DistanceUnits.Get()) {
        case TUnitSystem::Nautical: return {1 / KmhPerKnot, Translate("G00780", "kt")};
        case TUnitSystem::Statute: return {1 / KmhPerMph, Translate("G00770", "mph")};
        default: return {1, Translate("G00760", "km/h")};
    }
}

// Hands back the layout rather than the box, so that rows can be added; the box itself is the
// layout's `parentWidget()`.
QFormLayout* NewGroup(QWidget& owner, const QString& name, const QString& title) {
    auto* form = new QFormLayout(Make<QGroupBox>(&owner, name, title));
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setVerticalSpacing(3);
    return form;
}

QWidget* PageOf(QWidget& owner, const QString& name, std::initializer_list<QWidget*> groups) {
    auto* page = Make<QWidget>(&owner, name);
    page->setLayout(RowOf(groups));
    page->layout()->setContentsMargins({});
    return page;
}

/// A line on paper, darkened by dusk and night as the map is.
QPixmap SampleOf(const TAisPen& pen, double pixelRatio) {
    // The image is sized in device pixels but painted in logical ones. At a ratio of 2 it has 62
    // by 36 pixels, while the line still runs to (31, 18) and its width scales with it.
    QImage sample(SampleSize * pixelRatio, QImage::Format_RGB32);
    sample.setDevicePixelRatio(pixelRatio);
    sample.fill(Qt::white);
    QPainter painter(&sample);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(pen.Color), pen.Width, pen.PenStyle()));
    painter.drawLine(0, 0, SampleSize.width(), SampleSize.height());
    // The painter has to let go of the image before its pixels are changed.
    painter.end();
    ApplyColorLookupTable(sample);
    return QPixmap::fromImage(sample);
}

}  // namespace

// As a child of `owner`, this object lives as long as the widgets do, which matters because their
// handlers hold `this`. `traffic` is kept by reference and has to outlive both.
TAisOptionPages::TAisOptionPages(TCvnNmeaVdm& traffic, QWidget& owner)
    : QObject(&owner), traffic_(traffic), owner_(owner) {}

QWidget* TAisOptionPages::MakeOptionsPage() {
    return PageOf(owner_, "OptionsPage", {GeneralGroup(), DangerGroup(), SilenceGroup(), nullptr});
}

QWidget* TAisOptionPages::MakeDisplayPage() {
    return PageOf(owner_, "DisplayPage", {VesselColorGroup(), LabelGroup(), LinesGroup(), nullptr});
}

void TAisOptionPages::LoadOptionControls() {
    // Filling a control makes it signal a change, and `Change` ignores it while this is set.
    // Without it, mere rounding would be stored: 1000 m is shown as 0.54 nm, which would come back
    // as 1000.08 m. The guard puts the old value back on leaving.
    const QScopedValueRollback guard(loading_, true);
    // A copy that can be written to, since the colour loaders reach their field through a mutable
    // reference.
    TAisSettings settings = traffic_.GetSettings();
    for (const auto& load : loaders_) load(settings);
}

// Starts from the settings as they are now, not from what the controls show, so that fields
// changed elsewhere are not overwritten with old values.
void TAisOptionPages::Change(const std::function<void(TAisSettings&)>& change) {
    if (loading_) return;
    TAisSettings settings = traffic_.GetSettings();
    change(settings);
    traffic_.SetSettings(settings);
    // Shows what was really stored, and enables or disables the controls governed by a switch.
    LoadOptionControls();
}

// The governed controls have to exist already, as their pointers are copied into the loader. They
// are enabled by the stored setting, not by the click itself.
QCheckBox* TAisOptionPages::Switch(const QString& name, const QString& caption, TField<bool> field,
                                   const QList<QWidget*>& governed) {
    auto* box = Make<QCheckBox>(&owner_, name, caption);
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) { Change([&](auto& all) { all.*field = on; }); });
    loaders_.push_back([=](const TAisSettings& all) {
        box->setChecked(all.*field);
        for (QWidget* control : governed) control->setEnabled(all.*field);
    });
    return box;
}

// For whole numbers, even where the field is a `double`. A setting outside the range is shown at
// the nearest limit but stays as it is until the user changes the control: 1500 minutes with a
// limit of 999 shows 999, and 1500 remains stored.
template <class T>
QWidget* TAisOptionPages::Whole(const QString& name, TField<T> field, int lowest, int highest) {
    auto* edit = Make<QSpinBox>(&owner_, name);
    edit->setRange(lowest, highest);
    // Reports a typed number once it is complete. Otherwise typing 120 would store 1, 12 and 120
    // in turn, and each would reload all the controls.
    edit->setKeyboardTracking(false);
    connect(edit, &QSpinBox::valueChanged, this,
            [this, field](int value) { Change([&](auto& all) { all.*field = value; }); });
    // The type is named because the limits are `int` while the field may be a `double`.
    loaders_.push_back([=](const TAisSettings& all) { edit->setValue(std::clamp<T>(all.*field, lowest, highest)); });
    return edit;
}

QWidget* TAisOptionPages::Scale(const QString& name, TField<double> field) {
    constexpr int Step = 10'000;
    // The cast relies on `Whole` making a `QSpinBox`; the two have to be changed together.
    auto* edit = static_cast<QSpinBox*>(Whole(name, field, 0, MaxScale));
    edit->setPrefix("< 1 : ");
    edit->setSingleStep(Step);
    return edit;
}

// The setting stays in its base unit, and only the control converts: 0.5 entered in nautical miles
// is stored as 0.5 / (1 / 1852) = 926 m. The upper limit applies to the number shown, not to the
// stored one. `unit` is asked anew at each entry and each load, so after a change of units the
// controls have to be loaded before the next entry.
QWidget* TAisOptionPages::Measure(const QString& name, TField<double> field, int decimals, TUnit unit) {
    auto* edit = Make<QDoubleSpinBox>(&owner_, name);
    edit->setDecimals(decimals);
    edit->setRange(0, MaxMeasure);
    edit->setSingleStep(0.1);
    edit->setKeyboardTracking(false);
    connect(edit, &QDoubleSpinBox::valueChanged, this,
            [this, field, unit](double value) { Change([&](auto& all) { all.*field = value / unit().first; }); });
    loaders_.push_back([=](const TAisSettings& all) {
        // Set at each load and not once, because the unit can change while the page exists.
        edit->setSuffix(" (" + unit().second + ')');
        edit->setValue(all.*field * unit().first);
    });
    return edit;
}

// Takes red, green and blue from the button and alpha from the setting: 0x80FF0000 with pure blue
// chosen becomes 0x800000FF. The button shows the colour opaque, since `QColor(QRgb)` drops the
// alpha. `field` may be a plain member pointer or a function that reaches into a nested value.
QWidget* TAisOptionPages::Color(const QString& name, const std::function<QRgb&(TAisSettings&)>& field) {
    auto* button = Make<TColorButton>(&owner_, name);
    connect(button, &TColorButton::ColorChanged, this, [this, field](const QColor& color) {
        Change([&](auto& all) { field(all) = qRgba(color.red(), color.green(), color.blue(), qAlpha(field(all))); });
    });
    loaders_.push_back([=](TAisSettings& all) { button->SetColor(QColor(field(all))); });
    return button;
}

QWidget* TAisOptionPages::GeneralGroup() {
    using S = TAisSettings;
    // The dependent controls are made first because the switches below take them as governed. They
    // start as children of the owner, and the grid moves them into the group when they are added.
    auto* points = Whole("MaxHistoryPointsEdit", &S::MaxHistoryPointCount, 1, S::MaxHistoryLimit);
    auto* historyScale = Scale("MaxScaleToDrawHistoryEdit", &S::MaxScaleToDrawHistAndFuture);
    auto* minutes = Whole("FutureDisplayTimeEdit", &S::MinsForNextPoint, 0, S::MaxPredictedMinutes);
    auto* futureScale = Scale("MaxScaleToDrawPredictionEdit", &S::MaxScaleToDrawFuture);
    auto* turn = Switch("ROT_PredictionCheckBox", Translate("Ais01010", "Use Rate Of Turn"), &S::RotForPathPredict);
    auto* namesScale = Scale("MaxScaleToShowVesselNameEdit", &S::MaxScaleToShowNames);

    auto* group = Make<QGroupBox>(&owner_, "GeneralGroup", Translate("Ais01050", "General"));
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(3);
    const auto addRow = [grid](int row, const QList<QWidget*>& cells) {
        for (int column = 0; column < cells.size(); ++column) grid->addWidget(cells[column], row, column);
    };
    addRow(0, {Switch("PlotHistoryCheckBox", Translate("Ais01005", "History"), &S::PlotHistory, {points, historyScale}),
               points, Make<QLabel>(group, "MaxHistoryPointsLabel", Translate("Ais01015", "Max Points At Scale")),
               historyScale});
    addRow(1, {Switch("PredictionChkBox", Translate("Ais01215", "Prediction"), &S::PlotFuture,
                      {minutes, futureScale, turn}),
               minutes, Make<QLabel>(group, "PredictionLabel", Translate("Ais01220", "Mins. At Scale")), futureScale});
    // Starts under the minutes and spans the remaining three columns, as it belongs to the
    // prediction above.
    grid->addWidget(turn, 2, 1, 1, 3);
    grid->addWidget(
        Switch("DrawNamesChkBox", Translate("Ais01020", "Vessel Names At Scale"), &S::DrawNames, {namesScale}), 3, 0, 1,
        3);
    grid->addWidget(namesScale, 3, 3);
    grid->addWidget(Switch("DeadReckoningCheckBox", Translate("Ais01000", "Use Dead Reckoning"), &S::DeadReckoning), 4,
                    0, 1, 4);
    grid->addWidget(
        Switch("ExcludeClassBCheckBox", Translate("Ais01033", "Hide Non-Threat Class B"), &S::ExcludeVesselClassB), 5,
        0, 1, 4);
    // `rowCount()` is one past the last row in use, so this empty row takes the spare height and
    // the others stay together at the top.
    grid->setRowStretch(grid->rowCount(), 1);
    return group;
}

QWidget* TAisOptionPages::DangerGroup() {
    auto* form = NewGroup(owner_, "DangerGroup", Translate("Ais01040", "Assume Collision Danger"));
    form->addRow(Translate("Ais00176", "CPA") + " <",
                 Measure("DCPAToShowDangerousEdit", &TAisSettings::MetersForCPA, 2, DistanceUnit));
    form->addRow(Translate("Ais01035", "and TCPA (Mins) <"),
                 Whole("TCPAToShowDangerousEdit", &TAisSettings::MinsForTCPA, 0, MaxMinutes));
    // Made without a caption, which the loader supplies: the part after the last slash, so
    // "/sounds/bell.wav" reads "bell.wav...", with the full path as the tool tip.
    auto* sound = MakeButton(&owner_, "SoundFileButton", {}, [this] { ChooseSoundFile(); });
    loaders_.push_back([sound](const TAisSettings& all) {
        sound->setText(all.AudibleAlertFileCPA.section('/', -1) + "...");
        sound->setToolTip(all.AudibleAlertFileCPA);
    });
    form->addRow(
        Switch("DangerAlertCheckBox", Translate("Ais01037", "Audible Alarm"), &TAisSettings::AudibleAlertCPA, {sound}),
        sound);
    return form->parentWidget();
}

QWidget* TAisOptionPages::SilenceGroup() {
    auto* form = NewGroup(owner_, "SilenceGroup", Translate("Ais01150", "Message  Not Received From Vessel"));
    form->addRow(Translate("Ais01155", "Assume Lost Signal After (Mins.)"),
                 Whole("NotUpdateDisplayTimeEdit", &TAisSettings::MinsForNotUpdating, 1, MaxMinutes));
    form->addRow(Translate("Ais01160", "Remove Vessel From Screen After (Mins.)"),
                 Whole("NotDisplayTimeEdit", &TAisSettings::MinsForNotDisplay, 1, MaxMinutes));
    return form->parentWidget();
}

QWidget* TAisOptionPages::VesselColorGroup() {
    auto* form = NewGroup(owner_, "VesselColorGroup", Translate("Ais01070", "Vessel Color"));
    form->addRow(Translate("Ais01085", "Moving"),
                 Color("MovingVesselColorButton", &TAisSettings::MoovingVesselBrushColor));
    form->addRow(Translate("Ais01090", "Stationary"),
                 Color("NotMovingVesselColorButton", &TAisSettings::NotMoovingVesselBrushColor));
    // Stored in km/h whatever unit is shown: 0.5 kt is kept as 0.926.
    form->addRow(Translate("Ais01225", "Speed <= "),
                 Measure("StationarySpeedEdit", &TAisSettings::MaxSpeedOfNotMoovingVessel, 1, SpeedUnit));
    form->addRow(Translate("Ais01095", "Lost Signal"),
                 Color("NotTransmitVesselColorButton", &TAisSettings::NotUpdatingVesselBrushColor));
    form->addRow(Translate("Ais01100", "Dangerous"),
                 Color("DangerousVesselColorButton", &TAisSettings::DangerousVesselBrushColor));
    return form->parentWidget();
}

QWidget* TAisOptionPages::LabelGroup() {
    auto* form = NewGroup(owner_, "LabelGroup", Translate("Ais01075", "Vessel Label"));
    form->addRow(Translate("G04120", "Font ..."),
                 RowOf({MakeButton(&owner_, "FontButton", Translate("G06360", "Change..."), [this] { ChooseFont(); }),
                        Color("LabelColorButton", &TAisSettings::LabelColor)}));
    form->addRow(Translate("G06310", "Background:"), Color("VesselBGColorButton", &TAisSettings::LabelBackground));
    return form->parentWidget();
}

QWidget* TAisOptionPages::LinesGroup() {
    auto* group = Make<QGroupBox>(&owner_, "LinesGroup", Translate("Ais01080", "History and Prediction"));
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(3);
    int column = 0;
    for (const TText& heading : {TText{"Ais01125", "Sample"}, TText{"Ais01130", "Color"}, TText{"Ais01135", "Width"},
                                 TText{"Ais01140", "Style"}}) {
        // The column is raised before use, so the headings fill columns 1 to 4 and column 0 is
        // left for the captions of the lines.
        grid->addWidget(Make<QLabel>(group, QString(heading.English) + "Heading", Translate(heading)), 0, ++column);
    }
    AddLineRow(*grid, "HistoryLine", Translate("Ais01105", "History Line"), &TAisSettings::HistoryPen);
    AddLineRow(*grid, "HistoryPoint", Translate("Ais01110", "History Point"), &TAisSettings::HistoryCirclePen);
    AddLineRow(*grid, "Prediction", Translate("Ais01115", "Path Prediction"), &TAisSettings::PathPredictPen);
    AddLineRow(*grid, "Heading", Translate("Ais01120", "Heading"), &TAisSettings::HeadingPen);
    grid->setRowStretch(grid->rowCount(), 1);
    return group;
}

void TAisOptionPages::AddLineRow(QGridLayout& grid, const QString& name, const QString& caption, TField<TAisPen> pen) {
    // Read once, before anything is added, because the first widget in the new row raises the
    // count. With only the headings present it is 1.
    const int row = grid.rowCount();
    auto* sample = Make<QLabel>(&owner_, name + "Sample");
    auto* width = Make<TLineWidthBox>(&owner_, name + "WidthBox", 1, TAisSettings::MaxPenWidth);
    grid.addWidget(Make<QLabel>(&owner_, name + "Caption", caption), row, 0);
    grid.addWidget(sample, row, 1);
    // The colour lies inside the pen, so a member pointer cannot reach it and a function is passed
    // instead.
    grid.addWidget(Color(name + "ColorButton", [pen](TAisSettings& all) -> QRgb& { return (all.*pen).Color; }), row, 2);
    grid.addWidget(width, row, 3);
    connect(width, &QComboBox::currentIndexChanged, this,
            [this, pen, width] { Change([&](auto& all) { (all.*pen).Width = width->LineWidth(); }); });
    // Reads the settings itself, as a change of display mode brings none with it. The loader below
    // uses the copy it is given.
    const auto showSample = [this, pen, sample] {
        sample->setPixmap(SampleOf(traffic_.GetSettings().*pen, sample->devicePixelRatioF()));
    };
    loaders_.push_back([=](const TAisSettings& all) {
        width->SetLineWidth((all.*pen).Width);
        sample->setPixmap(SampleOf(all.*pen, sample->devicePixelRatioF()));
    });
    // The label is the context object, so the connection ends when the label is destroyed.
    connect(&DisplayModeEvents(), &TDisplayModeEvents::OnDisplayModeChange, sample, showSample);
    if (pen == &TAisSettings::HistoryCirclePen) return;

    auto* style = Make<QComboBox>(&owner_, name + "StyleBox");
    // The position in this list is the stored value: "Dot" is kept as 2. Reordering the entries or
    // inserting one would change the meaning of styles already stored.
    style->addItems({"Solid", "Dash", "Dot", "DashDot", "DashDotDot"});
    grid.addWidget(style, row, 4);
    connect(style, &QComboBox::currentIndexChanged, this,
            [this, pen](int index) { Change([&](auto& all) { (all.*pen).Style = index; }); });
    loaders_.push_back([=](const TAisSettings& all) { style->setCurrentIndex((all.*pen).Style); });
}

void TAisOptionPages::ChooseSoundFile() {
    const auto file = ChooseFileToOpen(&owner_, {Translate("Ais01037", "Audible Alarm"),
                                                 {Translate("Ais.SoundFiles", "Sounds") + " (*.wav)"},
                                                 traffic_.GetSettings().AudibleAlertFileCPA});
    // Without a chosen file the old one stays.
    if (file) Change([&](auto& all) { all.AudibleAlertFileCPA = file->Path; });
}

void TAisOptionPages::ChooseFont() {
    // The dialog's size stands for pixels.
    QFont font = traffic_.GetSettings().LabelFont;
    // `setPointSize` replaces the pixel size, so a label font of 14 pixels appears in the dialog
    // as size 14.
    font.setPointSize(font.pixelSize());
    QFontDialog dialog(font, &owner_);
    dialog.setObjectName("FontDialog");
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return;
    font = dialog.selectedFont();
    // The way back: a chosen size of 14 is stored as 14 pixels. Qt requires a pixel size above
    // zero, hence the lower limit.
    font.setPixelSize(std::max(font.pointSize(), 1));
    Change([&](auto& all) { all.LabelFont = font; });
}
