/*
 * Times height lookups on a grid inside one elevation tile, which is first unzipped from the
 * sample into a file of its own.
 */
#include "bench/bench.h"
#include "elevation/data/elevation_sources.h"
#include "elevation/data/height_query.h"
#include "platform/archive.h"
#include "support/test_support.h"

namespace {

/// A million queries of the program's height query over an SRTM tile registered in the shared source list.
const TBenchmark query("Height/Query1M", Kernels(280), [](benchmark::State& state) {
    const QString zipped = BenchSample(state, "elevation/N43E007.hgt.zip");
    if (zipped.isEmpty()) return;
    const TZipReader zip = TZipReader::Open(zipped);
    const QString tile = WriteHomeFile("N43E007.hgt", zip.Read(zip.Entries().front(), 64 << 20));
    TElevHeadersList& sources = SharedSourceList();
    // The list outlives this benchmark, so it is emptied here to leave the tile as the sole
    // source, and again after the loop.
    sources.Clear();
    sources.AddSource(tile, SourceKind::Bil);
    std::vector<TLatLong> positions;
    for (int row = 0; row < 1000; ++row) {
        // Row and column 999 give 43.998501 and 7.998501, so the whole grid stays inside the
        // tile's square degree.
        for (int column = 0; column < 1000; ++column)
            positions.push_back({43.0005 + row * 0.000999, 7.0005 + column * 0.000999});
    }
    for (auto _ : state) {
        double sum = 0;
        // A position without a height adds 0. Summing uses each result, so the compiler can't drop
        // the queries.
        for (const TLatLong& position : positions) sum += HeightAt(position).value_or(0);
        benchmark::DoNotOptimize(sum);
    }
    sources.Clear();
});

}  // namespace
