/*
 * Plays the far end of a serial line with a pseudo-terminal pair: the test holds the master, and
 * the program opens a symbolic link to the slave. The link keeps its path when a new pair is
 * opened.
 */
#include "support/pty_peer.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "support/test_support.h"

TPtyPeer::TPtyPeer() {
    static int count = 0;
    portName_ = HomePath("tty" + QString::number(QCoreApplication::applicationPid()) + '-' + QString::number(++count));
    Plug();
}

TPtyPeer::~TPtyPeer() {
    Unplug();
}

void TPtyPeer::Plug() {
    Unplug();
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("No pseudo-terminal");
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios mode{};
    // Raw mode keeps the terminal layer from echoing bytes or translating line ends.
    tcgetattr(slave_, &mode);
    cfmakeraw(&mode);
    tcsetattr(slave_, TCSANOW, &mode);
    QFile::link(ptsname(master_), portName_);

    notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { ReadWaitingBytes(); });
}

void TPtyPeer::Unplug() {
    if (master_ < 0) return;
    // This may be called from the notifier's own signal.
    notifier_->setEnabled(false);
    notifier_.release()->deleteLater();
    QFile::remove(portName_);
    close(std::exchange(slave_, -1));
    close(std::exchange(master_, -1));
}

// The master does not block, so writing to a full line fails; that counts as 0 bytes and is tried
// again until all is sent or the line is unplugged.
void TPtyPeer::Send(const QByteArray& bytes) {
    qsizetype sent = 0;
    EXPECT_TRUE(WaitUntil([&] {
        sent += std::max<ssize_t>(write(master_, bytes.constData() + sent, bytes.size() - sent), 0);
        return sent == bytes.size() || master_ < 0;
    })) << "Nobody reads the line";
}

void TPtyPeer::ReadWaitingBytes() {
    char buffer[4096];
    const ssize_t count = read(master_, buffer, sizeof buffer);
    if (count <= 0) return;
    received_.append(buffer, count);
    if (OnReceived) OnReceived();
}
