/*
 * Lets the user take DGPS corrections from a listed station or from a host and port of their own.
 * Only host, port and the startup choice are stored; the selected source is worked out from them
 * in `ListSources`, and `SourceChanged` keeps the two fields in step with the box.
 */
#include "gps/ui/dgps_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>

#include "core/translate.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "gps/ports/dgps_client.h"

namespace {

constexpr int HelpTopic = 1345;

constexpr std::pair<TText, int> Stations[] = {
    {TText{"G03980", "Pt. Blunt, California"}, 2101},
    {TText{"G03990", "Texas A&M, Texas"}, 2103},
    {TText{"G04000", "Youngstown, New York"}, 2104},
};

}  // namespace

TDGPSDlg::TDGPSDlg(QWidget* parent)
    : TDialog(parent, "DGPSDlg", Translate("G03920", "DGPS Source"),
              QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help),
      source_(Make<QComboBox>(this, "SourceComboBox")),
      host_(Make<QLineEdit>(this, "HostEdit", DgpsHost.Get())),
      port_(Make<QSpinBox>(this, "PortEdit")),
      connectOnStartup_(Make<QCheckBox>(this, "ConnectCheckBox", Translate("G03970", "Connect on startup"))) {
    QFormLayout* form = AddForm(Translate("G03930", "DGPS-IP"));
    form->addRow(Translate("G03940", "Source:"), source_);
    form->addRow(Translate("G03950", "Host:"), host_);
    form->addRow(Translate("G03960", "Port:"), port_);
    form->addRow(connectOnStartup_);
    port_->setRange(1, 65535);
    port_->setValue(DgpsPort.Get());
    connectOnStartup_->setChecked(DgpsConnectOnStartup.Get());
    // Needs the host and port already filled in. The signal is connected only later, because the
    // first item added becomes current and `SourceChanged` could then overwrite the stored host.
    ListSources();
    SourceChanged();
    connect(source_, &QComboBox::currentIndexChanged, this, &TDGPSDlg::SourceChanged);
    connect(Buttons(), &QDialogButtonBox::helpRequested, [] { ShowHelp(HelpTopic); });
    SetHelpContext(*this, HelpTopic);
}

void TDGPSDlg::ListSources() {
    const QString server = DgpsStationServer.Get();
    for (const auto& [name, port] : Stations) {
        source_->addItem(Translate(name), port);
        // A combo box's own model is a `QStandardItemModel`, which allows single entries to be
        // disabled; without a server no station can be picked.
        static_cast<QStandardItemModel*>(source_->model())->item(source_->count() - 1)->setEnabled(!server.isEmpty());
    }
    source_->addItem(Translate("G04010", "Other..."));
    // With the station server as host and port 2103, the second entry is chosen; another host or
    // an unlisted port selects the last one.
    const bool isStationServer = !server.isEmpty() && server.compare(host_->text(), Qt::CaseInsensitive) == 0;
    const int station = isStationServer ? source_->findData(port_->value()) : -1;
    source_->setCurrentIndex(station >= 0 ? station : source_->count() - 1);
}

void TDGPSDlg::SourceChanged() {
    const QVariant stationPort = source_->currentData();
    // Only "Other..." carries no data, so a null value means that host and port are free to edit.
    host_->setEnabled(stationPort.isNull());
    port_->setEnabled(stationPort.isNull());
    if (stationPort.isNull()) return;
    host_->setText(DgpsStationServer.Get());
    port_->setValue(stationPort.toInt());
}

void TDGPSDlg::Apply() {
    DgpsHost.Set(host_->text().trimmed());
    DgpsPort.Set(port_->value());
    DgpsConnectOnStartup.Set(connectOnStartup_->isChecked());
}
