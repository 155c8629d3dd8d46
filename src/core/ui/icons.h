#pragma once

#include <QIcon>

/// An icon of the program's family, drawn in the colours of the palette in force, so that it follows day, dusk and
/// night. Write the name as a literal: `tools/update_icons.py` fetches the pictures that the code names.
QIcon ToolIcon(const QString& name);

/// An icon from elsewhere, such as the style's own, darkened and tinted by dusk and night as the map is.
QIcon FollowingDisplayMode(const QIcon& icon);

/// The pictures of the three kinds of data beside their names, in the library and exchange windows alike.
QIcon WaypointIcon();
QIcon RouteIcon();
QIcon TrackIcon();
