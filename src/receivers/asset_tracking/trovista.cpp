/*
 * Reads the stored log and the current position from an asset-tracking unit, over a modem call or
 * a direct line. Incoming bytes pass through TPdiLink, which lets the bound library find the
 * frames; DispatchMessage sorts their data and informs TPdiCallMonitor, whose state decides what
 * to request next. Requests wait in `transmit_` until TransmitTick frames them one at a time, the
 * next one going out once a frame has come in. A call needs PrepareCall, then the monitor's Start,
 * then ConnectionIDEvent, in that order, as the monitor ignores events that do not fit its state.
 */
#include "receivers/asset_tracking/trovista.h"

#include <QDate>
#include <QLoggingCategory>
#include <QTime>

#include <cmath>
#include <numbers>

#include "core/translate.h"
#include "platform/component_library.h"
#include "platform/settings.h"
#include "receivers/asset_tracking/pdi_api.h"

namespace {

namespace State {
// Offsets into the library's state block, except MaxData, which is a length. They have to agree
// with the layout described in pdi_api.h.
constexpr int Result = 0;
constexpr int Length = 2;
constexpr int Sequence = 3;
constexpr int Data = 4;
// Data from byte 4 on thus ends at byte 109, just before More at 110.
constexpr int MaxData = 106;
constexpr int More = 110;
constexpr int LastSequence = 116;
}  // namespace State

constexpr auto KeepAliveInterval = std::chrono::seconds(40);
// Counted in calls of TransmitTick: an unanswered frame goes out again at every second one.
constexpr int RepeatTicks = 2;
/// Data bytes of a position fix, up to its flags at 34; and of a queue record, up to the end of its stored message.
constexpr int PositionFixLength = 35;
constexpr int QueueRecordLength = 63;

// The bytes 01 02 give 258. The caller makes sure that `offset + size` lies within the data, and
// `size` is at most 4. Without the unsigned cast, a byte of 0x80 or more would be sign-extended
// and spoil the higher bits.
std::uint32_t BigEndian(const QByteArray& data, int offset, int size) {
    std::uint32_t value = 0;
    for (int index = 0; index < size; ++index) value = value << 8 | static_cast<std::uint8_t>(data[offset + index]);
    return value;
}

// The lengths are given explicitly because a zero byte would otherwise end the literal early.
QByteArray RequestBytes(TPdiCallMonitor::Request request) {
    using R = TPdiCallMonitor::Request;
    switch (request) {
        case R::PositionFix: return QByteArray("\x41\x90", 2);
        case R::FirstQueueRecord: return QByteArray("\x5B\x93\x00\x00", 4);
        case R::NextQueueRecord: return QByteArray("\x5B\x93\x00\x01", 4);
        case R::QueueReset: return QByteArray("\x5B\x10\x00", 3);
        case R::QueueStatus: return QByteArray("\x5B\x91\x00", 3);
        case R::End: return QByteArray("\x44\x00", 2);
    }
    return {};
}

/// The call monitor's steps, for a developer: QT_LOGGING_RULES="cvn.receivers.pdi.debug=true".
Q_LOGGING_CATEGORY(PdiCalls, "cvn.receivers.pdi", QtWarningMsg)

const char* NameOf(TPdiCallMonitor::State state) {
    using S = TPdiCallMonitor::State;
    switch (state) {
        case S::Start: return "Start";
        case S::ReadQueue: return "ReadQueue";
        case S::ReadFix: return "ReadFix";
        case S::End: return "End";
    }
    return "";
}

const char* NameOf(TPdiCallMonitor::Request request) {
    using R = TPdiCallMonitor::Request;
    switch (request) {
        case R::PositionFix: return "Position Fix";
        case R::FirstQueueRecord:
        case R::NextQueueRecord: return "Queue Record Query";
        case R::QueueReset: return "Queue Reset";
        case R::QueueStatus: return "Queue Status";
        case R::End: return "End";
    }
    return "";
}

}  // namespace

