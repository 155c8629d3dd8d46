#pragma once

#include "core/library/item_list_model.h"
#include "libraries/waypoints/waypoint_library.h"

// What the list of the waypoints window shows of a waypoint, and what is searched in it.

std::vector<TItemColumn> WaypointColumns();
QString WaypointHint(const TCvnWP& waypoint);

enum class TextMatch { None, NameOrComment, Description };
TextMatch MatchText(const TCvnWP& waypoint, const QString& text);
/// The first folder after the current one that holds a match.
TFolder* NextFolderWithText(const TWaypointLibrary& library, const QString& text);
