#pragma once

#include <span>

#include "core/types.h"

// Both give the indices of the positions to keep, the first and the last among them. Tolerances are metres.

/// For a line drawn by hand: whenever positions stray beyond the tolerance, the last of them is kept.
std::vector<int> ThinDrawnLine(std::span<const TLatLong> line, double tolerance);
/// For a recorded line: whenever positions reach the tolerance, the farthest of them is kept.
std::vector<int> ReduceLine(std::span<const TLatLong> line, double tolerance);
