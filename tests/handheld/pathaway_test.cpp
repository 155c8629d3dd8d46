/*
 * Checks the text records exchanged with PathAway and whole transfers to and from a handheld,
 * which is here a plain folder served by a component from the "doubles" folder. WriteDevice turns
 * waypoints, routes and tracks into files below the handheld's folders, one file for each waypoint
 * category, route or track, and ReadDevice turns them back. Tests look at those files directly, or
 * plant their own before a reading. Small marker files in the same folder make the component fail
 * or report another state.
 */
#include "handheld/pathaway/pathaway.h"

#include <QCoreApplication>
#include <QDir>

#include "platform/clock.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "platform/stored_text.h"
#include "support/test_support.h"

namespace {

class PathAway : public testing::Test {
protected:
    // The component folder and the variable that names the handheld's folder have to be set before
    // an exchange is started. The device member is already initialised when this body runs.
    PathAway() {
        AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
        qputenv("CVN_PATHAWAY_DEVICE", device.toLocal8Bit());
        for (const char* folder : {"Main", "Trips"}) QDir().mkpath(device + "/" + folder);
    }
    // The environment belongs to the whole process, so the variable is removed lest it reach later
    // tests.
    ~PathAway() override { qunsetenv("CVN_PATHAWAY_DEVICE"); }

    // Every field but the name and folder is fixed, so a test can build the same waypoint again
    // and compare, as is done for its time.
    static TCvnExchangeWaypoint Waypoint(const QString& name, const QString& folder) {
        TCvnExchangeWaypoint waypoint;
        waypoint.Name = name;
        waypoint.Location = {46.25, 14.125};
        waypoint.Altitude = 310.5;
        waypoint.Time = ToDateTime(QDate(2010, 8, 14), QTime(16, 5, 30, 250));
        waypoint.Folder = folder;
        return waypoint;
    }

    QString device = HomePath("pathaway");
    // Holds the time still, so that the fallback to the present time can be compared for equality
    // with a second call of NowUtc().
    const TManualClock clock;
};

TEST_F(PathAway, WritesRecordsThatKeepTheirFields) {
    // The name is not quoted in the record, so each comma and quote in it becomes a space. The
    // description is quoted: it loses its own quotes but keeps its comma and line break.
    EXPECT_EQ(
        PathAwayLine({46.25, 14.125}, 310.5, ToDateTime(QDate(2010, 8, 14), QTime(16, 5, 30, 250)), "Hut, \"upper\"",
                     "Icons:hut", "Say \"hello\", then\r\nleave"),
        "46.250000,14.125000,310.500000,160530.250 14082010,Hut   upper ,Icons:hut,\"Say hello, then\r\nleave\",\r\n");
    // An altitude of -10000000 is written as a plain 0, and a time of 0 as an empty field.
    EXPECT_EQ(PathAwayLine({1, 2}, -10000000, 0, {}, {}, {}), "1.000000,2.000000,0,,,,\"\",\r\n");
    // The line break inside the quoted description must not end the record, so the two lines
    // appended here give two records, not three. Field 4 is the name and field 6 the description.
    const auto records = SplitPathAwayRecords(PathAwayLine({1, 2}, 3, 0, "A,B", "x", "one\r\ntwo") + "1,2,3\r\n");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0][4], "A B");
    EXPECT_EQ(records[0][6], "one\r\ntwo");
}

TEST_F(PathAway, NamesIconsAndReadsTimes) {
    // The number in the file name loses its leading zeros: 00018 becomes 18.
    EXPECT_EQ(PathAwayIconName("Garmin\\Garmin\\00018.BMP"), "GRM:18");
    EXPECT_EQ(PathAwayIconName("PathAway\\Fuel.bmp"), "Icons:Fuel");
    // The time comes first, as hours, minutes, seconds and optional milliseconds, then day, month
    // and year without separators.
    EXPECT_EQ(ParsePathAwayTime("160530.250 14082010"), ToDateTime(QDate(2010, 8, 14), QTime(16, 5, 30, 250)));
    EXPECT_EQ(ParsePathAwayTime(" 160530 14082010 "), ToDateTime(QDate(2010, 8, 14), QTime(16, 5, 30)));
    // Text that is not a valid time gives the present time instead of an error: too few digits in
    // either part, minute 60, or a letter among the digits.
    for (const char* text :
         {"", "1605 14082010", "160530 1408201", "166030 14082010", "ab0530 14082010", "16053x 14082010"}) {
        EXPECT_EQ(ParsePathAwayTime(text), NowUtc()) << text;
    }
}

