/*
 * Positions go in through a simulated receiver, reach Navigator by way of Gps, and come out as
 * arrivals, passings and steering values, or as NMEA sentences that Output writes to a
 * pseudo-terminal acting as the autopilot. The tests move time themselves through Clock, so the
 * age of a fix does not hang on how fast the machine runs. Navigation holds the connected objects
 * and a short harbour route, and RouteStart adds a longer one along a coast. The order of steps
 * matters: a report is judged against the route and target set before it, and Sent() empties what
 * the pilot has received.
 */
#include "core/geo/great_circle.h"
#include "gps/navigation/anchor_watch.h"
#include "gps/navigation/nmea_output.h"
#include "gps/navigation/simulator.h"
#include "gps/navigation/trip.h"
#include "support/gps/nmea_receiver.h"
#include "support/sound_log.h"
#include "support/test_support.h"

using namespace std::chrono_literals;

namespace {

class Navigation : public testing::Test {
protected:
    // The second name holds an accent, a comma and an asterisk; in NMEA the comma separates fields
    // and the asterisk starts the checksum, so the sentences are expected to show it as Bouee1.
    // The third point has no name and is expected to go by 003.
    Navigation() {
        Device.ConnectTo(Gps);
        Output.SetPortSettings({Pilot.PortName(), 115200});
        Route.AddPoint({0, 0}, "Start");
        Route.AddPoint({0.01, 0}, "Bouée, *1");
        Route.AddPoint({0.01, 0.01});
        QObject::connect(&Navigator, &TNavigator::OnArrival, [this](const TLegEnd& point) { Arrivals << point.Name; });
        QObject::connect(&Navigator, &TNavigator::OnPassing, [this](const TLegEnd& point, double distance) {
            Passings.emplace_back(point.Name, distance);
        });
    }

    /// All that has been sent to the pilot since the last call.
    QByteArrayList Sent() {
        // The marker goes out through the same pool and port as the sentences, so once END has
        // arrived, what was written before it has arrived too. Without it the lines could be taken
        // while some were still on their way.
        QObject marker;
        Pool.AcquirePort(marker, {Pilot.PortName()}).WriteText("END");
        EXPECT_TRUE(WaitUntil([&] { return Pilot.Received().endsWith("END"); }));
        QByteArrayList lines = Pilot.TakeReceived().split('\n');
        // The text after the last line feed is the END marker, not a sentence.
        lines.removeLast();
        for (QByteArray& line : lines) {
            // Splitting took the line feed but left the carriage return, so a size of at most 81
            // here keeps to the NMEA limit of 82 characters with both.
            EXPECT_TRUE(IsNmeaChecksumValid(line.toStdString()) && line.size() < 82) << line.data();
            // Drops the asterisk, two checksum digits and carriage return, so expectations can be
            // written without checksums.
            line.chop(4);
        }
        return lines;
    }

    /// Reports a fix every ten metres, at 36 km/h, and gives where the vessel ends.
    TLatLong Sail(TLatLong from, double course, double metres) {
        // Whole steps are sailed, so the run is rounded up: 95 m takes ten steps and ends 100 m
        // on. Ten metres in one second is the 36 km/h reported. The returned position lets a test
        // chain several courses.
        for (double run = 0; run < metres; run += 10) {
            from = GreatCircleDestination(from, 10, course);
            Clock.Advance(1s);
            Device.Report(from, 36, course);
        }
        return from;
    }

