#include "app/maps/modal_wait.h"

#include <QApplication>
#include <QWindow>

TModalWait::TModalWait() : timer_([this] { RunWaiting(); }) {}

void TModalWait::Run(std::function<void()> action) {
    waiting_.push_back(std::move(action));
    if (waiting_.size() == 1) RunWaiting();
}

bool TModalWait::ModalWindowUp() {
    return QApplication::activeModalWidget() || QGuiApplication::modalWindow();
}

void TModalWait::RunWaiting() {
    while (!waiting_.empty()) {
        // An action may itself open a modal window, which the next one waits for in turn.
        if (ModalWindowUp()) {
            timer_.StartOnce(Interval);
            return;
        }
        const std::function<void()> action = std::move(waiting_.front());
        waiting_.pop_front();
        action();
    }
}
