/*
 * Fits a pair of affine maps, pixels to grid and grid to pixels, through three chosen tie points.
 * Calibrate drops the old fit and checks the method, then FitThreePoint picks the points and
 * solves once for each direction. The conversions and SaveToString go through RequireFit first, so
 * they throw until both coefficient sets are there.
 */
#include "maplibrary/legacy/legacy_calibration.h"

#include <cmath>

#include "platform/byte_stream.h"

namespace {

constexpr std::uint8_t ThreePoint = 1;

// Half the absolute cross product of two sides, so the order of the corners does not matter.
// (0,0), (4,0), (0,3) give 12 / 2 = 6.
double TriangleArea(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& c) {
    return std::abs((b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y)) / 2;
}

/// The affine map that takes the three `from` points exactly onto the three `to` points.
TCvnCalibration::TCoefficients SolveAffine(const std::array<TDoublePoint, 3>& from,
                                           const std::array<TDoublePoint, 3>& to) {
    const auto& [p0, p1, p2] = from;
    // The determinant of the rows [x y 1]. It is zero when the points lie on one line, and the
    // divisions below need it nonzero. (0,0), (1,0), (0,1) give 1.
    const double det = p0.X * (p1.Y - p2.Y) - p0.Y * (p1.X - p2.X) + (p1.X * p2.Y - p2.X * p1.Y);
    if (det == 0) throw ECvnCalibration("All points are colinear");
    // Cramer's rule on [x y 1] * [a b c]' = v, once for each output axis.
    const auto solve = [&](double v0, double v1, double v2) {
        const double a = (v0 * (p1.Y - p2.Y) - p0.Y * (v1 - v2) + (v1 * p2.Y - v2 * p1.Y)) / det;
        const double b = (p0.X * (v1 - v2) - v0 * (p1.X - p2.X) + (p1.X * v2 - p2.X * v1)) / det;
        const double c =
            (p0.X * (p1.Y * v2 - p2.Y * v1) - p0.Y * (p1.X * v2 - p2.X * v1) + v0 * (p1.X * p2.Y - p2.X * p1.Y)) / det;
        return std::array{a, b, c};
    };
    const auto x = solve(to[0].X, to[1].X, to[2].X);
    const auto y = solve(to[0].Y, to[1].Y, to[2].Y);
    return {x[0], x[1], x[2], y[0], y[1], y[2]};
}

TDoublePoint Apply(const TCvnCalibration::TCoefficients& c, const TDoublePoint& p) {
    return {c[0] * p.X + c[1] * p.Y + c[2], c[3] * p.X + c[4] * p.Y + c[5]};
}

}  // namespace

void TCvnCalibration::Calibrate(const std::vector<TTiePoint>& points) {
    valid_ = false;
    // An unset method becomes three-point here. A value other than 0 and 1 throws below, after the
    // old fit has already gone.
    if (Method == 0) Method = ThreePoint;
    ClearFit();
    if (Method != ThreePoint) throw ECvnCalibration("Unknown Calibration Method");
    FitThreePoint(points);
}

void TCvnCalibration::FitThreePoint(const std::vector<TTiePoint>& points) {
    if (points.size() < 3) throw ECvnCalibration("At least three points required for calibration");
    double largest = 0;
    std::array<std::size_t, 3> best{0, 1, 2};
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            for (std::size_t k = j + 1; k < points.size(); ++k) {
                // Each triple is tried and the largest pixel triangle wins, because widely spread
                // points weaken the effect of a small error in one of them.
                const double area = TriangleArea(points[i].Pixel, points[j].Pixel, points[k].Pixel);
                if (area > largest) {
                    largest = area;
                    best = {i, j, k};
                }
            }
        }
    }
    // Written as a negation so that NaN areas end here too: they never compare greater, and
    // `largest` stays 0.
    if (!(largest > 0)) throw ECvnCalibration("All points are colinear");
    std::array<TDoublePoint, 3> pixels, grid;
    for (std::size_t n = 0; n < 3; ++n) {
        pixels[n] = points[best[n]].Pixel;
        grid[n] = points[best[n]].Grid;
    }
    toGrid_ = SolveAffine(pixels, grid);
    // Solved from the swapped pairs, not by inverting the first map. It throws when the grid
    // points are collinear although the pixels are not, and valid_ then stays false.
    toPixel_ = SolveAffine(grid, pixels);
    valid_ = true;
}

void TCvnCalibration::ClearFit() {
    toGrid_.reset();
    toPixel_.reset();
}

void TCvnCalibration::RequireFit() const {
    if (Method != ThreePoint) throw ECvnCalibration("Unknown Calibration Method");
    if (!toGrid_ || !toPixel_) throw ECvnCalibration("Invalid Calibration Data");
}

TDoublePoint TCvnCalibration::PixelToXY(const TDoublePoint& pixel) const {
    RequireFit();
    return Apply(*toGrid_, pixel);
}

TDoublePoint TCvnCalibration::XYToPixel(const TDoublePoint& grid) const {
    RequireFit();
    return Apply(*toPixel_, grid);
}

QByteArray TCvnCalibration::SaveToString() const {
    RequireFit();
    ByteWriter out;
    out.U8(Method);
    for (const double c : *toGrid_) out.F64(c);
    for (const double c : *toPixel_) out.F64(c);
    return out.Data();
}
