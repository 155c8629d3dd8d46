/*
 * Checks the waypoint library end to end: the stored record, the drag formats, naming and lookup,
 * the file on disk, icons, proximity alarms and photo import. The tests compare results with bytes
 * written by hand through ByteWriter or encoded from a second library, so both reading and writing
 * are held to exact layouts. The store tests go through load, change, save and move, since what a
 * save may touch depends on how the last load or move ended. Disk faults are played out with
 * TFullDisk inside a block, with truncated files, and with a plain file standing where a folder
 * should be. Library contents are mostly compared as full paths, which shows folder, name and
 * order at once.
 */
#include "libraries/waypoints/waypoint_library.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMimeData>

#include <csignal>
#include <set>
#include <thread>

#include "core/geo/great_circle.h"
#include "core/objects/base_route.h"
#include "core/profile/program_folders.h"
#include "libraries/waypoints/dragged_points.h"
#include "libraries/waypoints/photos/photo_import.h"
#include "libraries/waypoints/proximity_watch.h"
#include "libraries/waypoints/waypoint_file.h"
#include "libraries/waypoints/waypoint_icons.h"
#include "libraries/waypoints/waypoint_markers.h"
#include "mapview/map_view.h"
#include "mapview/objects/map_icon.h"
#include "mapview/objects/map_object.h"
#include "platform/byte_stream.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "support/mapview/test_maps.h"
#include "support/test_support.h"

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

namespace {

// The length 11 takes in the literal's closing zero byte after its ten characters. Without the
// explicit length QByteArray would stop before that zero and the damaged files built from this
// would fail at the header instead of further on.
const QByteArray Magic("C3WPT--.--", 11);

// The paths come in the order AllItems gives, and the tests that use ElementsAre on them depend on
// that order.
QStringList Paths(const TWaypointLibrary& library) {
    QStringList paths;
    for (const TCvnWP* waypoint : library.AllItems()) paths << library.PathOf(waypoint);
    return paths;
}

// A record is its body behind a 32-bit byte count that does not count itself, so a body of 100
// bytes gives 104 bytes.
QByteArray Record(const QByteArray& body) {
    return ByteWriter().U32(body.size()).Bytes(body).Data();
}

}  // namespace

TEST(Waypoint, TheRecordHasItsStoredLayout) {
    // The body is spelled out field by field instead of being made with SaveToString, so a mistake
    // made the same way in reading and writing still shows.
    ByteWriter body;
    // In this layout the icon file is the fourth text and the font the fifth. The accented name
    // also checks that the text encoding survives the round trip.
    for (const char* text : {"Café", "c", "d", "Fish.BMP", "Arial,255,9,1"}) body.ZeroEndedText(text);
    // Position, altitude, proximity and time are doubles, followed by two integers, five single
    // bytes and the caption colour. The colour keeps red in its low byte, so 0x0000FF must come
    // back as Qt::red and not as blue.
    body.F64(47.5).F64(-8.25).F64(410).F64(50).F64(45000.5).I32(7).I32(3).U8(1).U8(4).U8(1).U8(0).U8(1).U32(0x0000FF);
    // The 20 is the two 32-bit numbers, 8 bytes, plus the 12 bytes of links. A carriage return
    // closes every link, the last one too, so two links must come out and no empty third.
    body.U32(8 + 12).U32(1).Bytes("a.jpg\rb.wav\r");
    TCvnWP waypoint;
    waypoint.LoadFromString(Record(body.Data()));
    EXPECT_EQ(waypoint.Location(), (TLatLong{47.5, -8.25}));
    EXPECT_EQ(std::tuple(waypoint.Altitude, waypoint.Proximity(), waypoint.Time), std::tuple(410, 50, 45000.5));
    EXPECT_TRUE(waypoint.Hidden() && !waypoint.Locked() && waypoint.CaptionColor == Qt::red);
    EXPECT_THAT(waypoint.Links(), ElementsAre("a.jpg", "b.wav"));
    // Saving must give back the same bytes, which also covers the fields that have no check of
    // their own above.
    EXPECT_EQ(waypoint.SaveToString(), Record(body.Data()));
    // The length in front still promises the whole body while one byte is missing, so the load has
    // to compare the two and throw rather than read short.
    EXPECT_THROW(waypoint.LoadFromString(Record(body.Data()).chopped(1)), EBadData);

    // The older layout has one more text before the icon, which makes the icon fifth and the font
    // sixth, and here the record stops after the position. The object still holds the values of
    // the first load, so the load must reset what the record lacks: altitude goes from 410 to
    // unknown and the lock from off to on.
    ByteWriter old;
    for (const char* text : {"Old", "", "", "", "Camp.BMP", "Arial,0,8,0"}) old.ZeroEndedText(text);
    waypoint.LoadFromString(Record(old.F64(1).F64(2).Data()));
    EXPECT_EQ(waypoint.IconFile(), "Camp.BMP");
    EXPECT_EQ(waypoint.Location(), (TLatLong{1, 2}));
    EXPECT_TRUE(waypoint.Locked() && !IsKnownValue(waypoint.Altitude));

    // That older layout without an icon, and today's without an icon or a font: the block is found either way.
    const auto block = [](ByteWriter& out) {
        out.F64(10).F64(20).F64(5).F64(0).F64(45000).I32(0).I32(0).U8(2).U8(1).U8(1).U8(1).U8(0).U32(0);
    };
    // With the icon empty, the texts alone hardly tell the layouts apart: the older one has five
    // texts and a font, today's has five texts with the last two empty. The doubles 10 and 20 are
    // mostly zero bytes, which can pass for further empty texts, so a reader that miscounts gets a
    // wrong position or altitude.
    for (const bool older : {true, false}) {
        ByteWriter record;
        for (const char* text : {"Bare", "", "", "", ""}) record.ZeroEndedText(text);
        if (older) record.ZeroEndedText("Arial,0,8,0");
        block(record);
        TCvnWP bare;
        bare.LoadFromString(Record(record.Data()));
        EXPECT_EQ(bare.Location(), (TLatLong{10, 20})) << older;
        EXPECT_EQ(bare.Altitude, 5) << older;
    }
}

