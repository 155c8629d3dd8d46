#pragma once

#include <QAbstractSocket>
#include <QString>

/// How a link that calls `host` for a stream of data stands: connected, calling, or broken off and trying again.
QString HostLinkStatusText(const QAbstractSocket& socket, const QString& host);
