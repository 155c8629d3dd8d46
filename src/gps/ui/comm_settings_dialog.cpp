/*
 * Builds a form from the current settings, runs it, and reads a new set back from the boxes. Each
 * fixed choice pairs a shown text with an integer that is kept as the item's data, so the
 * translated captions never reach the settings. `current` itself is not changed.
 */
#include "gps/ui/comm_settings_dialog.h"

#include <QComboBox>

#include "core/translate.h"
#include "core/ui/dialog.h"

namespace {

using TChoices = std::vector<std::pair<QString, int>>;

QComboBox* AddChoice(QFormLayout& form, const QString& name, const QString& caption, const TChoices& choices,
                     int current) {
    // The form must already belong to a widget, which becomes the parent of the box.
    auto* box = Make<QComboBox>(form.parentWidget(), name);
    for (const auto& [text, value] : choices) box->addItem(text, value);
    // A value outside the usual choices, say 5 data bits, gets an entry of its own, so that
    // confirming the dialog untouched does not change it. A letter would show as its character
    // code.
    if (box->findData(current) < 0) box->addItem(QString::number(current), current);
    box->setCurrentIndex(box->findData(current));
    form.addRow(caption, box);
    return box;
}

TChoices Numbers(std::span<const int> values) {
    TChoices choices;
    for (const int value : values) choices.emplace_back(QString::number(value), value);
    return choices;
}

}  // namespace

std::optional<TCommSettings> EditCommSettings(QWidget* parent, const TCommSettings& current) {
    TDialog dialog(parent, "CommSettingsDlg", Translate("Port.Title", "Serial Port"));
    QFormLayout& form = *dialog.AddForm();
    const QString none = Translate("Port.NoneChoice", "None");

    auto* port = Make<QComboBox>(&dialog, "PortComboBox");
    port->setEditable(true);
    port->setMinimumContentsLength(20);
    port->setToolTip(Translate("Port.Hint", "Choose a port, or type the path of a device."));
    port->addItems(QStringList(none) + DetectSerialPorts());
    // The box is editable, so a stored port that is not detected just now still appears as text.
    port->setCurrentText(current.Port.isEmpty() ? none : current.Port);
    form.addRow(Translate("Port.Port", "&Port:"), port);

    const auto* baud =
        AddChoice(form, "BaudComboBox", Translate("Port.Baud", "&Baud rate:"), Numbers(BaudRates), current.BaudRate);
    // The letters travel as integers, as the item data does, and are cast back to `char` at the
    // end.
    const auto* parity = AddChoice(form, "ParityComboBox", Translate("Port.Parity", "P&arity:"),
                                   {{none, 'N'},
                                    {Translate("Port.Even", "Even"), 'E'},
                                    {Translate("Port.Odd", "Odd"), 'O'},
                                    {Translate("Port.Mark", "Mark"), 'M'},
                                    {Translate("Port.Space", "Space"), 'S'}},
                                   current.Parity);
    const auto* dataBits = AddChoice(form, "DataBitsComboBox", Translate("Port.DataBits", "&Data bits:"),
                                     Numbers(std::array{7, 8}), current.DataBits);
    const auto* stopBits = AddChoice(form, "StopBitsComboBox", Translate("Port.StopBits", "&Stop bits:"),
                                     Numbers(std::array{1, 2}), current.StopBits);
    const auto* flow = AddChoice(form, "FlowComboBox", Translate("Port.Flow", "&Flow control:"),
                                 {{none, 'N'}, {"RTS/CTS", 'H'}, {"XON/XOFF", 'X'}}, current.FlowControl);
    if (!dialog.Execute()) return std::nullopt;

    const auto valueOf = [](const QComboBox* box) { return box->currentData().toInt(); };
    // The translated word for none stands for an empty port name in both directions; spaces around
    // a typed path are dropped before the comparison.
    const QString name = port->currentText().trimmed();
    return TCommSettings{.Port = name == none ? QString() : name,
                         .BaudRate = valueOf(baud),
                         .Parity = static_cast<char>(valueOf(parity)),
                         .DataBits = valueOf(dataBits),
                         .StopBits = valueOf(stopBits),
                         .FlowControl = static_cast<char>(valueOf(flow))};
}
