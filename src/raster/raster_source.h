#pragma once

#include <QImage>

#include <functional>
#include <span>

inline constexpr int TileSize = 256;

/// What a format says of an open image.
struct TRasterLayout {
    QSize Size{0, 0};
    /// At most 256 colours; empty for true colour.
    QList<QRgb> Palette;
    /// The piece that is cheapest to decode: the file's tile, or the image's width and `TileSize` rows for a file of
    /// rows or strips. Each side is raised to a power of two, and to `TileSize`.
    QSize BlockSize{TileSize, TileSize};
    /// Whether `DecodeRect` may run on several threads at once. Otherwise it runs on the caller's, from the top down.
    bool Concurrent = false;
    /// Whether `DecodeRect` takes any rectangle of the image, not only a block, and writes each line of its target
    /// through `scanLine`, so that it can decode straight into a part of a larger picture. A format that reads each row
    /// from its left, as a chart's runs are, then reads a row once for a whole band and not once a block.
    bool DecodesAnyRect = false;
};

/// A stretch of one palette index along a row.
struct TIndexRun {
    int Index = 0;
    int Count = 0;
};

/// Takes the runs of one row, left to right.
using TTakeRow = std::function<void(std::span<const TIndexRun>)>;

/// The pixels of a raster format.
class TRasterSource {
public:
    virtual ~TRasterSource() = default;

    /// Fills every pixel of `target`, which has the size of `rect`, and is Indexed8 for a map with a palette and
    /// otherwise RGB32. The rectangle is one block, or several side by side, cut at the image's edges; any rectangle
    /// where the layout says `DecodesAnyRect`.
    virtual void DecodeRect(const QRect& rect, QImage& target) = 0;
    /// For a format that can do better than having all its pixels averaged: `rect` of the image reduced by 2^level,
    /// in original colours. A null image leaves the work to the caller.
    virtual QImage DecodeReduced(int /*level*/, const QRect& /*rect*/) { return {}; }
    /// For a format with a palette whose rows are runs of one index: hands `takeRow` each row of `rect`, top first, as
    /// runs that add up to its width, and says true; what `DecodeRect` takes, it takes. Averaging the runs costs a
    /// step a run and not a step a pixel. False leaves the pixels to `DecodeRect`.
    virtual bool DecodeRuns(const QRect& /*rect*/, const TTakeRow& /*takeRow*/) { return false; }
};