// The call monitor

void TPdiCallMonitor::Send(std::initializer_list<Request> requests) {
    for (const Request request : requests) {
        qCDebug(PdiCalls).noquote() << ">>>>TxQ" << NameOf(request);
        if (Transmit) Transmit(request);
    }
}

// `state_` is set last, as the second log line still shows the state being left.
void TPdiCallMonitor::MoveTo(State state, const char* event) {
    qCDebug(PdiCalls).noquote() << "====PdiCallMonitorState := PdiState" + QString(NameOf(state));
    qCDebug(PdiCalls).noquote() << QString("----%1 --> %2 --> %3").arg(NameOf(state_), event, NameOf(state));
    state_ = state;
}

// Guards every event but Start: false means that the caller must neither move nor send anything.
// The reason only goes to the debug log, so a stray message does not disturb the call.
bool TPdiCallMonitor::Expect(State state, const char* event) const {
    if (state_ == state) return true;
    if (state_ == State::End) {
        qCDebug(PdiCalls) << "---- Message after end state is reached";
    } else if (state_ == State::ReadQueue && QByteArrayView(event) == "PositionFixEvent") {
        // Expected while the log is read: HandleQueueRecord dispatches the stored fixes like live
        // ones, and they must not advance the call.
        qCDebug(PdiCalls) << "---- Fix inside a queue record";
    } else {
        qCDebug(PdiCalls).noquote() << "---- UnexpectedState -->" << event;
    }
    return false;
}

void TPdiCallMonitor::Start() {
    MoveTo(State::Start, "Start");
    records_ = 0;
}

// Opens the conversation. Tracking skips the log altogether, neither reading nor clearing it. When
// the log is to be read, its clearing waits for FinalQueueRecordEvent; when it is only to be
// cleared, that is requested at once.
void TPdiCallMonitor::ConnectionIDEvent() {
    constexpr const char* Event = "ConnectionIDEvent";
    if (!Expect(State::Start, Event)) return;
    if (ReadQueue && !TrackMode) {
        MoveTo(State::ReadQueue, Event);
        Send({Request::QueueStatus, Request::FirstQueueRecord});
    } else if (ClearQueue && !TrackMode) {
        MoveTo(State::ReadFix, Event);
        Send({Request::QueueReset, Request::PositionFix});
    } else {
        MoveTo(State::ReadFix, Event);
        Send({Request::PositionFix});
    }
}

// Each record asks for the next one, and every third also for the queue status, which refreshes
// the progress: records 1 and 2 raise `records_` to 1 and 2, record 3 finds 2, sets it back to 0
// and sends both requests.
void TPdiCallMonitor::QueueRecordEvent() {
    if (!Expect(State::ReadQueue, "QueueRecordEvent")) return;
    MoveTo(State::ReadQueue, "QueueRecordEvent");
    if (records_ < 2) {
        ++records_;
        Send({Request::NextQueueRecord});
    } else {
        records_ = 0;
        Send({Request::QueueStatus, Request::NextQueueRecord});
    }
}

// The only way from reading the log to clearing it, so that a reading which did not reach the
// final record erases nothing.
void TPdiCallMonitor::FinalQueueRecordEvent() {
    if (!Expect(State::ReadQueue, "FinalQueueRecordEvent")) return;
    MoveTo(State::ReadFix, "FinalQueueRecordEvent");
    if (ClearQueue) {
        Send({Request::QueueReset, Request::PositionFix});
    } else {
        Send({Request::PositionFix});
    }
}

// True only if this event ended the reading. A second short record finds the state already changed
// and gets false, so the caller reports the cut once.
bool TPdiCallMonitor::DamagedQueueRecordEvent() {
    if (!Expect(State::ReadQueue, "DamagedQueueRecordEvent")) return false;
    MoveTo(State::ReadFix, "DamagedQueueRecordEvent");
    Send({Request::PositionFix});
    return true;
}

