#include "app/maps/modal_wait.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QWidget>
#include <QWindow>

namespace {

/// The widget whose window it is; null for a window of no widget.
const QWidget* WidgetOf(const QWindow& window) {
    const QWidgetList widgets = QApplication::topLevelWidgets();
    const auto found = std::ranges::find(widgets, &window, &QWidget::windowHandle);
    return found == widgets.end() ? nullptr : *found;
}

}  // namespace

TModalWait::TModalWait(TWindowTest mayRunUnder)
    : mayRunUnder_(std::move(mayRunUnder)), timer_([this] { RunWaiting(); }) {}

void TModalWait::Run(std::function<void()> action) {
    waiting_.push_back(std::move(action));
    // Given when no such window is up, it runs at once, after those that waited for the last one to close.
    RunWaiting();
}

bool TModalWait::ModalWindowOrMenuUp() {
    // A popup menu runs an event loop of its own as a modal window does, though Qt does not count it as one.
    return QApplication::activeModalWidget() || QGuiApplication::modalWindow() || QApplication::activePopupWidget();
}

bool TModalWait::HeldBack() const {
    if (!mayRunUnder_ || QApplication::activePopupWidget()) return ModalWindowOrMenuUp();
    // Every modal window that is up must let the actions through, those below the topmost too, whether Qt counts it
    // by its widget or by its window.
    const auto passes = [this](const QWidget* widget) { return widget && mayRunUnder_(*widget); };
    if (QApplication::activeModalWidget() && !passes(QApplication::activeModalWidget())) return true;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->isModal() && !passes(widget)) return true;
    }
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->modality() != Qt::NonModal && !passes(WidgetOf(*window))) return true;
    }
    return false;
}

void TModalWait::RunWaiting() {
    // An action that runs an event loop of its own finishes before the next starts, whatever comes meanwhile.
    if (running_) return;
    while (!waiting_.empty()) {
        // An action may itself open a modal window, which the next one waits for in turn.
        if (HeldBack()) {
            timer_.StartOnce(Interval);
            return;
        }
        const std::function<void()> action = std::move(waiting_.front());
        waiting_.pop_front();
        const QScopedValueRollback running(running_, true);
        action();
    }
}
