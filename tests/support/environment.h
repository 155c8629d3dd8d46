#pragma once

#include <QString>

/// Makes a new empty HOME, removes the one before, and forgets the settings.
void UseEmptyHome();
