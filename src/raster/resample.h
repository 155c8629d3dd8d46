#pragma once

#include <QImage>

#include <vector>

#include "platform/errors.h"

struct ECvnBitmap : ECorvane {
    using ECorvane::ECorvane;
};

/// Emphasis makes nearly black pixels count double, which keeps lettering and thin lines visible.
enum class DarkEmphasis { Off, On };

/// An RGB32 picture of `size`: averaged, or stretched when the source is smaller in either direction.
QImage ResampleBitmap(const QImage& source, const QSize& size, DarkEmphasis emphasis = DarkEmphasis::Off);

/// An RGB32 picture whose pixel (x, y) averages the source's columns from `columns[x]` up to `columns[x + 1]` and rows
/// alike. Null unless the edges rise and lie within the source.
QImage AverageCells(const QImage& source, const std::vector<int>& columns, const std::vector<int>& rows,
                    DarkEmphasis emphasis);

/// Averages squares of `factor` pixels a side; those at the right and bottom edges may be smaller.
QImage ReduceBitmap(const QImage& source, int factor, DarkEmphasis emphasis);
