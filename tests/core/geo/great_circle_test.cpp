/*
 * Checks geodesic and rhumb line calculations against the GeodSolve and RhumbSolve tools, to
 * within a millimetre on the ground. Ask sends a whole batch of questions to a tool in one run,
 * and its answers are then compared by index with the results of the code under test. Pairs and
 * Random supply the positions, from very short lines to nearly antipodal ones. Special positions
 * and refusals are checked with fixed values.
 */
#include "core/geo/great_circle.h"

#include <random>

#include "core/geo/angles.h"
#include "support/test_support.h"

namespace {

constexpr double Millimetre = 0.001;

using TQuestion = std::array<double, 4>;
using TAnswer = std::array<double, 3>;

// Writes one question per line and reads three numbers from each line of the answer. Their meaning
// depends on the tool and its options, so the callers pick the fields.
std::vector<TAnswer> Ask(const QString& tool, const QStringList& options, const std::vector<TQuestion>& questions) {
    QByteArray input;
    for (const TQuestion& question : questions) {
        for (const double number : question) input += QByteArray::number(number, 'f', 20) + ' ';
        input += '\n';
    }
    std::vector<TAnswer> answers;
    for (const QByteArray& line : RunTool(tool, options + QStringList{"-p", "9"}, input).trimmed().split('\n')) {
        const auto fields = line.split(' ');
        answers.push_back({fields.at(0).toDouble(), fields.at(1).toDouble(), fields.at(2).toDouble()});
    }
    // An ASSERT cannot be used in a function that returns a value. Callers loop over the answers,
    // so a short reply is reported here and the missing questions are left out.
    EXPECT_EQ(answers.size(), questions.size());
    return answers;
}

double Random(double limit) {
    // The fixed seed repeats the same numbers on each run of the program. The generator is shared,
    // so the numbers a test gets also depend on the tests that ran before it.
    static std::mt19937 generator(7);
    return std::uniform_real_distribution<double>(-limit, limit)(generator);
}

/// Lines from centimetres to half the globe, and ones that end ever closer to the antipode.
std::vector<TQuestion> Pairs() {
    std::vector<TQuestion> pairs{{40, -3, -40, 176.8}, {0, 0, 0, 1},    {1, 0, -1, 179.5},    {10, 179.9, 10, -179.9},
                                 {0, 0, 0, 179.5},     {-30, 5, 60, 5}, {0, 0, 0.001, 179.4}, {45, 0, 45.0000001, 100}};
    for (int index = 0; index < 1000; ++index) {
        // The limit of 88 leaves room for the offsets below: the spread is at most 1, so the
        // mirrored latitude reaches at most 88 + 2 = 90.
        const double latitude = Random(88);
        const double longitude = Random(180);
        // Goes from 1 degree down to a millionth of a degree as the index runs through 0 to 6.
        const double spread = std::pow(10, -(index % 7));
        pairs.push_back({latitude, longitude, Random(89), Random(180)});
        pairs.push_back({latitude, longitude, latitude + Random(spread), longitude + Random(spread)});
        // Mirrors the latitude and goes half way round, which puts the end near the antipode,
        // where geodesics are hardest to solve.
        pairs.push_back({latitude, longitude, Random(2 * spread) - latitude, longitude + 180 + Random(3)});
    }
    return pairs;
}

/// How far off an azimuth makes one end up, on a sphere.
double SidewaysError(double azimuth, double expected, double distance) {
    constexpr double Radius = 6371000;
    // The same angle matters less on a short line or near the antipode, where the sine goes to
    // zero. At 1000 km the sine term is about 996 km, so a millimetre allows some 1e-9 radians.
    // The distance / 1e10 keeps the weight above zero at the far end.
    return DegToRad(AngleBetween(azimuth, expected)) * Radius * std::max(std::sin(distance / Radius), distance / 1e10);
}

TEST(Geodesic, DistancesAndBearingsAgreeWithGeodSolve) {
    const auto pairs = Pairs();
    const auto answers = Ask("GeodSolve", {"-i"}, pairs);
    for (std::size_t index = 0; index < answers.size(); ++index) {
        const auto& pair = pairs[index];
        const auto [forward, onward, distance] = answers[index];
        const TGcResult result = SolveGeodesic({pair[0], pair[1]}, {pair[2], pair[3]});
        SCOPED_TRACE(testing::PrintToString(pair));
        ASSERT_NEAR(result.Distance, distance, Millimetre);
        ASSERT_LT(SidewaysError(result.ForwardAzimuth, forward, distance), Millimetre);
        // The tool gives the direction of travel at the end point. Half a turn makes it the
        // direction back to the start.
        ASSERT_LT(SidewaysError(result.BackAzimuth, onward + 180, distance), Millimetre);
        ASSERT_TRUE(result.ForwardAzimuth >= 0 && result.ForwardAzimuth < 360);
    }
}

TEST(Geodesic, DestinationsAgreeWithGeodSolve) {
    std::vector<TQuestion> runs{{0, 0, 90, 1e6}, {89, 0, 0, 1e6}, {10, 179.9, 90, 1e5}, {10, 10, 45, -5000}};
    for (int index = 0; index < 1000; ++index) {
        runs.push_back({Random(89), Random(180), Random(360), std::abs(Random(19.9e6)) / std::pow(10, index % 7)});
    }
    const auto answers = Ask("GeodSolve", {}, runs);
    for (std::size_t index = 0; index < answers.size(); ++index) {
        const auto& run = runs[index];
        // The tool takes the azimuth before the distance and this function the other way round,
        // hence run[3] before run[2].
        const TLatLong reached = GreatCircleDestination({run[0], run[1]}, run[3], run[2]);
        ASSERT_TRUE(IsValidLatLong(reached));
        // Measuring the gap between the two positions avoids false differences, such as longitude
        // 180 against -180.
        ASSERT_LT(SolveGeodesic(reached, {answers[index][0], answers[index][1]}).Distance, Millimetre) << index;
    }
}

TEST(Geodesic, SpecialPositions) {
    const TGcResult none = GreatCircleDistanceBearing({5, 5}, {5, 5});
    EXPECT_EQ(none.Distance + none.ForwardAzimuth + none.BackAzimuth, 0);
    // GreatCircleDistanceBearing refuses lines too close to the antipode, where the bearing is
    // poorly defined. SolveGeodesic below answers even for exact antipodes.
    EXPECT_THROW(GreatCircleDistanceBearing({0, 0}, {0, 179.5}), ECorvane);
    EXPECT_THROW(GreatCircleDistanceBearing({45, 10}, {-45, -170}), ECorvane);
    EXPECT_NEAR(GreatCircleDistanceBearing({40, -3}, {-40, 176.8}).Distance, 20'000'239, 1);
    EXPECT_NEAR(SolveGeodesic({0, 0}, {0, 180}).Distance, 20'003'931.4586, Millimetre);
    EXPECT_NEAR(SolveGeodesic({-90, 0}, {90, 0}).Distance, 20'003'931.4586, Millimetre);
    // Seen from the north pole every direction is south, so the way back is 180 whatever the
    // longitude.
    EXPECT_EQ(GreatCircleDistanceBearing({10, 20}, {90, 0}).BackAzimuth, 180);
    EXPECT_EQ(GreatCircleDestination({10, 20}, 0, 77), (TLatLong{10, 20}));
    EXPECT_EQ(GreatCircleDestination({10, 20}, 2e7, 77), NoDestination);
}

TEST(Geodesic, NearestPointAndCrossTrack) {
    const TLatLong start{50, -5};
    const TGcResult line = SolveGeodesic(start, {41, -70});
    const TLatLong foot = GreatCircleDestination(start, 1e6, line.ForwardAzimuth);
    // The back azimuth at the foot is the direction of travel plus 180, so taking off 90 leaves
    // the direction plus 90, which is to the right. The position is thus built at a right angle to
    // the line, and the foot must be found as its nearest point.
    const double toTheRight = SolveGeodesic(start, foot).BackAzimuth - 90;
    const TLatLong position = GreatCircleDestination(foot, 3e5, toTheRight);
    const TGcNearestPoint nearest = GreatCircleNearestPointOnSegment(position, start, {41, -70});
    EXPECT_LT(SolveGeodesic(nearest.Location, foot).Distance, 0.01);
    EXPECT_NEAR(nearest.Distance, 3e5, Millimetre);
    EXPECT_LT(AngleBetween(nearest.Azimuth, toTheRight), 1e-5);
    EXPECT_FALSE(nearest.BeforeStart || nearest.BeyondEnd);

    EXPECT_TRUE(GreatCircleNearestPointOnSegment({0, -1}, {0, 0}, {0, 1}).BeforeStart);
    const TGcNearestPoint beyond = NearestPointOnSegmentSingle({1, 2}, {0, 0}, {0, 1});
    EXPECT_TRUE(beyond.BeyondEnd);
    // Past the end of the segment, the end itself is the nearest location.
    EXPECT_EQ(beyond.Location, (TLatLong{0, 1}));
    // A segment of no length still has an answer, its single point.
    EXPECT_EQ(GreatCircleNearestPointOnSegment({3, 3}, {2, 2}, {2, 2}).Location, (TLatLong{2, 2}));

    // The sign tells the side: positive south of this line along the equator, negative north of
    // it. A hundredth of a degree of latitude there is about 1105.7 m.
    EXPECT_NEAR(CrossTrackDistance({0, 1}, {0, 0}, {-0.01, 0.5}), 1105.7, 0.1);
    EXPECT_NEAR(CrossTrackDistance({0, 1}, {0, 0}, {0.01, 0.5}), -1105.7, 0.1);
}

TEST(RhumbLine, DistancesAndCoursesAgreeWithRhumbSolve) {
    const auto pairs = Pairs();
    const auto answers = Ask("RhumbSolve", {"-i"}, pairs);
    for (std::size_t index = 0; index < answers.size(); ++index) {
        const auto& pair = pairs[index];
        const TGcResult result = RhumbLineDistanceBearing({pair[0], pair[1]}, {pair[2], pair[3]});
        SCOPED_TRACE(testing::PrintToString(pair));
        // RhumbSolve gives the course first and the distance second, unlike GeodSolve, whose
        // distance is the third field.
        ASSERT_NEAR(result.Distance, answers[index][1], Millimetre);
        ASSERT_LT(DegToRad(AngleBetween(result.ForwardAzimuth, answers[index][0])) * result.Distance, Millimetre);
    }
    EXPECT_EQ(RhumbLineDistanceBearing({1, 0}, {0, 0}).BackAzimuth, 0);
    // A quarter of a meridian, half the pole to pole distance checked above. The longitude of the
    // start makes no difference.
    EXPECT_NEAR(RhumbLineDistanceBearing({0, 50}, {90, 0}).Distance, 10'001'965.7293, Millimetre);
}

TEST(RhumbLine, DestinationsAgreeWithRhumbSolveAlsoNearlyDueEast) {
    std::vector<TQuestion> runs;
    // Close to due east or west the latitude hardly changes, and a formula that divides by that
    // change loses its digits. The courses step towards 90 to cover the passage to the exact case.
    for (const double course : {0.0, 89.999, 89.99999, 89.9999999, 90.0, 180.0, 270.0, 270.00001}) {
        for (const double distance : {1e3, 4e6}) runs.push_back({45, 170, course, distance});
    }
    for (int index = 0; index < 1000; ++index) {
        runs.push_back({Random(60), Random(180), Random(360), std::abs(Random(3e6)) / std::pow(10, index % 7)});
    }
    // Near the poles a line of constant course winds round them, over 180 degrees many times.
    for (int index = 0; index < 200; ++index) {
        const double latitude = std::copysign(89 + std::abs(Random(0.5)), Random(1));
        // Gives courses within half a degree of the diagonal in each of the four quadrants, so the
        // lines spiral towards the pole or away from it.
        const double course = std::abs(Random(0.5)) + (index % 4) * 90 + 44.75;
        runs.push_back({latitude, Random(180), course, std::abs(Random(5e4)) / std::pow(10, index % 4)});
    }
    const auto answers = Ask("RhumbSolve", {}, runs);
    for (std::size_t index = 0; index < answers.size(); ++index) {
        const auto& run = runs[index];
        const TLatLong reached = RhumbLineDestination({run[0], run[1]}, run[3], run[2]);
        ASSERT_TRUE(IsValidLatLong(reached));
        ASSERT_LT(SolveGeodesic(reached, {answers[index][0], answers[index][1]}).Distance, Millimetre) << index;
    }
    // The pole is only about 1100 km from latitude 80, so a run of 2000 km due north has no end
    // point.
    EXPECT_EQ(RhumbLineDestination({80, 0}, 2e6, 0), NoDestination);
    // Half way round the parallel of 80 degrees is about 3500 km, and 4000 km goes beyond that.
    EXPECT_EQ(RhumbLineDestination({80, 0}, 4e6, 90), NoDestination);
}

}  // namespace
