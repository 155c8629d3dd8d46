#pragma once

#include <QObject>

#include <array>
#include <deque>
#include <functional>
#include <memory>

#include "core/units/units.h"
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
    void PositionFixEvent();
    State CurrentState() const { return state_; }

private:
    void Send(std::initializer_list<Request> requests);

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

    virtual void StartDownload(const TTrkIOAssetRecord& asset);
    virtual void StartTracking(const TTrkIOAssetRecord& asset);
    virtual void CancelCall();

signals:
    void OnCallStateChange();
    /// A line of the dialogue, for whoever shows it.
    void OnLog(const QString& line);
};

/// A Trovista unit on a direct serial line: the call, the repetition of unanswered frames every 600 ms, and the
/// messages of its log and fixes. Bytes come in through `ReceiveBytes` and go out through `OnTx`.
class TTrkIOPdiFrame : public TTrkIOBaseFrame {
    Q_OBJECT
public:
    static constexpr auto ReceiveTick = std::chrono::milliseconds(300);

    /// Throws ECorvane when the framing library is missing.
    TTrkIOPdiFrame();

    std::function<void(const QByteArray& bytes)> OnTx;
    bool ReadQueue = false;
    bool ClearQueue = false;

    void StartDownload(const TTrkIOAssetRecord& asset) override;
    /// Needs a modem, which this system does not dial.
    void StartTracking(const TTrkIOAssetRecord& asset) override;
    void CancelCall() override;
    void ReceiveBytes(const QByteArray& bytes);
    bool IsCallActive() const { return callActive_; }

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
    void Log(const QString& line) { emit OnLog(line); }

    TPdiLink link_;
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
    std::optional<std::chrono::milliseconds> lastKeepAlive_;
    TClockTimer receiveTimer_{[this] {
        TransmitTick();
        ProcessReceived();
    }};
};
