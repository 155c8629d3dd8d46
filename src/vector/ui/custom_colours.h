#pragma once

#include "platform/settings.h"

class TColorButton;

/// The colour dialog of `button` offers the custom colours kept under `key`, and keeps them there when it closes.
void KeepCustomColours(TColorButton& button, const Settings& key);
