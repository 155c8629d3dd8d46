#pragma once

#include <QString>

#include <optional>

#include "platform/settings.h"

// The names of waypoint icons are relative to the icons folder. They are stored, so they keep their backslashes.

/// The name of the picture for an icon name from a file or device, such as "Anchor" or "GRM:12". The picture need not
/// exist. Empty for a name that leads out of the icons folder.
QString ResolveIconFile(const QString& iconName);
/// The full path of an existing picture inside the icons folder, in whatever case.
std::optional<QString> FindIconFile(const QString& iconFile);
/// Draws, once, a stand-in for a receiver's symbol that has no picture, and gives its name.
QString SaveDebugBitmap(int number);
/// Whether waypoints from receivers and their files show their symbol numbers, through `SaveDebugBitmap`, in place of
/// their icons.
inline const TSetting<bool> DebugIcons{"Debug", "Icons", false};
