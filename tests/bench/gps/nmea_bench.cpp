#include "bench/bench.h"
#include "gps/gps_receiver.h"
#include "support/gps/nmea_receiver.h"

namespace {

/// The whole way of the port's bytes: through the driver to the receiver's listeners.
const TBenchmark parse("Nmea/Parse100k", Kernels(110), [](benchmark::State& state) {
    constexpr int Fixes = 20'000;  // Of five sentences each.
    constexpr qsizetype PieceSize = 512;
    QByteArray log;
    for (int i = 0; i < Fixes; ++i) {
        log += SentencesOf(
            {.Valid = true, .Location = {52 + i * 1e-5, 5 + i * 1e-5}, .Time = 45000 + i / SecondsPerDay, .Speed = 9});
    }
    TCvnCommPool pool;
    TGpsReceiver receiver(pool);
    receiver.OpenConnection();
    int positions = 0;
    QObject::connect(&receiver, &TFixSource::OnLocationChanged, [&] { ++positions; });
    for (auto _ : state) {
        positions = 0;
        for (qsizetype at = 0; at < log.size(); at += PieceSize) receiver.Driver().Receive(log.mid(at, PieceSize));
    }
    if (positions != Fixes) state.SkipWithError("Fixes were lost");
});

}  // namespace
