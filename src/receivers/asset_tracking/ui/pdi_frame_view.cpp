/*
 * Shows and edits the settings of one tracking unit's call, and shows its dialogue. The frame
 * holds the settings: ShowSettings() copies them into the controls and ApplySettings() copies
 * three of the check boxes back, so a tick in those has no effect on the frame until the owner
 * applies it. Modem, dialling and logging changes reach the frame without that step. The two
 * dialogs at the end edit the modem's port and its dialling properties.
 */
#include "receivers/asset_tracking/ui/pdi_frame_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/translate.h"
#include "gps/ports/comm_settings.h"
#include "receivers/asset_tracking/trovista.h"

TPdiFrameView::TPdiFrameView(TTrkIOPdiFrame& frame, QWidget* parent)
    : QWidget(parent),
      frame_(frame),
      modem_(Make<QLabel>(this, "ModemLabel")),
      download_(Make<QCheckBox>(this, "DownloadCheckBox", Translate("Pdi.DownloadLog", "Download Data Log"))),
      clear_(Make<QCheckBox>(this, "ClearCheckBox", Translate("Pdi.ClearLog", "Clear Data Log"))),
      retry_(Make<QCheckBox>(this, "RetryCheckBox", Translate("Pdi.Retry", "Retry download on lost connection."))),
      log_(Make<QCheckBox>(this, "LogCheckBox", Translate("Pdi.LogActive", "Log Active"))),
      logMemo_(Make<QPlainTextEdit>(this, "LogMemo")),
      logEdit_(Make<QLineEdit>(this, "LogEdit")) {
    setObjectName("PdiFrame");
    auto* change = MakeButton(this, "ChangeModemButton", Translate("Pdi.Modem", "Modem..."), [this] { ChangeModem(); });
    change->setToolTip(Translate("Pdi.SelectModem", "Select Modem"));
    auto* dialing =
        MakeButton(this, "DialingModemButton", Translate("Pdi.Dialing", "Dialing..."), [this] { EditDialing(); });
    dialing->setToolTip(Translate("Pdi.DialingHint", "Dialing Properties"));
    auto* cancel =
        MakeButton(this, "CancelButton", Translate("Pdi.Cancel", "&Cancel"), [this] { frame_.CancelCall(); });
    cancel->setToolTip(Translate("Pdi.CancelHint", "End the call"));
    logMemo_->setReadOnly(true);
    logMemo_->setMaximumBlockCount(TTrkIOPdiFrame::LogLimit);
    logEdit_->setReadOnly(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    auto* modemRow = new QHBoxLayout;
    modemRow->addWidget(modem_, 1);
    modemRow->addWidget(change);
    modemRow->addWidget(dialing);
    layout->addLayout(modemRow);
    // The boxes appear from top to bottom in the order of this list.
    for (QCheckBox* box : {download_, clear_, retry_, log_}) layout->addWidget(box);
    layout->addWidget(logMemo_, 1);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(logEdit_, 1);
    statusRow->addWidget(cancel);
    layout->addLayout(statusRow);

    // log_ is left out: its toggle goes straight into the frame's Logging and announces no
    // settings change.
    for (QCheckBox* box : {download_, clear_, retry_}) {
        connect(box, &QCheckBox::toggled, &frame_, &TTrkIOBaseFrame::OnSettingsChange);
    }
    connect(log_, &QCheckBox::toggled, this, [this](bool on) { frame_.Logging = on; });
    connect(&frame_, &TTrkIOBaseFrame::OnLog, this, &TPdiFrameView::AddLogLine);
    connect(&frame_, &TTrkIOBaseFrame::OnCallStateChange, this,
            [this, cancel] { cancel->setEnabled(frame_.IsCallActive()); });
    // OnCallStateChange reports only changes, so the button's first state is set here.
    cancel->setEnabled(frame_.IsCallActive());
    ShowSettings();
}

// Filling a box whose state changes emits OnSettingsChange while the boxes after it still hold old
// values. A listener must not call ApplySettings() from that signal, or those old values would
// overwrite the frame's.
void TPdiFrameView::ShowSettings() {
    ShowModem();
    download_->setChecked(frame_.ReadQueue);
    clear_->setChecked(frame_.ClearQueue);
    retry_->setChecked(frame_.Retry);
    log_->setChecked(frame_.Logging);
}

// Logging is missing here because its box writes to the frame directly.
void TPdiFrameView::ApplySettings() {
    frame_.ReadQueue = download_->isChecked();
    frame_.ClearQueue = clear_->isChecked();
    frame_.Retry = retry_->isChecked();
}

void TPdiFrameView::ShowModem() {
    const QString& port = frame_.Modem().Settings.Port;
    modem_->setText(port.isEmpty() ? Translate("Pdi.NoModem", "No modem selected") : port);
}

void TPdiFrameView::ChangeModem() {
    TModemSelectDlg dialog(frame_.Modem().Settings.Port, this);
    if (!dialog.Execute()) return;
    // A cancelled dialog has returned by now, leaving the modem as it was. An accepted one takes
    // effect at once, and an empty port means that no modem is used.
    frame_.Modem().Settings.Port = dialog.Port();
    ShowModem();
    emit frame_.OnSettingsChange();
    ApplySettings();
}

void TPdiFrameView::EditDialing() {
    TModemDialingDlg dialog(frame_.Modem().Settings, this);
    // The dialog works on the frame's own settings by reference, so nothing has to be copied back
    // here.
    if (dialog.Execute()) emit frame_.OnSettingsChange();
}

// The status line shows the latest line whether or not logging is on; the list gathers lines only
// while it is, and drops its oldest beyond LogLimit.
void TPdiFrameView::AddLogLine(const QString& line) {
    logEdit_->setText(line);
    if (frame_.Logging) logMemo_->appendPlainText(line);
}

TModemSelectDlg::TModemSelectDlg(const QString& port, QWidget* parent)
    : TDialog(parent, "ModemSelectDlg", Translate("Pdi.SelectModem", "Select Modem")),
      ports_(Make<QComboBox>(this, "ModemComboBox")) {
    // A modem that the list does not show can be typed in.
    ports_->setEditable(true);
    ports_->addItem(Translate("Pdi.None", "None"));
    ports_->addItems(DetectSerialPorts());
    // An empty port leaves the first entry, "None", selected.
    if (!port.isEmpty()) ports_->setCurrentText(port);
    AddForm()->addRow(Translate("Pdi.ModemPort", "Modem port:"), ports_);
}

QString TModemSelectDlg::Port() const {
    const QString port = ports_->currentText().trimmed();
    // "None" is only a label: it becomes an empty string, which the frame takes as having no
    // modem. Blank input gives the same result.
    return port == ports_->itemText(0) ? QString() : port;
}

TModemDialingDlg::TModemDialingDlg(TModemSettings& settings, QWidget* parent)
    : TDialog(parent, "ModemDialingDlg", Translate("Pdi.DialingTitle", "Dialing Properties")),
      settings_(settings),
      init_(Make<QLineEdit>(this, "InitEdit", settings.InitCommand)),
      baudRate_(Make<QComboBox>(this, "BaudRateComboBox")),
      pulse_(Make<QCheckBox>(this, "PulseCheckBox", Translate("Pdi.Pulse", "Pulse dialing"))) {
    // Each rate is also stored as item data, so Apply() reads a number back without parsing the
    // text.
    for (const int rate : BaudRates) baudRate_->addItem(QString::number(rate), rate);
    // This box is not editable, so a rate missing from BaudRates selects nothing new, and the
    // first entry stays current.
    baudRate_->setCurrentText(QString::number(settings.BaudRate));
    pulse_->setChecked(settings.PulseDialing);
    QFormLayout* form = AddForm();
    form->addRow(Translate("Pdi.Init", "Initialization:"), init_);
    form->addRow(Translate("Pdi.BaudRate", "Baud rate:"), baudRate_);
    form->addRow(pulse_);
}

// Until this runs the caller's settings are untouched, so edits in the controls can still be
// abandoned.
void TModemDialingDlg::Apply() {
    settings_.InitCommand = init_->text().trimmed();
    settings_.BaudRate = baudRate_->currentData().toInt();
    settings_.PulseDialing = pulse_->isChecked();
}
