/*
 * Brings received text from a serial port, a TCP server and a playback file into the traffic, all
 * through `Decode`. Each source has its own line splitter, so that pieces of their lines never
 * mix. The port is borrowed from the pool, while the socket is owned here and redialled by a timer
 * whenever it falls back to unconnected. The constructor also links the traffic with the GPS
 * receiver, so that own ship data passes both ways.
 */
#include "marine/ais/ais_input.h"

#include "core/translate.h"
#include "gps/ports/host_link.h"

namespace {

constexpr std::chrono::seconds RedialInterval{5};
constexpr std::chrono::seconds GpsSilence{10};

std::string_view ViewOf(const QByteArray& text) {
    return {text.constData(), static_cast<std::size_t>(text.size())};
}

}  // namespace

TAisInput::TAisInput(TCvnNmeaVdm& traffic, TCvnCommPool& pool, TGpsReceiver& receiver)
    : traffic_(traffic), pool_(pool), receiver_(receiver) {
    connect(&socket_, &QTcpSocket::readyRead, this, [this] { Decode(socket_.readAll(), hostLines_); });
    connect(&socket_, &QTcpSocket::connected, this,
            [this] { socket_.setSocketOption(QAbstractSocket::KeepAliveOption, 1); });
    connect(&socket_, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        // Reached after a failed call as well as a lost connection, and also through `abort()` on
        // a live socket. Whoever aborts on purpose must therefore stop the timer afterwards.
        if (state == QAbstractSocket::UnconnectedState) redialTimer_.StartOnce(RedialInterval);
        emit OnStatusChanged();
    });

    connect(&receiver, &TGpsReceiver::OnAisDetected, this, &TAisInput::SetPortSettings);
    connect(&receiver, &TGpsReceiver::OnLocationChanged, this, &TAisInput::FollowOwnShip);
    connect(&receiver, &TGpsReceiver::OnStateChanged, this, &TAisInput::FollowOwnShip);
    connect(&traffic, &TCvnNmeaVdm::OnGpsSentence, &receiver, &TGpsReceiver::HandleAisLocation);
    // A report without a course keeps the receiver's present one, and one without a speed counts
    // as lying still.
    connect(&traffic, &TCvnNmeaVdm::OnOwnShipReport, &receiver, [&receiver](const TAisNavPoint& own) {
        receiver.SetAisOwnShipFix(own.Position, own.Course.value_or(receiver.Fix().Course), own.Speed.value_or(0));
    });
}

// Members are destroyed in reverse order, so `redialTimer_` is gone before `socket_`, and the
// state handler would start a dead timer.
TAisInput::~TAisInput() {
    socket_.disconnect(this);  // It signals while it is destroyed.
}

// An invalid fix is handed on as none, so its location is not taken for the ship's.
void TAisInput::FollowOwnShip() {
    const TGpsFix& fix = receiver_.Fix();
    traffic_.UpdateOwnShip(fix.Valid ? std::optional(TOwnShipFix{fix.Location, fix.Speed, fix.Course}) : std::nullopt);
}

void TAisInput::Open() {
    OpenStoredPort();
    Call();
}

// The stored choices are left alone, so `Open` can resume with them. The timer is stopped after
// the abort, which may have just started it; the other way round the host would be called again.
void TAisInput::Close() {
    pool_.ReleasePort(*this);
    port_ = nullptr;
    playback_.Stop();
    socket_.abort();
    redialTimer_.Stop();
}

void TAisInput::SetPortSettings(const TCommSettings& settings) {
    // Compared with the port in use and not with the stored text, so a stored port that was given
    // up can be chosen again.
    if (port_ && port_->GetSettings() == settings) return;
    AisPortSettings.Set(CommSettingsToString(settings));
    OpenPort();
}

void TAisInput::SetHost(const QString& host, int port) {
    // The same host and port leave a running connection untouched. An empty host ends it, since
    // `Call` hangs up and then does not connect.
    if (host == AisHost.Get() && port == AisHostPort.Get()) return;
    AisHost.Set(host);
    AisHostPort.Set(port);
    Call();
}

void TAisInput::OpenPort() {
    portFailure_.clear();
    TakePort(pool_.AcquirePort(*this, StringToCommSettings(AisPortSettings.Get()), ReceivedTextHandler()));
}

void TAisInput::OpenStoredPort() {
    try {
        portFailure_.clear();
        TakePort(pool_.OpenPort(*this, StringToCommSettings(AisPortSettings.Get()), ReceivedTextHandler()));
    } catch (const ECvnComm& error) {
        // The stored choice stays, to be tried again at the next start.
        portFailure_ = error.Message();
        // The reason is stored before this, because `TakePort` signals and a listener may read
        // `PortStatusText` at once.
        TakePort(pool_.OpenPort(*this, StringToCommSettings(AisPortSettings.Default), ReceivedTextHandler()));
    }
}

TCvnCommPool::TDataCallback TAisInput::ReceivedTextHandler() {
    return [this](const QByteArray& text) { HandleReceivedText(text); };
}

void TAisInput::TakePort(TCvnComm& port) {
    // Half a line from the former port would otherwise be joined to the first text of the new one.
    portLines_.Clear();
    port_ = &port;
    connect(port_, &TCvnComm::OnStatusChanged, this, &TAisInput::OnStatusChanged);
    emit OnStatusChanged();
}

void TAisInput::Call() {
    socket_.abort();
    redialTimer_.Stop();
    hostLines_.Clear();
    if (!AisHost.Get().isEmpty()) socket_.connectToHost(AisHost.Get(), AisHostPort.Get(), QIODevice::ReadOnly);
    emit OnStatusChanged();
}

void TAisInput::Decode(const QByteArray& text, TNmeaLineSplitter& lines) {
    // Clearing while reception is off drops a line begun earlier, so it is not completed with
    // later text once reception is on again.
    ReceiveData ? traffic_.ProcessText(ViewOf(text), lines) : lines.Clear();
}

// The port is offered to the GPS only if nobody shares it, detection is on and the receiver has
// been silent for more than ten seconds.
bool TAisInput::GpsWantsPort() const {
    return port_ && !pool_.IsShared(*port_) && GpsAutoDetect.Get() && receiver_.TimeSinceLastSentence() > GpsSilence;
}

void TAisInput::HandleReceivedText(const QByteArray& text) {
    // The offer below has its own splitter, because `Decode` uses up `portLines_`, or empties it
    // while reception is off.
    Decode(text, portLines_);
    if (!GpsWantsPort()) return offeredLines_.Clear();
    bool heardNmea = false;
    offeredLines_.Feed(ViewOf(text),
                       [&heardNmea](std::string_view sentence) { heardNmea |= IsWholeNmeaSentence(sentence); });
    // Acting after the feed tells the receiver once, even if one block of text held three
    // sentences.
    if (heardNmea) {
        receiver_.ApplyDetectedDevice({DeviceKind::Nmea, port_->GetSettings().Port, port_->GetSettings().BaudRate});
    }
}

QString TAisInput::PortSettingsText() const {
    // Without an open port, as before `Open` or after `Close`, the stored choice is given.
    return port_ ? CommSettingsToString(port_->GetSettings()) : AisPortSettings.Get();
}

QString TAisInput::PortStatusText() const {
    // The failure comes first, since the fallback port is open by then and its own status would
    // hide the reason.
    if (!portFailure_.isEmpty()) return portFailure_;
    return port_ ? port_->StatusText() : QString();
}

QString TAisInput::HostStatusText() const {
    if (AisHost.Get().isEmpty()) return {};
    return HostLinkStatusText(socket_, AisHost.Get());
}
