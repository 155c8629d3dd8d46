/*
 * Builds the page on which the AIS input is chosen: a port, a network host, or a log file that is
 * played back. Choices go to `input_` as soon as they are made, and its `OnStatusChanged` signal
 * makes the labels read their texts again. `traffic_` is used only to erase the vessels. Both are
 * held by reference and have to outlive the page.
 */
#include "marine/ais/ui/ais_receiver_page.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "gps/ui/comm_settings_dialog.h"
#include "gps/ui/controls.h"
#include "marine/ais/ais_input.h"

namespace {

// Milliseconds. The rate is an interval, so the largest number is the slowest reading.
constexpr int SlowestReadRate = 1000;

// Any answer but OK counts as no.
bool Proceed(const QString& question) {
    return ShowMessageBox(question, MessageKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

}  // namespace

TAisReceiverPage::TAisReceiverPage(TCvnNmeaVdm& traffic, TAisInput& input, QWidget* parent)
    : QWidget(parent), traffic_(traffic), input_(input) {
    setLayout(RowOf({PortGroup(), NetworkGroup(), nullptr}));
    layout()->setContentsMargins({});

    auto* receive = MakeAction(this, "ReceiveData", Translate("Ais00140", "Receive Data"), ToolIcon("radio-tower"),
                               [this] { input_.ReceiveData = !input_.ReceiveData; });
    receive->setCheckable(true);
    receive->setChecked(input.ReceiveData);
    addActions({receive,
                MakeAction(this, "OpenTestFile", Translate("Ais00105", "Open Test AIS File"), ToolIcon("folder-open"),
                           [this] { OpenTestFile(); }),
                MakeAction(this, "ClearData", Translate("Ais00110", "Clear Data"), ToolIcon("eraser"),
                           [this] { ClearData(); })});
}

QWidget* TAisReceiverPage::PortGroup() {
    auto* group = Make<QGroupBox>(this, "PortGroup", Translate("Ais01165", "AIS Receiver"));
    auto* port = MakePlainLabel(group, "CommConfigLabel");
    port->setWordWrap(false);
    auto* status = MakePlainLabel(group, "PortStatusLabel");
    // The page may be made long after the port was opened.
    const auto show = [this, port, status] {
        port->setText(input_.PortSettingsText());
        status->setText(input_.PortStatusText());
    };
    connect(&input_, &TAisInput::OnStatusChanged, this, show);
    show();
    auto* rate = Make<QSpinBox>(group, "FileReadRateEdit");
    rate->setRange(1, SlowestReadRate);
    // Set before the signal is connected, so filling the box does not send a rate to the playback.
    rate->setValue(TAisPlayback::DefaultReadRate.count());
    rate->setSuffix(" ms");
    connect(rate, &QSpinBox::valueChanged, this,
            [this](int interval) { input_.Playback().SetReadRate(std::chrono::milliseconds(interval)); });

    auto* form = new QFormLayout(group);
    form->addRow(Translate("Ais01170", "Port:"),
                 RowOf({port, MakeButton(group, "CommPortButton", Translate("Ais01175", "Change Port"),
                                         [this] { ChangePort(); })}));
    form->addRow(status);
    form->addRow(Translate("Ais01300", "File Read Rate"), rate);
    return group;
}

QWidget* TAisReceiverPage::NetworkGroup() {
    auto* group = Make<QGroupBox>(this, "NetworkGroup", Translate("Ais.Network", "Network"));
    auto* host = Make<QLineEdit>(group, "HostEdit", AisHost.Get());
    auto* port = Make<QSpinBox>(group, "HostPortEdit");
    // Port 0 cannot be chosen; the upper end is the largest 16-bit number, 65535.
    port->setRange(1, std::numeric_limits<quint16>::max());
    port->setValue(AisHostPort.Get());
    // Without this each digit typed would call `SetHost` with an unfinished port number.
    port->setKeyboardTracking(false);
    auto* status = MakePlainLabel(group, "HostStatusLabel");
    // Host and port are sent together whichever of them changed, as `SetHost` takes the pair.
    // Spaces around a pasted name are dropped.
    const auto apply = [this, host, port] { input_.SetHost(host->text().trimmed(), port->value()); };
    // Comes at Enter or when the field loses the focus, not at each letter, so a half-typed name
    // is not applied.
    connect(host, &QLineEdit::editingFinished, &input_, apply);
    connect(port, &QSpinBox::valueChanged, &input_, apply);
    connect(&input_, &TAisInput::OnStatusChanged, this, [this, status] { status->setText(input_.HostStatusText()); });

    auto* form = new QFormLayout(group);
    form->addRow(Translate("Ais.Host", "Host:"), host);
    form->addRow(Translate("Ais01170", "Port:"), port);
    form->addRow(status);
    return group;
}

// The dialog starts from the stored settings. If it returns none, the port in use is left alone.
void TAisReceiverPage::ChangePort() {
    const auto chosen = EditCommSettings(window(), StringToCommSettings(AisPortSettings.Get()));
    if (chosen) input_.SetPortSettings(*chosen);
}

// Two steps can end this without any effect: refusing the warning and leaving the file dialog
// without a file. The playback is touched only after both, and it reads at the interval last set
// in the rate box.
void TAisReceiverPage::OpenTestFile() {
    if (!Proceed(Translate("Ais00500",
                           "This function will let you open a disk file to test the processing of AIS input.\n\n"
                           "It is not intended for active navigation.\n\nContinue, and open the test file?"))) {
        return;
    }
    const auto file = ChooseFileToOpen(
        this, {Translate("Ais.OpenLog", "Open AIS Log"),
               {Translate("Ais.LogAndTextFiles", "AIS Log and Text Files") + " (*.cal *.txt)",
                Translate("Ais.LogFiles", "AIS Log Files") + " (*.cal)",
                Translate("Ais.TextFiles", "Text Files") + " (*.txt)", Translate("Ais.AllFiles", "All Files") + " (*)"},
               {}});
    if (file) input_.Playback().Open(file->Path);
}

// Asks first because the histories go with the vessels. Only the traffic is cleared; the input is
// left as it is, so vessels heard afterwards can appear again.
void TAisReceiverPage::ClearData() {
    if (Proceed(Translate("Ais00510", "This will erase all vessels and their histories from memory.\n\nContinue?"))) {
        traffic_.ClearVessels();
    }
}
