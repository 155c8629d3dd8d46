/*
 * Holds a TCP connection to the DGPS host and passes on what it sends. wanted_ tells a connection
 * that broke from one that was ended on purpose: only while it is set does a drop start the retry
 * timer, which leads back to Call.
 */
#include "gps/ports/dgps_client.h"

#include "core/translate.h"
#include "gps/ports/host_link.h"
#include "platform/errors.h"

namespace {

constexpr std::chrono::seconds RetryInterval{10};

}  // namespace

TDgpsClient::TDgpsClient() {
    connect(&socket_, &QTcpSocket::readyRead, this, [this] { emit OnCorrections(socket_.readAll()); });
    connect(&socket_, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (wanted_ && state == QAbstractSocket::UnconnectedState) retryTimer_.StartOnce(RetryInterval);
        emit OnStatusChanged();
    });
}

TDgpsClient::~TDgpsClient() {
    socket_.disconnect(this);  // It signals while it is destroyed.
}

void TDgpsClient::Connect() {
    // The old connection ends even when the missing host makes this throw.
    Disconnect();
    if (DgpsHost.Get().isEmpty()) {
        throw ECorvane(
            Translate("Dgps.NoHost", "No source of DGPS corrections is set. Choose one under Settings, DGPS."));
    }
    wanted_ = true;
    Call();
}

void TDgpsClient::Disconnect() {
    // This must precede abort, whose state change would otherwise start the retry timer.
    wanted_ = false;
    retryTimer_.Stop();
    socket_.abort();
    emit OnStatusChanged();
}

QString TDgpsClient::StatusText() const {
    if (!wanted_) return Translate("Dgps.Off", "Not connected.");
    return HostLinkStatusText(socket_, DgpsHost.Get());
}

void TDgpsClient::Call() {
    // The settings are read for each call, so a retry uses a host changed meanwhile.
    socket_.connectToHost(DgpsHost.Get(), DgpsPort.Get(), QIODevice::ReadOnly);
}
