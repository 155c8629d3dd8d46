#pragma once

#include <QObject>
#include <QStringList>

#include <array>
#include <deque>
#include <functional>
#include <memory>

#include "core/units/units.h"
#include "gps/ports/modem.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "platform/errors.h"

struct ETrkIOError : ECorvane {
    using ECorvane::ECorvane;
};

/// One tracked asset.
struct TTrkIOAssetRecord {
    QString Name;
    std::uint32_t Identifier = 0;
    QString DialPrefix;
    QString Phone;
    QString DialSuffix;
};

/// One fix of a tracking unit, live or from its log.
struct TTrkIOFixInfo {
    QString AssetName;
    std::uint32_t AssetIdentifier = 0;
    /// Local time, as the unit keeps it.
    TDateTime Time = 0;
    TLatLong Location;
    /// Metres.
    double Altitude = UnknownAltitude;
    /// Degrees.
    double Course = 0;
    /// km/h.
    double Speed = 0;
};

/// Which request follows which answer in a call with a Trovista unit.
class TPdiCallMonitor {
public:
    enum class State { Start, ReadQueue, ReadFix, End };
    enum class Request { PositionFix, FirstQueueRecord, NextQueueRecord, QueueReset, QueueStatus, End };

    bool TrackMode = false;
    bool ClearQueue = false;
    bool ReadQueue = false;
    std::function<void(Request)> Transmit;

    void Start();
    void ConnectionIDEvent();
    void QueueRecordEvent();
    void FinalQueueRecordEvent();
    /// A record came in damaged: the reading of the log ends without erasing it, as records after it were never read.
    /// Whether the reading of the log was under way.
    bool DamagedQueueRecordEvent();
    void PositionFixEvent();

private:
    void Send(std::initializer_list<Request> requests);
    void MoveTo(State state, const char* event);
    /// Whether the event is one of `state`; an event out of place is noted and changes nothing.
    bool Expect(State state, const char* event) const;

    State state_ = State::Start;
    int records_ = 0;
};

/// The framing library of the units, bound for the life of a frame.
class TPdiLink {
public:
    enum class Result { Nothing, Frame, Repeat };

    /// Throws ECorvane when the component or one of its entry points is missing.
    TPdiLink();
    ~TPdiLink();

    void Reset();
    /// The bytes of one frame around `data`, or of the frame in hand when `data` is empty.
    QByteArray Frame(const QByteArray& data);
    Result Receive(std::uint8_t byte);
    /// The data of the frame last received.
    QByteArray ReceivedData() const;

private:
    struct TBinding;
    std::unique_ptr<TBinding> binding_;
    std::array<std::uint8_t, 224> state_{};
};

/// The base of asset-tracking devices: its call operations say that the hardware cannot.
class TTrkIOBaseFrame : public QObject {
    Q_OBJECT
public:
    std::function<void(const TTrkIOFixInfo& fix)> OnFix;
    /// Maximum and position of a log download.
    std::function<void(int maximum, int position)> OnProgress;
    /// The reading of the log ended at a damaged record; the unit keeps its whole log.
    std::function<void()> OnDownloadCutShort;
    /// The request that erases the unit's log is about to go out: what was read of it is all that remains.
    std::function<void()> OnLogClearing;

    virtual void StartDownload(const TTrkIOAssetRecord& asset);
    virtual void StartTracking(const TTrkIOAssetRecord& asset);
    virtual void CancelCall();

signals:
    void OnCallStateChange();
    /// A line of the dialogue, for whoever shows it.
    void OnLog(const QString& line);
    /// A setting was changed in the frame's controls.
    void OnSettingsChange();
};

class Settings;

/// A Trovista unit, on a direct serial line or called by modem: the call, the repetition of unanswered frames every
/// 600 ms, and the messages of its log and fixes. On a direct line bytes come in through `ReceiveBytes` and go out
/// through `OnTx`; a modem call runs through `Modem()`.
class TTrkIOPdiFrame : public TTrkIOBaseFrame {
    Q_OBJECT
public:
    static constexpr auto ReceiveTick = std::chrono::milliseconds(300);
    static constexpr auto CallTick = std::chrono::seconds(1);
    /// Seconds from the start of a modem call to its dialling.
    static constexpr int DialDelay = 3;
    /// Seconds without a fix after which a modem call is ended.
    static constexpr int InactivityLimit = 300;
    /// Lines that the log list keeps.
    static constexpr int LogLimit = 1000;

    /// Throws ECorvane when the framing library is missing.
    TTrkIOPdiFrame();

    std::function<void(const QByteArray& bytes)> OnTx;
    bool ReadQueue = false;
    bool ClearQueue = false;
    /// Shown, applied, loaded and saved; nothing acts on it.
    bool Retry = false;
    /// Whether log lines go to the log list as well as to the status line.
    bool Logging = false;

    /// Dials the unit when a modem is chosen, else calls it on the direct line.
    void StartDownload(const TTrkIOAssetRecord& asset) override;
    /// Dials the unit and keeps reading fixes until the call ends. Throws ETrkIOError without a modem.
    void StartTracking(const TTrkIOAssetRecord& asset) override;
    void CancelCall() override;
    void ReceiveBytes(const QByteArray& bytes);
    bool IsCallActive() const { return callActive_; }

    /// The modem and how it dials; its port empty for a direct line.
    TModem& Modem() { return modem_; }
    bool HasModem() const { return !modem_.Settings.Port.trimmed().isEmpty(); }

    /// Under `key`: "Device" in section "TAPI" (with the dialling properties beside it), and "Download", "Clear"
    /// and "Restart" in section "Log".
    void LoadSettings(const Settings& key);
    void SaveSettings(const Settings& key) const;

    /// Seconds since 1980-01-07, as local date-time.
    static TDateTime PdiTimeToDateTime(std::uint32_t seconds);
    /// The fix of a position message's data, from its byte 0.
    static TTrkIOFixInfo DecodePositionFix(const QByteArray& data);

private:
    void Queue(TPdiCallMonitor::Request request);
    void TransmitTick();
    void ProcessReceived();
    void DispatchMessage(const QByteArray& data);
    void HandlePositionFix(const QByteArray& data);
    void HandleQueueStatus(const QByteArray& data);
    void HandleQueueRecord(const QByteArray& data);
    int Span() const;
    void Log(const QString& line);
    void Transmit(const QByteArray& bytes);
    /// Forgets what the last call left on the line and sets the monitor to read `asset`.
    void PrepareCall(const TTrkIOAssetRecord& asset, bool trackMode);
    void BeginModemCall(const TTrkIOAssetRecord& asset, bool trackMode);
    void SetCallActive(bool active);
    void CallTimerTick();
    void Dial();

    TPdiLink link_;
    TModem modem_;
    TPdiCallMonitor monitor_;
    TTrkIOAssetRecord asset_;
    std::deque<QByteArray> transmit_;
    std::deque<QByteArray> received_;
    QByteArray sent_;
    bool waiting_ = false;
    int repeatCountdown_ = 0;
    bool callActive_ = false;
    int firstRecord_ = 0;
    int lastRecord_ = 0;
    int totalSectors_ = 0;
    /// The most records that the unit's log held in this call.
    int highestInQueue_ = 0;
    std::optional<std::chrono::milliseconds> lastKeepAlive_;
    bool dialPending_ = false;
    int dialCountdown_ = 0;
    int inactivity_ = 0;
    TClockTimer callTimer_{[this] { CallTimerTick(); }};
    TClockTimer receiveTimer_{[this] {
        TransmitTick();
        ProcessReceived();
    }};
};
