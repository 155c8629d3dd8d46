/*
 * Turns a socket's state into a line for the user; states other than connected and unconnected,
 * such as host lookup, read as calling, and a broken link shows the socket's last error.
 */
#include "gps/ports/host_link.h"

#include "core/translate.h"
#include "platform/format.h"

QString HostLinkStatusText(const QAbstractSocket& socket, const QString& host) {
    switch (socket.state()) {
        case QAbstractSocket::ConnectedState: return Format(Translate("Dgps.Connected", "Connected to %s."), host);
        case QAbstractSocket::UnconnectedState:
            return Format(Translate("Dgps.Retrying", "%s. Trying again."), socket.errorString());
        default: return Format(Translate("Dgps.Calling", "Calling %s..."), host);
    }
}
