#pragma once

#include <span>

#include "geodesy/calibration/calibration.h"

enum class FitDirection { MapToPixel, PixelToMap };

struct TPolynomialFit {
    TPolynomialCoefficients Coefficients;
    /// The adjusted R² of the target's X and Y.
    std::array<long double, 2> Quality{};
};

/// The least-squares polynomial of order 1 to 3, or nothing when the points do not determine one.
std::optional<TPolynomialFit> FitPolynomial(std::span<const TTiePoint> points, int order, FitDirection direction);

/// The exact inverse of a polynomial of order 1; nothing when it flattens the plane.
std::optional<TPolynomialCoefficients> InvertAffine(const TPolynomialCoefficients& affine);