// While tracking, each fix requests the next, which goes on until the call is ended from outside.
// Otherwise one fix completes the call and the unit is told so.
void TPdiCallMonitor::PositionFixEvent() {
    if (!Expect(State::ReadFix, "PositionFixEvent")) return;
    if (TrackMode) {
        MoveTo(State::ReadFix, "PositionFixEvent");
        Send({Request::PositionFix});
    } else {
        MoveTo(State::End, "PositionFixEvent");
        Send({Request::End});
    }
}

// The framing library

struct TPdiLink::TBinding {
    TComponentLibrary Library{"pdilink"};
    decltype(&PdiTxFrame) TxFrame = nullptr;
    decltype(&ProcessPDITransmit) Transmit = nullptr;
    decltype(&ProcessPDIReceive) Receive = nullptr;
    decltype(&PdiReset) Reset = nullptr;
};

TPdiLink::TPdiLink() {
    // The library writes into this block by fixed offsets, so its size has to be exactly the one
    // the interface states.
    static_assert(sizeof(state_) == PDI_STATE_SIZE);
    try {
        binding_ = std::make_unique<TBinding>();
    } catch (const EComponentNotLoaded& error) {
        throw ECorvane(Translate("Trovista.BadLibrary", "Error Loading Trovista Support Library") + '\n' +
                       error.Reason);
    } catch (const EMissingComponent&) {
        throw ECorvane(Translate("Trovista.NoLibrary", "Trovista Support Library not Found."));
    }
    try {
        // All four entry points are needed. If one is missing the constructor throws, so the other
        // methods can call through the pointers without testing them.
        binding_->Library.Bind(binding_->TxFrame, "PdiTxFrame");
        binding_->Library.Bind(binding_->Transmit, "ProcessPDITransmit");
        binding_->Library.Bind(binding_->Receive, "ProcessPDIReceive");
        binding_->Library.Bind(binding_->Reset, "PdiReset");
    } catch (const EMissingComponent&) {
        throw ECorvane(Translate("Trovista.BadLibrary", "Error Loading Trovista Support Library"));
    }
}

// Defined here, where TBinding is a complete type, as deleting it requires.
TPdiLink::~TPdiLink() = default;

void TPdiLink::Reset() {
    state_ = {};
    binding_->Reset(state_.data());
}

// With empty data no new frame is prepared, but the library is still asked for its bytes, so the
// result holds at least one byte. The cut-off is at 4 * 106 = 424 bytes.
QByteArray TPdiLink::Frame(const QByteArray& data) {
    if (!data.isEmpty()) {
        binding_->TxFrame(reinterpret_cast<const std::uint8_t*>(data.constData()),
                          static_cast<std::int32_t>(data.size()), state_.data());
    }
    QByteArray bytes;
    // A frame has a few more bytes than its data; a library that never says it is done is cut off.
    do {
        bytes += static_cast<char>(binding_->Transmit(state_.data()));
    } while (state_[State::More] != 0 && bytes.size() < 4 * State::MaxData);
    return bytes;
}

// Feeds one byte to the library. Nothing means that no frame ended with this byte.
TPdiLink::Result TPdiLink::Receive(std::uint8_t byte) {
    binding_->Receive(byte, state_.data());
    const std::uint8_t result = state_[State::Result];
    if (result != 2 && result != 3) return Result::Nothing;
    // Done for repeated frames as well as new ones. The program has to write this byte itself.
    state_[State::LastSequence] = state_[State::Sequence];
    return result == 2 ? Result::Frame : Result::Repeat;
}

// Valid after Receive has returned Frame and before the next byte goes in. The length byte can say
// up to 255, so it is limited to the 106 bytes that the data area holds. The result is a copy,
// which later bytes do not change.
QByteArray TPdiLink::ReceivedData() const {
    const int length = std::min<int>(state_[State::Length], State::MaxData);
    return QByteArray(reinterpret_cast<const char*>(state_.data() + State::Data), length);
}

