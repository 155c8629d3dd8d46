/*
 * Runs one download of a tracking unit's log into a library track, over a serial port opened here
 * or through the frame's modem. Download() sets up the chosen way, and from then on the frame
 * drives the dialog through its callbacks: a fix passes through FixReceived() to Track(), which
 * makes the track when first needed, and progress goes to ShowProgress(), which closes the dialog
 * once position reaches maximum. Closing that way keeps the track, while reject() deletes it
 * unless keepTrack_ is set. Settings are stored in the destructor, so they outlast a cancelled
 * download too.
 */
#include "receivers/asset_tracking/ui/download_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPortInfo>

#include "core/time/local_time.h"
#include "core/translate.h"
#include "gps/ports/comm.h"
#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "receivers/asset_tracking/ui/pdi_frame_view.h"

// view_ takes frame_ and byModem_, and members are built in the order in which the header declares
// them, so both must stay declared above view_.
TPdiDownloadDlg::TPdiDownloadDlg(TTrackLibrary& tracks, QWidget* parent)
    : TDialog(parent, "PdiDownloadDlg", Translate("Pdi.Title", "Varnock Download"), QDialogButtonBox::Cancel),
      tracks_(tracks),
      ports_(Make<QComboBox>(this, "PortComboBox")),
      progress_(Make<QProgressBar>(this, "ProgressBar")),
      status_(Make<QLabel>(this, "StatusLabel")),
      download_(MakeButton(this, "DownloadButton", Translate("Pdi.Download", "Download"), [this] { Download(); })),
      byModem_(Make<QGroupBox>(this, "ModemGroupBox", Translate("Pdi.ByModem", "Call by modem"))),
      phone_(Make<QLineEdit>(this, "PhoneEdit", PdiPhone.Get())),
      view_(new TPdiFrameView(frame_, byModem_)) {
    // Any port can be typed in, such as one that a cable adapter names.
    ports_->setEditable(true);
    ports_->addItem(Translate("Pdi.None", "None"));
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) ports_->addItem(port.systemLocation());
    // An editable combo box accepts text that is not in its list, so the stored port shows even
    // while its adapter is unplugged.
    if (!PdiPort.Get().isEmpty()) ports_->setCurrentText(PdiPort.Get());
    progress_->setRange(0, 100);
    progress_->setValue(0);
    AddForm()->addRow(Translate("Pdi.Port", "Port:"), ports_);
    Body()->addWidget(progress_);
    Body()->addWidget(status_);
    Buttons()->addButton(download_, QDialogButtonBox::ActionRole);

    frame_.LoadSettings(AppSettings("Pdi"));
    // The stored choice is dropped before the controls are filled, so erasing the unit's log takes
    // a new tick after the dialog opens.
    frame_.ClearQueue = false;
    view_->ShowSettings();
    // Qt disables the contents of an unticked group box, so the phone and modem controls are out
    // of reach while the direct line is chosen.
    byModem_->setCheckable(true);
    byModem_->setChecked(PdiByModem.Get());
    auto* modem = new QFormLayout(byModem_);
    modem->addRow(Translate("Pdi.Phone", "Phone number:"), phone_);
    modem->addRow(view_);
    Body()->addWidget(byModem_, 1);
    // The button depends on the port, the group box, the phone number, the modem and the call
    // state, so one handler serves all five signals.
    const auto update = [this] { UpdateButton(); };
    connect(ports_, &QComboBox::currentTextChanged, this, update);
    connect(byModem_, &QGroupBox::toggled, this, update);
    connect(phone_, &QLineEdit::textChanged, this, update);
    connect(&frame_, &TTrkIOBaseFrame::OnSettingsChange, this, update);
    connect(&frame_, &TTrkIOBaseFrame::OnCallStateChange, this, update);
    UpdateButton();

    frame_.OnFix = [this](const TTrkIOFixInfo& fix) { FixReceived(fix); };
    frame_.OnProgress = [this](int maximum, int position) { ShowProgress(maximum, position); };
    frame_.OnLogClearing = [this] {
        (void)Track();
        keepTrack_ = true;
        status_->setText(Translate("Pdi.LogCleared", "The log on the unit is being cleared; the track read stays"));
    };
    frame_.OnDownloadCutShort = [this] {
        status_->setText(
            Translate("Pdi.CutShort", "Download cut short by a damaged record; the log stays on the unit"));
    };
}

TPdiDownloadDlg::~TPdiDownloadDlg() {
    // With "None" or a blank port, the port stored earlier is left as it was.
    if (HasPort()) PdiPort.Set(ports_->currentText());
    PdiPhone.Set(phone_->text().trimmed());
    PdiByModem.Set(byModem_->isChecked());
    // SaveSettings() sees only the frame's values, so the boxes must be copied into the frame
    // first.
    view_->ApplySettings();
    frame_.SaveSettings(AppSettings("Pdi"));
    if (frame_.IsCallActive()) frame_.CancelCall();
}

