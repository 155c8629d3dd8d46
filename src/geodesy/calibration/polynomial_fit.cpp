/*
 * Fits polynomials of order 1 to 3 by least squares, one for each target axis, and inverts linear
 * ones. FitPolynomial scales the source coordinates, builds a row of term values per point, solves
 * the normal equations by elimination and multiplies the result out into raw coordinates. Both
 * axes share the rows and scales, and if either cannot be solved the caller gets nothing. Rows,
 * solutions and stored factors use one term order, so Powers, TermCount and TermIndex must agree.
 */
#include "geodesy/calibration/polynomial_fit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int MaxTerms = 10;
using TTerms = std::array<long double, MaxTerms>;

/// The powers of x and y in each term.
constexpr std::array<std::array<int, 2>, MaxTerms> Powers{
    {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}, {3, 0}, {2, 1}, {1, 2}, {0, 3}}};

constexpr int TermCount(int order) {
    return (order + 1) * (order + 2) / 2;
}

// Skips the terms of lower total power, then counts by the power of y: xy gives TermCount(1) + 1 =
// 4, its place in Powers. For the constant, TermCount(-1) is 0.
constexpr int TermIndex(int powerOfX, int powerOfY) {
    return TermCount(powerOfX + powerOfY - 1) + powerOfY;
}

/// Takes a coordinate to -1..1. The cubes of raw grid coordinates would drown the normal equations in rounding.
struct TAxisScale {
    long double Centre = 0;
    long double Reach = 1;

    long double Power(double value, int power) const { return std::pow((value - Centre) / Reach, power); }

    /// The factor of value^part in `Power(value, power)`.
    long double Factor(int power, int part) const {
        // For powers up to 3 the binomial factors between the ends equal the power: 2 for a
        // square, 3 and 3 for a cube.
        const int binomial = part == 0 || part == power ? 1 : power;
        return binomial * std::pow(-Centre, power - part) / std::pow(Reach, power);
    }
};

std::array<TAxisScale, 2> ScalesOf(std::span<const TDoublePoint> points) {
    const auto [left, right] = std::ranges::minmax(points, {}, &TDoublePoint::X);
    const auto [top, bottom] = std::ranges::minmax(points, {}, &TDoublePoint::Y);
    // A spread that is mere noise beside the other must not be blown up into one that counts.
    const double least = std::max(right.X - left.X, bottom.Y - top.Y) / 1000;
    return {{{std::midpoint(left.X, right.X), std::max(right.X - left.X, least) / 2},
             {std::midpoint(top.Y, bottom.Y), std::max(bottom.Y - top.Y, least) / 2}}};
}

long double Dot(const TTerms& a, const TTerms& b) {
    return std::inner_product(a.begin(), a.end(), b.begin(), 0.0L);
}

/// Solves the normal equations. Each pivot tells how far its term is from being a mix of the earlier ones.
std::optional<TTerms> SolveLeastSquares(std::span<const TTerms> rows, std::span<const double> targets, int count) {
    constexpr long double LeastLinearPivot = 1e-16L;
    constexpr long double LeastCurvedPivot = 1e-8L;
    std::array<TTerms, MaxTerms> matrix{};
    TTerms solution{};
    for (std::size_t point = 0; point < rows.size(); ++point) {
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < count; ++j) matrix[i][j] += rows[point][i] * rows[point][j];
            solution[i] += rows[point][i] * targets[point];
        }
    }
    for (int i = 0; i < count; ++i) {
        // Scaled values lie within -1..1, so a pivot is at most about the number of points, and
        // the limit grows with that number. Terms of order 1 may be far weaker than curved ones
        // before they are refused.
        const long double leastPivot = i < TermCount(1) ? LeastLinearPivot : LeastCurvedPivot;
        // Written so that a pivot that is not a number is refused too, as when all source points
        // coincide and the scaling divides zero by zero.
        if (!(matrix[i][i] > leastPivot * rows.size())) return std::nullopt;
        for (int below = i + 1; below < count; ++below) {
            const long double factor = matrix[below][i] / matrix[i][i];
            for (int j = i; j < count; ++j) matrix[below][j] -= factor * matrix[i][j];
            solution[below] -= factor * solution[i];
        }
    }
    // Runs from the last term back, since each factor needs the later ones finished.
    for (int i = count - 1; i >= 0; --i) {
        for (int j = i + 1; j < count; ++j) solution[i] -= matrix[i][j] * solution[j];
        solution[i] /= matrix[i][i];
        if (!std::isfinite(solution[i])) return std::nullopt;
    }
    return solution;
}

