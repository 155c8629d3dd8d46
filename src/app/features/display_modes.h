#pragma once

/// Takes up the display mode of the last run. Called before the theme is applied and before any window is built, so
/// that a start after a run at night shows not one bright frame.
void RestoreDisplayMode();