void TPdiDownloadDlg::reject() {
    // The call ends before the track goes: a fix that came in afterwards would make Track() create
    // a new one.
    if (frame_.IsCallActive()) frame_.CancelCall();
    const auto track = track_.lock();
    // The user may have removed the track from the library during the call; then there is nothing
    // left to delete.
    if (track && !keepTrack_ && tracks_.FolderOf(track.get())) tracks_.DeleteTrack(track.get());
    TDialog::reject();
}

bool TPdiDownloadDlg::HasPort() const {
    const QString port = ports_->currentText().trimmed();
    // Comparing with the first entry rather than a fixed word works in any language, but needs
    // "None" to stay at index 0.
    return !port.isEmpty() && port != ports_->itemText(0);
}

bool TPdiDownloadDlg::CanDownload() const {
    if (byModem_->isChecked()) return frame_.HasModem() && !TModem::DialString(phone_->text()).isEmpty();
    return HasPort();
}

void TPdiDownloadDlg::UpdateButton() {
    download_->setEnabled(CanDownload() && !frame_.IsCallActive());
}

void TPdiDownloadDlg::Download() {
    if (byModem_->isChecked()) {
        // What the user ticked stands; the queue is read whatever the box says.
        view_->ApplySettings();
        // Set after ApplySettings(), which would overwrite it with an unticked box; ShowSettings()
        // then ticks the box to match.
        frame_.ReadQueue = true;
        view_->ShowSettings();
        frame_.StartDownload({.Phone = phone_->text().trimmed()});
        UpdateButton();
        status_->setText(Translate("Pdi.Connecting", "Connecting to Varnock"));
        return;
    }
    // A port from an earlier attempt is destroyed here, and its signal connections go with it.
    port_ = std::make_unique<TCvnComm>(TCommSettings{ports_->currentText(), 9600});
    connect(port_.get(), &TCvnComm::OnData, &frame_, &TTrkIOPdiFrame::ReceiveBytes);
    // A port that is missing, taken or forbidden is tried again each second; meanwhile the line says why.
    const auto showPort = [this] {
        status_->setText(port_->IsOpen() ? Translate("Pdi.Connecting", "Connecting to Varnock") : port_->StatusText());
    };
    connect(port_.get(), &TCvnComm::OnStatusChanged, this, showPort);
    frame_.OnTx = [this](const QByteArray& bytes) { port_->WriteText(bytes); };
    frame_.ReadQueue = true;
    // The frame calls by modem whenever it has one; here the user chose the line.
    const QString modem = std::exchange(frame_.Modem().Settings.Port, {});
    frame_.StartDownload({});
    // The port goes back as soon as the call has started, because the destructor saves the frame's
    // settings and would otherwise store an empty modem port.
    frame_.Modem().Settings.Port = modem;
    UpdateButton();
    // The signal reports only later changes, so the state the port already has is shown by hand.
    showPort();
}

void TPdiDownloadDlg::ShowProgress(int maximum, int position) {
    progress_->setRange(0, maximum);
    progress_->setValue(position);
    status_->setText(QString::number(position) + Translate("Pdi.Of", " of ") + QString::number(maximum));
    // With a maximum of 40, position 40 ends the download; an empty log reported as 0 of 0 ends it
    // at once.
    if (position == maximum) {
        frame_.CancelCall();
        // A finished download leaves its track, also one that an empty log left without fixes.
        (void)Track();
        accept();
    }
}

void TPdiDownloadDlg::FixReceived(const TTrkIOFixInfo& fix) {
    TCvnTrackPoint point;
    point.RecordSize = sizeof(TCvnTrackPoint);
    point.Altitude = static_cast<float>(fix.Altitude);
    point.Speed = static_cast<float>(fix.Speed);
    point.Course = static_cast<float>(fix.Course);
    point.Location = fix.Location;
    // The unit keeps local time; the track keeps UTC.
    point.Time = LocalTimeToUtc(fix.Time);
    Track().Add(point);
}

TCvn3Track& TPdiDownloadDlg::Track() {
    // The weak pointer alone is not enough: something else may still hold a track that has left
    // the library, so its folder is checked as well.
    if (const auto track = track_.lock(); track && tracks_.FolderOf(track.get())) return *track;
    TCvn3Track& made = tracks_.NewTrackInSelectedFolder("Trovista");
    track_ = tracks_.Share(&made);
    return made;
}