// The base frame

void TTrkIOBaseFrame::StartDownload(const TTrkIOAssetRecord&) {
    throw ETrkIOError(Translate("Trovista.NotSupported", "Function not supported by hardware."));
}

void TTrkIOBaseFrame::StartTracking(const TTrkIOAssetRecord&) {
    throw ETrkIOError(Translate("Trovista.NotSupported", "Function not supported by hardware."));
}

void TTrkIOBaseFrame::CancelCall() {
    throw ETrkIOError(Translate("Trovista.NotSupported", "Function not supported by hardware."));
}

// The unit

TTrkIOPdiFrame::TTrkIOPdiFrame() {
    // The monitor only names requests; Queue turns them into bytes and TransmitTick sends them
    // later.
    monitor_.Transmit = [this](TPdiCallMonitor::Request request) { Queue(request); };
    connect(&modem_, &TModem::OnStatus, this,
            [this](const QString& text) { Log("TAPI : " + QTime::currentTime().toString("hh:mm:ss") + " - " + text); });
    connect(&modem_, &TModem::OnConnected, this, [this] {
        Log("Connect : " + asset_.Name);
        // The unit announces itself now, which starts the requests.
        receiveTimer_.Start(ReceiveTick);
    });
    connect(&modem_, &TModem::OnData, this, &TTrkIOPdiFrame::ReceiveBytes);
    connect(&modem_, &TModem::OnIdle, this, [this] {
        inactivity_ = 0;
        receiveTimer_.Stop();
        SetCallActive(false);
    });
    callTimer_.Start(CallTick);
}

// A missing entry leaves the modem's values and Retry as they are, but switches the reading and
// the clearing of the log off.
void TTrkIOPdiFrame::LoadSettings(const Settings& key) {
    const Settings tapi = key.Sub("TAPI");
    TModemSettings& modem = modem_.Settings;
    modem.Port = tapi.ReadString("Device", modem.Port);
    modem.InitCommand = tapi.ReadString("Init", modem.InitCommand);
    modem.PulseDialing = tapi.ReadBool("Pulse", modem.PulseDialing);
    const Settings log = key.Sub("Log");
    ReadQueue = log.ReadBool("Download", false);
    ClearQueue = log.ReadBool("Clear", false);
    Retry = log.ReadBool("Restart", Retry);
}

void TTrkIOPdiFrame::SaveSettings(const Settings& key) const {
    const Settings tapi = key.Sub("TAPI");
    tapi.WriteString("Device", modem_.Settings.Port);
    tapi.WriteString("Init", modem_.Settings.InitCommand);
    tapi.WriteBool("Pulse", modem_.Settings.PulseDialing);
    const Settings log = key.Sub("Log");
    log.WriteBool("Download", ReadQueue);
    log.WriteBool("Clear", ClearQueue);
    log.WriteBool("Restart", Retry);
}

void TTrkIOPdiFrame::Log(const QString& line) {
    emit OnLog(line);
}

// Emits only on a real change, so the several places that end a call may each set false. The flag
// already has its new value when the signal goes out.
void TTrkIOPdiFrame::SetCallActive(bool active) {
    if (std::exchange(callActive_, active) != active) emit OnCallStateChange();
}

// A connected modem takes precedence over OnTx, which serves the direct line. With neither, the
// bytes are dropped.
void TTrkIOPdiFrame::Transmit(const QByteArray& bytes) {
    if (modem_.IsConnected()) {
        modem_.Write(bytes);
    } else if (OnTx) {
        OnTx(bytes);
    }
}

// Removes what the previous call left, including the library's framing state. The options are
// copied into the monitor here, so changing ReadQueue or ClearQueue during a call affects the next
// one only.
void TTrkIOPdiFrame::PrepareCall(const TTrkIOAssetRecord& asset, bool trackMode) {
    transmit_.clear();
    received_.clear();
    waiting_ = false;
    sent_.clear();
    link_.Reset();
    monitor_.TrackMode = trackMode;
    monitor_.ReadQueue = ReadQueue;
    monitor_.ClearQueue = ClearQueue;
    asset_ = asset;
}

