#pragma once

#include <QTcpSocket>

#include "gps/gps_receiver.h"
#include "marine/ais/ais_playback.h"
#include "marine/ais/nmea_vdm.h"

inline const TSetting<QString> AisPortSettings{"AIS", "COMM", "None,57600,N,8,1,N"};
/// The network client runs while a host is set.
inline const TSetting<QString> AisHost{"AIS", "Host", {}};
inline const TSetting<int> AisHostPort{"AIS", "Host Port", 3047};

/// Feeds the traffic from a serial port, a server and a file, and exchanges the own ship's position with the receiver.
class TAisInput : public QObject {
    Q_OBJECT
public:
    TAisInput(TCvnNmeaVdm& traffic, TCvnCommPool& pool, TGpsReceiver& receiver);
    ~TAisInput() override;

    /// While it is off, what arrives is not decoded.
    bool ReceiveData = true;

    /// Opens the stored port and calls the stored host. A stored port that cannot be opened is given up for no port.
    void Open();
    void Close();
    /// These two store the choice and connect.
    void SetPortSettings(const TCommSettings& settings);
    void SetHost(const QString& host, int port);
    TAisPlayback& Playback() { return playback_; }

    /// The settings of the port in use, "None" for none.
    QString PortSettingsText() const;
    /// Also why the stored port was given up.
    QString PortStatusText() const;
    /// Empty while no host is set.
    QString HostStatusText() const;

signals:
    void OnStatusChanged();

private:
    void FollowOwnShip();
    void OpenPort();
    void OpenStoredPort();
    TCvnCommPool::TDataCallback ReceivedTextHandler();
    void TakePort(TCvnComm& port);
    void Call();
    void HandleReceivedText(const QByteArray& text);
    void Decode(const QByteArray& text, TNmeaLineSplitter& lines);
    bool GpsWantsPort() const;

    TCvnNmeaVdm& traffic_;
    TCvnCommPool& pool_;
    TGpsReceiver& receiver_;
    TCvnComm* port_ = nullptr;
    /// Why the stored port was given up, until another is chosen.
    QString portFailure_;
    QTcpSocket socket_;
    TNmeaLineSplitter portLines_;
    TNmeaLineSplitter offeredLines_;
    TNmeaLineSplitter hostLines_;
    TNmeaLineSplitter fileLines_;
    TAisPlayback playback_{[this](const QByteArray& text) { Decode(text, fileLines_); }};
    TClockTimer redialTimer_{[this] { Call(); }};
};
