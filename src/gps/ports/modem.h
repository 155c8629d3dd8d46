#pragma once

#include <memory>

#include "gps/ports/comm.h"

/// How the modem is reached and dials.
struct TModemSettings {
    /// The serial port of the modem; empty for none.
    QString Port;
    int BaudRate = 9600;
    /// Sent before each call; the modem must answer OK.
    QString InitCommand = "ATZ";
    bool PulseDialing = false;
};

enum class ModemState { Idle, Opening, Initializing, Dialing, Connected, HangingUp };

/// A Hayes modem on a serial port, dialled with AT commands. A call goes: open the port, the initialisation command,
/// the dial command, and once the modem says CONNECT, bytes go both ways until `HangUp`, the far end hangs up or the
/// port is lost. Time comes from `TClockTimer`.
class TModem : public QObject {
    Q_OBJECT
public:
    static constexpr auto CommandTimeout = std::chrono::seconds(5);
    /// Dialling, ringing and the modems' handshake.
    static constexpr auto AnswerTimeout = std::chrono::seconds(60);
    /// The silence before and after "+++" that makes the modem take commands again.
    static constexpr auto GuardTime = std::chrono::seconds(1);

    explicit TModem(QObject* parent = nullptr);
    ~TModem() override;

    TModemSettings Settings;

    /// Throws ECvnComm when a call is in progress or no port is set.
    void Dial(const QString& number);
    /// Ends the call, whatever it has come to. Idle at once unless it is connected.
    void HangUp();
    /// Only while connected.
    void Write(const QByteArray& bytes);

    ModemState State() const { return state_; }
    bool IsCallInProgress() const { return state_ != ModemState::Idle; }
    bool IsConnected() const { return state_ == ModemState::Connected; }

    /// What a number may hold in a dial command: digits, the keys * and #, + for international, ',' to pause, W to
    /// wait for a tone, and '!' to flash. Everything else, a ';' or a line end among them, is left out, so that a
    /// number cannot add commands of its own.
    static QString DialString(const QString& number);

signals:
    /// What the modem said, or what became of the call.
    void OnStatus(const QString& text);
    void OnConnected();
    /// The call has ended, however.
    void OnIdle();
    /// Bytes from the far end.
    void OnData(const QByteArray& bytes);

private:
    void PortStatusChanged();
    void Receive(const QByteArray& bytes);
    void Answer(const QString& line);
    void Command(const QByteArray& command, std::chrono::milliseconds timeout);
    void TimedOut();
    void HangUpStep();
    void EndCall(const QString& text);

    std::unique_ptr<TCvnComm> port_;
    ModemState state_ = ModemState::Idle;
    QString number_;
    QByteArray line_;
    int hangUpStep_ = 0;
    TClockTimer timeout_{[this] { TimedOut(); }};
    TClockTimer guard_{[this] { HangUpStep(); }};
};
