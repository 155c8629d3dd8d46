/*
 * Tests routes and the waypoints that their points may be linked to. Moving a linked point raises
 * the question whether the waypoint moves too, and a dialog script answers it in place of the
 * user. The links are seen from both ends: Waypoint() on the point and RouteUses() on the
 * waypoint. Further tests cover the two stored forms of a point, reordering, and the distance from
 * a position to the route.
 */
#include <QCheckBox>
#include <QPushButton>

#include "core/objects/base_route.h"
#include "core/objects/base_waypoint.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

// Metres in one degree along the equator of the WGS 84 ellipsoid.
constexpr double DegreeOnEquator = 111319.49;

// A fixed record makes the bytes of the long stored form predictable.
struct TStoredWaypoint : TCvnBaseWaypoint {
    QByteArray SaveToString() const override { return "REC"; }
};

QString Names(const TCvnBaseRoute& route) {
    QString names;
    for (const TCvnRoutePoint& point : route.Points()) names += point.DisplayName();
    return names;
}

/// A route from 0 N 0 E to a waypoint at 0 N 1 E.
class LinkedRoute : public testing::Test {
protected:
    LinkedRoute() {
        buoy->SetName("Buoy");
        buoy->SetLocation({0, 1});
        route.AddPoint({0, 0});
        point = &route.AddWaypoint(*buoy);
    }

    // Declared before the route, so the route is destroyed first at the end of a test. One test
    // destroys the waypoint first on purpose.
    std::unique_ptr<TCvnBaseWaypoint> buoy = std::make_unique<TStoredWaypoint>();
    TCvnBaseRoute route;
    // Points into the route and is still used after further points are added and deleted, so it
    // relies on the route leaving its points where they are.
    TCvnRoutePoint* point;
};

auto Answer(const QString& button, bool forGood) {
    return [=](QDialog& dialog) {
        Screenshot(dialog, "route_move_dialog");
        // Alt+Y, Alt+N and Alt+C answer from the keyboard.
        EXPECT_EQ(Child<QPushButton>(dialog, "CancelButton").text(), "&Cancel");
        Child<QCheckBox>(dialog, "DoNotAskAgain").setChecked(forGood);
        Press(dialog, button);
    };
}

TEST_F(LinkedRoute, CancelChangesNothingAndNoUnlinks) {
    TDialogScript script;
    // The first answer ticks the box and cancels. The second dialog can only come up if that tick
    // is not remembered.
    script.Handle("RouteWPMoveDlg", Answer("CancelButton", true)).Handle("RouteWPMoveDlg", Answer("NoButton", false));
    point->SetLocation({0, 2});
    EXPECT_EQ(point->Location(), (TLatLong{0, 1}));
    EXPECT_EQ(point->Waypoint(), buoy.get());

    point->SetLocation({0, 2});
    // With No the point moves alone and drops its link, so the route is two degrees long while the
    // buoy stays at 1 E.
    EXPECT_EQ(point->Waypoint(), nullptr);
    EXPECT_EQ(buoy->Location(), (TLatLong{0, 1}));
    EXPECT_NEAR(route.TotalLength(), 2 * DegreeOnEquator, 0.1);
    EXPECT_EQ(RouteMoveWaypoints.Get(), MoveWaypoints::Ask);
}

TEST_F(LinkedRoute, ARememberedYesMovesTheWaypointAndItsOtherRoutesUnlessLocked) {
    TCvnBaseRoute other;
    other.Assign(route);
    int moves = 0;
    buoy->OnLocationChange = [&] { ++moves; };
    TDialogScript script;
    script.Handle("RouteWPMoveDlg", Answer("YesButton", true));
    // One scripted answer serves three moves. The last goes to where the waypoint already is and
    // isn't reported, hence two moves.
    for (const double longitude : {2, 3, 3}) point->SetLocation({0, longitude});
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(AppSettings("Preferences").ReadInt("Route Move Waypoints"), 6);
    // The copy made by Assign is linked to the same waypoint and follows it to 3 E.
    EXPECT_NEAR(other.TotalLength(), 3 * DegreeOnEquator, 0.1);

    buoy->SetLocked(true);
    // A locked waypoint stays put in spite of the remembered Yes. The point leaves it without a
    // question, and just the other route still uses it.
    point->SetLocation({0, 4});
    EXPECT_EQ(buoy->Location(), (TLatLong{0, 3}));
    EXPECT_THAT(buoy->RouteUses(), testing::ElementsAre(&other));
}

