#pragma once

#include <cstddef>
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

}  // namespace enc_decoding
