/*
 * Turns ending signals into a call from the Qt event loop. The signal handler only adds to an
 * eventfd, since little else is allowed there, and the notifier that watches it runs the given
 * function.
 */
#include "platform/termination.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <csignal>

namespace {

constexpr int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t Counter = -1;

void NoteSignal(int) {
    eventfd_write(Counter, 1);
}

}  // namespace

TTerminationWatcher::TTerminationWatcher(std::function<void()> handler) {
    Counter = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (Counter < 0) return;
    notifier_.setSocket(Counter);
    notifier_.setEnabled(true);
    QObject::connect(&notifier_, &QSocketNotifier::activated, [handler = std::move(handler)] {
        eventfd_t count = 0;
        // Reading resets the count, so signals that pile up give one call.
        if (eventfd_read(Counter, &count) == 0) handler();
    });
    for (const int signal : EndingSignals) std::signal(signal, NoteSignal);
}

TTerminationWatcher::~TTerminationWatcher() {
    // Restored before the close, so that `NoteSignal` cannot write to a closed descriptor.
    for (const int signal : EndingSignals) std::signal(signal, SIG_DFL);
    notifier_.setEnabled(false);
    close(Counter);
}
