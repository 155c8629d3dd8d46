#include "receivers/asset_tracking/ui/download_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPortInfo>

#include "core/time/local_time.h"
#include "core/translate.h"
#include "gps/ports/comm.h"
#include "libraries/tracks/track.h"

TPdiDownloadDlg::TPdiDownloadDlg(TCvn3Track& track, QWidget* parent)
    : TDialog(parent, "PdiDownloadDlg", Translate("Pdi.Title", "Varnock Download"), QDialogButtonBox::Cancel),
      track_(track),
      ports_(Make<QComboBox>(this, "PortComboBox")),
      progress_(Make<QProgressBar>(this, "ProgressBar")),
      status_(Make<QLabel>(this, "StatusLabel")),
      download_(MakeButton(this, "DownloadButton", Translate("Pdi.Download", "Download"), [this] { Download(); })) {
    // Any port can be typed in, such as one that a cable adapter names.
    ports_->setEditable(true);
    ports_->addItem(Translate("Pdi.None", "None"));
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) ports_->addItem(port.systemLocation());
    if (!PdiPort.Get().isEmpty()) ports_->setCurrentText(PdiPort.Get());
    progress_->setRange(0, 100);
    progress_->setValue(0);
    AddForm()->addRow(Translate("Pdi.Port", "Port:"), ports_);
    Body()->addWidget(progress_);
    Body()->addWidget(status_);
    Buttons()->addButton(download_, QDialogButtonBox::ActionRole);
    connect(ports_, &QComboBox::currentTextChanged, this, [this] { UpdateButton(); });
    UpdateButton();

    frame_.OnFix = [this](const TTrkIOFixInfo& fix) { FixReceived(fix); };
    frame_.OnProgress = [this](int maximum, int position) { ShowProgress(maximum, position); };
    frame_.ClearQueue = false;
}

TPdiDownloadDlg::~TPdiDownloadDlg() {
    if (HasPort()) PdiPort.Set(ports_->currentText());
    if (frame_.IsCallActive()) frame_.CancelCall();
}

bool TPdiDownloadDlg::HasPort() const {
    const QString port = ports_->currentText().trimmed();
    return !port.isEmpty() && port != ports_->itemText(0);
}

void TPdiDownloadDlg::UpdateButton() {
    download_->setEnabled(HasPort() && !frame_.IsCallActive());
}

void TPdiDownloadDlg::Download() {
    port_ = std::make_unique<TCvnComm>(TCommSettings{ports_->currentText(), 9600});
    connect(port_.get(), &TCvnComm::OnData, &frame_, &TTrkIOPdiFrame::ReceiveBytes);
    frame_.OnTx = [this](const QByteArray& bytes) { port_->WriteText(bytes); };
    frame_.ReadQueue = true;
    frame_.StartDownload({});
    UpdateButton();
    status_->setText(Translate("Pdi.Connecting", "Connecting to Varnock"));
}

void TPdiDownloadDlg::ShowProgress(int maximum, int position) {
    progress_->setRange(0, maximum);
    progress_->setValue(position);
    status_->setText(QString::number(position) + Translate("Pdi.Of", " of ") + QString::number(maximum));
    if (position == maximum) {
        frame_.CancelCall();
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
    track_.Add(point);
}