TEST(DraggedWaypoints, ADragCutShortGivesTheWholeItemsBeforeTheCut) {
    // The third mark has latitude 91, outside the range of -90 to 90, and stands in the middle so
    // that dropping it must not disturb the reading of the mark after it.
    const std::vector<TDraggedWaypoint> marks = {
        {.Name = "Buoy", .Location = {50, 8}, .Altitude = 3, .Comment = "red", .Description = "east", .Time = 45000},
        {.Name = "Rock", .Location = {-33.5, 151.25}},
        {.Name = "Off the earth", .Location = {91, 0}},
        {.Name = "Pier", .Location = {0, -179.5}, .Time = 45001.5},
    };
    // The last route has no points. It must still arrive as a route, and it makes the end of the
    // route data a name with an empty list.
    const std::vector<TDraggedRoute> trips = {{"Out", {marks[0], marks[1]}}, {"Back", {marks[3]}}, {"Empty", {}}};
    const auto names = [](const auto& items) {
        QStringList list;
        for (const auto& item : items) list << item.Name;
        return list;
    };
    QMimeData whole;
    SetDraggedWaypoints(whole, marks);
    SetDraggedRoutes(whole, trips);
    // The raw bytes of both formats are taken out so that the loop below can cut them at every
    // length.
    const QByteArray waypointBytes = whole.data("application/x-corvane-waypoints");
    const QByteArray routeBytes = whole.data("application/x-corvane-routes");

    std::vector<TDraggedWaypoint> read = DraggedWaypoints(whole);
    ASSERT_EQ(names(read), QStringList({"Buoy", "Rock", "Pier"})) << "a place off the earth is left out";
    EXPECT_EQ(read[0].Comment, "red");
    EXPECT_EQ(read[0].Description, "east");
    EXPECT_EQ(read[0].Altitude, 3);
    EXPECT_EQ(read[2].Time, 45001.5);
    const std::vector<TDraggedRoute> routes = DraggedRoutes(whole);
    ASSERT_EQ(names(routes), QStringList({"Out", "Back", "Empty"}));
    EXPECT_EQ(names(routes[0].Points), QStringList({"Buoy", "Rock"}));
    EXPECT_EQ(names(routes[1].Points), QStringList({"Pier"}));

    // The counts of the cut before are kept because one more byte may complete an item but must
    // never lose one that was already readable.
    std::size_t lastWaypoints = 0;
    std::size_t lastRoutes = 0;
    // Both formats are cut at the same length in one loop that runs to the longer of the two. Past
    // its end left() returns the shorter one whole, which is why the checks for fewer than three
    // items apply only while the cut lies inside that format's own bytes.
    for (qsizetype cut = 0; cut < std::max(waypointBytes.size(), routeBytes.size()); ++cut) {
        QMimeData data;
        data.setData("application/x-corvane-waypoints", waypointBytes.left(cut));
        data.setData("application/x-corvane-routes", routeBytes.left(cut));
        read = DraggedWaypoints(data);
        const std::vector<TDraggedRoute> cutRoutes = DraggedRoutes(data);
        ASSERT_GE(read.size(), lastWaypoints) << cut;
        ASSERT_GE(cutRoutes.size(), lastRoutes) << cut;
        lastWaypoints = read.size();
        lastRoutes = cutRoutes.size();
        // What is read must be the leading part of the whole list, so a half-read waypoint may not
        // appear as an extra or garbled item.
        EXPECT_EQ(names(read), names(DraggedWaypoints(whole)).mid(0, qsizetype(read.size()))) << cut;
        if (cut < waypointBytes.size()) {
            EXPECT_LT(read.size(), 3u) << cut;
        }
        // A route cut in the middle of its points has to be left out altogether. Handing it over
        // with fewer points would look like a complete but different route.
        for (std::size_t i = 0; i < cutRoutes.size(); ++i) {
            EXPECT_EQ(cutRoutes[i].Name, routes[i].Name) << cut;
            EXPECT_EQ(names(cutRoutes[i].Points), names(routes[i].Points)) << cut << " " << i;
        }
        if (cut < routeBytes.size()) {
            EXPECT_LT(cutRoutes.size(), 3u) << cut;
        }
    }
}

TEST(WaypointLibrary, NamesNewWaypoints) {
    TWaypointLibrary library;
    // Names are made unique without regard to case: the first Camp keeps its name, camp counts as
    // a second one, and the third gets the suffix (002).
    for (const char* name : {"00007", "12", "Camp", "camp", "Camp"}) library.AddWaypoint(nullptr, name, {});
    EXPECT_EQ(Paths(library).last(), R"(\Waypoints\Camp (002))");
    // The new name is the highest number in use plus one, padded to five digits: 00007 and 12 give
    // 00013, and Camp plays no part. Longitude 190 is brought into range as 190 - 360 = -170.
    TCvnWP& numbered = library.AddWaypointAt({1, 190});
    EXPECT_EQ(numbered.Name(), "00013");
    EXPECT_EQ(numbered.Location().Longitude, -170);
    numbered.SetName("40");
    // The waypoint is deleted at once, and the next one is 00041 again. Numbers follow the
    // waypoints that exist, here the one renamed to 40, and not a counter that only goes up.
    library.DeleteWaypoint(library.AddWaypointAt({}));
    EXPECT_EQ(library.AddWaypointAt({}).Name(), "00041");
    // Route and man-overboard waypoints are numbered within their own folders, so the second route
    // waypoint is R0002 and the first MOB one is 00001 although 00041 exists elsewhere.
    library.AddRouteWaypoint({});
    EXPECT_EQ(library.PathOf(&library.AddRouteWaypoint({})), R"(\Waypoints\Routes\R0002)");
    EXPECT_EQ(library.PathOf(&library.AddMobWaypoint({})), R"(\Waypoints\MOB\00001)");
}

// A height belongs to its place: a waypoint dropped elsewhere on the map takes the height there when it had none or
// had the height of its old place; a height that someone gave it stays.
TEST(WaypointMarkers, ADroppedWaypointTakesTheHeightOfItsNewPlaceUnlessItsOwnWasGiven) {
    constexpr double Shore = 29.7209279997014;
    constexpr double Summit = 608.2604;
    TMapKinds kinds;
    AddTestKinds(kinds);
    TCvnMap view{kinds};
    view.OpenFile(TTestMap::Path);
    TWaypointLibrary library;
    // The heights form three bands by latitude: Shore up to 43.6, Summit from there to 44, and
    // unknown above that. Every case starts at 43.5, in the Shore band, so a waypoint given Shore
    // has exactly the height of its place.
    library.QueryElevation = [](const TLatLong& position) {
        if (position.Latitude > 44) return UnknownAltitude;
        return position.Latitude > 43.6 ? Summit : Shore;
    };
    const TWaypointMarkers markers(library, view);
    // In the first row the altitude equals the height at 43.5, so the drop at 43.75 changes it to
    // Summit. In the third, 612 differs from Shore and stays. In the last the old height must go
    // even though nothing replaces it, since keeping it would pass off the old place's height as
    // the new one's.
    const struct {
        const char* Had;
        double Altitude;
        TLatLong DroppedAt;
        double Expected;
    } cases[] = {
        {"the height of its place", Shore, {43.75, 7.4}, Summit},
        {"no height", UnknownAltitude, {43.75, 7.4}, Summit},
        {"a height given", 612, {43.75, 7.4}, 612},
        {"the height of its place, dropped where none is known", Shore, {44.5, 7.4}, UnknownAltitude},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Had);
        TCvnWP& waypoint = library.AddWaypoint(nullptr, "Camp", {43.5, 7.4}, row.Altitude);
        TCvnMapObject& marker = *markers.MapObjectOf(waypoint);
        // Setting the position moves the marker, and OnDragged then carries the move over to the
        // waypoint, so the two calls must come in this order.
        marker.SetPosition(row.DroppedAt);
        marker.OnDragged();
        EXPECT_EQ(waypoint.Location(), row.DroppedAt);
        EXPECT_DOUBLE_EQ(waypoint.Altitude, row.Expected);
        // Deleting the waypoint lets the next row start with an empty library and a fresh marker
        // under the same name.
        library.DeleteWaypoint(waypoint);
    }
}