// Dialling is left to CallTimerTick, after DialDelay ticks. The monitor waits in its Start state
// until the unit sends its connection ID.
void TTrkIOPdiFrame::BeginModemCall(const TTrkIOAssetRecord& asset, bool trackMode) {
    PrepareCall(asset, trackMode);
    SetCallActive(true);
    dialCountdown_ = DialDelay;
    dialPending_ = true;
    monitor_.Start();
}

// Runs two countdowns, for inactivity and for the delay before dialling. With 3 left of the delay,
// the ticks log 2, 1 and 0, and the third one dials.
void TTrkIOPdiFrame::CallTimerTick() {
    // Zero means that no limit is running. The test for a value above zero comes first, so the
    // count never goes negative and the hang-up happens once.
    if (callActive_ && inactivity_ > 0 && --inactivity_ == 0) {
        modem_.HangUp();
        Log("CancelCall");
    }
    if (!dialPending_) return;
    Log("COUNT : " + QString::number(--dialCountdown_));
    if (dialCountdown_ > 0) return;
    dialPending_ = false;
    Dial();
}

void TTrkIOPdiFrame::Dial() {
    const QString number = asset_.DialPrefix + asset_.Phone + asset_.DialSuffix;
    if (asset_.Phone.isEmpty()) return;
    Log("DIAL : " + asset_.Name);
    // Set before dialling, so that the limit also covers a call that never connects.
    inactivity_ = InactivityLimit;
    try {
        modem_.Dial(number);
    } catch (const ECorvane& error) {
        // A failure to dial ends up in the log and in the call state, as this runs from a timer
        // tick with no caller to show it to.
        Log(error.Message());
        SetCallActive(false);
    }
}

TDateTime TTrkIOPdiFrame::PdiTimeToDateTime(std::uint32_t seconds) {
    return ToDateTime(QDate(1980, 1, 7)) + seconds / 86400.0;
}

// OnLogClearing is called before the reset is even queued, so the listener hears of it before the
// unit can erase anything.
void TTrkIOPdiFrame::Queue(TPdiCallMonitor::Request request) {
    if (request == TPdiCallMonitor::Request::QueueReset && OnLogClearing) OnLogClearing();
    transmit_.push_back(RequestBytes(request));
}

void TTrkIOPdiFrame::StartDownload(const TTrkIOAssetRecord& asset) {
    // Zero in both record numbers means that they are not known yet; the first queue status then
    // fills them in.
    firstRecord_ = lastRecord_ = totalSectors_ = highestInQueue_ = 0;
    if (modem_.IsCallInProgress()) throw ETrkIOError(Translate("Trovista.ModemBusy", "Modem busy"));
    // With a modem, the requests start when the unit has announced itself.
    if (HasModem()) return BeginModemCall(asset, false);
    PrepareCall(asset, false);
    monitor_.Start();
    // Has to come before any traffic, as ReceiveBytes and TransmitTick do nothing while no call is
    // active.
    SetCallActive(true);
    Log("Connect : " + asset_.Name);
    // A direct line has no call to wait for.
    monitor_.ConnectionIDEvent();
    receiveTimer_.Start(ReceiveTick);
}

void TTrkIOPdiFrame::StartTracking(const TTrkIOAssetRecord& asset) {
    firstRecord_ = lastRecord_ = totalSectors_ = highestInQueue_ = 0;
    if (modem_.IsCallInProgress()) throw ETrkIOError(Translate("Trovista.ModemBusy", "Modem busy"));
    if (!HasModem()) throw ETrkIOError(Translate("Trovista.NoModem", "No modem selected"));
    BeginModemCall(asset, true);
}

