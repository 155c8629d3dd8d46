#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/types.h"

namespace enc_decoding {

/// A stretch of an edge's points still to be ranked.
struct TSpan {
    std::size_t First, Last;
    float Limit;
};

/// Ranks the points as the Douglas-Peucker method would drop them, into `significance`, one for each point. `spans` is
/// room to work in, kept from one edge to the next.
void RankPoints(std::span<const TLatLong> points, std::span<float> significance, std::vector<TSpan>& spans);

/// The ranks of the points of a cell's edges, those of an edge made the first time that they are asked for, on the
/// thread that asks: reading a cell ranks nothing, and a frame ranks only the edges in its view. Several threads may
/// ask at once; one ranks the edge while the others wait for it.
class TLazyRanks {
public:
    TLazyRanks() = default;
    /// Room for the ranks of that many points, of which only the pages that are ranked are ever touched.
    TLazyRanks(std::size_t edges, std::size_t points);

    /// The ranks of the edge at that place, whose points begin at `first` among the cell's.
    std::span<const float> Of(std::size_t edge, std::span<const TLatLong> points, std::size_t first) const;

private:
    enum TState : std::uint8_t { Unranked, Ranking, Ranked };
    std::unique_ptr<float[]> ranks_;
    std::unique_ptr<std::atomic<std::uint8_t>[]> states_;
};

}  // namespace enc_decoding
