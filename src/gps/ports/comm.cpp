/*
 * Keeps one serial port open, hands what arrives to listeners and passes on what is written.
 * TryToOpen runs from the constructor and again from the retry timer for as long as opening fails;
 * a lost device leads back to it through NoteError. The other methods go by status_: reading,
 * writing and giving up a lost port happen only while it is Open. Close sets it to NoPort and
 * stops the timer, which ends the cycle.
 */
#include "gps/ports/comm.h"

#include <sys/ioctl.h>
#include <termios.h>

#include <QFileInfo>

#include "core/translate.h"
#include "platform/format.h"

namespace {

constexpr std::chrono::seconds RetryInterval{1};
// A start bit, eight data bits and a stop bit, as with the default settings. IsCongested reckons
// with it whatever the settings are.
constexpr int BitsPerByteOnTheLine = 10;
/// A peer that holds the line up for good must not fill the memory.
constexpr qint64 MaxUnsentBytes = 16 << 20;

QSerialPort::Parity ParityOf(char letter) {
    switch (letter) {
        case 'E': return QSerialPort::EvenParity;
        case 'O': return QSerialPort::OddParity;
        case 'M': return QSerialPort::MarkParity;
        case 'S': return QSerialPort::SpaceParity;
        default: return QSerialPort::NoParity;
    }
}

QSerialPort::FlowControl FlowControlOf(char letter) {
    switch (letter) {
        case 'H': return QSerialPort::HardwareControl;
        case 'X': return QSerialPort::SoftwareControl;
        default: return QSerialPort::NoFlowControl;
    }
}

}  // namespace

TCvnComm::TCvnComm(const TCommSettings& settings, QObject* parent) : QObject(parent), settings_(settings) {
    // Queued, so that listeners may close the port or open a dialog without being inside QSerialPort.
    connect(&port_, &QSerialPort::readyRead, this, &TCvnComm::ReadWaitingBytes, Qt::QueuedConnection);
    connect(&port_, &QSerialPort::errorOccurred, this, &TCvnComm::NoteError);
    // This first attempt ends before a caller can connect to OnStatusChanged, so its outcome has
    // to be read from Status.
    if (!settings_.Port.isEmpty()) TryToOpen();
}

QString TCvnComm::StatusText() const {
    const QString& name = settings_.Port;
    switch (status_) {
        case CommStatus::NoPort: return Translate("Port.None", "No port is chosen.");
        case CommStatus::Open:
            return Format(Translate("Port.Open", "%s is open at %d baud."), name, settings_.BaudRate);
        case CommStatus::Missing: return Format(Translate("Port.Missing", "%s is not attached."), name);
        case CommStatus::Busy: return Format(Translate("Port.Busy", "%s is in use by another program."), name);
        case CommStatus::Forbidden:
            return Format(Translate("Port.Forbidden", "You may not open %s. Join the group '%s' and log in again."),
                          name, QFileInfo(CommPortDeviceName(name)).group());
        case CommStatus::Unusable:
            return Format(Translate("Port.Unusable", "%s is not a serial port that takes these settings."), name);
        case CommStatus::Unplugged:
            return Format(Translate("Port.Unplugged", "%s was unplugged. Waiting for it to come back."), name);
    }
    return {};
}

// Bytes are dropped as a whole, without a word to the caller, while the port is closed or 16 MiB
// are already waiting.
void TCvnComm::WriteText(const QByteArray& bytes) {
    if (IsOpen() && port_.bytesToWrite() < MaxUnsentBytes) port_.write(bytes);
}

bool TCvnComm::IsCongested(std::chrono::milliseconds limit) const {
    int inKernel = 0;
    if (!IsOpen()) return false;
    // bytesToWrite counts just Qt's own buffer, so the driver's queue is added. If the call fails,
    // inKernel stays 0.
    ioctl(port_.handle(), TIOCOUTQ, &inKernel);
    // At 4800 baud and a limit of 1000 ms this is 4800 / 10 * 1000 / 1000 = 480, so 481 waiting
    // bytes are congestion and 480 are not.
    return port_.bytesToWrite() + inKernel > settings_.BaudRate / BitsPerByteOnTheLine * limit.count() / 1000;
}

void TCvnComm::SetBaudRate(int rate) {
    if (rate == settings_.BaudRate) return;
    // A closed port just remembers the rate, and the next TryToOpen applies it.
    settings_.BaudRate = rate;
    if (IsOpen()) {
        if (port_.bytesToWrite() > 0) port_.flush();
        // With flow control the wait could last for ever.
        if (port_.flowControl() == QSerialPort::NoFlowControl) tcdrain(port_.handle());
        port_.setBaudRate(rate);
    }
    // StatusText names the rate, so listeners are told although the status is the same.
    emit OnStatusChanged();
}

void TCvnComm::Close() {
    retryTimer_.Stop();
    // The status changes before the port closes, so that a ReadWaitingBytes or giveUp still in the
    // queue finds IsOpen false and does nothing. Listeners get no OnStatusChanged for this.
    if (std::exchange(status_, CommStatus::NoPort) == CommStatus::Open && port_.bytesToWrite() > 0) port_.flush();
    if (port_.isOpen()) port_.close();
}

void TCvnComm::TryToOpen() {
    if (port_.isOpen()) port_.close();
    port_.setPortName(CommPortDeviceName(settings_.Port));
    port_.setBaudRate(settings_.BaudRate);
    port_.setParity(ParityOf(settings_.Parity));
    // The enumerators have the number of bits as their value, so 8 becomes Data8.
    port_.setDataBits(static_cast<QSerialPort::DataBits>(settings_.DataBits));
    port_.setStopBits(settings_.StopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    port_.setFlowControl(FlowControlOf(settings_.FlowControl));
    if (port_.open(QIODevice::ReadWrite)) return SetStatus(CommStatus::Open);
    // The timer starts before the signal goes out, so that a listener that answers it with Close
    // also stops the timer.
    retryTimer_.StartOnce(RetryInterval);
    SetStatus(ExplainFailure());
}

CommStatus TCvnComm::ExplainFailure() const {
    const QFileInfo device(CommPortDeviceName(settings_.Port));
    // A port that was lost while open stays Unplugged through the failing retries; one that was
    // not there to begin with is Missing.
    if (!device.exists()) return status_ == CommStatus::Unplugged ? status_ : CommStatus::Missing;
    if (!device.isReadable() || !device.isWritable()) return CommStatus::Forbidden;
    // QSerialPort says this of a locked port too.
    return port_.error() == QSerialPort::PermissionError ? CommStatus::Busy : CommStatus::Unusable;
}

void TCvnComm::ReadWaitingBytes() {
    if (IsOpen() && port_.bytesAvailable() > 0) emit OnData(port_.readAll());
}

void TCvnComm::NoteError(QSerialPort::SerialPortError error) {
    const bool isLost =
        error == QSerialPort::ResourceError || error == QSerialPort::ReadError || error == QSerialPort::WriteError;
    if (!isLost || !IsOpen()) return;
    const auto giveUp = [this] {
        // Several errors may each have queued a call, or Close may have come first; only a port
        // that is still open is given up.
        if (!IsOpen()) return;
        port_.close();
        retryTimer_.StartOnce(RetryInterval);
        SetStatus(CommStatus::Unplugged);
    };
    QMetaObject::invokeMethod(this, giveUp, Qt::QueuedConnection);
}

void TCvnComm::SetStatus(CommStatus status) {
    // Retries that fail for the same reason stay silent.
    if (std::exchange(status_, status) != status) emit OnStatusChanged();
}
