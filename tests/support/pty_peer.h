#pragma once

#include <QSocketNotifier>

#include <functional>

/// The far end of a serial cable. The program opens `PortName`; the test, or a simulated receiver, speaks here.
class TPtyPeer {
public:
    TPtyPeer();
    ~TPtyPeer();

    /// Stays the same across `Unplug` and `Plug`.
    const QString& PortName() const { return portName_; }

    /// Handles events while the line is full.
    void Send(const QByteArray& bytes);
    /// What has arrived since the last `TakeReceived`. Bytes arrive while events are handled.
    const QByteArray& Received() const { return received_; }
    QByteArray TakeReceived() { return std::exchange(received_, {}); }

    void Unplug();
    void Plug();

    /// Called when `Received` has grown.
    std::function<void()> OnReceived;

private:
    void ReadWaitingBytes();

    QString portName_;
    int master_ = -1;
    /// Held open so that the line does not hang up while the program has the port closed.
    int slave_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QByteArray received_;
};