long double AdjustedRSquared(std::span<const TTerms> rows, std::span<const double> targets, const TTerms& solution,
                             int count) {
    const long double n = rows.size();
    const long double mean = std::accumulate(targets.begin(), targets.end(), 0.0L) / n;
    long double total = 0;
    long double unexplained = 0;
    for (std::size_t point = 0; point < rows.size(); ++point) {
        total += std::pow(targets[point] - mean, 2);
        unexplained += std::pow(targets[point] - Dot(rows[point], solution), 2);
    }
    // A target without spread, or no more points than terms, leaves nothing to judge: three points
    // with three terms give 0.
    if (total == 0 || n <= count) return 0;
    // Extra terms are charged for: with 21 points the unexplained share is multiplied by 20/11 for
    // a cubic but by 20/15 for a quadratic.
    return 1 - unexplained / total * (n - 1) / (n - count);
}

/// Multiplies a polynomial in scaled coordinates out into one in raw coordinates.
TCalibrationTerms::TAxis Unscale(const TTerms& scaled, const std::array<TAxisScale, 2>& scales) {
    TTerms raw{};
    for (int term = 0; term < MaxTerms; ++term) {
        const auto [powerOfX, powerOfY] = Powers[term];
        for (int x = 0; x <= powerOfX; ++x) {
            for (int y = 0; y <= powerOfY; ++y) {
                // A scaled x² adds to the raw x², x and 1, so raw factors are sums over several
                // scaled terms.
                raw[TermIndex(x, y)] += scaled[term] * scales[0].Factor(powerOfX, x) * scales[1].Factor(powerOfY, y);
            }
        }
    }
    TCalibrationTerms::TAxis terms;
    std::ranges::copy(raw, terms.begin());
    return terms;
}

}  // namespace

std::optional<TPolynomialFit> FitPolynomial(std::span<const TTiePoint> points, int order, FitDirection direction) {
    const bool fromMap = direction == FitDirection::MapToPixel;
    std::vector<TDoublePoint> sources;
    std::array<std::vector<double>, 2> targets;
    for (const TTiePoint& point : points) {
        sources.push_back(fromMap ? point.Map : point.Pixel);
        targets[0].push_back(fromMap ? point.Pixel.X : point.Map.X);
        targets[1].push_back(fromMap ? point.Pixel.Y : point.Map.Y);
    }

    const int count = TermCount(order);
    const auto scales = ScalesOf(sources);
    std::vector<TTerms> rows(sources.size());
    for (std::size_t point = 0; point < sources.size(); ++point) {
        for (int term = 0; term < count; ++term) {
            rows[point][term] =
                scales[0].Power(sources[point].X, Powers[term][0]) * scales[1].Power(sources[point].Y, Powers[term][1]);
        }
    }

    TPolynomialFit fit;
    fit.Coefficients.Order = order;
    for (const int axis : {0, 1}) {
        const auto solution = SolveLeastSquares(rows, targets[axis], count);
        if (!solution) return std::nullopt;
        (axis == 0 ? fit.Coefficients.Terms.X : fit.Coefficients.Terms.Y) = Unscale(*solution, scales);
        fit.Quality[axis] = AdjustedRSquared(rows, targets[axis], *solution, count);
    }
    return fit;
}

std::optional<TPolynomialCoefficients> InvertAffine(const TPolynomialCoefficients& affine) {
    constexpr double LeastSine = 1e-9;
    const auto& x = affine.Terms.X;
    const auto& y = affine.Terms.Y;
    const double determinant = x[1] * y[2] - x[2] * y[1];
    const double size = x[1] * x[1] + x[2] * x[2] + y[1] * y[1] + y[2] * y[2];
    if (!(std::abs(determinant) > LeastSine * size)) return std::nullopt;
    // For X = 10 + 2x and Y = 20 - 4y the determinant is -8 and the inverse X row is (-5, 0.5, 0),
    // which is x = (X - 10) / 2.
    return TPolynomialCoefficients{
        .Terms = {.X = {(x[2] * y[0] - y[2] * x[0]) / determinant, y[2] / determinant, -x[2] / determinant},
                  .Y = {(y[1] * x[0] - x[1] * y[0]) / determinant, -y[1] / determinant, x[1] / determinant}}};
}
