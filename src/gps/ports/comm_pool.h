#pragma once

#include <map>

#include "gps/ports/comm.h"

/// The open serial ports, shared by the receiver, the NMEA output and AIS. Each owner holds one port at a time, until
/// it takes another, releases it or is destroyed. A shared port keeps the settings of its first owner.
class TCvnCommPool : public QObject {
public:
    using TDataCallback = std::function<void(const QByteArray& bytes)>;

    using QObject::QObject;

    /// Opens or shares the port. One that cannot be opened now tells why, and opens as soon as it can.
    TCvnComm& AcquirePort(QObject& owner, const TCommSettings& settings, TDataCallback onData = {});
    /// The same, but a port that cannot be opened now is given up with ECvnComm.
    TCvnComm& OpenPort(QObject& owner, const TCommSettings& settings, TDataCallback onData = {});
    /// Also ends the owner's connections to the port's signals.
    void ReleasePort(QObject& owner);

    bool IsInUse(const QString& port) const { return Find(port) != nullptr; }
    bool IsShared(const TCvnComm& port) const { return OwnerCount(port) > 1; }

private:
    struct TUse {
        TCvnComm* Port;
        QMetaObject::Connection OwnerGone;
    };

    TCvnComm* Find(const QString& port) const;
    int OwnerCount(const TCvnComm& port) const;

    std::map<const QObject*, TUse> uses_;
};
