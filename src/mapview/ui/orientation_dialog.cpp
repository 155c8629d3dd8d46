/*
 * Lets the user choose what points up on the map, and edits the manual angle, the tolerance and
 * the least interval that go with it. The constructor fills the fields from the stored settings
 * and from the given orientation object, and nothing is written back until Apply runs. Apply
 * stores the three numbers and then sets the mode on that object. The step buttons run it too, so
 * a step takes effect while the dialog stays open.
 */
#include "mapview/ui/orientation_dialog.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "core/geo/angles.h"
#include "core/profile/version.h"
#include "core/translate.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "geodesy/entry/number_edits.h"
#include "mapview/orientation.h"

namespace {

constexpr int HelpContext = 250;
constexpr double StepDegrees = 15;
constexpr int FieldDigits = 6;
constexpr qint64 LongestInterval = 86'400;

struct TMethod {
    TCvnMapOrientation Mode;
    const char* ObjectName;
    TText Caption;
};

// The radio buttons appear in this order, and each mode is its button's id in the group. The
// manual entry must be present, since AddMethods looks its button up by id.
const TMethod Methods[] = {
    {CVN_MAP_UP, "MapUpRadioButton", TText{"F0307920", "Map Up"}},
    {CVN_NORTH_UP, "NorthUpRadioButton", TText{"F0307930", "North Up"}},
    {CVN_COURSE_UP, "CourseUpRadioButton", TText{"F0307940", "Course Up"}},
    {CVN_ROUTE_UP, "RouteUpRadioButton", TText{"F0307950", "Route Up"}},
    {CVN_OTHER_UP, "ManualUpRadioButton", TText{"F0307960", "Manual"}},
};

QHBoxLayout* WithUnit(TNumberEdit* edit, const QString& unit) {
    edit->SetWidthInDigits(FieldDigits);
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    // The stretch of 1 gives the spare width to the label, so the edit keeps its width in digits.
    row->addWidget(new QLabel(unit, edit->parentWidget()), 1);
    return row;
}

}  // namespace

TCvnOrientationDlg::TCvnOrientationDlg(TMapOrientation& orientation, QWidget* parent)
    : TDialog(parent, "CvnOrientationDlg", Translate("F0307900", "Map Orientation"),
              QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help),
      orientation_(orientation),
      methods_(new QButtonGroup(this)),
      courseEdit_(Make<TCvnFloatEdit>(this, "CourseEdit")) {
    AddMethods();
    AddSettings();
    connect(Buttons(), &QDialogButtonBox::helpRequested, this, [] { ShowHelp(HelpContext); });
    SetHelpContext(*this, HelpContext);
}

void TCvnOrientationDlg::AddMethods() {
    QFormLayout* form = AddForm(Translate("F0307910", "Orientation Method"));
    for (const TMethod& method : Methods) {
        auto* button = Make<QRadioButton>(this, method.ObjectName, Translate(method.Caption));
        methods_->addButton(button, method.Mode);
        // The manual button is left out here because it shares a row with its edit, added below.
        if (method.Mode != CVN_OTHER_UP) form->addRow(button);
    }
    QAbstractButton* manual = methods_->button(CVN_OTHER_UP);
    QHBoxLayout* row = WithUnit(courseEdit_, Translate("F0307970", "Degrees"));
    if (IsOddReleaseBuild()) {
        row->addWidget(MakeStepButton("StepUpButton", "+", StepDegrees));
        row->addWidget(MakeStepButton("StepDownButton", "-", -StepDegrees));
    }
    form->addRow(manual, row);
    // The edit was made before the radio buttons, so by default Tab would reach it first.
    setTabOrder(manual, courseEdit_);

    courseEdit_->SetValue(ManualUpAngle.Get());
    courseEdit_->setEnabled(false);
    // Connected before a button is checked, so that opening in manual mode enables the edit
    // through the same signal.
    connect(manual, &QAbstractButton::toggled, courseEdit_, &QWidget::setEnabled);
    // The current mode must be one of those in the table, as the group gives null for an unknown
    // id.
    methods_->button(orientation_.GetMode())->setChecked(true);
}

void TCvnOrientationDlg::AddSettings() {
    QFormLayout* form = AddForm(Translate("F0307980", "Settings"));
    toleranceEdit_ = Make<TCvnFloatEdit>(this, "ToleranceEdit");
    toleranceEdit_->SetValue(OrientationTolerance.Get());
    form->addRow(Translate("F0307990", "Tolerance:"), WithUnit(toleranceEdit_, Translate("F0308000", "Degree(s)")));
    intervalEdit_ = Make<TCvnIntEdit>(this, "IntervalEdit");
    intervalEdit_->SetValue(OrientationInterval.Get());
    form->addRow(Translate("F0308010", "Min Interval:"), WithUnit(intervalEdit_, Translate("F0308020", "Seconds")));
}

QPushButton* TCvnOrientationDlg::MakeStepButton(const QString& objectName, const QString& caption, double degrees) {
    return MakeButton(this, objectName, caption, [this, degrees] {
        // A step up from 350 gives 365 before it is normalized, so the sum must not be stored as
        // it is.
        courseEdit_->SetValue(NormalizeAzimuth(courseEdit_->Value() + degrees));
        Apply();
    });
}

void TCvnOrientationDlg::Apply() {
    ManualUpAngle.Set(courseEdit_->Value());
    OrientationTolerance.Set(toleranceEdit_->Value());
    // Clamped as a 64-bit number before the cast, so a huge entry cannot wrap: 100000 becomes
    // 86400, and -5 becomes 0.
    OrientationInterval.Set(static_cast<int>(std::clamp<qint64>(intervalEdit_->Value(), 0, LongestInterval)));
    // Set last, so that code run by the change of mode finds the new numbers.
    orientation_.SetMode(static_cast<TCvnMapOrientation>(methods_->checkedId()));
}
