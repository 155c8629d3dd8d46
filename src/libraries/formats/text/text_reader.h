#pragma once

#include "libraries/formats/text/text_layout.h"

/// Nothing for a line without a usable position. A column that does not convert leaves its field unset.
std::optional<TCvnExchangeWaypoint> ParseTextRecord(const QString& line, const TTextLayout& layout);

/// The lines as waypoints, or as the points of one route or track. In a track, a line without a position ends a
/// segment.
TExchangeData ReadTextRecords(const QString& text, const TTextLayout& layout, DataKind kind);
