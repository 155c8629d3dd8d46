/*
 * Places windows and gets notices painted while the caller is busy. ShowOverOwnerAtOnce moves the
 * window before it appears, then processes a narrow set of events until the window is exposed, and
 * repaints it. RestoreMainFormPlacement stands apart and changes nothing while some screen holds
 * the corner.
 */
#include "core/ui/windows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace {

void PaintAtOnce(QWidget& window) {
    constexpr auto OnlyWindowEvents =
        QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;
    // The limit keeps a window that is never reported as exposed from holding up the caller.
    const QDeadlineTimer patience(std::chrono::milliseconds(200));
    while (window.isVisible() && !window.windowHandle()->isExposed() && !patience.hasExpired()) {
        QCoreApplication::processEvents(OnlyWindowEvents);
        QThread::msleep(1);
    }
    window.repaint();
}

}  // namespace

void CentreOnOwner(QWidget& window) {
    const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    const QRect area = owner && owner->isVisible() ? owner->geometry() : window.screen()->availableGeometry();
    window.move(area.center() - window.rect().center());
}

void ShowOverOwnerAtOnce(QWidget& window, bool visible) {
    if (visible) CentreOnOwner(window);
    // The qualified call passes by the override, which calls this function and would otherwise
    // recurse without end.
    window.QWidget::setVisible(visible);
    if (visible) PaintAtOnce(window);
}

void RestoreMainFormPlacement(QWidget& window) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QPoint corner = window.geometry().topLeft();
    const auto holdsCorner = [&](const QScreen* screen) { return screen->availableGeometry().contains(corner); };
    if (screens.isEmpty() || std::ranges::any_of(screens, holdsCorner)) return;
    const QRect area = screens.front()->availableGeometry();
    // A window of 2000 by 900 on a work area of 1920 by 1040 becomes 1920 by 900, placed 70 below
    // the top.
    QRect placement({}, window.size().boundedTo(area.size()));
    placement.moveTo(area.left() + (area.width() - placement.width()) / 2,
                     area.top() + (area.height() - placement.height()) / 2);
    window.setGeometry(placement);
}
