#pragma once

#include <QRect>
#include <QTransform>

#include "core/types.h"

/// x' = A x + B y + C and y' = D x + E y + F.
struct TCvn2dCoefficients {
    double A = 1, B = 0, C = 0;
    double D = 0, E = 1, F = 0;
};

/// An affine transform of the plane. Each composing operation acts after everything composed before it.
class TCvn2dTransform {
public:
    TCvn2dTransform() = default;
    explicit TCvn2dTransform(const TCvn2dCoefficients& coefficients) : m_(coefficients) {}

    void Reset() { m_ = {}; }
    TCvn2dTransform& Scale(double x, double y);
    /// Clockwise where y grows downwards.
    TCvn2dTransform& Rotate(double degrees);
    TCvn2dTransform& Translate(double dx, double dy);
    TCvn2dTransform& Multiply(const TCvn2dCoefficients& next);

    TDoublePoint TransformPoint(const TDoublePoint& point) const { return TransformValues(point.X, point.Y); }
    TDoublePoint TransformValues(double x, double y) const {
        return {m_.A * x + m_.B * y + m_.C, m_.D * x + m_.E * y + m_.F};
    }
    QPoint TransformIntPoint(const QPoint& point) const { return TransformXY(point.x(), point.y()); }
    QPoint TransformXY(int x, int y) const;

    QTransform ToQTransform() const { return {m_.A, m_.D, m_.B, m_.E, m_.C, m_.F}; }

private:
    TCvn2dCoefficients m_;
};

/// Both coordinates to the nearest integer, halves to even.
QPoint RoundToPixel(const TDoublePoint& point);
