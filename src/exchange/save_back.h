#pragma once

#include <optional>
#include <vector>

#include "libraries/formats/exchange_records.h"

// A file written back over the one that was read keeps, as it came, each item that the user did not change. These find,
// for the items as they are now, those that the file gave.

bool SameButName(const TCvnExchangeWaypoint& a, const TCvnExchangeWaypoint& b);
/// A named route point may have moved onto its waypoint, within a tenth of a metre.
bool SameButName(const TCvnExchangeRoute& a, const TCvnExchangeRoute& b);
bool SameButName(const TCvnExchangeTrack& a, const TCvnExchangeTrack& b);
/// The same place, height and time, whatever the segments.
bool SamePoint(const TCvnExchangeTrackPoint& a, const TCvnExchangeTrackPoint& b);
/// Within a tenth of a metre, as a point moved onto its waypoint.
bool SamePlace(const TCvnExchangeRoutePoint& a, const TCvnExchangeRoutePoint& b);

/// The item of the file that one stands for, and whether it was given another name; none for a new one.
struct TOriginalOf {
    std::optional<std::size_t> Original;
    bool Renamed = false;
};

/// Each of the file's items stands for one item at most. An item that came from the file stands for the one that it
/// came from while that reads as it does. Of the others, items as they came are matched first, so that a renamed one
/// does not take the place of an unchanged namesake; and of namesakes that read the same, the one in the item's own
/// folder first.
template <class Record>
std::vector<TOriginalOf> MatchOriginals(const std::vector<Record>& records, const std::vector<const Record*>& read) {
    std::vector<TOriginalOf> found(records.size());
    std::vector<bool> used(read.size(), false);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto j = static_cast<std::size_t>(records[i].FileIndex);
        if (records[i].FileIndex < 0 || j >= read.size() || used[j] || !SameButName(*read[j], records[i])) continue;
        used[j] = true;
        found[i] = {j, read[j]->Name != records[i].Name};
    }
    for (const bool renamed : {false, true}) {
        for (const bool anyFolder : {false, true}) {
            for (std::size_t i = 0; i < records.size(); ++i) {
                if (found[i].Original) continue;
                for (std::size_t j = 0; j < read.size(); ++j) {
                    if (used[j] || !SameButName(*read[j], records[i])) continue;
                    if (!renamed && read[j]->Name != records[i].Name) continue;
                    if (!anyFolder && read[j]->Folder != records[i].Folder) continue;
                    used[j] = true;
                    found[i] = {j, read[j]->Name != records[i].Name};
                    break;
                }
            }
        }
    }
    return found;
}