TEST(WaypointLibrary, FindsAndCollects) {
    TWaypointLibrary library;
    TCvnWP& east = library.AddWaypoint(nullptr, "East", {0, 179});
    TCvnWP& west = library.AddWaypoint(&library.FolderOfPath(R"(\Waypoints\Far)"), "West", {0, -179});
    // The rectangle runs from longitude 170 eastwards to -170, across the date line. Comparing
    // longitudes as plain numbers would find nothing, because 170 is larger than -170.
    EXPECT_THAT(library.CollectWaypointsInRect({1, 170, -1, -170}), ElementsAre(&east, &west));
    east.SetHidden(true);
    EXPECT_THAT(library.CollectWaypointsInRect({1, 170, -1, -170}), ElementsAre(&west));
    // From -179.5 West is half a degree away and East one and a half across the date line. Asking
    // by name finds East in any case of letters and although it is hidden, unlike the collecting
    // by rectangle.
    EXPECT_EQ(library.FindNearestWaypoint({0, -179.5})->Waypoint, &west);
    EXPECT_EQ(library.FindNearestWaypoint({0, -179.5}, "EAST")->Waypoint, &east);
    EXPECT_FALSE(library.FindWaypointByNamePrefixNear("we", {0, -179}, 10, false));
    EXPECT_TRUE(library.FindWaypointByNamePrefixNear("we", {0, -179}, 10, true));
    // The argument is a copy, so a match has to come from the contents and not from the address.
    EXPECT_FALSE(library.ContainsWaypoint(TCvnWP(west), nullptr, false));
    EXPECT_TRUE(library.ContainsWaypoint(TCvnWP(west), nullptr, true));
    // A route record equal to a waypoint already in the library links to that very waypoint, so
    // opening a route does not multiply waypoints.
    EXPECT_EQ(&library.LinkRouteWaypoint("Trip", west.SaveToString()), &west);

    TCvnWP moved(west);
    // A record at another place needs a waypoint of its own, but only once. The latitudes 1 and 2
    // add two waypoints and their repeats find those again, which with East and West makes the
    // count of 4 below.
    for (const double latitude : {1, 2, 1, 2}) {
        moved.SetLocation({latitude, 0});
        EXPECT_EQ(library.LinkRouteWaypoint("Trip", moved.SaveToString()).Location().Latitude, latitude);
    }
    EXPECT_EQ(library.ItemCount(), 4);
}

TEST(WaypointFile, ReadsRelativeFoldersOnceAndRefusesDamage) {
    TWaypointLibrary source;
    source.AddWaypoint(nullptr, "Ωμέγα", {1, 1});
    source.AddWaypoint(&source.FolderOfPath(R"(\Waypoints\Sub)"), "B", {2, 2});
    // With "." as the base the folders are written relative to the main folder, so the file can be
    // opened below any current folder.
    const QByteArray bytes = EncodeWaypointFile(FolderBlocks(source.MainFolder(), "."));

    TWaypointLibrary library;
    library.SetCurrentFolder(library.FolderOfPath(R"(\Waypoints\Trip)"));
    library.AddWaypoint(nullptr, "Ωμέγα", {5, 5});
    // The first pass adds the incoming waypoint as (001), because the one of the same name lies at
    // another place. The second pass must recognise both waypoints and add nothing. Sub appears
    // below Trip, the current folder, and not below Waypoints.
    for (int pass = 0; pass < 2; ++pass) OpenWaypointFile(library, WriteHomeFile("a.wpt", bytes));
    EXPECT_THAT(Paths(library),
                ElementsAre(R"(\Waypoints\Trip\Ωμέγα)", R"(\Waypoints\Trip\Ωμέγα (001))", R"(\Waypoints\Trip\Sub\B)"));

    // The rows fail at successive stages: a wrong first byte, a folder name without its closing
    // zero, a last record one byte short, and a file that ends straight after its numbers. Each
    // has its own message.
    const std::pair<QByteArray, const char*> damaged[] = {
        {"X" + bytes.mid(1), "File Header"},
        {Magic + "\\Way", "Premature end"},
        {bytes.chopped(1), "Short read"},
        {Magic + ByteWriter().ZeroEndedText(".").U32(1).U32(3).Data(), "Invalid waypoint file"}};
    for (const auto& [contents, message] : damaged) {
        const QString path = WriteHomeFile("bad.wpt", contents);
        EXPECT_THAT([&] { OpenWaypointFile(library, path); }, ThrowsMessage<ECorvane>(HasSubstr(message)));
    }
}