TEST_F(PathAway, SendsEachFolderItsOwnDataAndReadsItBack) {
    TPathAwayExchange exchange;
    std::vector<QString> steps;
    // Notes the text of each step, or "hidden" when the display is to close, so that the last
    // entry tells whether it was closed.
    exchange.OnProgress = [&](bool show, const QString& text, int, int) { steps.push_back(show ? text : "hidden"); };
    TExchangeData data;
    // The second folder tries to climb out of Trips; its file must still be created inside it.
    data.Waypoints = {Waypoint("Hut", "Main\\Alps"), Waypoint("Lake", "Trips\\..\\..\\evil")};
    data.Waypoints[0].Description = "Open \"all\" year";
    data.Waypoints[0].IconFile = "Garmin\\Garmin\\00018.BMP";
    // "Day/2" holds a character that would split the path, so its file is expected as Day_2. The
    // only point of "Climb" carries the name of a waypoint, that of "Day/2" none.
    data.Routes = {{.Name = "Climb", .Points = {{.Name = "Hut", .Location = {46.25, 14.125}}}, .Folder = "Main"},
                   {.Name = "Day/2", .Points = {{.Location = {46.3, 14.2}}}, .Folder = "Trips"}};
    data.Tracks = {{.Name = "Walk", .Folder = "Trips"}};
    data.Tracks[0].Points.resize(2);
    data.Tracks[0].Points[1].Location = {46.4, 14.3};
    exchange.WriteDevice(data);
    EXPECT_EQ(steps.back(), "hidden");
    EXPECT_TRUE(QFile::exists(device + "/Main/Alps.PWPTS"));
    EXPECT_TRUE(QFile::exists(device + "/Trips/evil.PWPTS")) << "only the last part of a group's name";
    EXPECT_TRUE(QFile::exists(device + "/Main/Climb.PWRTE"));
    // A point of no waypoint on the handheld still goes by its name.
    EXPECT_EQ(SplitPathAwayRecords(FromAnsi(ReadWholeFile(device + "/Main/Climb.PWRTE"))).front().value(4), "Hut");
    EXPECT_FALSE(QFile::exists(device + "/Trips/Climb.PWRTE"));
    EXPECT_TRUE(QFile::exists(device + "/Trips/Day_2.PWRTE"));
    EXPECT_TRUE(QFile::exists(device + "/Trips/Walk.PWTRK"));

    const TExchangeData read = exchange.ReadDevice();
    ASSERT_EQ(read.Waypoints.size(), 2u);
    // Looked up by name, so the test does not rely on the order in which the categories are read.
    const auto hut = std::ranges::find(read.Waypoints, QString("Hut"), &TCvnExchangeWaypoint::Name);
    ASSERT_NE(hut, read.Waypoints.end());
    EXPECT_EQ(hut->Folder, "Main\\Alps");
    // The file has a single text for a waypoint, which is read into both the comment and the
    // description, without the quotes it had before sending.
    EXPECT_EQ(hut->Comment, "Open all year");
    EXPECT_EQ(hut->Description, "Open all year");
    EXPECT_DOUBLE_EQ(hut->Altitude, 310.5);
    EXPECT_EQ(hut->Time, Waypoint("Hut", {}).Time);
    ASSERT_EQ(read.Routes.size(), 2u);
    ASSERT_EQ(read.Tracks.size(), 1u);
    EXPECT_EQ(read.Tracks[0].Points.size(), 2u);
    EXPECT_EQ(read.Tracks[0].Folder, "Trips");
}

