#pragma once

#include "libraries/formats/text/text_layout.h"

/// Nothing for a line without a usable position. A column that does not convert leaves its field unset. A line that
/// gives both a UTM position and a latitude and longitude stands at the UTM one, unless `latLongFirst`.
std::optional<TCvnExchangeWaypoint> ParseTextRecord(const QString& line, const TTextLayout& layout,
                                                    bool latLongFirst = false);

/// The lines as waypoints, or as the points of one route or track. In a track, a line without a position ends a
/// segment. A route point takes its latitude and longitude before UTM, whose zone may be only the default.
TExchangeData ReadTextRecords(const QString& text, const TTextLayout& layout, DataKind kind);
