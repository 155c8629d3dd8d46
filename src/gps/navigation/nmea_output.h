#pragma once

#include "gps/navigation/navigator.h"

inline const TSetting<QString> OutputPortSettings{"Navigation", "COMM", "None,4800,N,8,1,N"};
inline const TSetting<bool> OutputApb{"Navigation", "Send APB", true};
inline const TSetting<bool> OutputRmb{"Navigation", "Send RMB", true};
inline const TSetting<bool> OutputForwarded{"Navigation", "Forward NMEA", false};

/// Feeds an autopilot or a repeater. Steering goes out only for a current fix, so that a pilot whose position is lost
/// times out rather than steers on.
class TNmeaOutput : public QObject {
    Q_OBJECT
public:
    TNmeaOutput(TCvnCommPool& pool, const TGpsReceiver& receiver, const TNavigator& navigator);

    /// Opens the stored port.
    void Open();
    void SetPortSettings(const TCommSettings& settings);
    QString StatusText() const { return port_ ? port_->StatusText() : QString(); }

signals:
    void OnStatusChanged();

private:
    void SendSteering();
    void ForwardNmeaSentence(const QByteArray& sentence);

    TCvnCommPool& pool_;
    const TGpsReceiver& receiver_;
    const TNavigator& navigator_;
    QPointer<TCvnComm> port_;
    /// Empty when the leg is new.
    std::optional<std::chrono::milliseconds> lastSteering_;
};
