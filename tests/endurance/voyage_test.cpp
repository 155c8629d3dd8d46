#include <cmath>
#include <cstdio>
#include <random>

#include "core/geo/great_circle.h"
#include "endurance/memory_use.h"
#include "gps/nmea/nmea_writer.h"
#include "libraries/line_defaults.h"
#include "libraries/tracks/track_library.h"
#include "mapview/map_view.h"
#include "marine/ais/ais_input.h"
#include "support/app/journey.h"
#include "support/gps/nmea_receiver.h"
#include "support/marine/ais_sentences.h"
#include "support/pty_peer.h"

// A long passage at 10 fixes a second, with a crowd of vessels that come and go, the track log on and the open map
// changing between kinds. CVN_VOYAGE_HOURS sets its length in simulated hours; each hour prints what the process holds.

namespace {

using namespace std::chrono_literals;

constexpr int FixesPerSecond = 10;
constexpr int VesselsInRange = 300;
/// Five kinds of map in turn, so that every sample of memory is taken with the same one open.
constexpr auto MapChangeInterval = 2min;
constexpr auto NewTrackInterval = 6h;
/// The boat circles San Diego Bay's approaches at about 6 knots.
constexpr TLatLong CircleCentre{32.62, -117.25};
constexpr double CircleRadius = 4000;
constexpr double BoatSpeed = 3;

int VoyageHours() {
    const int hours = qEnvironmentVariableIntValue("CVN_VOYAGE_HOURS");
    return hours > 0 ? hours : 1;
}

/// Vessels that stay between 20 minutes and two hours; each one that leaves makes way for a newcomer.
class TTraffic {
public:
    TTraffic() {
        for (int i = 0; i < VesselsInRange; ++i) vessels_.push_back(Arrive(0));
    }

    /// The reports of one second: each vessel reports every ten seconds.
    std::string Second(int second) {
        std::string sentences;
        for (TVessel& vessel : vessels_) {
            if (second >= vessel.LeavesAt) vessel = Arrive(second);
            if ((vessel.Mmsi + second) % 10 != 0) continue;
            const double metres = BoatSpeedOf(vessel) * (second - vessel.ArrivedAt);
            sentences += AisSentence({.Mmsi = vessel.Mmsi,
                                      .Position = GreatCircleDestination(vessel.Start, metres, vessel.Course),
                                      .Knots = vessel.Knots,
                                      .Course = vessel.Course,
                                      .Heading = static_cast<int>(vessel.Course),
                                      .ClassB = vessel.Mmsi % 3 == 0});
        }
        return sentences;
    }

    int Arrivals() const { return nextMmsi_ - FirstMmsi; }

private:
    static constexpr int FirstMmsi = 366'000'000;
    struct TVessel {
        int Mmsi;
        TLatLong Start;
        double Course, Knots;
        int ArrivedAt, LeavesAt;
    };

    static double BoatSpeedOf(const TVessel& vessel) { return vessel.Knots * 1852 / 3600; }

    TVessel Arrive(int second) {
        std::uniform_real_distribution<double> unit(0, 1);
        const TLatLong start = GreatCircleDestination(CircleCentre, 15'000 * unit(random_), 360 * unit(random_));
        const int stay = 1200 + static_cast<int>(6000 * unit(random_));
        return {nextMmsi_++, start, 360 * unit(random_), 2 + 18 * unit(random_), second, second + stay};
    }

    std::mt19937 random_{25};
    int nextMmsi_ = FirstMmsi;
    std::vector<TVessel> vessels_;
};

class Voyage : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        // A point a second while under way, so that the track is what grows.
        TrackDefaults::Interval.Set(1);
        TrackDefaults::MinDistance.Set(1);
        Gps.ConnectTo(App().Get<TGpsReceiver>());
        App().Get<TAisInput>().SetPortSettings({Ais.PortName(), 38400});
        // CVN_VOYAGE_TRACK=0 sails without the track log and CVN_VOYAGE_AIS=0 without the traffic, to tell what each
        // costs from what the rest does.
        if (qEnvironmentVariable("CVN_VOYAGE_TRACK") != "0") Run("TrackRecord");
    }

    /// The boat's fixes of one second, each at its tenth.
    QByteArray FixesOf(int second) const {
        QByteArray sentences;
        for (int tenth = 0; tenth < FixesPerSecond; ++tenth) {
            const double travelled = BoatSpeed * (second + tenth / double(FixesPerSecond));
            const double bearing = travelled / CircleRadius * 180 / M_PI;
            const TGpsFix fix{.Valid = true,
                              .Location = GreatCircleDestination(CircleCentre, CircleRadius, bearing),
                              .Time = NowUtc(),
                              .Speed = BoatSpeed * 3.6,
                              .Course = std::fmod(bearing + 90, 360)};
            sentences += tenth == 0 ? SentencesOf(fix) : BuildRmcSentence(fix);
        }
        return sentences;
    }

