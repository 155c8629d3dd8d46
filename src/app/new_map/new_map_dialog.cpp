/*
 * Collects the values of a blank map, shows the height that follows from them, and on acceptance
 * draws, saves and records the map. `Entered` is the one place where the fields become a
 * `TBlankMap`; both the height shown while typing and the final `Apply` go through it, so they
 * cannot disagree. It reads nearly all the fields, which therefore have to exist before the first
 * change signal is connected.
 */
#include "app/new_map/new_map_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>

#include "core/translate.h"
#include "core/ui/color_button.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "core/ui/progress_form.h"
#include "geodesy/entry/angle_edits.h"
#include "geodesy/entry/number_edits.h"
#include "platform/numbers.h"

namespace {

constexpr int HelpTopic = 195;

TDMSEdit* AddAngleRow(QFormLayout& form, const QString& objectName, const QString& caption, TDMS_NSEW hemispheres,
                      double degrees, bool withHeadings = false) {
    auto* edit = Make<TDMSEdit>(form.parentWidget(), objectName);
    edit->SetDMSLabel(withHeadings);
    edit->SetNSEW(hemispheres);
    edit->SetValue(degrees);
    // The caption stands beside the fields, not beside their headings.
    auto* label = Make<QLabel>(form.parentWidget(), objectName + "Label", caption);
    // The space above the fields, which the headings take up, becomes the label's top margin: an
    // edit 40 pixels high with fields of 22 moves the caption down by 18. The lookup needs the
    // edit to have created its number fields on construction.
    const int fieldHeight = edit->findChild<TCvnFloatEdit*>()->sizeHint().height();
    label->setContentsMargins(0, std::max(edit->sizeHint().height() - fieldHeight, 0), 0, 0);
    form.addRow(label, edit);
    return edit;
}

}  // namespace

TNewMapDlg::TNewMapDlg(QWidget* parent, const TLatLongBox& area, THeightSource heights)
    : TDialog(parent, "NewMapDlg", Translate("G06220", "New Map")), heights_(std::move(heights)) {
    QFormLayout& form = *AddForm();
    name_ = Make<QLineEdit>(this, "MapNameEdit");
    form.addRow(Translate("G05860", "Name:"), name_);
    AddAreaRows(form, area);
    AddLookRows(form);
    AddHelpButton(*this, HelpTopic);

    // Only the edges and the width bear on the height, so the grid interval and the colours are
    // not connected.
    for (TDMSEdit* edge : {top_, bottom_, left_, right_}) {
        connect(edge, &TDMSEdit::OnChange, this, &TNewMapDlg::ShowHeight);
    }
    connect(width_, &TNumberEdit::OnChange, this, &TNewMapDlg::ShowHeight);
    // Until this call the field shows the default height, which need not suit the area passed in.
    ShowHeight();
}

void TNewMapDlg::AddAreaRows(QFormLayout& form, const TLatLongBox& area) {
    using enum TDMS_NSEW;
    // Only this first row has headings, which then serve the rows below it too.
    top_ = AddAngleRow(form, "TopLatEdit", Translate("G06230", "Top Latitude:"), NorthSouth, area.North, true);
    bottom_ = AddAngleRow(form, "BottomLatEdit", Translate("G06240", "Bottom Latitude:"), NorthSouth, area.South);
    right_ = AddAngleRow(form, "RightLongEdit", Translate("G06250", "Right Longitude:"), EastWest, area.East);
    left_ = AddAngleRow(form, "LeftLongEdit", Translate("G06260", "Left Longitude:"), EastWest, area.West);
    // Starts at 0, which draws no graticule, and takes no hemisphere because it is a size and not
    // a position.
    interval_ = AddAngleRow(form, "DivSizeEdit", Translate("G06270", "Grid Interval:"), None, 0);
}

void TNewMapDlg::AddLookRows(QFormLayout& form) {
    // Read from a default map so that the starting values are kept in one place.
    const TBlankMap defaults;
    width_ = Make<TCvnIntEdit>(this, "WidthEdit");
    width_->SetValue(defaults.MapWidth);
    form.addRow(Translate("G06280", "Width:"), width_);
    height_ = Make<TCvnIntEdit>(this, "HeightEdit");
    height_->SetValue(defaults.MapHeight);
    // The height is a result, not an entry: `Entered` computes it from the area and the width.
    height_->setEnabled(false);
    form.addRow(Translate("G06290", "Height:"), height_);
    foreground_ = Make<TColorButton>(this, "ForegroundColorButton");
    foreground_->SetColor(defaults.ForegroundColor);
    form.addRow(Translate("G06300", "Foreground:"), foreground_);
    background_ = Make<TColorButton>(this, "BackgroundColorButton");
    background_->SetColor(defaults.BackgroundColor);
    form.addRow(Translate("G06310", "Background:"), background_);
    relief_ = Make<QCheckBox>(this, "ReliefCheckBox", Translate("NewMap.Relief", "Relief Map"));
    // Without a height source the box stays unchecked, so `Apply` does not go on to draw relief
    // from nothing.
    relief_->setEnabled(heights_ != nullptr);
    form.addRow(QString(), relief_);
}

// The box is filled in the sequence north, west, south, east, which differs from that of the rows
// on screen. Reading a field may throw while its text is incomplete.
TBlankMap TNewMapDlg::Entered() const {
    TBlankMap map{.MapName = name_->text().trimmed(),
                  .Area = {top_->GetValue(), left_->GetValue(), bottom_->GetValue(), right_->GetValue()},
                  .GridInterval = interval_->GetValue(),
                  .MapWidth = Round(width_->Value()),
                  .MapHeight = Round(height_->Value()),
                  .ForegroundColor = foreground_->Color(),
                  .BackgroundColor = background_->Color()};
    // Replaces the height read from the field, except for an empty area, where that height stays
    // and `Fault` reports the area.
    map.FitHeight();
    return map;
}

void TNewMapDlg::ShowHeight() {
    try {
        // If reading a field throws, the height shown before stays.
        height_->SetValue(Entered().MapHeight);
    } catch (const ECorvane&) {
        // A field is empty while it is being retyped.
    }
}

QImage TNewMapDlg::DrawWithRelief(const TBlankMap& map) {
    TProgressForm progress(this);
    progress.SetMax(map.MapHeight);
    progress.SetMessage(Translate("NewMap.Retrieving", "Retrieving elevation information"));
    progress.show();
    // The callback refers to the local progress window, which is sound because rows are reported
    // only while `Draw` runs. The window goes away on return and also when drawing throws.
    return map.Draw(heights_, [&progress](int row) { progress.SetPosition(row); });
}

void TNewMapDlg::Apply() {
    const TBlankMap map = Entered();
    if (const QString fault = map.Fault(); !fault.isEmpty()) {
        QApplication::beep();
        if (ShowMessageBox(fault, MessageKind::Error, QMessageBox::Retry | QMessageBox::Cancel) != QMessageBox::Retry) {
            reject();
        }
        // Thrown after either answer, so that nothing is drawn or saved from faulty values; Cancel
        // has rejected the dialog by then, while Retry has not.
        throw ECancelled();
    }
    const THourglass hourglass;
    const QImage picture = relief_->isChecked() ? DrawWithRelief(map) : map.Draw();
    // The picture is saved first, as the record needs its path. If saving throws, `MapRecord` and
    // the clipboard keep what they had.
    MapRecord = map.MakeRecord(SaveBlankMap(picture));
    QApplication::clipboard()->setImage(picture);
}
