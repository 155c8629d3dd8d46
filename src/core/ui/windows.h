#pragma once

class QWidget;

/// Gets a window that was just shown onto the screen although the event loop is not running. Timers, sockets and input
/// wait, but queued signals are delivered.
void PaintAtOnce(QWidget& window);
/// Over its parent's window, or else in the middle of the screen.
void CentreOnOwner(QWidget& window);
/// A window whose top-left corner is on no screen's work area (a screen gone, a stored place from elsewhere) moves to
/// the middle of the first screen's work area, cut to its size, so that its title bar can be reached.
void RestoreMainFormPlacement(QWidget& window);