    void OpenNextMap() {
        static const char* const maps[] = {"bsb/SanDiego_2.KAP", "geotiff/utm.tif", "s57/tacoma/US5WA22M/US5WA22M.000",
                                           "img/monaco_6bit.img", nullptr};
        const char* map = maps[mapsOpened_++ % std::size(maps)];
        if (!map) return Run("WorldMap");
        User.File(SamplePath(map));
        Run("OpenMapFile");
        ASSERT_EQ(App().Get<TCvnMap>().GetMapFileName(), SamplePath(map));
    }

    void StartNewTrack(int hour) {
        App().Get<TTrackLibrary>().SetActiveTrackPath(QString("\\Tracks\\Leg %1").arg(hour / 6 + 1));
    }

    int TrackPoints() {
        auto& tracks = App().Get<TTrackLibrary>();
        int points = 0;
        for (const TCvn3Track* track : tracks.ItemsOf(tracks.RootFolder())) points += track->Count();
        return points;
    }

    struct TSample {
        int Minute;
        TMemoryUse Memory;
        int TrackPoints;
        int Vessels;
        /// Below the main window, widgets among them.
        int Objects;
    };

    TSample Sample(int second) {
        Settle();
        const TSample sample{second / 60, MeasureMemoryUse(), TrackPoints(), App().Get<TCvnNmeaVdm>().GetVesselCount(),
                             int(Window().findChildren<QObject*>().size())};
        std::printf("%6d min  RSS %7.1f MB  heap %7.1f MB  track points %7d  vessels %4d  arrivals %6d  objects %5d\n",
                    sample.Minute, sample.Memory.Resident / 1e6, sample.Memory.Heap / 1e6, sample.TrackPoints,
                    sample.Vessels, traffic_.Arrivals(), sample.Objects);
        std::fflush(stdout);
        return sample;
    }

    /// Plays the passage and gives a sample each `every` seconds, the first one at the start.
    std::vector<TSample> Sail(int hours, int every) {
        std::vector<TSample> samples;
        for (int second = 0; second <= hours * 3600; ++second) {
            if (second % every == 0) samples.push_back(Sample(second));
            if (second % std::chrono::seconds(MapChangeInterval).count() == 0) OpenNextMap();
            if (second % std::chrono::seconds(NewTrackInterval).count() == 0) StartNewTrack(second / 3600);
            if (WithTraffic) Ais.Send(QByteArray::fromStdString(traffic_.Second(second)));
            Gps.Play(FixesOf(second));
            Clock.Advance(1s);
            if (HasFatalFailure()) break;
        }
        return samples;
    }

    TManualClock Clock;
    TSimulatedNmeaReceiver Gps;
    TPtyPeer Ais;
    const bool WithTraffic = qEnvironmentVariable("CVN_VOYAGE_AIS") != "0";

private:
    TTraffic traffic_;
    int mapsOpened_ = 0;
};

/// A sanitizer keeps freed memory back for a while and has a heap of its own, so only a plain build tells the growth.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool MemoryIsMeasured = false;
#else
constexpr bool MemoryIsMeasured = true;
#endif

/// The heap that the track log takes for each point, with the spare room of its growing arrays.
constexpr double TrackBytesPerPoint = 2.0 * sizeof(TCvnTrackPoint);

TEST_F(Voyage, MemoryGrowsOnlyByTheTrackWhileTheBoatSailsWithTrafficAndChangingMaps) {
    REQUIRE_SAMPLES();
    const int hours = VoyageHours();
    const std::vector<TSample> samples = Sail(hours, hours > 1 ? 3600 : 600);
    ASSERT_FALSE(HasFatalFailure());
    // After the first samples every kind of map has been open, the vessels have come and the caches are full. Of
    // two neighbouring samples the lower counts, since the view's full-sized pictures come and go between frames.
    ASSERT_GE(samples.size(), 5);
    const TSample& settled = samples[2];
    const TSample& last = samples.back();
    const auto lower = [](const TSample& a, const TSample& b, std::int64_t TMemoryUse::*part) {
        return std::min(a.Memory.*part, b.Memory.*part);
    };
    const auto growth = [&](std::int64_t TMemoryUse::*part) {
        return lower(last, samples.end()[-2], part) - lower(settled, samples[1], part);
    };
    const int points = last.TrackPoints - settled.TrackPoints;
    if (TrackDefaults::Record.Get()) {
        EXPECT_GT(points, (last.Minute - settled.Minute) * 50) << "the track records all the time";
    }
    const double allowed = points * TrackBytesPerPoint + 32e6;
    if (MemoryIsMeasured) {
        EXPECT_LT(growth(&TMemoryUse::Heap), allowed);
        EXPECT_LT(growth(&TMemoryUse::Resident), allowed + 32e6);
    }
    EXPECT_LT(last.Vessels, VesselsInRange * 3 / 2) << "vessels that left are forgotten";
    if (WithTraffic) {
        EXPECT_GT(last.Vessels, VesselsInRange / 2) << "the traffic is heard all the time";
    }
    EXPECT_LE(last.Objects, settled.Objects) << "nothing is left behind by the maps that were closed";
    std::printf("Track: %zu bytes a point; heap grew %.0f bytes a point after the first %d minutes\n",
                sizeof(TCvnTrackPoint), double(growth(&TMemoryUse::Heap)) / std::max(points, 1), settled.Minute);
}

}  // namespace
