/*
 * Holds three small windows: one edits the drawing pen, one works out magnetic variation on
 * request, and one lists the parameters of a datum. The last two show their results in labels made
 * by AddValue, which can be selected and copied, and change them through SetValue so that the Copy
 * action stays in step with the text. Only the pen dialog stores anything, in its Apply.
 */
#include "app/ui/small_dialogs.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include "core/translate.h"
#include "core/ui/color_button.h"
#include "core/ui/line_width_box.h"
#include "core/units/angle_text.h"
#include "geodesy/almanac/magnetic_model.h"
#include "geodesy/datums/datum.h"
#include "geodesy/entry/angle_edits.h"
#include "geodesy/text/location_text.h"
#include "mapview/display_settings.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

/// Shows the value; its menu's Copy is offered while there is one.
void SetValue(QLabel& value, const QString& text) {
    value.setText(text);
    // The action is found by its object name, so this must match the name that AddValue gives it.
    if (auto* copy = value.findChild<QAction*>("CopyAction")) copy->setEnabled(!text.isEmpty());
}

/// The user can select its text, and copy all of it from its menu.
QLabel* AddValue(QFormLayout& form, const QString& objectName, const QString& caption, const QString& text = {}) {
    // The label's parent comes from the form, so the form must already be installed on a widget.
    auto* value = Make<QLabel>(form.parentWidget(), objectName);
    // Without this, a text that looks like markup, such as a name with angle brackets, could be
    // rendered instead of shown as it stands.
    value->setTextFormat(Qt::PlainText);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* copy = new QAction(Translate("Location.Copy", "Copy"), value);
    copy->setObjectName("CopyAction");
    // Copies the text the label has at that moment, not the one it was made with. The label is
    // also the context of the connection, which therefore ends with it.
    QObject::connect(copy, &QAction::triggered, value,
                     [value] { QGuiApplication::clipboard()->setText(value->text()); });
    value->addAction(copy);
    // Makes the label's own actions its context menu, in place of the standard one for selectable
    // text.
    value->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Comes after addAction and the object name, as SetValue has to find the action to disable it
    // for an empty text.
    SetValue(*value, text);
    form.addRow(caption, value);
    return value;
}

QString MethodName(DatumKind kind) {
    switch (kind) {
        case DatumKind::ThreeParameter: return Translate("DatumInfo.Three", "Three Parameter");
        case DatumKind::SevenParameter: return Translate("DatumInfo.Seven", "Seven Parameter");
        // Takes each kind that is not named above, so a new DatumKind shows as a shift until it
        // gets a case.
        default: return Translate("DatumInfo.Shift", "Shift");
    }
}

}  // namespace

TCvnDrawDlg::TCvnDrawDlg(QWidget* parent)
    : TDialog(parent, "CvnDrawDlg", Translate("G03370", "Drawing Settings")),
      width_(Make<TLineWidthBox>(this, "LineWidthComboBox", 0, 7)),
      color_(Make<TColorButton>(this, "LineColorButton")) {
    width_->SetLineWidth(DrawLineWidth.Get());
    color_->SetColor(DrawLineColor.Get());
    QFormLayout* form = AddForm();
    form->addRow(Translate("G03380", "Line Width:"), width_);
    form->addRow(Translate("G03390", "Line Color:"), color_);
}

void TCvnDrawDlg::Apply() {
    DrawLineWidth.Set(width_->LineWidth());
    DrawLineColor.Set(color_->Color());
}

TMagVarForm::TMagVarForm(QWidget* parent)
    : TToolWindow(parent, "MagVarForm", Translate("G05990", "Magnetic Variation")) {
    auto* form = new QFormLayout(this);
    auto* position = Make<TLatLongEdit>(this, "LatLongEdit");
    form->addRow(position);
    QLabel* location = AddValue(*form, "LocationLabel", Translate("G06000", "Location:"));
    QLabel* variation = AddValue(*form, "VariationLabel", Translate("G06010", "Variation:"));
    form->addRow(Make<QLabel>(this, "SignLabel", Translate("G06020", "Variation = True - Magnetic")));
    // Captures copies of the pointers, as the local variables are gone by the time the button is
    // pressed.
    QPushButton* calculate = MakeButton(this, "CalcButton", Translate("G06030", "Calculate"), [=] {
        const TLatLong place = position->GetPosition();
        SetValue(*location, FormatLocation(place));
        SetValue(*variation, Format("%.4f°", GetMagneticVariation(place)));
    });
    // Key_Return is the main Enter key; the one on the number pad is Key_Enter, which this does
    // not cover.
    calculate->setShortcut(Qt::Key_Return);
    form->addRow(calculate);
    // Opened again, the window shows no result until it is asked for one.
    connect(this, &TToolWindow::VisibilityChanged, this, [=](bool shown) {
        if (shown) return;
        // An empty text also disables Copy. The position is left alone, so the user finds it again
        // when the window reopens.
        SetValue(*location, {});
        SetValue(*variation, {});
    });
}

TDatumInfoDlg::TDatumInfoDlg(QWidget* parent, const TDatum& datum)
    : TDialog(parent, "DatumInfoDlg", Translate("DatumInfo.Title", "Datum Information"), QDialogButtonBox::Close) {
    // The dialog has only a Close button and does not override Apply, so the datum is read once
    // here and never written.
    QFormLayout& form = *AddForm();
    AddValue(form, "NameLabel", Translate("DatumInfo.Name", "Name:"), datum.GetName());
    AddValue(form, "MethodLabel", Translate("DatumInfo.Method", "Method:"), MethodName(datum.Kind));
    const std::pair<QString, double> parameters[] = {
        {"Delta ER", datum.GetDeltaA()}, {"Delta F", datum.GetDeltaF()}, {"Delta X", datum.GetDeltaX()},
        {"Delta Y", datum.GetDeltaY()},  {"Delta Z", datum.GetDeltaZ()}, {"RX", datum.GetRotationX()},
        {"RY", datum.GetRotationY()},    {"RZ", datum.GetRotationZ()},   {"SF", datum.GetScalePpm()}};
    for (const auto& [name, value] : parameters) {
        // The object name is the caption without its spaces: "Delta ER" gives "DeltaERLabel" and
        // the caption "Delta ER:". The extra QString is needed because remove changes its string
        // in place and name is const.
        AddValue(form, QString(name).remove(' ') + "Label", name + ':', FloatToText(value));
    }
    // The shifts are seconds of arc at most, so they are always shown in degrees, minutes and seconds.
    const TLatLong shift = datum.GetLatLonShift();
    AddValue(form, "DLatLabel", "DLat:", FormatLatitude(shift.Latitude, TLatLongFormat::DegreesMinutesSeconds));
    AddValue(form, "DLongLabel", "DLong:", FormatLongitude(shift.Longitude, TLatLongFormat::DegreesMinutesSeconds));
}
