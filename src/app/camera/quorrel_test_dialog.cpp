/*
 * Computes sight distances and ground targets from typed values, and answers pointing reports that
 * arrive over a serial port. Both ways share the input fields, the two result lines and the error
 * line: a report overwrites what was typed. Bytes from the port pass through the frame reader and
 * the report parser to the same search that the button runs, and the point found goes back as a
 * framed answer.
 */
#include "app/camera/quorrel_test_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "core/translate.h"
#include "core/ui/message_box.h"
#include "core/units/measurement_text.h"
#include "geodesy/entry/location_edit.h"
#include "geodesy/entry/measurement_edits.h"
#include "geodesy/entry/number_edits.h"
#include "geodesy/text/location_text.h"
#include "gps/ports/comm_pool.h"
#include "gps/ui/comm_settings_dialog.h"
#include "platform/format.h"

namespace {

using Outcome = TSightTarget::Outcome;

constexpr TText OverHorizonText{"Quorrel.OverHorizon", "Over Horizon"};

TCvnAltEdit* AddHeightRow(QFormLayout& form, const QString& objectName, const QString& caption, double metres) {
    auto* edit = Make<TCvnAltEdit>(form.parentWidget(), objectName);
    edit->SetUnits(TCvnDistanceUnits::Metres);
    edit->SetDistance(metres);
    form.addRow(caption, edit);
    return edit;
}

TCvnFloatEdit* AddAngleRow(QFormLayout& form, const QString& objectName, const QString& caption, double degrees) {
    auto* edit = Make<TCvnFloatEdit>(form.parentWidget(), objectName);
    edit->SetValue(degrees);
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(Make<QLabel>(form.parentWidget(), objectName + "Units", Translate("Quorrel.Degrees", "Degrees")));
    form.addRow(caption, row);
    return edit;
}

QLabel* AddTextRow(QFormLayout& form, const QString& objectName) {
    auto* label = Make<QLabel>(form.parentWidget(), objectName);
    // Status and error texts come from elsewhere, and a label left to detect the format could take
    // one with angle brackets for markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form.addRow(label);
    return label;
}

}  // namespace

// The port is opened last, because its status and the reports it brings are written into the
// widgets made before it. An empty height source is accepted; the search then ends with no data.
TQuorrelTestDlg::TQuorrelTestDlg(QWidget* parent, TCvnCommPool& pool, THeightSource heights)
    : TToolWindow(parent, "QuorrelTestDlg", Translate("Quorrel.Title", "Quorrel test")),
      pool_(pool),
      heights_(std::move(heights)) {
    auto* form = new QFormLayout(this);
    AddFields(*form);
    firstResult_ = AddTextRow(*form, "FirstResultLabel");
    secondResult_ = AddTextRow(*form, "SecondResultLabel");
    error_ = AddTextRow(*form, "ErrorLabel");
    error_->hide();
    portStatus_ = AddTextRow(*form, "PortStatusLabel");
    portStatus_->setWordWrap(true);
    AddButtons(*form);
    OpenPort();
}

void TQuorrelTestDlg::SetObserverPosition(const TLatLong& position) {
    location_->SetPosition(position);
}

void TQuorrelTestDlg::AddFields(QFormLayout& form) {
    form.addRow(Make<QLabel>(this, "ObsLocationLabel", Translate("Quorrel.Location", "Obs. Location:")));
    location_ = Make<TLocationEdit>(this, "ObsLocationEdit");
    location_->SetPosition({0, 0});
    form.addRow(location_);
    observerHeight_ = AddHeightRow(form, "ObsAltEdit", Translate("Quorrel.Height", "Obs. Height:"), 3000);
    targetHeight_ = AddHeightRow(form, "TargetAltEdit", Translate("Quorrel.TargetHeight", "Target Height:"), 2000);
    azimuth_ = AddAngleRow(form, "AzimuthEdit", Translate("Quorrel.Azimuth", "Azimuth:"), 0);
    elevation_ = AddAngleRow(form, "ElevationEdit", Translate("Quorrel.Elevation", "Elevation:"), -10);
}

void TQuorrelTestDlg::AddButtons(QFormLayout& form) {
    // Cancelling leaves both the stored settings and the open port as they are. Otherwise the new
    // settings are stored first, since OpenPort reads them from there.
    const auto choosePort = [this] {
        const auto chosen = EditCommSettings(this, StringToCommSettings(QuorrelPortSettings.Get()));
        if (!chosen) return;
        QuorrelPortSettings.Set(CommSettingsToString(*chosen));
        OpenPort();
    };
    auto* row = new QHBoxLayout;
    row->addWidget(MakeButton(this, "CalculateButton", Translate("G06030", "Calculate"), [this] { Calculate(); }));
    row->addWidget(
        MakeButton(this, "FindTargetButton", Translate("Quorrel.Find", "Find Target"), [this] { FindTarget(); }));
    row->addWidget(MakeButton(this, "PortButton", Translate("Quorrel.Port", "Port..."), choosePort));
    row->addWidget(MakeButton(this, "CloseButton", Translate("Quorrel.Close", "Close"), [this] { close(); }));
    form.addRow(row);
}

