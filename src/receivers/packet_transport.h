#pragma once

#include <QObject>

/// A link to a device that has no serial port, such as a receiver on USB. Once open it reads by itself, and hands
/// what it read over on the interface thread.
class TPacketTransport : public QObject {
    Q_OBJECT
public:
    /// Opens the first device that it serves. Gives false when there is none, or it cannot be opened.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    /// Of the first device present, empty without one; tells whether the open device is still the one there.
    virtual QString FindDevice() const = 0;
    /// Of the open device.
    virtual QString DevicePath() const = 0;
    /// Gives false when the device refused the bytes or has gone.
    virtual bool Write(const QByteArray& bytes) = 0;

signals:
    void OnReceived(const QByteArray& bytes);
    /// Reading failed, most likely because the cable was pulled. The transport is closed.
    void OnLost();
};