    // Members are built in this order and destroyed in reverse. Gps is given Pool, Navigator is
    // given Gps, and Output is given all three, so each has to stand below what it refers to.
    TManualClock Clock;
    TSimulatedNmeaReceiver Device;
    TPtyPeer Pilot;
    TCvnCommPool Pool;
    TGpsReceiver Gps{Pool};
    TNavigator Navigator{Gps};
    TNmeaOutput Output{Pool, Gps, Navigator};
    TCvnBaseRoute Route;
    QStringList Arrivals;
    /// Names, and metres off.
    std::vector<std::pair<QString, double>> Passings;
};

// At the equator a hundredth of a degree is 1105.7 m northwards and 1113.2 m eastwards.
TEST_F(Navigation, VesselRightOfTheLegIsToldToSteerLeft) {
    Navigator.SetRoute("Harbour", Route);
    Device.Report({0, 0});
    // Discards what the first report caused, so that the later comparison sees one pair of
    // sentences.
    Sent();
    Clock.Advance(1s);
    // The leg runs due north, so 0.001 degrees east is 111.3 m to the right, a positive
    // CrossTrack, or 0.060 nautical miles with L for steering left. The mark is 552.9 m north and
    // 111.3 m west: 564.0 m or 0.305 miles away, bearing 348.6. Of the 10 knots made northwards,
    // 10 × cos 11.4° = 9.8 close on the mark.
    Device.Report({0.005, 0.001}, 18.52, 0);
    EXPECT_NEAR(Navigator.Steering()->CrossTrack, 111.3, 0.1);
    EXPECT_NEAR(*Navigator.DistanceToEnd(), 564.0 + 1113.2, 0.2);
    EXPECT_THAT(Sent(),
                testing::ElementsAre("$GPAPB,A,A,0.060,L,N,V,V,0.0,T,Bouee1,348.6,T,348.6,T",
                                     "$GPRMB,A,0.060,L,Start,Bouee1,0000.6000,N,00000.0000,E,0.305,348.6,9.8,V"));
    // Choosing a target normally concerns the pilot at once, but after ten seconds without a
    // report the fix is too old to steer by, so the change must send nothing.
    Clock.Advance(10s);
    Navigator.SetTarget(2);
    EXPECT_THAT(Sent(), testing::IsEmpty()) << "Nobody is steered by an old fix";
}

TEST_F(Navigation, SimulatedRouteIsNavigatedToItsEnd) {
    TSimulator simulator(Gps);
    const TTrip trip(Gps);
    // 180 km/h is 50 m a second, so the route of 1105.7 + 1113.2 = 2218.9 m takes about 44
    // seconds, within the 10 + 40 advanced below.
    SimulatorSpeed.Set(180);
    simulator.SetRoute("Harbour", Route);
    Navigator.SetRoute("Harbour", Route);
    simulator.Start();
    Clock.Advance(10s);
    // A real report during the simulation must not displace it: the fix stays 500 m north of the
    // start, which is where ten seconds at 50 m bring it.
    Device.Report({40, 40});
    EXPECT_NEAR(Gps.Fix().Location.Latitude, 500 / 110574.3, 1e-7);
    Clock.Advance(40s);

    EXPECT_EQ(Arrivals, (QStringList{"Start", "Bouée, *1", "003"}));
    EXPECT_FALSE(Navigator.IsActive() || simulator.IsRunning() || Gps.IsFixValid());
    // The trip was listening all along, yet simulated motion adds nothing to it.
    EXPECT_EQ(trip.Distance(), 0);
    const QByteArrayList sent = Sent();
    ASSERT_GT(sent.size(), 80);
    // Sentences come in pairs, APB before RMB, so the last but one is the final APB. Its steering
    // side is left open because the cross track rounds to 0.000 and may lie on either side.
    EXPECT_THAT(sent[sent.size() - 2].toStdString(),
                testing::MatchesRegex("\\$GPAPB,A,A,0.000,.,N,A,V,90.0,T,003,90.0,T,90.0,T"));
    // The last sentence leaves 0.037 miles, about 68.5 m, which is the position after 43 seconds:
    // 2150 of 2218.9 m. The 97.2 knots are 180 km/h divided by 1.852.
    EXPECT_THAT(sent.last().toStdString(), testing::EndsWith(",Bouee1,003,0000.6000,N,00000.6000,E,0.037,90.0,97.2,A"));
}

TEST_F(Navigation, PassingAbeamStepsOnButDoesNotArrive) {
    Navigator.SetRoute("Harbour", Route);
    Device.Report({0, 0});
    // This lies 11 m beyond the second point's latitude and 334.0 m west of it, so the boat is
    // past the end of the northward leg and 334.1 m from the mark. That is too far to arrive, but
    // enough to move on.
    Device.Report({0.0101, -0.003});
    EXPECT_EQ(Navigator.Target(), 2);
    EXPECT_EQ(Arrivals, QStringList{"Start"});
    ASSERT_EQ(Passings.size(), 1);
    EXPECT_EQ(Passings[0].first, "Bouée, *1");
    EXPECT_NEAR(Passings[0].second, 334.1, 0.5);
    // Now the boat is 111 m east of the last point and about 332 m north of it. Passing the end of
    // the route abeam does not stop navigation, since only an arrival ends it here.
    Device.Report({0.013, 0.011});
    EXPECT_TRUE(Navigator.IsActive());
    Navigator.SetTarget(1);
    EXPECT_EQ(Navigator.Target(), 1) << "A point behind the vessel can be chosen again";
}

// A passage south of Lanai, with the route defaults' 20 m arrival circle.
TEST_F(Navigation, ArrivesOnlyInsideTheCircleAndPassesAbeamOnlyOnALegBetweenRoutePoints) {
    const TLatLong manele{20.7405, -156.885}, outer{20.73, -156.88};
    TCvnBaseRoute lanai;
    lanai.AddPoint(manele, "MANELE");
    lanai.AddPoint(outer, "OUTER");
    lanai.AddPoint({20.60, -156.95}, "KAHOLO");
    lanai.AddPoint({20.40, -157.10}, "OFFSHORE");
    Navigator.ArrivalOptions = [] { return TArrivalOptions{20}; };

    // Started 0.4 km east of the first mark and before its leg, the boat sails west past it, 0.37 km off at the
    // closest, and away, never abeam of it on the next leg.
    const TLatLong start = GreatCircleDestination(GreatCircleDestination(manele, 370, 0), 400, 90);
    Device.Report(start, 36, 270);
    Navigator.SetRoute("LANAI SOUTH", lanai);
    // The run ends about 850 m west and 370 m north of the mark, 927 m away. Measured along the
    // line from the start to the mark, the boat is then some 370 m beyond the mark, so a passing
    // would be reported here if that line counted as a leg.
    TLatLong boat = Sail(start, 270, 1250);
    ASSERT_GT(SolveGeodesic(boat, manele).Distance, 750);
    EXPECT_THAT(Arrivals, testing::IsEmpty());
    EXPECT_EQ(Navigator.Steering()->Destination.Name, "MANELE") << "the leg from the boat's start is no leg to pass";
    EXPECT_FALSE(Navigator.Steering()->PassedPerpendicular) << "nor is the pilot told that it passed";

    // Heads straight for the mark and 100 m through it. The steps of 10 m are shorter than the 20
    // m radius, so a fix falls inside the circle.
    boat = Sail(boat, SolveGeodesic(boat, manele).ForwardAzimuth, SolveGeodesic(boat, manele).Distance + 100);
    EXPECT_EQ(Arrivals, QStringList{"MANELE"});
    EXPECT_EQ(Navigator.Target(), 1);

    // Along the next leg, 0.5 km off it, past its mark.
    const double legBearing = SolveGeodesic(manele, outer).ForwardAzimuth;
    // Bearing minus 90 puts the point 500 m to the left of the leg, and the reversed bearing sets
    // it 400 m short of the mark. The 700 m sailed from there pass the mark's perpendicular and go
    // on about 300 m.
    const TLatLong off =
        GreatCircleDestination(GreatCircleDestination(outer, 500, legBearing - 90), 400, legBearing + 180);
    boat = Sail(boat, SolveGeodesic(boat, off).ForwardAzimuth, SolveGeodesic(boat, off).Distance);
    Sail(boat, legBearing, 700);
    EXPECT_EQ(Navigator.Steering()->Destination.Name, "KAHOLO");
    EXPECT_EQ(Arrivals, QStringList{"MANELE"});
    ASSERT_EQ(Passings.size(), 1);
    EXPECT_EQ(Passings[0].first, "OUTER");
    EXPECT_NEAR(Passings[0].second, 500, 2) << "how far off it was at the closest";
}

/// A coast in steps of a hundredth of a degree: north, east, north, east, north.
class RouteStart : public Navigation {
protected:
    RouteStart() {
        // The first element spells out the tuple type, from which the type of the whole list is
        // deduced; the plain braces after it convert to that type.
        for (const auto& [latitude, longitude, name] : {std::tuple{0.0, 0.0, "A"},
                                                        {0.01, 0.0, "B"},
                                                        {0.01, 0.01, "C"},
                                                        {0.02, 0.01, "D"},
                                                        {0.02, 0.02, "E"},
                                                        {0.03, 0.02, "F"}}) {
            Coast.AddPoint({latitude, longitude}, name);
        }
        Navigator.ArrivalOptions = [] { return TArrivalOptions{20}; };
    }