TEST(WaypointStore, LosesNothingToAFullDiskOrADamagedFile) {
    const QString file = HomePath("CURRENT.WPT");
    TWaypointLibrary library;
    TWaypointStore store(library, file);
    // A save before the first load creates no file.
    store.Save();
    EXPECT_FALSE(QFile::exists(file));
    store.Load();
    for (const char* name : {"A", "B"}) library.AddWaypoint(nullptr, name, {1, 1});
    store.Save();
    const QByteArray saved = ReadWholeFile(file);
    library.AddWaypointAt({});
    {
        // The disk has room for exactly as many bytes as the last save took. The added waypoint
        // makes the new file longer, so the write fails near its end, the point where writing in
        // place would already have destroyed the old file.
        const TFullDisk full(saved.size());
        EXPECT_THAT([&] { store.Save(); }, ThrowsMessage<EFileError>(HasSubstr("could not be saved")));
    }
    EXPECT_EQ(ReadWholeFile(file), saved);

    // Five bytes less cuts into the last record, B, and leaves A whole.
    const QByteArray cut = saved.chopped(5);
    SaveFile(file, cut);
    library.ClearLibrary();
    {
        const TFullDisk full;
        // The damaged file cannot be set aside while the disk is full, so the load must throw and
        // the store must remember that this file may not be written.
        EXPECT_THAT([&] { store.Load(); }, ThrowsMessage<ECorvane>(HasSubstr("will not be overwritten")));
    }
    // With room again, the save goes to a copy beside the file and still throws, so that the user
    // learns where the waypoints went.
    EXPECT_THAT([&] { store.Save(); }, ThrowsMessage<EFileError>(HasSubstr("Copy of CURRENT.WPT")));
    EXPECT_EQ(ReadWholeFile(file), cut);
    EXPECT_EQ(ReadWholeFile(HomePath("Copy of CURRENT.WPT")), EncodeWaypointFile(library));

    // This load can set the damaged file aside under another name. It throws to report that, but
    // has taken over the readable A, and the save that follows may use the normal name again.
    EXPECT_THAT([&] { store.Load(); }, ThrowsMessage<ECorvane>(HasSubstr("was kept as")));
    store.Save();
    EXPECT_THAT(Paths(library), ElementsAre(R"(\Waypoints\A)"));
    EXPECT_EQ(ReadWholeFile(HomePath("CURRENT (unreadable 1).WPT")), cut);
}

TEST(WaypointStore, ACopyThatAnEarlierRunLeftIsNeverWrittenOver) {
    const QString file = HomePath("CURRENT.WPT");
    const QByteArray earlier = "the only good copy of last week's waypoints";
    // The plain name and number 2 are both taken, so the store has to try 3. The contents are no
    // waypoint file at all, which shows that a name counts as taken whatever the file holds.
    WriteHomeFile("Copy of CURRENT.WPT", earlier);
    WriteHomeFile("Copy of CURRENT (2).WPT", earlier);
    const QByteArray cut = "X";
    SaveFile(file, cut);
    TWaypointLibrary library;
    TWaypointStore store(library, file);
    {
        // The failed load under a full disk puts the store into the state in which saves go to a
        // copy.
        const TFullDisk full;
        EXPECT_THROW(store.Load(), ECorvane);
    }
    library.AddWaypoint(nullptr, "A", {1, 1});
    EXPECT_THAT([&] { store.Save(); }, ThrowsMessage<EFileError>(HasSubstr("Copy of CURRENT (3).WPT")));
    const QString copy = HomePath("Copy of CURRENT (3).WPT");
    EXPECT_EQ(ReadWholeFile(copy), EncodeWaypointFile(library));
    // A second save of the same run writes over its own copy, not a fourth.
    library.AddWaypoint(nullptr, "B", {2, 2});
    EXPECT_THAT([&] { store.Save(); }, ThrowsMessage<EFileError>(HasSubstr("Copy of CURRENT (3).WPT")));
    EXPECT_EQ(ReadWholeFile(copy), EncodeWaypointFile(library));
    EXPECT_FALSE(QFile::exists(HomePath("Copy of CURRENT (4).WPT")));
    EXPECT_EQ(ReadWholeFile(HomePath("Copy of CURRENT.WPT")), earlier);
    EXPECT_EQ(ReadWholeFile(HomePath("Copy of CURRENT (2).WPT")), earlier);
    EXPECT_EQ(ReadWholeFile(file), cut);
}

TEST(WaypointStore, ASaveOfWhatTheFileHoldsAlreadyLeavesTheFileAlone) {
    const QString file = HomePath("CURRENT.WPT");
    TWaypointLibrary source;
    source.AddWaypoint(&source.FolderOfPath(R"(\Waypoints\Trip)"), "A", {1, 1});
    SaveFile(file, EncodeWaypointFile(source));
    const QDateTime lastWeek = QDateTime::currentDateTimeUtc().addDays(-7);
    // The file is opened for reading and writing because setFileTime needs an open file and this
    // mode does not empty it. The result is handed back so that a time that could not be set stops
    // the test, instead of making the later comparisons meaningless.
    const auto setAge = [&] {
        QFile opened(file);
        return opened.open(QIODevice::ReadWrite) && opened.setFileTime(lastWeek, QFileDevice::FileModificationTime);
    };
    ASSERT_TRUE(setAge());

    TWaypointLibrary library;
    TWaypointStore store(library, file);
    store.Load();
    // The load leaves nothing to write, so a changed time here would mean that the same bytes were
    // written again.
    store.Save();
    EXPECT_EQ(QFileInfo(file).lastModified(), lastWeek);

    // A change is written, and so are other bytes that another program left in the file.
    for (const auto& change :
         std::initializer_list<std::function<void()>>{[&] {
                                                          library.AllItems().front()->SetLocation({2, 2});
                                                      },
                                                      [&] { SaveFile(file, "other bytes"); }}) {
        // The time is set back after the change, since SaveFile itself gives the file a new time.
        // In the second case the library has not changed since its last save, so the store has to
        // look at the bytes in the file and not just at its own changes.
        change();
        ASSERT_TRUE(setAge());
        store.Save();
        EXPECT_NE(QFileInfo(file).lastModified(), lastWeek);
        EXPECT_EQ(ReadWholeFile(file), EncodeWaypointFile(library));
    }
}

