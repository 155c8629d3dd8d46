#pragma once

#include <QStringList>

#include <array>

inline constexpr std::array BaudRates{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400};

/// A serial port and how it is set. Stored as text: "ttyUSB0,4800,N,8,1,N".
struct TCommSettings {
    /// A name below /dev or a whole path; empty for no port.
    QString Port;
    int BaudRate = 4800;
    /// N none, E even, O odd, M mark, S space.
    char Parity = 'N';
    int DataBits = 8;
    int StopBits = 1;
    /// N none, H hardware, X software.
    char FlowControl = 'N';

    bool operator==(const TCommSettings&) const = default;
};

/// No port is written as "None".
QString CommSettingsToString(const TCommSettings& settings);
/// A field that is missing or makes no sense keeps its default.
TCommSettings StringToCommSettings(const QString& text);

/// The path that opens the port.
QString CommPortDeviceName(const QString& port);
/// Whether both names lead to one device, through links or not.
bool IsSamePort(const QString& first, const QString& second);
/// The serial devices that are attached now, USB adapters first.
QStringList DetectSerialPorts();
