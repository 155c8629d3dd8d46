#include "core/ui/cursor_stack.h"

#include <QGuiApplication>

void PushCursor(const QCursor& cursor) {
    QGuiApplication::setOverrideCursor(cursor);
}

void PopCursor() {
    QGuiApplication::restoreOverrideCursor();
}

void BeginHourglass() {
    PushCursor(Qt::WaitCursor);
}

void EndHourglass() {
    PopCursor();
}

namespace {

int quietHourglasses = 0;

}  // namespace

bool HourglassShows() {
    return quietHourglasses == 0;
}

void WithoutHourglass(const std::function<void()>& draw) {
    struct TQuiet {
        TQuiet() { ++quietHourglasses; }
        ~TQuiet() { --quietHourglasses; }
    } quiet;
    draw();
}
