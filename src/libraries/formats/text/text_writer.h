#pragma once

#include "core/ui/print_table.h"
#include "libraries/formats/text/text_layout.h"

// Both take the selection's waypoints, or the points of its routes or tracks, a row for each.

/// Unquoted and comma-separated, in metres, km/h and degrees, with CR LF after each line.
QString FormatTextRecords(const TDataSelection& selection, const TTextLayout& layout);
/// In the user's units and grid. Unlike in a file, a track's total starts anew with each segment.
TCvnPrintTable BuildPrintTable(const QString& title, const TDataSelection& selection, const TTextLayout& layout);
