#pragma once

#include <QPointer>

#include "core/ui/message_box.h"
#include "geodesy/datums/datum.h"
#include "gps/drivers/fix_source.h"
#include "gps/drivers/protocol_log.h"
#include "gps/drivers/transfer.h"
#include "gps/drivers/transfer_types.h"
#include "gps/ports/comm.h"

/// What to ask before a route is uploaded to a receiver that numbers its routes.
struct TRouteNumberRequest {
    /// Empty for "Garmin Route Number".
    QString Caption;
    int Number = 0;
    int Min = 0;
    int Max = 99;
    /// Empty for "Upload to Route Number:".
    QString Label;
};

/// The base of the receiver drivers, and itself the driver of any NMEA 0183 receiver. A driver is a state machine
/// without a window: bytes come in through `ProcessInput` and go out through `Send`, time comes from `TClockTimer`,
/// and a transfer begins `Transfer()` and returns at once.
class TCvnGPS : public TFixSource {
    Q_OBJECT
public:
    TCvnGPS();

    TTransferCapabilities Capabilities;
    /// The receiver exchanges its data through files on a card.
    bool UsesDeviceFiles = false;
    /// The datum in which the receiver gives its live positions.
    TDatum Datum;
    /// Takes the bytes to send while there is no port.
    std::function<void(const QByteArray& bytes)> OnTx;
    /// Gives nothing when the user cancels. Until a window replaces it, it gives the number offered.
    std::function<std::optional<int>(const TRouteNumberRequest&)> AskRouteNumber = &TRouteNumberRequest::Number;
    /// Asks whether to try again after the receiver did not answer; `question` says what the user may do first. Until
    /// a window replaces it, it gives no.
    std::function<bool(const QString& question)> AskToRetry = [](const QString&) { return false; };

    /// Not owned; may be none.
    void SetComm(TCvnComm* port) { port_ = port; }
    TCvnComm* Comm() const { return port_; }
    TCvnNMEA& Nmea() { return nmea_; }
    const TCvnNMEA& Nmea() const { return nmea_; }
    TGpsTransfer& Transfer() { return transfer_; }
    /// An empty name closes the protocol log. Throws EFileError.
    virtual void SetLogFile(const QString& path) { log_.SetFile(path); }
    bool IsLogging() const { return log_.IsOpen(); }

    /// Called whenever the line comes up; for a model without a port, whenever a device comes or goes.
    virtual void Open() {}
    /// Called before the line is given up, and after it was lost.
    virtual void Close() {}
    /// Takes each piece that was read from the port. It is already in the protocol log.
    virtual void ProcessInput(const QByteArray& bytes);
    /// Logs the bytes and has them processed: what the port's reader calls.
    void Receive(const QByteArray& bytes);
    virtual void RequestProductInfo() {}
    /// Starts asking whether the receiver answers in the model's protocol, as a transfer that is done when it answers,
    /// and gives true. Without a connection it says why and starts none. The base has nothing to ask: false.
    virtual bool StartProtocolTest() { return false; }
    /// Whether its transfers run in the modal transfer window. One that runs without it goes on while the user works,
    /// and the driver itself says when it is done.
    virtual bool ShowsTransferWindow() const { return true; }

    // In the base each of these says that the receiver cannot do it. A driver copies what it needs of the arguments.
    virtual void DownloadWaypoints() { SayNotSupported(); }
    virtual void DownloadRoutes() { SayNotSupported(); }
    virtual void DownloadTracks() { SayNotSupported(); }
    virtual void UploadWaypoints(const TWaypointSelection&) { SayNotSupported(); }
    virtual void UploadRoute(const QString& /*name*/, const TCvnBaseRoute&) { SayNotSupported(); }
    virtual void UploadTrack(const QString& /*name*/, const TCvnBaseTrack&) { SayNotSupported(); }
    virtual void ExchangeWaypointFile() { SayNotSupported(); }
    virtual void ExchangeRouteFile() { SayNotSupported(); }
    virtual void ExchangeTrackFile() { SayNotSupported(); }

    virtual std::vector<TSatellite> GetSatellites() const { return nmea_.Satellites(); }
    virtual int GetSatellitesUsed() const { return nmea_.SatellitesUsed(); }
    /// Since the last valid data, or since the driver was made.
    std::chrono::milliseconds TimeSinceLastSentence() const { return Ticks() - lastValidData_; }
    /// Whether any valid data has come from the receiver since the driver was made.
    bool HasHeardReceiver() const { return heard_; }
    /// What the receiver has told of itself.
    const QString& InfoText() const { return infoText_; }

signals:
    void OnGpsInfo();
    /// A line of the dialogue with the receiver, for the monitor.
    void OnRecLog(const QString& text);
    /// For the user. It is shown later, so raising it never waits.
    void OnMessage(const QString& text, MessageKind kind);

protected:
    /// Writes to the port, or to `OnTx`, and to the protocol log.
    void Send(const QByteArray& bytes);
    /// Whether `Send` reaches anything. Tells the user when the port is not open.
    bool CheckConnection();
    /// For drivers that decode fixes themselves. The position is in `Datum`, and counts only with
    /// `FixChange::Position`.
    void PublishFix(TGpsFix fix, FixChanges changes);
    void NoteValidData() {
        lastValidData_ = arrival_ ? *arrival_ : Ticks();
        heard_ = true;
    }
    void SetInfoText(const QString& text);
    void SayNotSupported();
    // For drivers with a transport of their own.
    void LogSentPacket(const QString& name, const QByteArray& data) {
        log_.AddPacket(TProtocolLog::Direction::Sent, name, data);
    }
    void LogReceivedPacket(const QString& name, const QByteArray& data) {
        log_.AddPacket(TProtocolLog::Direction::Received, name, data);
    }
    /// Lines that say what a packet meant, after its dump.
    void LogText(const QString& lines) { log_.AddText(lines); }

private:
    QPointer<TCvnComm> port_;
    TCvnNMEA nmea_;
    TGpsTransfer transfer_;
    TProtocolLog log_;
    QString infoText_;
    /// While `Receive` runs, so that the clock is read once for all its sentences.
    std::optional<std::chrono::milliseconds> arrival_;
    std::chrono::milliseconds lastValidData_ = Ticks();
    bool heard_ = false;
};
