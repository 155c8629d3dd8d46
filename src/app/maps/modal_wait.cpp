#include "app/maps/modal_wait.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QWindow>

TModalWait::TModalWait() : timer_([this] { RunWaiting(); }) {}

void TModalWait::Run(std::function<void()> action) {
    waiting_.push_back(std::move(action));
    // Given when no such window is up, it runs at once, after those that waited for the last one to close.
    RunWaiting();
}

bool TModalWait::ModalWindowOrMenuUp() {
    // A popup menu runs an event loop of its own as a modal window does, though Qt does not count it as one.
    return QApplication::activeModalWidget() || QGuiApplication::modalWindow() || QApplication::activePopupWidget();
}

void TModalWait::RunWaiting() {
    // An action that runs an event loop of its own finishes before the next starts, whatever comes meanwhile.
    if (running_) return;
    while (!waiting_.empty()) {
        // An action may itself open a modal window, which the next one waits for in turn.
        if (ModalWindowOrMenuUp()) {
            timer_.StartOnce(Interval);
            return;
        }
        const std::function<void()> action = std::move(waiting_.front());
        waiting_.pop_front();
        const QScopedValueRollback running(running_, true);
        action();
    }
}
