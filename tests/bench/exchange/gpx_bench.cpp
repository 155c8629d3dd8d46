/*
 * Times reading a long track from a GPX file. The file is written once, before the loop, into a
 * temporary folder that is deleted with its object.
 */
#include "exchange/gpx/gpx.h"

#include <QTemporaryDir>

#include "bench/bench.h"
#include "libraries/tracks/track.h"

namespace {

constexpr std::size_t TrackPoints = 1'000'000;

void WriteLongTrack(const QString& path) {
    TGpx gpx;
    auto& points = gpx.Data.Tracks.emplace_back().Points;
    points.reserve(TrackPoints);
    for (std::size_t index = 0; index < TrackPoints; ++index) {
        // The latitude waves between 46 and 48 while the longitude climbs from 8 to just under 18.
        // Altitudes repeat from 0 to 899, and times are one second apart.
        auto& point = points.emplace_back(TrackPointAt({47 + std::sin(index * 1e-3), 8 + index * 1e-5}));
        point.Altitude = index % 900;
        point.Time = FromUnixSeconds(1.6e9 + index);
    }
    gpx.SaveToFile(path);
}

const TBenchmark readTrack(
    "Gpx/Read1M", Kernels(1700),
    [](benchmark::State& state) {
        const QTemporaryDir folder;
        const QString path = folder.filePath("long.gpx");
        WriteLongTrack(path);
        for (auto _ : state) {
            TGpx gpx;
            gpx.LoadFromFile(path);
            // A read that loses points would look fast, so the count is checked on each pass.
            if (gpx.Data.Tracks.at(0).Points.size() != TrackPoints) state.SkipWithError("Points are missing");
        }
    },
    200);

}  // namespace
