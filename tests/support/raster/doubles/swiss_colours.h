#pragma once

#include <cmath>
#include <cstdint>

// The doubles of the Swiss map product colour the ground by its Swiss grid position: the pixel whose top-left corner
// lies at easting e and northing n, with m metres a pixel, has red (e / m / 4) mod 256, green (n / m / 4) mod 256 and
// blue 128.

inline uint32_t SwissGroundColour(double easting, double northing, double metresPerPixel) {
    const auto steps = [&](double metres) {
        return static_cast<uint32_t>(std::lround(metres / metresPerPixel) / 4 % 256);
    };
    return steps(easting) << 16 | steps(northing) << 8 | 128;
}