void TTrkIOPdiFrame::CancelCall() {
    // Stops a dialling that is still counting down; otherwise a later tick would place the
    // cancelled call.
    dialPending_ = false;
    dialCountdown_ = 0;
    if (modem_.IsCallInProgress()) modem_.HangUp();
    receiveTimer_.Stop();
    transmit_.clear();
    waiting_ = false;
    Log("CancelCall");
    SetCallActive(false);
}

void TTrkIOPdiFrame::ReceiveBytes(const QByteArray& bytes) {
    for (const char byte : bytes) {
        // Tested for every byte, as handling a frame can end the call through a listener; the rest
        // of the bytes are then dropped.
        if (!callActive_) return;
        switch (link_.Receive(static_cast<std::uint8_t>(byte))) {
            case TPdiLink::Result::Frame:
                Log(QString::asprintf("Rx*: %2.2X", static_cast<std::uint8_t>(byte)));
                received_.push_back(link_.ReceivedData());
                waiting_ = false;
                ProcessReceived();
                // Sends the next request straight away instead of waiting for the next tick.
                TransmitTick();
                break;
            case TPdiLink::Result::Repeat:
                Log(QString::asprintf("Rx : %2.2X (Repeat)", static_cast<std::uint8_t>(byte)));
                // The data was handled when the frame first came, so it is not dispatched again.
                // The line is free for the next tick to send on.
                waiting_ = false;
                break;
            case TPdiLink::Result::Nothing: break;
        }
    }
}

void TTrkIOPdiFrame::TransmitTick() {
    if (!callActive_) return;
    // With nothing queued, a frame is still made from empty data, which keeps the exchange with
    // the unit going.
    if (!waiting_) {
        QByteArray request;
        if (!transmit_.empty()) {
            request = transmit_.front();
            transmit_.pop_front();
        }
        sent_ = link_.Frame(request);
        Transmit(sent_);
        Log("Tx-: " + QString(sent_.toHex(' ')));
        waiting_ = true;
        // A countdown of 2 falls to 1 on the first tick and to 0 on the second, which sends
        // `sent_` again and restarts it. There is no limit on the repeats here.
        repeatCountdown_ = RepeatTicks;
    } else if (!sent_.isEmpty() && repeatCountdown_ > 0 && --repeatCountdown_ == 0) {
        // Unanswered: the same bytes again.
        Transmit(sent_);
        Log("Tx-: " + QString(sent_.toHex(' ')));
        repeatCountdown_ = RepeatTicks;
    }
}

void TTrkIOPdiFrame::ProcessReceived() {
    while (!received_.empty()) {
        const QByteArray packet = received_.front();
        // Removed before it is dispatched, and `packet` is a copy, so a listener that starts
        // another call and thereby clears `received_` leaves it intact.
        received_.pop_front();
        DispatchMessage(packet);
    }
}

// Sorts by the bytes at 1 and 2; the byte at 0 is not looked at. Besides received packets it
// handles the messages stored in queue records, which HandleQueueRecord brings into the same
// layout.
void TTrkIOPdiFrame::DispatchMessage(const QByteArray& data) {
    if (data.size() < 3) return;
    const std::uint8_t id = data[1];
    const std::uint8_t sub = data[2];
    Log(QString::asprintf("#### Message - %2.2x", id));
    if (id == 0x41 && sub == 0x10) {
        HandlePositionFix(data);
    } else if (id == 0x42 && sub == 0x20) {
        Log("Status Connection ID");
        monitor_.ConnectionIDEvent();
    } else if (id == 0x44 && sub == 0x00) {
        Log("Special End of Connection");
    } else if (id == 0x5B && sub == 0x11) {
        HandleQueueStatus(data);
    } else if (id == 0x5B && sub == 0x13) {
        HandleQueueRecord(data);
    } else if (!(id == 0x41 && sub == 0x11) &&
               !QByteArray("\x01\x31\x43\x4D\x60\x61\x7B\x81\x82\x83\xAA").contains(char(id))) {
        // Unknown messages are only logged. The identifiers listed above pass without a line.
        Log(QString::asprintf("Unexpected Message: %2.2X %2.2X", id, sub));
    }
}

