/*
 * Lets one instance hold a name and take requests from other processes, through a lock file and a
 * local socket in the folder that `RuntimePath` prepares. `Send` connects, writes one request and
 * blocks until a byte comes back; on the listening side `ReadRequests` answers and then queues
 * `Received`. The answer thus means that the request arrived, not that a handler has run.
 */
#include "platform/single_instance.h"

#include <QDir>
#include <QLocalSocket>
#include <QPointer>

#include "platform/byte_stream.h"
#include "platform/paths.h"
#include "platform/user_folders.h"

namespace {

constexpr int HeaderSize = 8;
constexpr std::uint32_t LargestRequest = 1 << 20;
constexpr int PatienceInMilliseconds = 10'000;

}  // namespace

QString RuntimePath(const QString& name) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An empty name needs its own test, because `QDir` takes it for the current folder, which
    // exists.
    const QString folder = QDir(runtime).exists() && !runtime.isEmpty() ? WithTrailingSlash(runtime) + "Corvane"
                                                                        : GetCacheFolder() + "Corvane/run";
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder + '/' + name;
}

TRequestChannel::TRequestChannel(const QString& name, QObject* parent) : QObject(parent), name_(name) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections.
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadRequests(*socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool TRequestChannel::Listen() {
    const QString path = RuntimePath(name_);
    // A socket file left on disk would make `listen` fail. The removal does not ask whether a
    // listener is still alive.
    QLocalServer::removeServer(path);
    return server_.listen(path);
}

bool TRequestChannel::Send(const QString& name, int request, const QByteArray& data) {
    QLocalSocket socket;
    socket.connectToServer(RuntimePath(name));
    if (!socket.waitForConnected(PatienceInMilliseconds)) return false;
    socket.write(ByteWriter().I32(request).U32(data.size()).Bytes(data).Data());
    return socket.waitForReadyRead(PatienceInMilliseconds);
}

void TRequestChannel::ReadRequests(QLocalSocket& socket) {
    while (socket.bytesAvailable() >= HeaderSize) {
        // Peeking leaves the header in the buffer until its data is complete. With 100 bytes
        // declared and 60 there, 68 is less than 108, and the next `readyRead` starts again at the
        // header.
        ByteReader header(socket.peek(HeaderSize));
        const int request = header.I32();
        const std::uint32_t size = header.U32();
        // Tested before waiting, so that an oversized request is not collected first.
        if (size > LargestRequest) return socket.abort();
        if (socket.bytesAvailable() < HeaderSize + size) return;
        const QByteArray data = socket.read(HeaderSize + size).sliced(HeaderSize);
        socket.putChar(1);
        socket.flush();
        // Queued, since a handler may open a dialog, during which the socket goes away.
        QMetaObject::invokeMethod(
            this, [=, this] { emit Received(request, data); }, Qt::QueuedConnection);
    }
}

TInstanceLock::TInstanceLock(const QString& name) : lock_(RuntimePath(name + ".lock")) {
    // Zero turns off expiry by age, as an instance may hold the lock for days.
    lock_.setStaleLockTime(0);
}

bool TInstanceLock::TryAcquire() {
    // Where no lock can be made at all, as on a full disk, the program must still start.
    return lock_.isLocked() || lock_.tryLock() || lock_.error() != QLockFile::LockFailedError;
}
