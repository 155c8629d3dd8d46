#pragma once

#include <QPalette>

#include "core/graphics/display_mode.h"

QPalette ThemePalette(DisplayMode mode);

/// Gives the application its look, which from then on follows the display mode.
void ApplyTheme();
