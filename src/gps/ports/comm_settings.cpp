/*
 * Turns port settings into a line of text and back, and answers which device a port name stands
 * for. Reading starts from the defaults and overwrites just the fields that hold an acceptable
 * value, so any text gives usable settings.
 */
#include "gps/ports/comm_settings.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#include "platform/format.h"
#include "platform/numbers.h"

namespace {

constexpr const char* NoPortName = "None";
constexpr int FieldCount = 6;

void ReadNumber(const QString& field, int lowest, int highest, int& value) {
    const auto number = ParseInt(field);
    if (number && *number >= lowest && *number <= highest) value = *number;
}

// The size is checked because contains would also accept an empty string.
void ReadLetter(const QString& field, const QString& allowed, char& value) {
    const QString letter = field.trimmed().toUpper();
    if (letter.size() == 1 && allowed.contains(letter)) value = letter[0].toLatin1();
}

QString DeviceBehind(const QString& port) {
    const QString path = CommPortDeviceName(port);
    // This is empty when the device does not exist; the plain path then stands in, so an unplugged
    // port still matches its own name.
    const QString device = QFileInfo(path).canonicalFilePath();
    return device.isEmpty() ? path : device;
}

}  // namespace

QString CommSettingsToString(const TCommSettings& settings) {
    return FormatInvariant("%s,%d,%s,%d,%d,%s", settings.Port.isEmpty() ? NoPortName : settings.Port, settings.BaudRate,
                           settings.Parity, settings.DataBits, settings.StopBits, settings.FlowControl);
}

TCommSettings StringToCommSettings(const QString& text) {
    QStringList fields = text.split(',');
    // A device path may hold commas itself.
    while (fields.size() > FieldCount) {
        // The last five fields are fixed, so surplus ones belong to the port:
        // "/dev/a,b,4800,N,8,1,N" has seven, "b" rejoins "/dev/a", and six are left.
        const QString rest = fields.takeAt(1);
        fields[0] += ',' + rest;
    }
    // A short text is padded with empty fields, which the readers below skip: "ttyS0,9600" keeps
    // N, 8, 1 and N.
    fields.resize(FieldCount);

    TCommSettings settings;
    const QString port = fields[0].trimmed();
    if (port.compare(NoPortName, Qt::CaseInsensitive) != 0) settings.Port = port;
    ReadNumber(fields[1], 50, 4'000'000, settings.BaudRate);
    ReadLetter(fields[2], "NEOMS", settings.Parity);
    ReadNumber(fields[3], 5, 8, settings.DataBits);
    ReadNumber(fields[4], 1, 2, settings.StopBits);
    ReadLetter(fields[5], "NHX", settings.FlowControl);
    return settings;
}

QString CommPortDeviceName(const QString& port) {
    return port.isEmpty() || port.startsWith('/') ? port : "/dev/" + port;
}

bool IsSamePort(const QString& first, const QString& second) {
    // An empty name matches nothing, not even another empty one.
    return !first.isEmpty() && DeviceBehind(first) == DeviceBehind(second);
}

QStringList DetectSerialPorts() {
    QStringList adapters;
    QStringList builtIn;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        (info.hasVendorIdentifier() ? adapters : builtIn) << info.portName();
    }
    adapters.sort();
    builtIn.sort();
    return adapters + builtIn;
}
