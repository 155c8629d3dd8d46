#include "raster/tile_pyramid.h"

#include <sys/mman.h>

#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <bit>
#include <future>
#include <limits>
#include <mutex>
#include <optional>

#include "core/graphics/display_mode.h"
#include "core/translate.h"
#include "raster/base_map.h"
#include "raster/resample.h"

namespace {

constexpr qint64 MostSpareBytes = qint64{64} << 20;
constexpr int PaletteSize = 256;
/// Each thread holds a whole block at full resolution.
constexpr int MostThreads = 8;
/// Blocks joined for reading a reduced level: each thread then holds up to 1 MB of a chart's indexes.
constexpr int MostJoined = 4;
/// For less, starting a thread costs more than it saves.
constexpr qint64 LeastPixelsPerThread = 8 * TileSize * TileSize;

/// Powers of two nest with the tiles of every level, so the blocks under one tile also make up its neighbours whole.
int BlockSide(int wanted, int imageSide) {
    return std::bit_ceil(static_cast<unsigned>(std::max(std::min(wanted, imageSide), TileSize)));
}

/// The tiles of `level` under a rectangle of that level, row by row.
std::vector<TTileKey> TilesUnder(int level, const QRect& rect) {
    std::vector<TTileKey> keys;
    if (rect.isEmpty()) return keys;
    for (int row = rect.top() / TileSize; row <= rect.bottom() / TileSize; ++row) {
        for (int column = rect.left() / TileSize; column <= rect.right() / TileSize; ++column) {
            keys.push_back({level, row, column});
        }
    }
    return keys;
}

TTileKey KeyOfBlock(const QRect& block) {
    return {0, block.top() / TileSize, block.left() / TileSize};
}

QRect Enlarged(const QRect& rect, int levels) {
    return {rect.topLeft() * (1 << levels), rect.size() * (1 << levels)};
}

/// Copies where two pictures overlap, given the place of each. `colours` serves from indexed to true colour.
void CopyOverlap(const QImage& source, const QPoint& sourceAt, QImage& target, const QPoint& targetAt,
                 const QRgb* colours = nullptr) {
    const QRect overlap = QRect(sourceAt, source.size()) & QRect(targetAt, target.size());
    const int width = overlap.width();
    const qsizetype sourceBytes = source.depth() / 8;
    const qsizetype targetBytes = target.depth() / 8;
    for (int y = overlap.top(); y <= overlap.bottom(); ++y) {
        const uchar* from = source.constScanLine(y - sourceAt.y()) + (overlap.left() - sourceAt.x()) * sourceBytes;
        uchar* to = target.scanLine(y - targetAt.y()) + (overlap.left() - targetAt.x()) * targetBytes;
        if (sourceBytes == targetBytes) {
            std::copy_n(from, width * sourceBytes, to);
        } else {
            std::transform(from, from + width, reinterpret_cast<QRgb*>(to), [=](uchar i) { return colours[i]; });
        }
    }
}

/// Touching fresh memory a small page at a time costs more than decoding into it.
void PreferHugePages(const QImage& image) {
    constexpr std::size_t HugePage = 2 << 20;
    void* start = const_cast<uchar*>(image.constBits());
    std::size_t size = image.sizeInBytes();
    if (std::align(HugePage, HugePage, start, size)) madvise(start, size / HugePage * HugePage, MADV_HUGEPAGE);
}

/// The helpers of every pyramid's decoding. Their threads live on between reads: a fresh thread's stack is first
/// touched, and given back when it ends, at every read, which cost more processor time than a band of a chart takes to
/// decode; and a pool of each pyramid's own was started and ended with every map that opens. A helper never waits for
/// another, so pyramids that read at once only take turns.
QThreadPool& DecodingHelpers() {
    struct THelpers : QThreadPool {
        THelpers() { setMaxThreadCount(MostThreads - 1); }
    };
    static THelpers helpers;
    return helpers;
}

/// Runs job 0 to `count` - 1, on the caller's thread and on up to `threads` - 1 helpers, and passes on a failure once
/// all have stopped.
void RunJobs(int count, int threads, const std::function<void(int)>& job) {
    QThreadPool& pool = DecodingHelpers();
    std::atomic<int> next = 0;
    const auto work = [&] {
        try {
            for (int index = next++; index < count; index = next++) job(index);
        } catch (...) {
            next = count;
            throw;
        }
    };
    std::vector<std::future<void>> helpers;
    for (int i = 1; i < std::min(threads, count); ++i) {
        auto task = std::make_shared<std::packaged_task<void()>>(work);
        helpers.push_back(task->get_future());
        pool.start([task] { (*task)(); });
    }
    std::exception_ptr failure;
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    // The helpers work on what this frame holds, so each is waited for before any failure leaves it.
    for (auto& helper : helpers) {
        try {
            helper.get();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

/// Side by side blocks of one band, joined up to `most` at a time. A format whose rows are read from their left, as a
/// chart's runs are, then reads each row once for the joined blocks and not once a block; an average of the joined
/// block is the same as of each, as blocks begin at a multiple of every reduction.
std::vector<QRect> JoinedBlocks(const std::vector<QRect>& blocks, int most) {
    std::vector<QRect> joined;
    int count = 0;
    for (const QRect& block : blocks) {
        if (!joined.empty() && count < most && joined.back().top() == block.top() &&
            joined.back().height() == block.height() && joined.back().right() + 1 == block.left()) {
            joined.back().setRight(block.right());
            ++count;
        } else {
            joined.push_back(block);
            count = 1;
        }
    }
    return joined;
}

/// Side by side blocks joined into whole rows, and cut across into strips, two for each of `threads`.
std::vector<QRect> RowStrips(const std::vector<QRect>& blocks, int threads) {
    const std::vector<QRect> rows = JoinedBlocks(blocks, std::numeric_limits<int>::max());
    qint64 pixels = 0;
    for (const QRect& band : rows) pixels += qint64{band.width()} * band.height();
    const qint64 perStrip = std::max<qint64>(pixels / (2 * threads), 1);
    std::vector<QRect> strips;
    for (const QRect& band : rows) {
        const int stripRows = static_cast<int>(std::clamp<qint64>(perStrip / band.width(), 1, band.height()));
        for (int top = band.top(); top <= band.bottom(); top += stripRows) {
            strips.emplace_back(band.left(), top, band.width(), std::min(stripRows, band.bottom() + 1 - top));
        }
    }
    return strips;
}

}  // namespace

QImage NewMapImage(const QSize& size, QImage::Format format) {
    QImage image(size, format);
    PreferHugePages(image);
    if (image.isNull()) {
        throw ECvnMapError(Translate("G00815", "Selected map area too large. Please, select smaller area."));
    }
    return image;
}

TTilePyramid::TTilePyramid(TRasterSource& source, const TRasterLayout& layout, qint64 cacheSize)
    : source_(source), layout_(layout), reductionPalette_(layout.Palette), used_(cacheSize), spare_(cacheSize) {
    layout_.BlockSize = {BlockSide(layout.BlockSize.width(), layout.Size.width()),
                         BlockSide(layout.BlockSize.height(), layout.Size.height())};
    SetCacheSize(cacheSize);
}

void TTilePyramid::SetCacheSize(qint64 bytes) {
    const bool hasSpares = layout_.BlockSize != QSize(TileSize, TileSize);
    const qint64 spareBytes = hasSpares ? std::min(bytes / 2, MostSpareBytes) : 0;
    spare_.SetCapacity(spareBytes);
    used_.SetCapacity(bytes - spareBytes);
}

void TTilePyramid::Clear() {
    used_.Clear();
    spare_.Clear();
}

QRect TTilePyramid::LevelRect(int level) const {
    return {QPoint(0, 0), QPoint((layout_.Size.width() - 1) >> level, (layout_.Size.height() - 1) >> level)};
}

QRect TTilePyramid::TileRect(const TTileKey& key) const {
    return QRect(key.Column * TileSize, key.Row * TileSize, TileSize, TileSize) & LevelRect(key.Level);
}

QImage::Format TTilePyramid::TileFormat(int level) const {
    return level == 0 && !layout_.Palette.isEmpty() ? QImage::Format_Indexed8 : QImage::Format_RGB32;
}

QImage TTilePyramid::NewImage(int level, const QSize& size) const {
    return NewMapImage(size, TileFormat(level));
}

void TTilePyramid::Read(int level, const QPoint& origin, QImage& target, const QList<QRgb>& palette,
                        const std::function<bool(const QRect&)>& isWanted) {
    if (level > 0 && palette != reductionPalette_) {
        Clear();
        reductionPalette_ = palette;
    }
    std::vector<TTileKey> keys = TilesUnder(level, QRect(origin, target.size()) & LevelRect(level));
    if (isWanted) std::erase_if(keys, [&](const TTileKey& key) { return !isWanted(TileRect(key)); });

    std::array<QRgb, PaletteSize> colours;
    for (int i = 0; i < PaletteSize; ++i) colours[i] = QColor(palette.value(i)).rgb();
    if (level == 0 && !isWanted) ReadCoveredBlocks(origin, target, colours.data(), keys);
    for (const auto& [key, tile] : Fetch(keys)) {
        if (!tile.isNull()) CopyOverlap(tile, TileRect(key).topLeft(), target, origin, colours.data());
    }
}

TTilePyramid::TTileSet TTilePyramid::Fetch(const std::vector<TTileKey>& keys) {
    // The set holds on to its tiles, so a cache that is smaller than the request does no harm.
    TTileSet tiles;
    for (const TTileKey& key : keys) tiles[key] = Cached(key);
    if (BeforeDecoding && std::ranges::any_of(tiles, [](const auto& tile) { return tile.second.isNull(); })) {
        BeforeDecoding();
    }

    std::vector<TTileKey> missing;
    for (auto& [key, tile] : tiles) {
        if (tile.isNull() && key.Level > 0) tile = FromFinerLevel(key);
        if (tile.isNull() && key.Level > 0) tile = FromReducingSource(key);
        if (tile.isNull()) missing.push_back(key);
    }
    Decode(missing, tiles);
    for (const auto& [key, tile] : tiles) {
        if (!tile.isNull() && !used_.Contains(key)) used_.PutTile(key, tile);
    }
    return tiles;
}

QImage TTilePyramid::Cached(const TTileKey& key) {
    if (const QImage tile = used_.GetTile(key); !tile.isNull()) return tile;
    if (key.Level > 0) return spare_.TakeTile(key);
    const QRect block = BlocksUnder({key}).front();
    const QImage pixels = spare_.GetTile(KeyOfBlock(block));
    return pixels.isNull() ? pixels : pixels.copy(TileRect(key).translated(-block.topLeft()));
}

/// Zooming out, and the overview, need not go back to the file.
QImage TTilePyramid::FromFinerLevel(const TTileKey& key) {
    for (int level = key.Level - 1; level > 0; --level) {
        const int steps = key.Level - level;
        const auto parts = TilesUnder(level, Enlarged(TileRect(key), steps) & LevelRect(level));
        if (!std::ranges::all_of(parts, [this](const TTileKey& part) { return used_.Contains(part); })) continue;

        QImage tile = NewImage(key.Level, TileRect(key).size());
        for (const TTileKey& part : parts) {
            CopyOverlap(ReduceBitmap(used_.GetTile(part), 1 << steps, DarkEmphasis::Off),
                        TileRect(part).topLeft() / (1 << steps), tile, TileRect(key).topLeft());
        }
        return tile;
    }
    return {};
}

QImage TTilePyramid::FromReducingSource(const TTileKey& key) {
    QImage tile = source_.DecodeReduced(key.Level, TileRect(key));
    if (tile.size() != TileRect(key).size()) return {};
    if (reductionPalette_ != layout_.Palette) ApplyColorLookupTable(tile);
    return tile.convertToFormat(QImage::Format_RGB32);
}

std::vector<QRect> TTilePyramid::BlocksUnder(const std::vector<TTileKey>& keys) const {
    const auto [width, height] = layout_.BlockSize;
    std::map<std::pair<int, int>, QRect> fromTheTop;
    for (const TTileKey& key : keys) {
        const QRect area = Enlarged(TileRect(key), key.Level) & LevelRect(0);
        for (int y = area.top() / height * height; y <= area.bottom(); y += height) {
            for (int x = area.left() / width * width; x <= area.right(); x += width) {
                fromTheTop[{y, x}] = QRect(x, y, width, height) & LevelRect(0);
            }
        }
    }
    std::vector<QRect> blocks;
    for (const auto& [place, block] : fromTheTop) blocks.push_back(block);
    return blocks;
}

DarkEmphasis TTilePyramid::Emphasis() const {
    // At night nearly every colour is dark, and emphasis would only dim the map further.
    return EmphasiseDark && reductionPalette_ == layout_.Palette ? DarkEmphasis::On : DarkEmphasis::Off;
}

QImage TTilePyramid::DecodeBlock(const QRect& block, int level) const {
    QImage pixels = NewImage(0, block.size());
    source_.DecodeRect(block, pixels);
    if (level == 0) return pixels;
    pixels.setColorTable(reductionPalette_);
    return ReduceBitmap(pixels, 1 << level, Emphasis());
}

bool TTilePyramid::ReduceRuns(const QRect& block, int level, const TRunReduction::TTakeCells& takeCells) const {
    if (layout_.Palette.isEmpty()) return false;
    std::optional<TRunReduction> reduction;
    return source_.DecodeRuns(block, [&](std::span<const TIndexRun> runs) {
        if (!reduction) reduction.emplace(reductionPalette_, 1 << level, Emphasis(), block.size(), takeCells);
        reduction->AddRow(runs);
    });
}

int TTilePyramid::ThreadsFor(const std::vector<QRect>& blocks) const {
    const qint64 pixels = std::ssize(blocks) * blocks.front().width() * blocks.front().height();
    const int worthwhile = static_cast<int>(std::clamp<qint64>(pixels / LeastPixelsPerThread, 1, MostThreads));
    return layout_.Concurrent ? std::min(QThread::idealThreadCount(), worthwhile) : 1;
}

void TTilePyramid::ReadCoveredBlocks(const QPoint& origin, QImage& target, const QRgb* colours,
                                     std::vector<TTileKey>& keys) {
    const QRect wanted = QRect(origin, target.size()) & LevelRect(0);
    const auto isCached = [this](const TTileKey& key) { return used_.Contains(key); };
    std::vector<QRect> covered;
    for (const QRect& block : BlocksUnder(keys)) {
        if (wanted.contains(block) && !spare_.Contains(KeyOfBlock(block)) &&
            std::ranges::none_of(TilesUnder(0, block), isCached)) {
            covered.push_back(block);
        }
    }
    if (covered.empty()) return;

    // A format that decodes any rectangle in place gets whole rows, straight into the target where it has the format
    // of the decoded pixels. Other decoders may take the lines of their picture to follow one another, so each block
    // has one of its own. The jobs reach the target through a picture of their own over its memory, which none of them
    // can detach.
    const int threads = ThreadsFor(covered);
    const std::vector<QRect> jobs = layout_.DecodesAnyRect ? RowStrips(covered, threads) : covered;
    const bool inPlace = layout_.DecodesAnyRect && target.format() == TileFormat(0);
    uchar* const bits = target.bits();
    const qsizetype bytesPerPixel = target.depth() / 8;
    RunJobs(std::ssize(jobs), threads, [&](int index) {
        const QRect& job = jobs[index];
        const QPoint at = job.topLeft() - origin;
        QImage place(bits + at.y() * target.bytesPerLine() + at.x() * bytesPerPixel, job.width(), job.height(),
                     target.bytesPerLine(), target.format());
        if (inPlace) {
            source_.DecodeRect(job, place);
            return;
        }
        QImage pixels = NewImage(0, job.size());
        source_.DecodeRect(job, pixels);
        CopyOverlap(pixels, {0, 0}, place, {0, 0}, colours);
    });
    std::erase_if(keys, [&](const TTileKey& key) {
        return std::ranges::any_of(covered, [&](const QRect& block) { return block.contains(TileRect(key)); });
    });
}

/// Fills in the `missing` ones of `tiles`, which are all of one level.
void TTilePyramid::Decode(const std::vector<TTileKey>& missing, TTileSet& tiles) {
    if (missing.empty()) return;
    const int level = missing.front().Level;
    std::vector<QRect> blocks = BlocksUnder(missing);
    const int threads = ThreadsFor(blocks);
    // A reduced level is wanted for much of the image at once: blocks are joined where that leaves two for each thread.
    // A format that reads its rows from the left gets them whole, as its reductions keep no picture of the blocks.
    if (level > 0) {
        const int most = layout_.DecodesAnyRect ? std::numeric_limits<int>::max() : MostJoined;
        blocks = JoinedBlocks(blocks, std::clamp<int>(std::ssize(blocks) / (2 * threads), 1, most));
    }

    TTileSet decoded;
    std::mutex resultLock;
    std::atomic<bool> stopped = false;
    RunJobs(std::ssize(blocks), threads, [&](int index) {
        if (stopped || (Stopped && Stopped())) {
            stopped = true;
            return;
        }
        const QRect& block = blocks[index];
        const QPoint pieceAt = block.topLeft() / (1 << level);
        const auto place = [&](const QImage& piece, const QPoint& at) {
            const std::lock_guard lock(resultLock);
            const auto keys = TilesUnder(level, {at, piece.size()});
            if (level == 0 && keys.size() > 1) spare_.PutTile(KeyOfBlock(block), piece);
            for (const TTileKey& key : keys) {
                if (level == 0 && !tiles.contains(key)) continue;
                QImage& tile = decoded[key];
                if (tile.isNull()) tile = NewImage(level, TileRect(key).size());
                CopyOverlap(piece, at, tile, TileRect(key).topLeft());
            }
        };
        // Runs are averaged as they are read, and their cells go into the tiles a few rows at a time.
        const auto placeCells = [&](int firstRow, const QImage& cells) { place(cells, pieceAt + QPoint(0, firstRow)); };
        if (level == 0 || !ReduceRuns(block, level, placeCells)) place(DecodeBlock(block, level), pieceAt);
    });
    // Tiles that were decoded in part would show blank squares as if they were whole.
    if (stopped) return;
    for (const auto& [key, tile] : decoded) {
        if (tiles.contains(key)) {
            tiles[key] = tile;
        } else if (!used_.Contains(key)) {
            spare_.PutTile(key, tile);
        }
    }
}
