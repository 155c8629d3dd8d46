#pragma once

#include <QSerialPort>

#include "gps/ports/comm_settings.h"
#include "platform/clock.h"
#include "platform/errors.h"

struct ECvnComm : ECorvane {
    using ECorvane::ECorvane;
};

enum class CommStatus { NoPort, Open, Missing, Busy, Forbidden, Unusable, Unplugged };

/// A serial port that keeps itself open: while its device is away or taken, it tries again every second.
/// Get one from `TCvnCommPool`.
class TCvnComm : public QObject {
    Q_OBJECT
public:
    explicit TCvnComm(const TCommSettings& settings, QObject* parent = nullptr);

    const TCommSettings& GetSettings() const { return settings_; }
    CommStatus Status() const { return status_; }
    bool IsOpen() const { return status_ == CommStatus::Open; }
    /// What the user needs to know of the status, with the port's name.
    QString StatusText() const;

    /// Never waits. Does nothing while the port is closed.
    void WriteText(const QByteArray& bytes);
    /// Whether what was written will keep the line busy for longer than that.
    bool IsCongested(std::chrono::milliseconds limit = std::chrono::seconds(1)) const;
    /// What was written before still goes out at the old rate.
    void SetBaudRate(int rate);
    /// Closes the port for good.
    void Close();

signals:
    void OnData(const QByteArray& bytes);
    void OnStatusChanged();

private:
    void TryToOpen();
    CommStatus ExplainFailure() const;
    void ReadWaitingBytes();
    void NoteError(QSerialPort::SerialPortError error);
    void SetStatus(CommStatus status);

    TCommSettings settings_;
    CommStatus status_ = CommStatus::NoPort;
    QSerialPort port_;
    TClockTimer retryTimer_{[this] { TryToOpen(); }};
};
