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
