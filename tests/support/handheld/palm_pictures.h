/*
 * Checks a bitmap's georeferencing by turning its outermost edges into coordinates and comparing
 * them with the selection's corners, given in either order.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "handheld/palm/palm_bitmap.h"

/// The picture's outer edge is the box between two corners of a selection.
inline void ExpectPictureCovers(const TPalmBmp& bmp, const TLatLong& first, const TLatLong& second) {
    // Whole numbers are pixel centres, so the edges lie half a pixel further out: a width of 100
    // spans -0.5 to 99.5.
    const TLatLong topLeft = bmp.PixelToLatLon(-0.5, -0.5);
    const TLatLong bottomRight = bmp.PixelToLatLon(bmp.Width() - 0.5, bmp.Height() - 0.5);
    EXPECT_NEAR(topLeft.Latitude, std::max(first.Latitude, second.Latitude), 1e-6);
    EXPECT_NEAR(topLeft.Longitude, std::min(first.Longitude, second.Longitude), 1e-6);
    EXPECT_NEAR(bottomRight.Latitude, std::min(first.Latitude, second.Latitude), 1e-6);
    EXPECT_NEAR(bottomRight.Longitude, std::max(first.Longitude, second.Longitude), 1e-6);
}
