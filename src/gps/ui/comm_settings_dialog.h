#pragma once

#include <optional>

#include "gps/ports/comm_settings.h"

class QWidget;

/// Lets the user choose a detected port or type a device path, and set it up. Empty when cancelled.
std::optional<TCommSettings> EditCommSettings(QWidget* parent, const TCommSettings& current);
