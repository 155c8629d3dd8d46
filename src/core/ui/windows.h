#pragma once

class QWidget;

/// Gets a window that was just shown onto the screen although the event loop is not running. No timer, socket or input
/// is served meanwhile.
void PaintAtOnce(QWidget& window);
/// Over its parent's window, or else in the middle of the screen.
void CentreOnOwner(QWidget& window);
