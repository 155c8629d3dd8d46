#pragma once

#include <functional>
#include <stop_token>

#include "maprecord/map_info.h"

// The update of the fishing-chart packs: each pack's history on the server lists the pictures of its map, and the
// update drops the frames that it no longer lists and fetches those of the last seven days.

/// Empty when the pack's index address does not end in "/index.xml".
QString PackHistoryAddress(const TCvnMapInfo& pack);

/// What the update reports, each on the thread that runs it; the caller carries it over to its own.
struct TPackUpdateEvents {
    std::function<void(const QString& status, int position, int maximum)> Progress;
    std::function<void(int pack, int count)> FrameCount;
    /// The pack with its new frames.
    std::function<void(int pack, const TCvnMapInfo& updated)> MapUpdated;
};

/// Works on its own copies of the packs, on any thread; a stop request ends it at the next pack or update. Throws
/// for what ends the whole run.
void UpdatePacks(std::vector<TCvnMapInfo> packs, const TPackUpdateEvents& events, std::stop_token stop,
                 TDateTime nowUtc);

/// Library records whose index address is set and whose stock number begins "TD-FENWOLD-".
bool IsFishingChartPack(const TCvnMapInfo& map);
