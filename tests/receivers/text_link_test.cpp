/*
 * Tests three helpers for receivers that talk in text lines: one builds numbered route sentences,
 * one cuts incoming bytes into lines, and one finds a waypoint by name near a position.
 */
#include "receivers/common/text_link.h"

#include <gtest/gtest.h>

#include "libraries/waypoints/waypoint_library.h"

TEST(RouteNameSentences, SplitTheNamesAndNumberTheSentences) {
    const struct {
        std::vector<QByteArray> Names;
        bool EvenEmpty;
        std::vector<QByteArray> Sentences;
    } cases[] = {
        {{"A", "B", "C"}, false, {"$GPRTE,2,1,C,07,A,B", "$GPRTE,2,2,C,07,C"}},
        {{"A", "B"}, true, {"$GPRTE,1,1,C,07,A,B"}},
        // Receivers differ over an empty route: one sentence that counts none, or nothing at all.
        {{}, true, {"$GPRTE,0,1,C,07"}},
        {{}, false, {}},
    };
    for (const auto& each : cases) {
        // At most two names go into a sentence, so three names make two sentences, each with the
        // total and its own number after the header.
        EXPECT_EQ(RouteNameSentences("$GPRTE", "C,07", each.Names, 2, each.EvenEmpty), each.Sentences)
            << each.Names.size() << " names";
    }
}

TEST(LineSplitter, HandsOnTheLinesAfterOneThatCannotBeRead) {
    TLineSplitter splitter;
    std::vector<QByteArray> taken;
    const auto take = [&taken](const QByteArray& line) {
        // The exception must neither leave FeedEach nor cost the unfinished "$GP" behind the bad
        // line, which the next piece completes.
        if (line.contains("BAD")) throw ECorvane("unreadable");
        taken.push_back(line);
    };
    // Noise before the '$' is skipped and a line split over two pieces is joined.
    splitter.FeedEach("xx$GPA,1\r\n$BAD,2\r\n$GP", take);
    splitter.FeedEach("B,3\n", take);
    EXPECT_EQ(taken, (std::vector<QByteArray>{"$GPA,1", "$GPB,3"}));
}

TEST(NamedWaypointNear, IsTheNamesakeWithinTheDistanceWhateverElseLiesThere) {
    TWaypointLibrary library;
    const TLatLong spot{52.5, 5.25};
    TCvnWP& home = library.AddWaypoint(nullptr, "HOME", spot);
    TCvnWP& start = library.AddWaypoint(nullptr, "START", spot);
    TCvnWP& far = library.AddWaypoint(nullptr, "FAR", {52.5, 5.26});
    // HOME and START share the spot, so only the name, in either case, tells them apart. FAR lies
    // 0.01 degree east, nearly 700 metres: outside 0.1 but within 1000.
    const struct {
        QString Name;
        double Metres;
        TCvnWP* Found;
    } cases[] = {
        {"HOME", 0.1, &home},    {"START", 0.1, &start}, {"start", 0.1, &start},
        {"OTHER", 0.1, nullptr}, {"FAR", 0.1, nullptr},  {"FAR", 1000, &far},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(FindNamedWaypointNear(library, each.Name, spot, each.Metres), each.Found)
            << each.Name.toStdString() << " within " << each.Metres << " m";
    }
}