// One data folder a vessel: choosing the other folder gives its library, and choosing the first again gives that back.
TEST(WaypointStore, AMoveToAFolderThatHoldsALibrarySwitchesToItAndWritesNeitherFile) {
    const QString file = HomePath("CURRENT.WPT");
    TWaypointLibrary library;
    TWaypointStore store(library, file);
    store.Load();
    library.AddWaypoint(nullptr, "A", {1, 1});
    library.AddWaypoint(&library.FolderOfPath(R"(\Waypoints\Trip)"), "T", {1, 2});
    // Asking for the path creates the folder, outside Waypoints and without any waypoint in it. It
    // is there to show that empty folders and other top-level folders are saved, cleared and
    // restored too.
    library.FolderOfPath(R"(\Harbours\North)");
    TWaypointLibrary other;
    other.AddWaypoint(nullptr, "B", {2, 2});
    const QByteArray others = EncodeWaypointFile(other);
    WriteHomeFile("boat/CURRENT.WPT", others);
    WriteHomeFile("dinghy/CURRENT.WPT", others.chopped(5));

    // The target is damaged, so the move must fail before it touches anything: both waypoints
    // stay, and neither the target nor the old file is written.
    EXPECT_THAT([&] { store.MoveTo(HomePath("dinghy/CURRENT.WPT")); }, ThrowsMessage<ECorvane>(HasSubstr("dinghy")));
    EXPECT_EQ(library.ItemCount(), 2u);
    EXPECT_EQ(ReadWholeFile(HomePath("dinghy/CURRENT.WPT")), others.chopped(5));
    EXPECT_FALSE(QFile::exists(file)) << "nothing was saved for a move that did not happen";

    // The changes not saved yet go to the old file, which is then left alone.
    const TWaypointStore::TMoveReport report = store.MoveTo(HomePath("boat/CURRENT.WPT"));
    EXPECT_TRUE(report.Kept.isEmpty());
    EXPECT_TRUE(report.OldNotSaved.isEmpty());
    EXPECT_THAT(Paths(library), ElementsAre(R"(\Waypoints\B)"));
    EXPECT_EQ(library.FindFolder(R"(\Harbours)"), nullptr) << "a top-level folder of the old file stayed";
    EXPECT_EQ(library.CurrentFolder(), &library.MainFolder());
    // The file did not exist before the move, so reading it here shows that the move saved the old
    // library first. The bytes are kept to prove that later moves and saves leave this file alone.
    const QByteArray first = ReadWholeFile(file);
    EXPECT_EQ(ReadWholeFile(HomePath("boat/CURRENT.WPT")), others);
    EXPECT_THAT(QDir(HomePath("boat")).entryList(QDir::Files), ElementsAre("CURRENT.WPT"));
    // A save straight after the switch must write the same bytes, which it would not if anything
    // of the old library had stayed behind.
    store.Save();
    EXPECT_EQ(ReadWholeFile(HomePath("boat/CURRENT.WPT")), others);

    store.MoveTo(file);
    EXPECT_THAT(Paths(library), ElementsAre(R"(\Waypoints\A)", R"(\Waypoints\Trip\T)"));
    EXPECT_NE(library.FindFolder(R"(\Harbours\North)"), nullptr);
    EXPECT_EQ(ReadWholeFile(file), first);
    EXPECT_EQ(ReadWholeFile(HomePath("boat/CURRENT.WPT")), others);

    // Later saves go to the file switched to, and to no other.
    store.MoveTo(HomePath("boat/CURRENT.WPT"));
    library.AddWaypoint(nullptr, "C", {3, 3});
    store.Save();
    EXPECT_EQ(ReadWholeFile(HomePath("boat/CURRENT.WPT")), EncodeWaypointFile(library));
    EXPECT_EQ(ReadWholeFile(file), first);

    // A folder without a file takes the library; the old file stays.
    const QByteArray boat = EncodeWaypointFile(library);
    // The folder tender does not exist yet, so the move creates it along with the file.
    EXPECT_TRUE(store.MoveTo(HomePath("tender/CURRENT.WPT")).Kept.isEmpty());
    EXPECT_THAT(Paths(library), ElementsAre(R"(\Waypoints\B)", R"(\Waypoints\C)"));
    EXPECT_EQ(ReadWholeFile(HomePath("tender/CURRENT.WPT")), boat);
    EXPECT_EQ(ReadWholeFile(HomePath("boat/CURRENT.WPT")), boat);

    // A move whose new file cannot be written leaves the library with the file it had.
    {
        const TFullDisk full;
        EXPECT_THROW(store.MoveTo(HomePath("dinghy/new/CURRENT.WPT")), EFileError);
    }
    // The waypoint added after the failed move must reach the tender file, which shows that the
    // store did not take on the new path before the write had succeeded.
    library.AddWaypoint(nullptr, "D", {4, 4});
    store.Save();
    EXPECT_EQ(ReadWholeFile(HomePath("tender/CURRENT.WPT")), EncodeWaypointFile(library));
}

// The routes keep their points where the waypoints of the old library were; none is left on a waypoint that went.
TEST(WaypointStore, ASwitchKeepsTheHandheldsWaypointsAndTakesNoneOfAnotherHandhelds) {
    const QString file = HomePath("CURRENT.WPT");
    TWaypointLibrary library;
    TWaypointStore store(library, file);
    store.Load();
    library.AddWaypoint(&library.FolderOfPath(R"(\Palm)"), "Mine", {1, 1});
    TWaypointLibrary other;
    other.AddWaypoint(nullptr, "B", {2, 2});
    other.AddWaypoint(&other.FolderOfPath(R"(\Palm)"), "Theirs", {2, 3});
    WriteHomeFile("boat/CURRENT.WPT", EncodeWaypointFile(other));
    // The switch replaces the folders of the old library except \Palm, which keeps Mine, and it
    // leaves out the \Palm folder of the new file with Theirs.
    store.MoveTo(HomePath("boat/CURRENT.WPT"));
    // The handheld's folder mirrors the handheld, so what would come into it would be sent to the handheld.
    EXPECT_THAT(Paths(library), testing::UnorderedElementsAre(R"(\Waypoints\B)", R"(\Palm\Mine)"));
}

TEST(WaypointStore, ASwitchLeavesNoRoutePointOnAWaypointOfTheOldLibrary) {
    const QString file = HomePath("CURRENT.WPT");
    TWaypointLibrary library;
    TWaypointStore store(library, file);
    store.Load();
    TCvnWP& buoy = library.AddWaypoint(nullptr, "Buoy", {1, 1});
    TCvnBaseRoute route;
    // The point refers to the library's own waypoint, which the move below deletes. The point must
    // then let go of it and carry on with its own name and position, or it would refer to a
    // waypoint that no longer exists.
    route.AddWaypoint(buoy);
    TWaypointLibrary other;
    other.AddWaypoint(nullptr, "Pier", {2, 2});
    WriteHomeFile("boat/CURRENT.WPT", EncodeWaypointFile(other));

    store.MoveTo(HomePath("boat/CURRENT.WPT"));
    EXPECT_THAT(Paths(library), ElementsAre(R"(\Waypoints\Pier)"));
    ASSERT_EQ(route.Count(), 1);
    EXPECT_EQ(route.GetPoint(0).Waypoint(), nullptr);
    EXPECT_EQ(route.GetPoint(0).DisplayName(), "Buoy");
    EXPECT_EQ(route.GetPoint(0).Location(), TLatLong(1, 1));
}

