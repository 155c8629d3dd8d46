#pragma once

class QWidget;

/// Over its parent's window, or else in the middle of the screen.
void CentreOnOwner(QWidget& window);
/// Shows or hides a window of notices, such as progress or a splash, from its `setVisible`. Shown, it stands over its
/// owner and gets onto the screen although the event loop is not running: timers, sockets and input wait, but queued
/// signals are delivered.
void ShowOverOwnerAtOnce(QWidget& window, bool visible);
/// A window whose top-left corner is on no screen's work area (a screen gone, a stored place from elsewhere) moves to
/// the middle of the first screen's work area, cut to its size, so that its title bar can be reached.
void RestoreMainFormPlacement(QWidget& window);