TEST_F(LinkedRoute, EitherEndOfALinkMayGoFirst) {
    route.AddWaypoint(*buoy);
    // The temporary route links to the buoy and is destroyed at the end of this line, taking its
    // link along.
    std::make_unique<TCvnBaseRoute>()->Assign(route);
    route.DeletePoint(2);
    EXPECT_THAT(buoy->RouteUses(), testing::ElementsAre(&route));
    // Copying a waypoint doesn't copy its links.
    EXPECT_TRUE(TCvnBaseWaypoint(*buoy).RouteUses().empty());

    TCvnBaseWaypoint edited = *buoy;
    edited.SetName("Light");
    edited.SetLocation({0, 5});
    buoy->Assign(edited);
    // A point that loses its waypoint keeps the last name and position it had from it.
    buoy.reset();
    EXPECT_EQ(point->Waypoint(), nullptr);
    EXPECT_EQ(point->DisplayName(), "Light");
    EXPECT_EQ(point->Location(), (TLatLong{0, 5}));
}

TEST_F(LinkedRoute, PointsHaveTwoStoredForms) {
    point->Speed = 10;
    // The short form starts with its whole length, 0x1C = 28: 2 for the length, 16 for the
    // position, 4 for the speed, 2 for the name's length and 4 for the name.
    const QByteArray shortForm = QByteArray::fromHex("1c00 0000000000000000 000000000000f03f 00002041 0400") + "Buoy";
    const QByteArray longForm =
        QByteArray::fromHex("2f000000 28000000 0000000000000000 000000000000f03f 00002041 04000000 03000000 00000000") +
        "BuoyREC";
    EXPECT_EQ(point->SaveToString(), shortForm);
    EXPECT_EQ(point->SaveToStringEx(), longForm);

    TCvnRoutePoint read;
    // One byte too many, a name length of 5 with four letters present, and an impossible length in
    // the long form are all refused, and the point stays as it was.
    EXPECT_FALSE(read.LoadFromString(shortForm + 'x'));
    EXPECT_FALSE(read.LoadFromString(QByteArray(shortForm).replace(22, 1, "\x05")));
    EXPECT_FALSE(read.LoadFromStringEx(QByteArray(longForm).replace(28, 4, "\xFF\xFF\xFF\xFF")));
    EXPECT_EQ(read.Location(), TLatLong{});
    EXPECT_TRUE(read.LoadFromString(shortForm));
    EXPECT_EQ(read.SaveToString(), shortForm);
    EXPECT_TRUE(read.LoadFromStringEx(longForm));
    EXPECT_EQ(read.WaypointRecord, "REC");
    // With 32 in place of 40 as the second number, the waypoint's record is left out, while name,
    // position and speed are still read.
    EXPECT_TRUE(read.LoadFromStringEx(QByteArray(longForm).replace(4, 1, "\x20")));
    EXPECT_EQ(read.WaypointRecord, "");
    EXPECT_EQ(read.SaveToString(), shortForm);
}

TEST(Route, ReorderingKeepsLegsAndSpeedsCurrent) {
    TCvnBaseRoute route;
    for (int index = 0; index < 5; ++index) route.AddPoint({0, 1.0 * index}, QString::number(index));
    route.GetPoint(3).Speed = 9;
    // Takes two points from index 0 and puts them at index 3 of what remains: 234 and then 01. The
    // legs are 1 + 1 + 4 + 1 = 7 degrees, and the four-degree one runs west.
    route.MovePoints(0, 2, 3);
    EXPECT_EQ(Names(route), "23401");
    EXPECT_NEAR(route.TotalLength(), 7 * DegreeOnEquator, 0.1);
    EXPECT_EQ(route.GetPoint(0).LegDistance(), 0);
    EXPECT_EQ(route.GetPoint(3).Course(), 270);
    EXPECT_EQ(route.GetPoint(4).Speed, 9);
    // Two points from index 4 would pass the end of the route, so nothing moves. The next call
    // brings 0 and 1 back to the front, and Reverse turns 01234 into 43210.
    route.MovePoints(4, 2, 0);
    route.MovePoints(3, 2, 0);
    route.Reverse();
    EXPECT_EQ(Names(route), "43210");
    EXPECT_THROW(route.GetPoint(5), ECorvane);
}

TEST(Route, DistanceNamesThePointThatFollows) {
    TCvnBaseRoute route;
    EXPECT_EQ(route.GetDistance({0, 0}).NextPoint, -1);
    route.AddPoint({0, 0});
    // The azimuth runs from the position to the route, so due west here.
    EXPECT_EQ(route.GetDistance({0, 1}).Azimuth, 270);
    route.AddPoint({0, 1});
    route.AddPoint({1, 1});
    // The route goes east and then north. A position before the start gives 0, one beyond the
    // corner gives the point after it, and one past the end gives the number of points, 3.
    const std::pair<TLatLong, int> cases[] = {
        {{0, -1}, 0}, {{0.1, 0.5}, 1}, {{-1, 2}, 2}, {{0.5, 1.1}, 2}, {{2, 1}, 3}};
    for (const auto& [position, next] : cases) EXPECT_EQ(route.GetDistance(position).NextPoint, next);
    EXPECT_NEAR(route.GetDistance({0.01, 0.5}).Distance, 1105.74, 0.01);
}

}  // namespace