TEST(WaypointStore, AMoveFromAFolderThatCannotBeWrittenJoinsTheLibraryThereOrChangesNothing) {
    const QString card = HomePath("card");
    TWaypointLibrary library;
    TWaypointStore store(library, card + "/CURRENT.WPT");
    store.Load();
    library.AddWaypoint(nullptr, "A", {1, 1});
    store.Save();
    ASSERT_TRUE(QDir().rename(card, card + " pulled"));
    // A missing folder would simply be created by a save. A plain file under the folder's name
    // makes every write below it fail.
    SaveFile(card, "not a folder");
    TWaypointLibrary other;
    other.AddWaypoint(nullptr, "B", {2, 2});
    const QByteArray others = EncodeWaypointFile(other);
    WriteHomeFile("yacht/CURRENT.WPT", others);
    {
        // Room for the copy kept aside, none for the joined library.
        const TFullDisk full(others.size());
        // The kept copy of the other file fits exactly, while the joined library with two
        // waypoints does not. The move fails in its second half and has to undo the first: the
        // copy is removed, and B is taken out of the library again.
        EXPECT_THROW(store.MoveTo(HomePath("yacht/CURRENT.WPT")), ECorvane);
    }
    EXPECT_THAT(Paths(library), ElementsAre(R"(\Waypoints\A)"))
        << "the failed move brought the new file's waypoints in";
    EXPECT_THAT(QDir(HomePath("yacht")).entryList(QDir::Files), ElementsAre("CURRENT.WPT"));
    EXPECT_EQ(ReadWholeFile(HomePath("yacht/CURRENT.WPT")), others);

    // Nowhere else would the library be kept: it comes along, and the file that was there is kept aside.
    const TWaypointStore::TMoveReport report = store.MoveTo(HomePath("yacht/CURRENT.WPT"));
    EXPECT_THAT(report.OldNotSaved.toStdString(), HasSubstr("card"));
    EXPECT_EQ(report.Kept, HomePath("yacht/CURRENT.WPT.kept"));
    EXPECT_EQ(ReadWholeFile(report.Kept), others);
    EXPECT_THAT(Paths(library), ElementsAre(R"(\Waypoints\A)", R"(\Waypoints\B)"));
    EXPECT_EQ(ReadWholeFile(HomePath("yacht/CURRENT.WPT")), EncodeWaypointFile(library));
}

// A card that was pulled leaves the library nowhere to be saved but a new folder: the move takes everything there, and
// says that the old file is behind.
TEST(WaypointStore, AMoveFromAFolderThatCannotBeWrittenTakesEveryWaypointAndSaysTheOldFileIsBehind) {
    const QString card = HomePath("card");
    TWaypointLibrary library;
    TWaypointStore store(library, card + "/CURRENT.WPT");
    store.Load();
    library.AddWaypoint(nullptr, "A", {1, 1});
    store.Save();
    ASSERT_TRUE(QDir().rename(card, card + " pulled"));
    SaveFile(card, "not a folder");
    library.AddWaypoint(&library.FolderOfPath(R"(\Waypoints\Trip)"), "B", {2, 2});
    // This confirms that the old place really refuses writes, so that B exists only in memory when
    // the move begins.
    ASSERT_THROW(store.Save(), EFileError);

    const TWaypointStore::TMoveReport report = store.MoveTo(HomePath("disk/CURRENT.WPT"));
    EXPECT_THAT(report.OldNotSaved.toStdString(), HasSubstr("card"));
    EXPECT_TRUE(report.Kept.isEmpty());
    // A fresh library reads the new file, so the check covers what is on the disk and not what the
    // first library holds.
    TWaypointLibrary moved;
    OpenWaypointFile(moved, HomePath("disk/CURRENT.WPT"));
    EXPECT_THAT(Paths(moved), ElementsAre(R"(\Waypoints\A)", R"(\Waypoints\Trip\B)"));
    library.AddWaypoint(nullptr, "C", {3, 3});
    EXPECT_NO_THROW(store.Save()) << "the saves after the move still went to the old place";
    EXPECT_EQ(ReadWholeFile(HomePath("disk/CURRENT.WPT")), EncodeWaypointFile(library));
    EXPECT_EQ(ReadWholeFile(card), "not a folder");
}

TEST(WaypointStore, AKillDuringASaveLosesNothing) {
    const QString file = HomePath("CURRENT.WPT");
    TWaypointLibrary library;
    TWaypointStore store(library, file);
    store.Load();
    // Three thousand waypoints in two folders make a save long enough for a kill to land in the
    // middle of it.
    for (int index = 0; index < 3000; ++index) {
        library.AddWaypoint(&library.FolderOfPath(index % 2 ? R"(\Waypoints\Odd)" : R"(\Waypoints)"),
                            QString("P%1").arg(index), {1, 1});
    }
    store.Save();
    const QStringList saved = Paths(library);
    for (const auto delay : {1ms, 4ms, 15ms}) {
        const pid_t saver = fork();
        ASSERT_GE(saver, 0);
        // Only the child runs this loop, and it ends only with the kill, so the child never gets
        // to the checks below. The latitude changes sign each round, 2, -2, 2, because a save of
        // unchanged contents would write nothing.
        for (double latitude = 2; saver == 0; latitude = -latitude) {
            for (TCvnWP* waypoint : library.AllItems()) waypoint->SetLocation({latitude, 1});
            store.Save();
        }
        std::this_thread::sleep_for(delay);
        // The three delays aim at different moments of the saving. Waiting for the child
        // afterwards makes sure that it is gone before the file is read.
        kill(saver, SIGKILL);
        waitpid(saver, nullptr, 0);

        TWaypointLibrary next;
        TWaypointStore(next, file).Load();
        EXPECT_EQ(Paths(next), saved);
        // One whole save or another, never a mixture.
        std::set<double> latitudes;
        for (const TCvnWP* waypoint : next.AllItems()) latitudes.insert(waypoint->Location().Latitude);
        // The one latitude may be 1 from the save before the fork, or 2 or -2 from a child. Two
        // values at once would mean a file put together from two saves.
        EXPECT_EQ(latitudes.size(), 1u);
    }
}

TEST(WaypointIcons, ComeInStepsBesideTheUsersOwnAndReplacePicturesTakenBefore) {
    // A file of the user's under the name of a supplied icon is in place before the installer
    // runs.
    const QString mine = GetIconsFolder() + "MOB.BMP";
    SaveFile(mine, "mine");
    TCvnWP fish;
    fish.IconIndex = 4;
    TWaypointPictures pictures;
    // The picture is taken before the icon files exist, so the same object must later drop what it
    // remembered and read the new file.
    const QImage before = pictures.Of(fish);

    TWaypointIconInstaller installer;
    // The count starts at 1 because the last call of Step returns false and is not counted in the
    // loop. More than 1 means that at least one call left work for another, so the installing can
    // be spread out.
    int steps = 1;
    while (installer.Step()) ++steps;
    EXPECT_GT(steps, 1);
    EXPECT_TRUE(installer.HasWritten());
    EXPECT_EQ(ReadWholeFile(mine), "mine");
    EXPECT_TRUE(QFile::exists(GetIconsFolder() + "Garmin/IIPlus/00004.BMP"));
    // The earth viewer's marks of the position and of a waypoint are PNGs of the same drawings as the map's.
    for (const auto& [earth, map] : {std::pair{"GE/GE_GPS.png", "00000001.BMP"}, {"GE/GE_WP.png", "00000000.BMP"}}) {
        const QImage earthMark(GetIconsFolder() + earth, "PNG");
        ASSERT_FALSE(earthMark.isNull()) << earth;
        EXPECT_EQ(earthMark.size(), LoadIconDib(GetIconsFolder() + map).size()) << earth;
    }
    EXPECT_NE(pictures.Of(fish), before);
    // A new object has nothing remembered, so equality with it shows that the older one now gives
    // the installed picture.
    EXPECT_EQ(pictures.Of(fish), TWaypointPictures().Of(fish));

    // With the icons in place a second installer finishes on its first call and reports that it
    // wrote nothing.
    TWaypointIconInstaller again;
    EXPECT_FALSE(again.Step());
    EXPECT_FALSE(again.HasWritten());
}