// Throws EBadData if the data ends before the flags at 34. HandlePositionFix tests the length
// first, so a short fix from the line does not get that far.
TTrkIOFixInfo TTrkIOPdiFrame::DecodePositionFix(const QByteArray& data) {
    if (data.size() < PositionFixLength) throw EBadData("Short position fix");
    TTrkIOFixInfo fix;
    fix.Time = PdiTimeToDateTime(BigEndian(data, 11, 4));
    const double scale = (data[33] & 1) ? 0.018 * 4 : 0.018;
    // The 16 bits are signed: FFF6 is -10, which gives -0.18 at the smaller scale.
    const double east = static_cast<std::int16_t>(BigEndian(data, 15, 2)) * scale;
    const double north = static_cast<std::int16_t>(BigEndian(data, 17, 2)) * scale;
    // The full signed range stands for -180 to 180 degrees, so 0x20000000 is 45.
    double latitude = static_cast<std::int32_t>(BigEndian(data, 21, 4)) * 180.0 / 2147483648.0;
    // Read as unsigned, from 0 up to 360, then brought to the western side: 0xC0000000 is 270 and
    // becomes -90.
    double longitude = BigEndian(data, 25, 4) * 180.0 / 2147483648.0;
    if (longitude > 180) longitude -= 360;
    fix.Location = {latitude, longitude};
    // Either of the two flag bits marks the altitude as unusable. Otherwise the signed value is
    // divided by 1000.
    fix.Altitude = (data[34] & 0x05) ? UnknownAltitude : static_cast<std::int32_t>(BigEndian(data, 29, 4)) / 1000.0;
    fix.Speed = std::round(std::hypot(east, north) * 10) / 10;
    double course = 0;
    // Degrees clockwise from north. The arctangent covers only half the circle, so a southward
    // motion adds 180: east 1, north -1 gives -45, then 135. East -1, north 1 gives -45, then 315.
    // North 0 is handled apart to avoid the division, and a standstill gives 0.
    if (north != 0) {
        course = std::atan(east / north) * 180 / std::numbers::pi;
        if (north < 0) course += 180;
        if (course < 0) course += 360;
    } else if (east != 0) {
        course = east > 0 ? 90 : 270;
    }
    fix.Course = std::round(course);
    return fix;
}

void TTrkIOPdiFrame::HandlePositionFix(const QByteArray& data) {
    // A fix cut short is logged as the unexpected messages are; the rest of the line's bytes go on to be framed.
    if (data.size() < PositionFixLength)
        return Log(QString::asprintf("Short Position Fix: %d bytes", int(data.size())));
    TTrkIOFixInfo fix = DecodePositionFix(data);
    fix.AssetName = asset_.Name;
    fix.AssetIdentifier = asset_.Identifier;
    // Comes before the keep-alive, so that the monitor's next request is queued ahead of it.
    monitor_.PositionFixEvent();
    if (OnFix) {
        // Any fix, live or stored, restarts the inactivity limit, though only while someone
        // listens to OnFix.
        inactivity_ = InactivityLimit;
        // Queued with the first fix and then with the first one that comes more than 40 seconds
        // after the last keep-alive.
        if (!lastKeepAlive_ || Ticks() - *lastKeepAlive_ > KeepAliveInterval) {
            transmit_.push_back(QByteArray("\x43\x84", 2));
            lastKeepAlive_ = Ticks();
        }
        OnFix(fix);
    }
    Log("Lat: " + QString::number(fix.Location.Latitude) + " Long: " + QString::number(fix.Location.Longitude));
}

// The distance from the first record to the last, where the numbers wrap round at `totalSectors_`:
// first 900, last 100 and a total of 1000 give 100 + 1000 - 900 = 200.
int TTrkIOPdiFrame::Span() const {
    return firstRecord_ > lastRecord_ ? lastRecord_ + totalSectors_ - firstRecord_ : lastRecord_ - firstRecord_;
}

