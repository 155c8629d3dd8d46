/*
 * Builds an affine transform step by step, each call acting after those before it, and applies it
 * to points. Scale and Rotate go through Multiply, while Translate adds to the constants directly.
 */
#include "geodesy/calibration/transform_2d.h"

#include "platform/numbers.h"

TCvn2dTransform& TCvn2dTransform::Scale(double x, double y) {
    return Multiply({.A = x, .E = y});
}

TCvn2dTransform& TCvn2dTransform::Rotate(double degrees) {
    const double sine = std::sin(DegToRad(degrees));
    const double cosine = std::cos(DegToRad(degrees));
    return Multiply({.A = cosine, .B = -sine, .D = sine, .E = cosine});
}

TCvn2dTransform& TCvn2dTransform::Translate(double dx, double dy) {
    m_.C += dx;
    m_.F += dy;
    return *this;
}

// The new step acts on the result of m_: a shift by 10 followed by a doubling gives C = 2 * 10 =
// 20.
TCvn2dTransform& TCvn2dTransform::Multiply(const TCvn2dCoefficients& next) {
    m_ = {.A = next.A * m_.A + next.B * m_.D,
          .B = next.A * m_.B + next.B * m_.E,
          .C = next.A * m_.C + next.B * m_.F + next.C,
          .D = next.D * m_.A + next.E * m_.D,
          .E = next.D * m_.B + next.E * m_.E,
          .F = next.D * m_.C + next.E * m_.F + next.F};
    return *this;
}

QPoint TCvn2dTransform::TransformXY(int x, int y) const {
    return RoundToPixel(TransformValues(x, y));
}

QPoint RoundToPixel(const TDoublePoint& point) {
    return {Round(point.X), Round(point.Y)};
}