TEST(ProximityWatch, AlarmsOnceOnTheWayIn) {
    TWaypointLibrary library;
    TProximityWatch watch(library);
    auto inserted = std::make_shared<TCvnWP>();
    // The distance is set before the waypoint enters the library, so the watch must notice it on
    // insertion and not only on a later change.
    inserted->SetProximity(100);
    TCvnWP& buoy = library.InsertWaypoint(inserted);
    std::vector<int> alarms;
    int metres = 0;
    QObject::connect(&watch, &TProximityWatch::OnAlarm, [&] { alarms.push_back(metres); });
    // The first two fixes are inside the 100 m from the start and raise nothing. 150 and 120 are
    // outside, 90 crosses inwards and alarms, and 60 and 95 are still inside.
    for (const int distance : {50, 80, 150, 120, 90, 60, 95}) {
        // The assignment within the argument records the distance before the check runs, so the
        // handler stores the one that raised the alarm. Going south from the waypoint leaves it
        // due north of the fix.
        watch.CheckProximityAlarms(GreatCircleDestination({}, metres = distance, 180));
    }
    EXPECT_THAT(alarms, ElementsAre(90));

    // The waypoint bears 0, so on course 350 it lies 10 degrees to the right and on course 330 it
    // lies 30. The eight sectors of 45 degrees are centred on the bow and numbered clockwise from
    // 1: 10 is within 22.5 and gives 1, 30 gives 2, 180 gives 5, and 300 on course 60 gives 8.
    for (const auto& [course, sector] : {std::pair(350, 1), {330, 2}, {180, 5}, {60, 8}}) {
        watch.CheckProximityAlarms(*watch.Fix(), course);
        EXPECT_EQ(watch.index(0, 0).data(TProximityWatch::SectorRole).toInt(), sector);
    }
    // The row must go as soon as the distance is cleared or the waypoint deleted, without waiting
    // for another fix. Otherwise the list would still show a waypoint that is gone.
    buoy.SetProximity(0);
    EXPECT_EQ(watch.rowCount(), 0);
    buoy.SetProximity(5);
    library.DeleteWaypoint(buoy);
    EXPECT_EQ(watch.rowCount(), 0);
}

TEST(Photos, BecomeWaypointsWithTheirOwnSoundsUnlessTheUserTakesOneNearby) {
    REQUIRE_SAMPLES();
    const QByteArray photo = ReadWholeFile(SamplePath("photo/lund.jpg"));
    TWaypointLibrary library;
    QStringList asked;
    bool answer = false;
    // The import calls this when a waypoint already lies near the photo. True makes a new waypoint
    // all the same, and false links the photo to the one nearby.
    const auto stillCreate = [&](const TCvnWP& nearest) {
        asked << nearest.Name();
        return answer;
    };
    EXPECT_FALSE(ImportPhotoOrSound(library, WriteHomeFile("cut.jpg", photo.left(60)), nullptr, stillCreate));
    // These checks apply only where the ImageIO component is absent. The appended text makes the
    // photo look as if it held sound, which cannot be taken out without the component.
    if (!TComponentLibrary::IsAvailable("ImageIO")) {
        const QString talk = WriteHomeFile("talk.jpg", photo + "WAVEfmt ");
        EXPECT_THAT([&] { ExtractSounds(talk); }, ThrowsMessage<ECorvane>("Cannot find Kodak support library"));
        EXPECT_EQ(CameraComponentProblem(), "Cannot find Kodak support library");
        EXPECT_THAT([&] { ImportPhotoOrSound(library, talk, nullptr, stillCreate); },
                    ThrowsMessage<ECorvane>("Cannot find Kodak support library"));
        // The import has to fail before it adds the waypoint, or a photo without its sounds would
        // be left in the library.
        EXPECT_EQ(library.ItemCount(), 0);
        // A file of the name that is no library for this system.
        AddComponentFolder(HomePath("broken"));
        WriteHomeFile("broken/libImageIO.so", "not a library");
        EXPECT_THAT([&] { ExtractSounds(talk); }, ThrowsMessage<ECorvane>("Cannot load Kodak support library"));
        EXPECT_EQ(CameraComponentProblem(), "Cannot load Kodak support library");
    }

    // The folder with the broken file stays registered, so the search must get past it to the
    // working component here.
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    // The library is still empty, so there is nothing nearby and no question is asked.
    ImportPhotoOrSound(library, WriteHomeFile("a.jpg", photo + "<sound><sound><sound>"), nullptr, stillCreate);
    EXPECT_TRUE(asked.isEmpty());
    ImportPhotoOrSound(library, WriteHomeFile("b.jpg", photo), nullptr, stillCreate);
    answer = true;
    ImportPhotoOrSound(library, WriteHomeFile("c.jpg", photo), nullptr, stillCreate);
    const std::vector<TCvnWP*> made = library.AllItems();
    // The three photos have one position: a makes the first waypoint, b is linked to it after the
    // answer false, and c gets its own after true. That is also why the same name is asked about
    // twice.
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(asked, QStringList({made[0]->Name(), made[0]->Name()}));
    EXPECT_NEAR(made[0]->Location().Latitude, 55.6981666666667, 1e-9);
    EXPECT_NEAR(made[0]->Location().Longitude, 13.1953888888889, 1e-9);
    // With several sounds the files are numbered from 0000. The second has no link here, yet the
    // third keeps the number 0002 and is not moved up.
    EXPECT_THAT(made[0]->Links(),
                ElementsAre(HomePath("a.jpg"), HomePath("a-0000.WAV"), HomePath("a-0002.WAV"), HomePath("b.jpg")));
    EXPECT_EQ(ReadWholeFile(HomePath("a-0002.WAV")), "ccc");
    EXPECT_THAT(made[1]->Links(), ElementsAre(HomePath("c.jpg")));
    EXPECT_EQ(made[1]->Location(), made[0]->Location());
}