void TTrkIOPdiFrame::HandleQueueStatus(const QByteArray& data) {
    // The last field read is the two bytes at 15, so 17 bytes are needed.
    if (data.size() < 17) return;
    totalSectors_ = static_cast<int>(BigEndian(data, 7, 2));
    const int inQueue = static_cast<int>(BigEndian(data, 11, 2));
    // Taken from the first status only. Later ones arrive while the log is being read, and the
    // progress needs a fixed range to measure against.
    if (firstRecord_ == 0 && lastRecord_ == 0) {
        firstRecord_ = static_cast<int>(BigEndian(data, 13, 2));
        lastRecord_ = static_cast<int>(BigEndian(data, 15, 2));
    }
    highestInQueue_ = std::max(highestInQueue_, inQueue);
    Log(
        QString::asprintf("Queue Status ID=%d Status=%2.2X SectorSize=%d TotalSectors=%d SectorsAvail=%d "
                          "RecordsInQueue=%d FirstRecordNumber=%u LastRecordNumber=%u",
                          static_cast<std::uint8_t>(data[3]), static_cast<std::uint8_t>(data[4]),
                          static_cast<std::uint8_t>(data[5]), totalSectors_, static_cast<int>(BigEndian(data, 9, 2)),
                          inQueue, BigEndian(data, 13, 2), BigEndian(data, 15, 2)));
    // What is no longer queued counts as done: a span of 30 with 10 records left reports 20.
    if (OnProgress) OnProgress(Span(), Span() - inQueue);
}

void TTrkIOPdiFrame::HandleQueueRecord(const QByteArray& data) {
    if (data.size() < QueueRecordLength) {
        // A record cut short ends the reading of the log rather than leave the call waiting, and never erases the
        // log: the records after it were not read.
        Log(QString::asprintf("Short Queue Record: %d bytes", int(data.size())));
        // The listener is told only if the log was really being read.
        if (monitor_.DamagedQueueRecordEvent() && OnDownloadCutShort) OnDownloadCutShort();
        return;
    }
    const std::uint8_t status = data[4];
    const int number = static_cast<int>(BigEndian(data, 5, 2));
    Log(QString::asprintf("Queue Record ID=%d Status=%2.2X RecordNumber=%d DateTime=",
                          static_cast<std::uint8_t>(data[3]), status, number) +
        ToQDateTime(PdiTimeToDateTime(BigEndian(data, 7, 4))).toString("yyyy-MM-dd hh:mm:ss") +
        " MsgData=" + QString(data.mid(11, 52).toHex(' ')));
    // The 52 bytes from 11 to 62 hold the stored message without its first byte. The zero put in
    // front moves its identifier to index 1, where DispatchMessage looks for it; the resulting 53
    // bytes are enough for a position fix.
    const QByteArray stored = QByteArray(1, '\0') + data.mid(11, 52);
    // One of these bits ends the reading, and the record's message is not dispatched.
    if (status & 0x23) {
        monitor_.FinalQueueRecordEvent();
    } else if (status & 0x40) {
        monitor_.FinalQueueRecordEvent();
        DispatchMessage(stored);
        if (OnProgress && lastRecord_ > 0) OnProgress(Span(), Span());
    } else {
        // Called before the message is dispatched, so the request for the next record is queued
        // ahead of a keep-alive that a stored fix may add.
        monitor_.QueueRecordEvent();
        DispatchMessage(stored);
        int position = number - firstRecord_;
        // A number below the first one lies beyond the wrap: with first 900, last 100 and a total
        // of 1000, record 50 is at 50 - 900 + 1000 = 150 of 200.
        if (lastRecord_ < firstRecord_ && number < firstRecord_) position += totalSectors_;
        // Without a last record number from a queue status there is no range to report against.
        if (OnProgress && lastRecord_ > 0) OnProgress(Span(), position);
    }
}
