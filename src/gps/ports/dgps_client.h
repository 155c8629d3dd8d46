#pragma once

#include <QTcpSocket>

#include "platform/clock.h"
#include "platform/settings.h"

/// The server behind the stations that the DGPS dialog lists. They can be chosen only when one is set.
inline const TSetting<QString> DgpsStationServer{"GPS", "DGPS Station Server", {}};
inline const TSetting<QString> DgpsHost{"GPS", "DGPS Host", {}};
inline const TSetting<int> DgpsPort{"GPS", "DGPS Port", 2101};
inline const TSetting<bool> DgpsConnectOnStartup{"GPS", "DGPS Connect", false};

/// Fetches DGPS corrections from the host in the settings, and calls again when the connection breaks.
class TDgpsClient : public QObject {
    Q_OBJECT
public:
    TDgpsClient();
    ~TDgpsClient() override;

    /// Throws ECorvane when no host is set.
    void Connect();
    void Disconnect();
    bool IsWanted() const { return wanted_; }
    QString StatusText() const;

signals:
    void OnCorrections(const QByteArray& bytes);
    void OnStatusChanged();

private:
    void Call();

    bool wanted_ = false;
    QTcpSocket socket_;
    TClockTimer retryTimer_{[this] { Call(); }};
};