TEST_F(PathAway, AnEmptiedGroupEmptiesItsCategoryAndRecordsThatCannotBeReadAreLeftOut) {
    TPathAwayExchange exchange;
    QStringList warnings;
    exchange.OnWarning = [&](const QString& text) { warnings << text; };
    TExchangeData data;
    data.Waypoints = {Waypoint("Hut", "Main\\Alps"), Waypoint("Lake", "Main\\Lakes")};
    exchange.WriteDevice(data);
    ASSERT_TRUE(QFile::exists(device + "/Main/Lakes.PWPTS"));

    // The user deletes every waypoint of one category and sends the rest.
    TExchangeData emptied;
    emptied.Waypoints = {Waypoint("Hut", "Main\\Alps")};
    // The groups are sent by name as well, because a group without waypoints could not be told
    // from the waypoints alone. Lakes is named but has none left, so its old file must not bring
    // "Lake" back.
    emptied.WaypointGroups = {"Main\\My Points", "Main\\Alps", "Main\\Lakes"};
    exchange.WriteDevice(emptied);
    const TExchangeData read = exchange.ReadDevice();
    ASSERT_EQ(read.Waypoints.size(), 1u);
    EXPECT_EQ(read.Waypoints[0].Name, "Hut");

    // A route or track with a point whose number cannot be read would put it at 0 N 0 E: it is left out.
    WriteHomeFile("pathaway/Main/Good.PWRTE", "46.1,14.1,0,,A,,\"\",\r\n46.2,14.2,0,,B,,\"\",\r\n");
    WriteHomeFile("pathaway/Main/Bad.PWRTE", "46.1,14.1,0,,A,,\"\",\r\n4x.2,14.2,0,,B,,\"\",\r\n");
    WriteHomeFile("pathaway/Main/Good.PWTRK", "46.1,14.1,310,,,,\"\",\r\n");
    // The altitude has a letter l in place of a digit. Any unreadable number rules the track out,
    // not just one in its position.
    WriteHomeFile("pathaway/Main/Bad.PWTRK", "46.1,14.1,3l0,,,,\"\",\r\n");
    const TExchangeData lines = exchange.ReadDevice();
    const auto names = [](const auto& items) {
        QStringList found;
        for (const auto& item : items) found << item.Name;
        return found;
    };
    EXPECT_EQ(names(lines.Routes), QStringList{"Good"});
    EXPECT_EQ(names(lines.Tracks), QStringList{"Good"});
    // The user is told which, once a reading.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].endsWith(":\nMain\\Bad.PWRTE\nMain\\Bad.PWTRK")) << warnings[0].toStdString();
}

TEST_F(PathAway, WhatCannotBeReadGoesBackToTheHandheldAsItCame) {
    // Three ways for a record to be unreadable: too few fields, a bad latitude and a bad altitude.
    // The last one also has a description over two lines, so it has to be kept as a whole record
    // and not line by line.
    const QByteArray unread =
        "46.2,14.2,0\r\n"
        "4x.3,14.3,0,,Rock,,\"\",\r\n"
        "46.4,14.4,3l0,,Cave,,\"Dark,\r\ndeep\",\r\n";
    WriteHomeFile("pathaway/Main/Alps.PWPTS", "46.1,14.1,310,,Hut,Icons:hut,\"Warm\",\r\n" + unread);
    const QByteArray badRoute = "46.1,14.1,0,,A,,\"\",\r\n4x.2,14.2,0,,B,,\"\",\r\n";
    WriteHomeFile("pathaway/Main/Bad.PWRTE", badRoute);
    TPathAwayExchange exchange;
    int warnings = 0;
    exchange.OnWarning = [&](const QString&) { ++warnings; };
    // The second round starts from what the first one wrote, which would show the kept records
    // piling up with each transfer.
    for (const char* name : {"Lodge", "Shelter"}) {
        SCOPED_TRACE(name);
        TExchangeData data = exchange.ReadDevice();
        ASSERT_EQ(data.Waypoints.size(), 1u);
        EXPECT_TRUE(data.Routes.empty());
        // The user renames the one waypoint that could be read, and sends all back, to a handheld that then keeps of
        // each kind only what was sent.
        data.Waypoints[0].Name = name;
        // With the file gone, only WriteDevice can bring it back, so its content afterwards proves
        // that the unreadable route was kept and sent.
        QFile::remove(device + "/Main/Bad.PWRTE");
        exchange.WriteDevice(data);
        const QByteArray written = ReadWholeFile(device + "/Main/Alps.PWPTS");
        EXPECT_TRUE(written.contains(QByteArray(",") + name + ",")) << written.toStdString();
        EXPECT_TRUE(written.endsWith(unread)) << "once, as they came: " << written.toStdString();
        EXPECT_EQ(written.count("Rock"), 1);
        EXPECT_EQ(ReadWholeFile(device + "/Main/Bad.PWRTE"), badRoute);
    }
    // One warning for each of the two readings, however many records and files were left out.
    EXPECT_EQ(warnings, 2);
    // A route of its name that the user sends takes its place.
    TExchangeData data = exchange.ReadDevice();
    data.Routes.push_back({.Name = "Bad", .Points = {{.Name = "C", .Location = {46.5, 14.5}}}, .Folder = "Main"});
    exchange.WriteDevice(data);
    EXPECT_THAT(ReadWholeFile(device + "/Main/Bad.PWRTE").toStdString(), testing::StartsWith("46.500000,14.500000,"));
}

