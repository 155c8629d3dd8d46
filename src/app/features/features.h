#pragma once

#include "app/app_context.h"
#include "app/main_window.h"

/// Adds every feature, each after those that it connects to.
void AddFeatures(AppContext& app);