// Runs at construction and again after each change of settings. The frame reader is a member, so a
// frame split over several deliveries is still put together.
void TQuorrelTestDlg::OpenPort() {
    const auto receive = [this](const QByteArray& bytes) {
        for (const QByteArray& frame : reader_.Read(bytes)) {
            // Frames that are no pointing report are passed over. Errors are caught for each
            // report separately, so a failed one does not keep the rest of the same delivery from
            // being answered.
            if (const auto report = ReadPointingReport(frame)) ReportErrors([&] { Answer(*report); });
        }
    };
    port_ = &pool_.AcquirePort(*this, StringToCommSettings(QuorrelPortSettings.Get()), receive);
    // Reads the member when it runs, not a port captured here, so it shows the status of the port
    // in use now.
    const auto showStatus = [this] { portStatus_->setText(port_->StatusText()); };
    connect(port_, &TCvnComm::OnStatusChanged, this, showStatus);
    // The signal tells only of later changes, so the present status is shown once by hand.
    showStatus();
}

TObserver TQuorrelTestDlg::EnteredObserver() const {
    return {location_->GetPosition(), observerHeight_->GetDistance(), azimuth_->Value()};
}

void TQuorrelTestDlg::Calculate() {
    const auto text = [](std::optional<double> metres) {
        return metres ? Format("%.6f", *metres) : Translate(OverHorizonText);
    };
    const TObserver observer = EnteredObserver();
    const double height = targetHeight_->GetDistance();
    ShowResults(text(LosHorizonDistance(observer, height)), text(LosSlantRange(observer, height, elevation_->Value())));
}

void TQuorrelTestDlg::FindTarget() {
    // The extra step lets an observer at height 0, whose horizon distance is 0, still have the
    // point underfoot examined.
    const TSightTarget target = FindSightTarget(EnteredObserver(), elevation_->Value(), heights_, TSightTarget::Step);
    // Thrown before anything is shown, so the earlier results and the target height stay.
    if (target.Result == Outcome::NoData) throw ECorvane(Translate("Quorrel.NoData", "No Elevation Data"));
    ShowTarget(target);
    targetHeight_->SetDistance(target.Height);
    // Thrown last, so the last point examined is already on show and its height entered as the
    // target height.
    if (target.Result == Outcome::OverHorizon) throw ECorvane(Translate(OverHorizonText));
}

// Shows the report in the fields and its position in the result lines, then searches with no
// allowance beyond the horizon. A found target replaces the position in the result lines.
void TQuorrelTestDlg::Answer(const TPointingReport& report) {
    const TObserver& camera = report.Camera;
    ShowResults(Format("%g", camera.Position.Latitude), Format("%g", camera.Position.Longitude));
    location_->SetPosition(camera.Position);
    observerHeight_->SetDistance(camera.Height);
    azimuth_->SetValue(camera.Azimuth);
    elevation_->SetValue(report.ElevationAngle);

    const TSightTarget target = FindSightTarget(camera, report.ElevationAngle, heights_);
    switch (target.Result) {
        // Leaves without an answer: where heights are missing, the camera is sent nothing.
        case Outcome::NoData: return ShowError(Translate("Quorrel.MissingData", "Missing Elevation Data"));
        // The answer is still sent, with the last point examined, or the camera's own position
        // when the search had no point to examine.
        case Outcome::OverHorizon: ShowError(Translate("Quorrel.AboveHorizon", "Above Horizon")); break;
        case Outcome::Found: ShowTarget(target); break;
    }
    port_->WriteText(EncodeFrame(WriteTargetAnswer(target.Position, target.Height)));
}

// Also hides the error, which belonged to the earlier result; an error for the new one must
// therefore be shown after this call.
void TQuorrelTestDlg::ShowResults(const QString& first, const QString& second) {
    firstResult_->setText(first);
    secondResult_->setText(second);
    error_->hide();
}

void TQuorrelTestDlg::ShowTarget(const TSightTarget& target) {
    ShowResults(FormatDistance(target.Distance), FormatLocation(target.Position));
}

void TQuorrelTestDlg::ShowError(const QString& text) {
    error_->setText(text);
    error_->show();
}
