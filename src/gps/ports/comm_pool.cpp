/*
 * Shares serial ports among owners, with uses_ as the one record of who holds what. A port is
 * created for the first owner that asks for its device, found again through Find for later ones,
 * and closed when ReleasePort takes away the last.
 */
#include "gps/ports/comm_pool.h"

#include "core/ui/message_box.h"

TCvnComm& TCvnCommPool::AcquirePort(QObject& owner, const TCommSettings& settings, TDataCallback onData) {
    // Releasing comes first, so a sole owner that asks for its own port again gets a new one with
    // the new settings.
    ReleasePort(owner);
    TCvnComm* port = Find(settings.Port);
    if (!port) port = new TCvnComm(settings, this);
    uses_[&owner] = {port, connect(&owner, &QObject::destroyed, this, [this, &owner] { ReleasePort(owner); })};
    if (onData) {
        connect(port, &TCvnComm::OnData, &owner,
                [onData = std::move(onData)](const QByteArray& bytes) { ReportErrors([&] { onData(bytes); }); });
    }
    return *port;
}

TCvnComm& TCvnCommPool::OpenPort(QObject& owner, const TCommSettings& settings, TDataCallback onData) {
    TCvnComm& port = AcquirePort(owner, settings, std::move(onData));
    if (port.IsOpen() || port.Status() == CommStatus::NoPort) return port;
    // The text is taken before the release, which may close the port and so change its status.
    const QString reason = port.StatusText();
    ReleasePort(owner);
    throw ECvnComm(reason);
}

void TCvnCommPool::ReleasePort(QObject& owner) {
    // The entry leaves the map first, so that OwnerCount below counts just the others.
    const auto use = uses_.extract(&owner);
    if (!use) return;
    TCvnComm* port = use.mapped().Port;
    disconnect(use.mapped().OwnerGone);
    port->disconnect(&owner);
    if (OwnerCount(*port) > 0) return;
    port->Close();
    port->deleteLater();  // Its own signal may have led here.
}

TCvnComm* TCvnCommPool::Find(const QString& port) const {
    for (const auto& [owner, use] : uses_) {
        if (IsSamePort(port, use.Port->GetSettings().Port)) return use.Port;
    }
    return nullptr;
}

int TCvnCommPool::OwnerCount(const TCvnComm& port) const {
    return std::ranges::count_if(uses_, [&](const auto& use) { return use.second.Port == &port; });
}
