#include "app/main_window.h"
#include "app/startup.h"
#include "bench/bench.h"
#include "core/geo/great_circle.h"
#include "gps/gps_receiver.h"
#include "libraries/line_defaults.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "maplibrary/map_library.h"
#include "mapview/map_view.h"
#include "platform/user_folders.h"
#include "support/gps/nmea_receiver.h"
#include "support/maplibrary/library_maps.h"
#include "support/test_support.h"

namespace {

constexpr TLatLong Harbour{47, 8};

/// One in a hundred has a proximity alarm, which the voyage never sets off.
void AddWaypoints(TWaypointLibrary& library) {
    for (int i = 0; i < 20'000; ++i) {
        TCvnWP& waypoint = library.AddWaypointAt({46 + i % 200 * 0.01, 7 + i / 200 * 0.02});
        if (i % 100 == 0) waypoint.SetProximity(1);
    }
}

/// Their files are lost, so every search goes to its end and none opens.
void AddMaps(TMapLibrary& library) {
    const TTreeUpdate update(library);
    for (int i = 0; i < 10'000; ++i) {
        library.AddMapToFolder({}, SquareMap(QString::number(i), {60 - i / 100 * 0.2, i % 100 * 0.2}, 0.3));
    }
}

/// A second apart on a circle round the harbour, so that position and course change with each.
TGpsFix FixNumber(int number) {
    constexpr double Radius = 20'000;
    constexpr double SecondsADay = 86'400;
    const double bearing = std::fmod(number * 0.5, 360);
    return {.Valid = true,
            .Location = GreatCircleDestination(Harbour, Radius, bearing),
            .Time = 45'000 + number / SecondsADay,
            .Speed = 20,
            .Course = std::fmod(bearing + 90, 360)};
}

/// From the receiver's bytes through everything in the program that follows the vessel.
void Fix(benchmark::State& state) {
    PrepareProgram({GetExecutableFolder() + "Corvane45"});
    TCorvane45Main window;
    window.Start();
    window.showNormal();
    window.resize(FrameSize);
    AppContext& app = window.App();
    AddWaypoints(app.Get<TWaypointLibrary>());
    AddMaps(app.Get<TMapLibrary>());
    app.Commands.Run("Autoload");
    app.Get<TCvnMap>().SetVectorScale(100'000);
    app.Commands.Run("TrackRecord");
    TCvn3Track& track = *app.Get<TTrackLibrary>().ActiveTrack();
    constexpr int Recorded = 100'000;
    for (int i = 0; i < Recorded; ++i) track.Add(TrackPointAt({47 + std::sin(i * 1e-3) * 0.1, 7 + i * 1e-5}));
    Settle();

    TCvnGPS& driver = app.Get<TGpsReceiver>().Driver();
    int fixes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray sentences = SentencesOf(FixNumber(fixes++));
        state.ResumeTiming();
        driver.Receive(sentences);
    }
    if (track.Count() < Recorded + fixes) state.SkipWithError("Not every fix was recorded.");
    window.close();
}

const TBenchmark fix("App/Fix", Kernels(1.9), Fix);

}  // namespace
