#pragma once

class QWidget;

/// Gets a window that was just shown onto the screen although the event loop is not running. Timers, sockets and input
/// wait, but queued signals are delivered.
void PaintAtOnce(QWidget& window);
/// Over its parent's window, or else in the middle of the screen.
void CentreOnOwner(QWidget& window);
