/*
 * Drives a modem through a call as a state machine, moved on by the port's status, the modem's
 * answers and two timers. Dial opens the port, PortStatusChanged sends the initialisation command,
 * and Answer takes OK as the cue to dial and CONNECT as the start of the data. Receive splits the
 * input into lines for Answer until then, and afterwards passes it on as it is. However a call
 * ends, EndCall gives up the port and returns to Idle.
 */
#include "gps/ports/modem.h"

#include "core/translate.h"

namespace {

/// The modem's final answers that end a call before it was connected.
constexpr std::array FailedCall{"BUSY", "NO CARRIER", "NO DIALTONE", "NO DIAL TONE", "NO ANSWER", "ERROR"};

constexpr QByteArrayView CarrierLost = "\r\nNO CARRIER\r\n";

// The order matters, as HangUpStep moves from one to the next by counting up.
enum HangUpStep { SilenceBefore, Escape, SilenceAfter, Hang };

}  // namespace

TModem::TModem(QObject* parent) : QObject(parent) {}

TModem::~TModem() = default;

QString TModem::DialString(const QString& number) {
    QString dial;
    for (const QChar character : number) {
        const QChar upper = character.toUpper();
        // isDigit also accepts digits of other scripts, which a modem does not know. "+49 (30)
        // 12w3;" becomes "+493012W3".
        if (upper.isDigit() && upper.unicode() < 128) {
            dial += upper;
        } else if (QStringView(u"*#+,W!").contains(upper)) {
            dial += upper;
        }
    }
    return dial;
}

void TModem::Dial(const QString& number) {
    if (IsCallInProgress()) throw ECvnComm(Translate("Modem.Busy", "Modem busy"));
    if (Settings.Port.trimmed().isEmpty()) throw ECvnComm(Translate("Modem.None", "No modem selected"));
    number_ = DialString(number);
    if (number_.isEmpty()) throw ECvnComm(Translate("Modem.NoNumber", "There is no number to dial."));
    line_.clear();
    state_ = ModemState::Opening;
    // One limit covers all attempts to open the port, which TCvnComm repeats by itself.
    timeout_.StartOnce(CommandTimeout);
    port_ = std::make_unique<TCvnComm>(TCommSettings{Settings.Port.trimmed(), Settings.BaudRate});
    connect(port_.get(), &TCvnComm::OnData, this, &TModem::Receive);
    connect(port_.get(), &TCvnComm::OnStatusChanged, this, &TModem::PortStatusChanged);
    emit OnStatus(port_->StatusText());
    // The port may have opened in its constructor, before the connections above were made, so its
    // signal went unheard.
    if (port_->IsOpen()) PortStatusChanged();
}

void TModem::PortStatusChanged() {
    if (!port_) return;
    if (port_->IsOpen()) {
        if (state_ != ModemState::Opening) return;
        state_ = ModemState::Initializing;
        const QString init = Settings.InitCommand.trimmed().isEmpty() ? QString("AT") : Settings.InitCommand.trimmed();
        // A line end inside the command would split it into two.
        Command(QString(init).remove('\r').remove('\n').toLatin1(), CommandTimeout);
        return;
    }
    // While opening, the port tries again until the time is up.
    if (state_ != ModemState::Opening) EndCall(port_->StatusText());
}

void TModem::Command(const QByteArray& command, std::chrono::milliseconds timeout) {
    port_->WriteText(command + '\r');
    // Restarting the timer gives each command its own time to be answered.
    timeout_.StartOnce(timeout);
}

void TModem::Receive(const QByteArray& bytes) {
    if (state_ == ModemState::Connected) {
        // Without a carrier-detect line, the modem's own words are the only sign that the far end hung up.
        const qsizetype lost = bytes.indexOf(CarrierLost);
        if (lost < 0) return emit OnData(bytes);
        if (lost > 0) emit OnData(bytes.left(lost));
        return EndCall(Translate("Modem.CarrierLost", "NO CARRIER"));
    }
    for (qsizetype index = 0; index < bytes.size(); ++index) {
        const char byte = bytes[index];
        if (byte != '\r' && byte != '\n') {
            // A modem's answer is short; a line that is not one is noise.
            if (line_.size() < 256) line_ += byte;
            continue;
        }
        // line_ is emptied before Answer runs, so the next answer starts afresh whatever this one
        // sets off.
        const QString line = QString::fromLatin1(std::exchange(line_, {})).trimmed();
        if (!line.isEmpty()) Answer(line);
        if (state_ == ModemState::Connected) {
            // What follows CONNECT in the same piece is the far end's.
            qsizetype rest = index + 1;
            while (rest < bytes.size() && (bytes[rest] == '\r' || bytes[rest] == '\n')) ++rest;
            // From "CONNECT 9600\r\n$GP" the listeners get "$GP".
            if (rest < bytes.size()) emit OnData(bytes.mid(rest));
            return;
        }
        // The answer may have ended the call, and the remaining bytes go with it.
        if (!port_) return;
    }
}