TEST(Photos, ASoundTakesAFreeNameBesideThePhotoAndNeverWritesOverAFileThere) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    // The photo's one sound is "a"; the camera's own voice memo lies beside it, in whatever case.
    const QString photo = WriteHomeFile("DCIM/IMG_0001.JPG", "photo<sound>");
    struct TCase {
        QString Beside;
        QByteArray Held;
        QString Written;
    };
    const std::vector<TCase> cases = {
        {"IMG_0001.WAV", "memo", "IMG_0001 (2).WAV"},
        {"img_0001.wav", "memo", "IMG_0001 (2).WAV"},
        // The very sound from an earlier import is taken again, not copied.
        {"IMG_0001.WAV", "a", "IMG_0001.WAV"},
    };
    for (const TCase& test : cases) {
        // Files written by the row before would occupy names and change the result, so the folder
        // is built anew each time.
        QDir(HomePath("DCIM")).removeRecursively();
        WriteHomeFile("DCIM/IMG_0001.JPG", "photo<sound>");
        WriteHomeFile("DCIM/" + test.Beside, test.Held);
        SCOPED_TRACE((test.Beside + " holding " + test.Held).toStdString());
        EXPECT_EQ(ExtractSounds(photo), QStringList{HomePath("DCIM/" + test.Written)});
        // The file that lay there before must keep its contents in every row, including the one in
        // which it serves as the sound itself.
        EXPECT_EQ(ReadWholeFile(HomePath("DCIM/" + test.Beside)), test.Held);
        EXPECT_EQ(ReadWholeFile(HomePath("DCIM/" + test.Written)), "a");
        // QDir counts the entries . and .. as well, so the photo and one sound make 4 and a newly
        // written sound makes 5.
        EXPECT_EQ(QDir(HomePath("DCIM")).count(), test.Written == test.Beside ? 4u : 5u);
    }
}

TEST(Photos, TakeTheCameraTextWhenTheyHaveNoExifPosition) {
    const auto none = std::optional<TLatLong>();
    // The latitude has two digits of degrees and the longitude three, followed by minutes in
    // thousandths: S5530000 is 55 degrees 30.000 minutes south. Among the refused texts are 30
    // February, hour 24, a letter among the digits, an unknown hemisphere, a missing @ and a text
    // that ends too soon.
    const std::vector<std::pair<QByteArray, std::optional<TLatLong>>> cases = {
        {"@990101000000N0000000E00000000", TLatLong{0, 0}},
        {"@980228235959S5530000W01315000", TLatLong{-(55 + 30 / 60.0), -(13 + 15 / 60.0)}},
        {"@000101000000n0000000E00000000", none},
        {"@990230000000N0000000E00000000", none},
        {"@990101240000N0000000E00000000", none},
        {"@990101000000N00000x0E00000000", none},
        {"@990101000000N0000000X00000000", none},
        {"990101000000N0000000E000000000", none},
        {"@990101000000N0000000E0000", none},
    };
    for (const auto& [text, position] : cases) EXPECT_EQ(DecodeCameraGpsText(text), position) << text.constData();
    EXPECT_EQ(DecodeCameraGpsText("@980229000000N0000000E00000000"), none) << "2098 is not a leap year";

    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    // A picture made here has no Exif data, so the position can come only from the text appended
    // to it: N4730000 is 47.5 and E00815000 is 8.25.
    QByteArray plain;
    QBuffer buffer(&plain);
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(&buffer, "JPG"));
    const auto read = ReadImageGps(WriteHomeFile("text.jpg", plain + "<gps>@080517140309N4730000E00815000"));
    ASSERT_TRUE(read);
    EXPECT_NEAR(read->Latitude, 47.5, 1e-12);
    EXPECT_NEAR(read->Longitude, 8.25, 1e-12);
    EXPECT_FALSE(ReadImageGps(WriteHomeFile("none.jpg", plain)));
    // This stands here and not at the top because the checks above need no sample photo.
    REQUIRE_SAMPLES();
    const auto exif = ReadImageGps(
        WriteHomeFile("both.jpg", ReadWholeFile(SamplePath("photo/lund.jpg")) + "<gps>@080517140309N4730000E00815000"));
    ASSERT_TRUE(exif);
    // The file has both positions, and the Exif one must win: a latitude of 47.5 here would mean
    // that the camera text was used.
    EXPECT_NEAR(exif->Latitude, 55.6981666666667, 1e-9);
}

TEST(WaypointIcons, GiveTheSymbolNumbersOfTheReceiversIconFiles) {
    // Folder names match in any case, with either slash and below a longer path, but only as whole
    // names, so MyHumminbird is not Humminbird. An eXplorist icon gives its number whatever the
    // receiver, while a Raymarine icon gives none for a Humminbird. The Raymarine numbers end at
    // 35, so 36 gives -1.
    const struct {
        const char* Icon;
        const char* Receiver;
        int Number;
    } cases[] = {
        {"Magellan\\eXplorist\\00018.BMP", "Garmin\\Garmin\\", 18},
        {"/home/me/icons/magellan/EXPLORIST/00041.bmp", "", 41},
        {"Magellan\\eXplorist\\00042.BMP", "", 42},
        {"magellan/explorist/00042.bmp", "", -1},
        {"Raymarine/00035.bmp", "Raymarine\\", 35},
        {"Raymarine/00036.bmp", "Raymarine\\", -1},
        {"Raymarine/00012.bmp", "Humminbird\\", -1},
        {"Humminbird/00030.bmp", "Humminbird\\", 30},
        {"MyHumminbird/00003.bmp", "Humminbird\\", -1},
        {"Garmin\\Garmin\\00018.BMP", "Garmin\\Garmin\\", 18},
        {"Anchor.bmp", "Magellan\\eXplorist\\", -1},
        {"Magellan\\eXplorist\\Anchor.bmp", "", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ReceiverIconNumber(c.Icon, c.Receiver), c.Number) << c.Icon;
    // Each function knows only its own maker's folder. Failure is -1 and not 0, because 0 is a
    // real icon number, as the Humminbird line shows.
    EXPECT_EQ(ExploristIconIndexFromPath("Raymarine\\00001.BMP"), -1);
    EXPECT_EQ(RaymarineIconIndexFromPath("Raymarine\\00001.BMP"), 1);
    EXPECT_EQ(HumminbirdIconIndexFromPath("Humminbird\\00000.BMP"), 0);
}
