#pragma once

#include "gps/drivers/receiver_models.h"
#include "gps/gps_settings.h"
#include "gps/ports/dgps_client.h"
#include "gps/ports/port_scanner.h"

struct ECvnGps : ECorvane {
    using ECorvane::ECorvane;
};

/// How far the position can be trusted.
enum class FixState {
    NoFix,
    Fix,
    Differential,
    /// None has come for five seconds, or the port went away.
    Old,
    /// None has come for thirty seconds. The fix is no longer valid.
    Lost
};

/// The link over which maps can be uploaded.
struct TConnectionInfo {
    /// "COM" or "USB".
    QString LinkKind;
    QString Port;
};

/// The program's source of positions: the chosen model's driver on its port, the AIS input or the simulator.
/// Whoever follows the vessel connects to the signals of `TFixSource` here.
class TGpsReceiver : public TFixSource {
    Q_OBJECT
public:
    explicit TGpsReceiver(TCvnCommPool& pool);
    ~TGpsReceiver() override;

    TReceiverModels Models;

    /// Creates the driver of the stored model, anew, and opens the stored port.
    void OpenConnection();
    void CloseConnection();
    /// Takes up changed settings of the input: sentences, talkers, checksums, datum and auto-detection.
    void ApplySettings();
    /// These three store the choice and connect. The first two throw ECvnGps while the receiver is busy; a detected
    /// device is passed over then, and taken when it is offered again.
    void ApplyModel(int number);
    void SetPortSettings(const TCommSettings& settings);
    void ApplyDetectedDevice(const TDetectedDevice& device);
    /// Has a model without a serial port look for its device again.
    void DevicesChanged();

    const TReceiverModel& Model() const { return Models.Find(GpsModel.Get()); }
    /// There always is one: beside a data logger, that of NMEA without a port. It lasts until `OnModelChanged`.
    TCvnGPS& Driver() const { return *driver_; }
    TCvnDataLogger* Logger() const { return logger_.get(); }
    /// The driver transfers, or a command of the driver or a job of the data logger runs: another model or port would
    /// free what it works with, so none is taken until it ends.
    bool IsBusy() const { return commands_ > 0 || driver_->Transfer().IsRunning(); }

    /// Keeps the receiver busy for as long as it lives: around a job of the data logger, and around a command of the
    /// driver, which can wait for the user before its transfer begins.
    class TCommand {
    public:
        explicit TCommand(TGpsReceiver& receiver) : receiver_(receiver) { ++receiver_.commands_; }
        ~TCommand() { --receiver_.commands_; }
        TCommand(const TCommand&) = delete;
        TCommand& operator=(const TCommand&) = delete;

    private:
        TGpsReceiver& receiver_;
    };
    TTransferCapabilities Capabilities() const { return logger_ ? logger_->Capabilities : driver_->Capabilities; }
    TDgpsClient& Dgps() { return dgps_; }
    TPortScanner& Scanner() { return scanner_; }
    QString ConnectionText() const;
    /// Only for a model that takes maps.
    std::optional<TConnectionInfo> GetConnectionInfo() const;

    /// Gives the port up for another user. Throws ECvnGps when it already is.
    void LockGps();
    void UnlockGps();

    /// An empty name closes the protocol log. Throws EFileError.
    void SetLogFileName(const QString& path);
    const QString& LogFileName() const { return logFileName_; }

    bool IsFixValid() const { return Fix().Valid; }
    /// Valid, and not old.
    bool IsFixCurrent() const { return state_ == FixState::Fix || state_ == FixState::Differential; }
    FixState State() const { return state_; }
    /// Since the last valid position; empty until there was one.
    std::optional<std::chrono::milliseconds> FixAge() const;
    // A value that no sentence or packet told within the old-age limit of a fix is unknown, so that what another
    // receiver said long ago is neither shown nor logged as current.

    /// Metres below the transducer; empty while the sounder is silent.
    std::optional<double> Depth() const;
    /// Metres.
    std::optional<double> Altitude() const;
    std::optional<double> HorizontalDilution() const;
    /// Those in view.
    std::vector<TSatellite> Satellites() const;
    int SatellitesUsed() const;
    /// Seconds since the differential correction of the fix was made, as the receiver says; none for a fix that is not
    /// differential or a receiver that does not say.
    std::optional<double> DifferentialAge() const;
    std::chrono::milliseconds TimeSinceLastSentence() const { return driver_->TimeSinceLastSentence(); }

    // Both count only with `GpsUseAisLocation`.
    void HandleAisLocation(const QByteArray& sentence);
    void SetAisOwnShipFix(const TLatLong& position, double course, double kmPerHour);

    /// From the first of these until `EndSimulation`, nothing else is heard.
    void Simulate(const TLatLong& position, double course, double kmPerHour);
    void EndSimulation();
    bool IsSimulating() const { return simulating_; }
    /// Its port is open, or it waits for one; false once the connection is closed.
    bool IsConnected() const { return connected_; }

signals:
    void OnStateChanged();
    /// Once a second, for what shows ages.
    void OnSecond();
    /// The port, its status or the receiver's information text.
    void OnConnectionChanged();
    /// There is a new driver or data logger.
    void OnModelChanged();
    /// The scanner heard an AIS receiver on a free port.
    void OnAisDetected(const TCommSettings& settings);
    // Passed on from the driver.
    void OnRecLog(const QString& text);
    void OnMessage(const QString& text, MessageKind kind);

private:
    void RefuseWhileBusy() const;
    void CreateDriver();
    void AttachPort();
    void PortStatusChanged();
    void SetLineUp(bool isUp);
    void HearSentence(const QByteArray& sentence);
    void Take(TGpsFix fix, FixChanges changes);
    void TakeMadeUpFix(const TLatLong& position, double course, double kmPerHour);
    void Invalidate();
    void UpdateState();
    void EverySecond();
    void SearchIfSilent();
    void SwitchRateIfSilent();
    bool IsFresh(FixChange value) const;

    TCvnCommPool& pool_;
    std::unique_ptr<TCvnGPS> driver_;
    std::unique_ptr<TCvnDataLogger> logger_;
    /// Apart from the driver's, so that sentences of two inputs never mix.
    TCvnGPS aisInput_;
    TPortScanner scanner_{pool_};
    TDgpsClient dgps_;
    QString logFileName_;
    bool connected_ = false;
    bool lineUp_ = false;
    bool locked_ = false;
    bool simulating_ = false;
    /// Of `TCommand`.
    int commands_ = 0;
    /// The line went down after the last position.
    bool cutOff_ = false;
    FixState state_ = FixState::NoFix;
    std::optional<std::chrono::milliseconds> lastPosition_;
    /// When the driver last reported a change of these values; its parser knows when a sentence repeated them.
    std::map<FixChange, std::chrono::milliseconds> changed_;
    std::chrono::milliseconds lastBaudChange_{};
    TClockTimer secondTimer_{[this] { EverySecond(); }};
};
