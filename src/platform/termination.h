#pragma once

#include <QSocketNotifier>

#include <functional>

/// While one exists, a signal that would end the process calls `handler` from the event loop instead.
class TTerminationWatcher {
public:
    explicit TTerminationWatcher(std::function<void()> handler);
    ~TTerminationWatcher();

private:
    QSocketNotifier notifier_{QSocketNotifier::Read};
};
