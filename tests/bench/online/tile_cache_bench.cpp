#include "online/maps/tile_cache.h"

#include <QDir>
#include <QFile>

#include "bench/bench.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace {

constexpr int TileCount = 200'000;
constexpr int TileBytes = 300;
constexpr int FarFuture = 80000;

/// A cache file of `TileCount` tiles, as a long run of the program leaves it.
QByteArray FullCacheFile() {
    ByteWriter out;
    out.Reserve(TMarrowbyCache::FirstEntry + std::size_t(TileCount) * (TMarrowbyCache::EntryHeaderLength + TileBytes));
    out.I32(TileCount).U8(0).U8(0).U16(0).I32(TMarrowbyCache::Version).I32(TileCount).I32(0).I32(0);
    out.I32(TMarrowbyCache::HeaderLength).I32(TMarrowbyCache::BlockLength).U8(0).Fill(3).I32(0).Fill(16);
    const QByteArray data(TileBytes, 'x');
    for (int i = 0; i < TileCount; ++i) {
        const qint32 offset = qint32(out.Size());
        // Recency is shuffled, so that the trim has to look for the oldest.
        out.I32(int((i * 7919LL) % TileCount) + 1).U8(1).U8(1).U16(0).I32(13).I32(10 + i % 9).I32(i / 400).I32(i % 400);
        out.I32(offset + TMarrowbyCache::EntryHeaderLength).I32(TileBytes).U8(0).Fill(3).I32(FarFuture);
        out.Bytes(data);
    }
    return out.Data();
}

const TBenchmark openAndTrim("TileCache/OpenAndTrim200k", Kernels(490), [](benchmark::State& state) {
    const QString folder = HomePath("Marrowby");
    QDir().mkpath(folder);
    const QByteArray file = FullCacheFile();
    // A limit at which a fifth of the tiles go.
    const qint64 limit = qint64(file.size() * 0.8 / 0.9);
    for (auto _ : state) {
        state.PauseTiming();
        SaveFile(folder + "/Marrowby.cache", file);
        state.ResumeTiming();
        TMarrowbyCache cache(limit);
        cache.Open(folder);
        benchmark::DoNotOptimize(cache.Count());
        cache.Trim();
    }
});

}  // namespace
