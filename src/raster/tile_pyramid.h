#pragma once

#include <functional>

#include "raster/raster_source.h"
#include "raster/resample.h"
#include "raster/tiles.h"

/// An image and its halvings as tiles, made from the source's blocks when they are first wanted.
class TTilePyramid {
public:
    /// At this level a tile of the image has shrunk to one pixel.
    static constexpr int MaxLevel = 8;

    TTilePyramid(TRasterSource& source, const TRasterLayout& layout, qint64 cacheSize);

    void SetCacheSize(qint64 bytes);
    void Clear();
    QRect LevelRect(int level) const;

    /// Fills `target`, whose first pixel is at `origin` of the level, where the image has pixels. An indexed target
    /// (level 0) gets the indexes, an RGB32 one the colours; a map with a palette takes those from `palette`.
    /// Tiles that fail `isWanted` are left out.
    void Read(int level, const QPoint& origin, QImage& target, const QList<QRgb>& palette,
              const std::function<bool(const QRect&)>& isWanted = {});

    /// An unfilled picture in the format of that level's tiles.
    QImage NewImage(int level, const QSize& size) const;

    /// Asked before each block is decoded: once it says so, `Read` decodes no more, leaves what is missing unfilled
    /// and keeps none of it.
    std::function<bool()> Stopped;
    /// Called once a read finds that it has to decode, before it does.
    std::function<void()> BeforeDecoding;
    /// Whether the reduced levels are averaged with dark emphasis, so that thin dark lines and letters keep showing.
    bool EmphasiseDark = true;

private:
    using TTileSet = std::map<TTileKey, QImage>;

    QRect TileRect(const TTileKey& key) const;
    QImage::Format TileFormat(int level) const;
    TTileSet Fetch(const std::vector<TTileKey>& keys);
    QImage Cached(const TTileKey& key);
    QImage FromFinerLevel(const TTileKey& key);
    QImage FromReducingSource(const TTileKey& key);
    std::vector<QRect> BlocksUnder(const std::vector<TTileKey>& keys) const;
    DarkEmphasis Emphasis() const;
    QImage DecodeBlock(const QRect& block, int level) const;
    /// Averages the block's runs, where the format gives them, a row of cells at a time. False where it does not.
    bool ReduceRuns(const QRect& block, int level, const TRunReduction::TTakeCells& takeCells) const;
    void Decode(const std::vector<TTileKey>& missing, TTileSet& tiles);
    int ThreadsFor(const std::vector<QRect>& blocks) const;
    /// Decodes the blocks that the target covers whole, and of which nothing is kept, straight into it, without keeping
    /// them: a read of a large part, as an export makes, neither crowds the cache with what is read once nor copies
    /// each pixel through a tile. Removes the keys of the tiles it filled.
    void ReadCoveredBlocks(const QPoint& origin, QImage& target, const QRgb* colours, std::vector<TTileKey>& keys);

    TRasterSource& source_;
    TRasterLayout layout_;
    /// What the reduced tiles were averaged with.
    QList<QRgb> reductionPalette_;
    TTiles used_;
    /// What came along unasked: whole blocks at full resolution, under the key of their first tile, and reduced tiles.
    /// Kept apart, so that a wide image does not fill the whole cache with what nobody looks at.
    TTiles spare_;
};

/// Throws ECvnMapError when there is no memory for it.
QImage NewMapImage(const QSize& size, QImage::Format format);
