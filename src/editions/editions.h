#pragma once

#include "core/profile/app_profile.h"

/// The edition that the first known switch names, else that of the executable's name, else the default one.
/// `arguments` begins with the path of the executable.
std::unique_ptr<TAppProfile> CreateAppProfile(const QStringList& arguments);
