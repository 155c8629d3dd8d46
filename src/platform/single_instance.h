#pragma once

#include <QLocalServer>
#include <QLockFile>

/// The path of a lock, socket or shared record that this user's programs find by `name`.
QString RuntimePath(const QString& name);

/// Receives numbered requests from other processes of the same user. On the socket a request is its number and the
/// length of its data, each 32 bits and lowest byte first, then the data; it is answered with one byte.
class TRequestChannel : public QObject {
    Q_OBJECT
public:
    explicit TRequestChannel(const QString& name, QObject* parent = nullptr);

    /// Takes the name over from whatever a crashed run left behind.
    bool Listen();
    /// Gives false when nobody took the request.
    static bool Send(const QString& name, int request, const QByteArray& data = {});

signals:
    void Received(int request, const QByteArray& data);

private:
    void ReadRequests(QLocalSocket& socket);

    QString name_;
    QLocalServer server_;
};

/// Held by the one running instance of this user. The lock of a process that died does not count.
class TInstanceLock {
public:
    explicit TInstanceLock(const QString& name);

    bool TryAcquire();

private:
    QLockFile lock_;
};