// A route or track is a file named after the last part of its name; two of one folder that would share a file are
// refused before anything goes, as the handheld would keep only one; so are two of one name from a group and its
// sub-group, named with their groups. In another folder the same name is no clash.
TEST_F(PathAway, RefusesTwoRoutesOrTracksThatWouldShareOneFile) {
    // The first three pairs meet in one file because "/" becomes "_", because only the part after
    // the last backslash counts, and because case is ignored. The others have the same name,
    // within one group or across a group and its sub-group.
    const struct {
        QString First, Second;
        bool Tracks;
        QString SecondGroup = "Trips", Named = "";
    } cases[] = {{"Ride 5/6", "Ride 5_6", false},
                 {"Day\\1", "1", false},
                 {"Walk", "walk", true},
                 {"Climb", "Climb", false, "Trips\\Old", "\"Trips\\Climb\" and \"Trips\\Old\\Climb\""},
                 {"Walk", "Walk", true, "Trips\\Old", "\"Trips\\Walk\" and \"Trips\\Old\\Walk\""},
                 {"Climb", "Climb", false, "Trips"}};
    for (const auto& c : cases) {
        TPathAwayExchange exchange;
        TExchangeData data;
        // This waypoint could be sent without trouble, so the empty folder at the end shows that
        // the names are checked before anything is written.
        data.Waypoints = {Waypoint("Hut", "Trips")};
        if (c.Tracks) {
            data.Tracks = {{.Name = c.First, .Folder = "Trips"}, {.Name = c.Second, .Folder = c.SecondGroup}};
        } else {
            data.Routes = {{.Name = c.First, .Folder = "Trips"}, {.Name = c.Second, .Folder = c.SecondGroup}};
        }
        try {
            exchange.WriteDevice(data);
            // Reached only when WriteDevice did not throw.
            ADD_FAILURE() << "sent " << qPrintable(c.SecondGroup + '\\' + c.Second);
        } catch (const EPathaway& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr(c.Named.toStdString()));
        }
        EXPECT_TRUE(QDir(device + "/Trips").isEmpty()) << "nothing is sent";
    }
    TPathAwayExchange exchange;
    TExchangeData data;
    data.Routes = {{.Name = "Climb", .Folder = "Main"}, {.Name = "Climb", .Folder = "Trips"}};
    exchange.WriteDevice(data);
    EXPECT_TRUE(QFile::exists(device + "/Main/Climb.PWRTE"));
    EXPECT_TRUE(QFile::exists(device + "/Trips/Climb.PWRTE"));
}

TEST_F(PathAway, ReportsAFailedTransfer) {
    TPathAwayExchange exchange;
    TExchangeData data;
    data.Waypoints = {Waypoint("Hut", "Main")};
    // The component looks for files of these names: the first makes the transfer fail, the second
    // the listing of folders.
    WriteHomeFile("pathaway/.fail", "");
    EXPECT_THROW(exchange.WriteDevice(data), EPathaway);
    WriteHomeFile("pathaway/.no-folders", "");
    EXPECT_THROW(exchange.ReadDevice(), EPathaway);
}

TEST_F(PathAway, ChecksThatPathAwayIsReady) {
    EXPECT_TRUE(IsPathAwayAvailable());
    EXPECT_TRUE(CheckPathAwayOnDevice(false));
    WriteHomeFile("pathaway/.status", "3");
    EXPECT_FALSE(CheckPathAwayOnDevice(false));
}

// The calibration is found beside the bitmap under the same base name, with the extension JPR. Its
// text turns up in the file sent, which shows that it went through the conversion; without it the
// map is refused.
TEST_F(PathAway, ConvertsAMapAndSendsItToTheChosenFolder) {
    const QString bitmap = WriteHomeFile("export/Lake.bmp", "BM picture");
    WriteHomeFile("export/Lake.JPR", "calibration");
    std::vector<std::pair<int, int>> steps;
    SendPathAwayMap(bitmap, "Trips", [&](int position, int maximum) { steps.emplace_back(position, maximum); });
    EXPECT_EQ(ReadWholeFile(device + "/Trips/Lake.PRC"), "PRC\ncalibration");
    // Two steps of two are reported, counted from 1.
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
    QFile::remove(HomePath("export/Lake.JPR"));
    EXPECT_THROW(SendPathAwayMap(bitmap, "Trips", {}), EPathaway) << "nothing to calibrate it";
    // Outer spaces are trimmed, and the dot, colon and quotes each become an underscore, while the
    // inner space stays.
    EXPECT_EQ(CleanPathAwayMapName(" Lake.Bled: \"north\" "), "Lake_Bled_ _north_");
}

}  // namespace