    TCvnBaseRoute Coast;
};

// Targets count points from zero, so target 4 is E. CrossTrack is positive to the right of the
// leg: 0.0007 degrees east of A to B gives 77.9 m, while 0.0003 degrees north of the eastward leg
// D to E gives -33.2 m. Before the first point there is no leg, so the origin has no name and the
// offset is zero.
TEST_F(RouteStart, HeadsForTheEndOfTheLegThatTheBoatIsOn) {
    struct Case {
        const char* Where;
        TLatLong Boat;
        int Target;
        /// Empty for the boat's own position.
        QString Origin;
        double CrossTrack;
    };
    for (const Case& start : {
             Case{"before the first point", {-0.003, 0.001}, 0, "", 0},
             Case{"beside the first point, heading for the second", {0.0005, 0.0007}, 1, "A", 77.9},
             Case{"mid-route, north of leg 4", {0.0203, 0.015}, 4, "D", -33.2},
             Case{"off to the side of leg 2", {0.007, 0.005}, 2, "B", 331.7},
             Case{"past the last point", {0.033, 0.021}, 5, "E", 111.3},
         }) {
        SCOPED_TRACE(start.Where);
        // Ends the previous case's navigation, so the new start is chosen from the position
        // reported next and not while still following the old route.
        Navigator.Stop();
        Device.Report(start.Boat, 36, 0);
        Navigator.SetRoute("Coast", Coast);
        EXPECT_EQ(Navigator.Target(), start.Target);
        ASSERT_TRUE(Navigator.Steering());
        EXPECT_EQ(Navigator.Steering()->Origin.Name, start.Origin);
        EXPECT_NEAR(Navigator.Steering()->CrossTrack, start.CrossTrack, 0.2);
        // Points skipped in choosing the target count neither as arrived at nor as passed. The
        // lists are not cleared between cases, so a stray entry would show in the later ones too.
        EXPECT_TRUE(Arrivals.isEmpty() && Passings.empty());
    }
}

TEST_F(RouteStart, ABoatStartingBesideTheFirstMarkPassesItOnItsWayToTheSecond) {
    // Navigation starts before the first fix.
    const TLatLong boat{-0.0003, 0.0007};
    Navigator.SetRoute("Coast", Coast);
    Device.Report(boat, 36, 0);
    ASSERT_EQ(Navigator.Target(), 0);
    // The boat starts 33.2 m south of A and 77.9 m east of the leg. Its third step leaves it 3.2 m
    // short of A's latitude, where the distance is 78.0 m; the fourth is already 78.2 m off. The
    // run ends well short of B, so the target stays at 1.
    Sail(boat, 0, 600);
    EXPECT_EQ(Navigator.Target(), 1);
    EXPECT_EQ(Navigator.Steering()->Origin.Name, "A");
    EXPECT_THAT(Arrivals, testing::IsEmpty());
    ASSERT_EQ(Passings.size(), 1);
    EXPECT_EQ(Passings[0].first, "A");
    EXPECT_NEAR(Passings[0].second, 78.0, 0.2);
}

TEST_F(Navigation, FollowsEditsAndOutlivesTheRoute) {
    auto route = std::make_unique<TCvnBaseRoute>();
    route->Assign(Route);
    Navigator.SetRoute("Harbour", *route);
    Device.Report({0, 0});
    // The first report arrived at Start and made point 1 the target. Deleting point 0 moves that
    // same mark down to index 0, and the target has to follow it.
    route->DeletePoint(0);
    EXPECT_EQ(Navigator.Target(), 0);
    // With the route object gone, navigation still leads to the same mark: 0.005 degrees of
    // latitude remain, 552.9 m.
    route.reset();
    Device.Report({0.005, 0});
    EXPECT_NEAR(Navigator.Steering()->Distance, 552.9, 0.1);
}

TEST_F(Navigation, ForwardsTheReceiverButNotItsSteeringBesideOurs) {
    // Holds a water temperature, a steering sentence and the temperature again with a checksum
    // that does not match. The last is never forwarded; the steering sentence is forwarded only
    // until GoTo gives Navigator a destination of its own.
    const QByteArray input = Sentence("$IIMTW,26.5,C") + Sentence("$GPXTE,A,A,0.1,L,N") + "$IIMTW,26.5,C*00\r\n";
    OutputForwarded.Set(true);
    Device.Play(input);
    Navigator.GoTo({"Far", {1, 1}});
    Device.Play(input);
    EXPECT_THAT(Sent(), testing::ElementsAre("$IIMTW,26.5,C", "$GPXTE,A,A,0.1,L,N", "$IIMTW,26.5,C"));
}

TEST_F(Navigation, AnchorAlarmSoundsOutsideTheCircleAndWithoutAPosition) {
    TSoundLog sounds;
    TAnchorWatch watch(Gps);
    Device.Report({0, 0});
    watch.Arm({0, 0});
    // This is 44.2 m from the anchor, still inside the circle; the 0.0005 degrees reported next
    // are 55.3 m and outside it.
    Device.Report({0.0004, 0});
    EXPECT_EQ(watch.GetWatchState(), WatchState::Armed);
    Device.Report({0.0005, 0});
    Clock.Advance(2s);
    watch.Silence();
    // Silencing holds for a minute: 59 seconds later the count is still two, and one second more
    // brings the third sound.
    Clock.Advance(59s);
    EXPECT_EQ(sounds.Played, (QStringList{"alarm", "alarm"}));
    Clock.Advance(1s);
    EXPECT_EQ(sounds.Played.size(), 3);

    // Coming back inside ends the alarm and starts the wait for positions afresh: 29 seconds
    // without a report are tolerated, 30 are not.
    Device.Report({0, 0});
    Clock.Advance(29s);
    EXPECT_EQ(watch.GetWatchState(), WatchState::Armed);
    Clock.Advance(1s);
    EXPECT_EQ(watch.GetWatchState(), WatchState::Alarm);
}

TEST_F(Navigation, TripCountsMotionButNotWandering) {
    TTrip trip(Gps);
    // The first three fixes wander by 11 m at zero speed and add nothing. The last two each add
    // 110.6 m in ten seconds, hence 221.1 m in 20 seconds, or 39.8 km/h, worked out from distance
    // and time rather than from the reported 40 and 42.
    for (const auto& [latitude, speed] : {std::pair{0.0, 0}, {0.0001, 0}, {0.0, 0}, {0.001, 40}, {0.002, 42}}) {
        Clock.Advance(10s);
        Device.Report({latitude, 0}, speed);
    }
    EXPECT_NEAR(trip.Distance(), 221.1, 0.1);
    EXPECT_NEAR(trip.AverageSpeed(), 39.8, 0.1);
    trip.Reset();
    trip.SaveSettings();
    // A newly built trip can know these values only from the saved settings. Reset clears the
    // distance but leaves the odometer running.
    EXPECT_EQ(TTrip(Gps).Distance(), 0);
    EXPECT_NEAR(TTrip(Gps).Odometer(), 221.1, 0.1);
}

}  // namespace