void TModem::Answer(const QString& line) {
    // The modem repeats the commands while its echo is on.
    if (line.startsWith("AT", Qt::CaseInsensitive)) return;
    const QString upper = line.toUpper();
    switch (state_) {
        case ModemState::Initializing:
            if (upper == "OK") {
                emit OnStatus(Translate("Modem.Dialing", "Dialing"));
                state_ = ModemState::Dialing;
                Command(QByteArray(Settings.PulseDialing ? "ATDP" : "ATDT") + number_.toLatin1(), AnswerTimeout);
            } else if (upper.startsWith("ERROR")) {
                EndCall(Translate("Modem.InitRefused", "The modem refused its initialisation command."));
            }
            return;
        case ModemState::Dialing:
            // Just the start is compared, since a speed may follow, as in "CONNECT 9600". The
            // failures below must match the whole line.
            if (upper.startsWith("CONNECT")) {
                timeout_.Stop();
                state_ = ModemState::Connected;
                emit OnStatus(line);
                emit OnConnected();
                return;
            }
            for (const char* failure : FailedCall) {
                if (upper == failure) return EndCall(line);
            }
            return;
        case ModemState::HangingUp:
            // An OK to the "+++" itself comes in an earlier step and does not end the call.
            if (upper == "OK" && hangUpStep_ == Hang) EndCall(Translate("Modem.HungUp", "Hung up"));
            return;
        default: return;
    }
}

void TModem::Write(const QByteArray& bytes) {
    if (IsConnected()) port_->WriteText(bytes);
}

void TModem::HangUp() {
    // A second call while hanging up must not start the silence over again.
    if (state_ == ModemState::Idle || state_ == ModemState::HangingUp) return;
    if (state_ != ModemState::Connected) {
        // Closing the port drops DTR, which makes a modem give up dialling.
        return EndCall(Translate("Modem.HungUp", "Hung up"));
    }
    state_ = ModemState::HangingUp;
    hangUpStep_ = SilenceBefore;
    guard_.StartOnce(GuardTime);
}

void TModem::HangUpStep() {
    if (state_ != ModemState::HangingUp || !port_) return;
    // The first run, after a second of silence, goes from SilenceBefore to Escape and sends "+++".
    // The second, another second later, reaches SilenceAfter and sends the command to hang up.
    switch (++hangUpStep_) {
        case Escape:
            port_->WriteText("+++");
            guard_.StartOnce(GuardTime);
            return;
        case SilenceAfter:
            hangUpStep_ = Hang;
            Command("ATH0", CommandTimeout);
            return;
        default: return;
    }
}

void TModem::TimedOut() {
    switch (state_) {
        case ModemState::Opening:
            // The port's own status tells why it would not open.
            EndCall(port_ ? port_->StatusText() : Translate("Modem.NoAnswer", "The modem does not answer."));
            return;
        case ModemState::Initializing: EndCall(Translate("Modem.NoAnswer", "The modem does not answer.")); return;
        case ModemState::Dialing: EndCall(Translate("Modem.NoConnection", "No connection was made.")); return;
        // A modem that does not confirm in time still counts as hung up, since EndCall closes the
        // port anyway.
        case ModemState::HangingUp: EndCall(Translate("Modem.HungUp", "Hung up")); return;
        default: return;
    }
}

void TModem::EndCall(const QString& text) {
    timeout_.Stop();
    guard_.Stop();
    if (port_) {
        // Disconnecting first keeps the closing port from calling back into this object.
        port_->disconnect(this);
        port_->Close();
        // This may run inside the port's own signal.
        port_.release()->deleteLater();
    }
    // The state is Idle before the signals go out, so a listener may dial again from them. A call
    // that had already ended is not reported twice.
    if (std::exchange(state_, ModemState::Idle) == ModemState::Idle) return;
    emit OnStatus(text);
    emit OnIdle();
}
