#pragma once

#include <QImage>

#include <array>
#include <functional>
#include <span>
#include <vector>

#include "platform/errors.h"
#include "raster/raster_source.h"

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

/// Averages rows given as runs of palette indexes in squares of `factor` pixels a side, as `ReduceBitmap` averages the
/// pixels that they make, with a few steps a run and a cell in place of a step a pixel, and no picture of them all.
class TRunReduction {
public:
    /// Gets the rows of cells once they are complete, a few at a time, top first: the number of the first and an
    /// RGB32 picture of them, which lasts for the call.
    using TTakeCells = std::function<void(int firstRow, const QImage& cells)>;

    /// `factor` is a power of two up to 256, `size` that of the rows to come.
    TRunReduction(const QList<QRgb>& palette, int factor, DarkEmphasis emphasis, const QSize& size,
                  TTakeCells takeCells);

    /// The next row. Its runs are meant to add up to the width: beyond it they are cut, and what they leave short is
    /// left out of the average.
    void AddRow(std::span<const TIndexRun> runs);

private:
    void EndCells();

    /// A pixel of each index, as `ReduceBitmap` sums them.
    std::array<std::uint64_t, 256> packed_{};
    int shift_ = 0;
    int width_ = 0;
    int height_ = 0;
    int rows_ = 0;
    /// The sums of the cells along the current row of cells, each of at most 256 pixels, where they hold so few, and
    /// otherwise of the current row alone: what runs add to cells that they cover in part, and at each cell the change
    /// in what runs add to the cells that they fill, so that a run costs a few steps however many cells it fills. The
    /// sums are packed, and as integers modulo 2^64 they may be added and taken away in any order.
    std::vector<std::uint64_t> parts_;
    std::vector<std::uint64_t> steps_;
    /// Blue, green, red and weight of each cell, where its pixels are too many for `parts_`.
    std::vector<std::array<std::uint64_t, 4>> wide_;
    QImage cells_;
    TTakeCells takeCells_;
};
