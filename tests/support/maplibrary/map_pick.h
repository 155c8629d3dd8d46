#pragma once

#include "support/dialog_script.h"

/// The library window shown for the pick of a map: `look` works it, and then Cancel is pressed unless it closed.
TDialogScript& CancelMapPick(TDialogScript& user, std::function<void(QWidget&)> look = {});
/// The same, but OK is pressed after `choose`, and the window must have closed with the map opened.
TDialogScript& OpenInMapPick(TDialogScript& user, std::function<void(QWidget&)> choose);
