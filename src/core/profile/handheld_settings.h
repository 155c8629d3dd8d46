#pragma once

#include "platform/settings.h"

// Which handheld companions the user wants served.

inline const TSetting<bool> WindowsMobileSupport{"PDA", "Corvane Windows Mobile Edition", false};
inline const TSetting<bool> PalmSupport{"PDA", "Corvane Palm Edition", false};
inline const TSetting<bool> PathAwaySupport{"PDA", "PathAway Windows Mobile", true};
