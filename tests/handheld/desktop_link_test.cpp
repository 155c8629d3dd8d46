/*
 * Checks the text conversions, the file copies and the waypoint and route databases of the link to
 * a handheld, against a simulated docked device. Each test creates its own TDockedHandheld, and
 * its named switches make the device refuse, fall silent, run short of room or lose the link. The
 * Rapi functions are then called as the program would call them, and the outcome is read back from
 * the simulated device or from the PC's home folder. Switches stay on until ClearSwitches, so a
 * test clears one failure before it sets up the next.
 */
#include "handheld/link/desktop_link.h"

#include <QDir>
#include <QFile>

#include "handheld/link/device_database.h"
#include "handheld/link/handheld_text.h"
#include "platform/files.h"
#include "support/dialog_script.h"
#include "support/handheld/docked_handheld.h"
#include "support/scoped_locale.h"
#include "support/test_support.h"

namespace {

const QString Home = TDockedHandheld::Home;

// Keeps what a copy tells the progress window, so that a test can read it afterwards. It is handed
// over as a plain pointer, so it must outlive the time it is set as the link's progress.
class TRecordedProgress : public TLinkProgress {
public:
    bool IsShown() const override { return shown; }
    void SetShown(bool value) override {
        shown = value;
        // A bool adds 1 for true and 0 for false, so hiding the window does not count as showing
        // it.
        timesShown += value;
    }
    void SetTitle(const QString& value) override { title = value; }
    void SetFileName(const QString&) override {}
    void SetMaximum(int value) override { maxima.push_back(value); }
    int GetPosition() const override { return position; }
    void SetPosition(int value) override { position = value; }

    bool shown = false;
    int timesShown = 0;
    QString title;
    std::vector<int> maxima;
    int position = 0;
};

TEST(HandheldText, WidensAndNarrowsWithinTheirFields) {
    // Wide text carries a two-byte terminator: no characters give 2 bytes, and "Ab" gives 2 * 2 +
    // 2 = 6.
    EXPECT_EQ(WidenText(""), QByteArray(2, '\0'));
    EXPECT_EQ(WidenText("Ab"), QByteArray("A\0b\0\0\0", 6));
    // A field of 100 bytes holds 50 wide characters, the last of them the terminator, so 49 is the
    // longest text that survives whole. Sixty characters are cut to 49 and the field still ends in
    // a terminator.
    const QByteArray field = WidenTextToField(QString(49, 'x'), 100);
    ASSERT_EQ(field.size(), 100);
    EXPECT_EQ(field.right(2), QByteArray(2, '\0'));
    EXPECT_EQ(NarrowText(field), QString(49, 'x'));
    EXPECT_EQ(NarrowText(WidenTextToField(QString(60, 'y'), 100)), QString(49, 'y')) << "cut to its field";
    // Chopping two bytes takes the terminator away: 600 bytes of text with no end mark. Reading
    // must stop by itself, and it does so at 255 characters.
    EXPECT_EQ(NarrowText(WidenText(QString(300, 'z')).chopped(2)).size(), 255);
    EXPECT_EQ(NarrowText(WidenText(QString::fromUtf8("Škofja Loka ⚓"))), QString::fromUtf8("Škofja Loka ⚓"));
}

TEST(HandheldText, ReadsAndWritesDeviceTimes) {
    EXPECT_EQ(DeviceTextToDateTime("31/12/07", "23:59:58"), ToDateTime(QDate(2007, 12, 31), QTime(23, 59, 58)));
    // Refused in turn: a day that February lacks, a day and month of one digit, an hour past 23,
    // letters for a day, and empty text.
    for (const auto& [date, time] : {std::pair{"31/02/07", "10:00:00"},
                                     {"1/1/07", "10:00:00"},
                                     {"01/01/07", "25:00:00"},
                                     {"ab/01/07", "10:00:00"},
                                     {"", ""}}) {
        EXPECT_THROW(DeviceTextToDateTime(date, time), EDeviceText) << date << " " << time;
    }
    // The device's format is fixed, so the slashes and leading zeros must come out the same when
    // the user's locale writes dates with dots.
    const TScopedLocale german(QLocale(QLocale::German));
    const TDeviceDateText text = DateTimeToDeviceText(ToDateTime(QDate(2009, 3, 7), QTime(8, 5, 9)));
    EXPECT_EQ(text.Date, "07/03/09");
    EXPECT_EQ(text.Time, "08:05:09");
}

TEST(HandheldText, MakesOnePlainFileNameOrNone) {
    EXPECT_EQ(PlainFileName("Day 1.5"), "Day 1.5");
    // Separators become underscores one by one while the dots stay, so the result is a single name
    // that can no longer climb out of a folder.
    EXPECT_EQ(PlainFileName("..\\..\\boot.ini"), ".._.._boot.ini");
    EXPECT_EQ(PlainFileName("a/b\tc"), "a_b_c");
    // These three cannot name a file, so the result is empty and not a repaired name.
    for (const char* refused : {"", ".", ".."}) EXPECT_FALSE(PlainFileName(refused)) << refused;
}

TEST(DesktopLink, ConnectsOnlyToAHandheldThatAnswers) {
    TDockedHandheld handheld;
    EXPECT_TRUE(RapiConnect());
    EXPECT_TRUE(RapiConnect()) << "bound already";
    // Without this the link would still be bound, and the refusal below would not be met.
    RapiDisconnect();

    handheld.Switch("refuse");
    EXPECT_FALSE(RapiConnect());
    EXPECT_FALSE(RapiIsBound()) << "a start that failed leaves no link behind";
    EXPECT_FALSE(RapiDeleteFile(Home + "\\x")) << "and the next call tries again, and fails again";

    handheld.ClearSwitches();
    handheld.Switch("silent");
    // The script is set up for the silent handheld alone: that failure is told to the user in a
    // message, while the refused start above is checked by its return value.
    TDialogScript user;
    user.Message("No connection with CE device");
    EXPECT_FALSE(RapiConnect());
    EXPECT_TRUE(user.Finished());
    EXPECT_FALSE(RapiIsBound());
}

TEST(DesktopLink, CopiesWholeFilesOrReportsFailure) {
    TDockedHandheld handheld;
    handheld.InstallLibrary(false);
    TRecordedProgress progress;
    // The progress object is a local, so the link has to let go of it again before the test ends.
    SetLinkProgress(&progress);
    const QByteArray contents(10000, 'c');
    const QString pc = WriteHomeFile("map.CX4", contents);
    const QString device = Home + "\\Maps\\map.CX4";

    EXPECT_TRUE(RapiCopyToDevice(pc, device, false));
    EXPECT_EQ(handheld.Read(device), contents);
    EXPECT_TRUE(RapiCopyFromDevice(device, HomePath("back.CX4")));
    EXPECT_EQ(ReadWholeFile(HomePath("back.CX4")), contents);
    EXPECT_EQ(progress.timesShown, 2) << "each copy shows the window";
    EXPECT_FALSE(progress.shown) << "the window is put back as it was";

    // The handheld takes fewer bytes than it was sent. The copy must notice this and clean up,
    // since a cut map would otherwise look like a finished one.
    handheld.Switch("short-write");
    EXPECT_FALSE(RapiCopyToDevice(pc, Home + "\\Maps\\short.CX4", false));
    EXPECT_FALSE(handheld.Exists(Home + "\\Maps\\short.CX4")) << "no partial file is left";
    handheld.ClearSwitches();
    handheld.Switch("short-read");
    // back.CX4 is still there from the successful copy above, so the next check also shows that a
    // failed read leaves no file at its destination.
    EXPECT_FALSE(RapiCopyFromDevice(device, HomePath("back.CX4")));
    EXPECT_FALSE(QFile::exists(HomePath("back.CX4")));
    handheld.ClearSwitches();
    handheld.Switch("lost");
    EXPECT_FALSE(RapiCopyToDevice(pc, device, true));
    EXPECT_FALSE(RapiCopyFromDevice(device, HomePath("back.CX4")));

    handheld.ClearSwitches();
    progress.maxima.clear();
    // The maximum counts blocks of 4096 bytes and does not fall below 1: 0 and 4095 bytes give 1,
    // 8192 give 2. An empty file thus still has a range to show progress in.
    for (const int size : {0, 4095, 8192}) {
        RapiCopyToDevice(WriteHomeFile("sized", QByteArray(size, 's')), Home + "\\sized", false);
    }
    EXPECT_EQ(progress.maxima, (std::vector<int>{1, 1, 2}));
    SetLinkProgress(nullptr);
}

// A file that a copy replaces stays whole on the handheld until the new one has arrived whole, whether the handheld
// takes too little or the link goes half way.
TEST(DesktopLink, ACopyThatFailsLeavesTheHandheldsFileAsItWas) {
    TDockedHandheld handheld;
    handheld.InstallLibrary(false);
    const QString device = Home + "\\Trks\\Morning.TRK";
    // The 12388 bytes take more than three blocks of 4096, so a link that drops after 5000 goes
    // while the file is still on its way.
    const QString pc = WriteHomeFile("Morning.TRK", QByteArray(3 * 4096 + 100, 'n'));
    for (const char* failure : {"short-write", "drop-after 5000"}) {
        // The old file is written afresh for each failure, so that the second round does not
        // depend on what the first one left.
        handheld.Write(device, "the old track");
        handheld.Switch(failure);
        EXPECT_FALSE(RapiCopyToDevice(pc, device, false)) << failure;
        handheld.ClearSwitches();
        EXPECT_EQ(handheld.Read(device), "the old track") << failure;
    }
    // Files of the user's that bear the names the copy works with are left alone.
    handheld.Write(Home + "\\Trks\\~cvn.tmp", "mine");
    handheld.Write(Home + "\\Trks\\~cvn.old", "mine too");
    // With both working names taken, the copy has to find others; it may neither overwrite these
    // files nor give up.
    ASSERT_TRUE(RapiCopyToDevice(pc, device, false));
    EXPECT_EQ(handheld.Read(device), ReadWholeFile(pc));
    EXPECT_EQ(handheld.Read(Home + "\\Trks\\~cvn.tmp"), "mine");
    EXPECT_EQ(handheld.Read(Home + "\\Trks\\~cvn.old"), "mine too");
    EXPECT_EQ(QDir(handheld.Local(Home + "\\Trks")).entryList(QDir::Files),
              (QStringList{"Morning.TRK", "~cvn.old", "~cvn.tmp"}))
        << "nothing of the copy is left beside it";
}

TEST(DesktopLink, ChecksTheRoomOnTheHandheldUnlessToldNot) {
    TDockedHandheld handheld;
    handheld.InstallLibrary(false);
    // The device reports 100 bytes free for a file of 200. With false as the last argument the
    // copy throws before anything is written; with true the room is not checked and the same copy
    // succeeds.
    handheld.Switch("free 100");
    const QString pc = WriteHomeFile("big.CX4", QByteArray(200, 'b'));
    EXPECT_THROW(RapiCopyToDevice(pc, Home + "\\Maps\\big.CX4", false), ECEException);
    EXPECT_FALSE(handheld.Exists(Home + "\\Maps\\big.CX4"));
    EXPECT_TRUE(RapiCopyToDevice(pc, Home + "\\Maps\\big.CX4", true));
    // Skipping the room check does not hide a missing source file, which is still an exception and
    // not a false result.
    EXPECT_THROW(RapiCopyToDevice(HomePath("missing"), Home + "\\x", true), ECEException);
}

TEST(DesktopLink, ListsFoldersAndSettings) {
    TDockedHandheld handheld;
    handheld.InstallLibrary(false);
    for (int index = 0; index < 300; ++index) handheld.Write(Home + QString("\\Maps\\m%1.CX4").arg(index), "m");
    std::vector<CEFileInfo> files;
    ASSERT_TRUE(RapiListFiles(Home + "\\Maps\\*.CX4", files));
    // A listing ends at 255 entries, although 300 files match. The call still returns true, so a
    // caller cannot tell from the result that the list was cut.
    EXPECT_EQ(files.size(), 255u);
    EXPECT_EQ(files.front().Size, 1u);

    // The answer stays "Program Files" even with a \Programme folder on the device.
    handheld.Write("\\Programme\\x", "x");
    QString folder;
    ASSERT_TRUE(RapiFindProgramsFolder(folder));
    EXPECT_EQ(folder, "Program Files");

    EXPECT_TRUE(RapiStoreHomeDir("\\Program Files\\Corvane"));
    EXPECT_TRUE(RapiStoreHomeDir("\\Elsewhere")) << "the key exists";
    // The simulated registry keeps values as hex text, hence the conversion. The first path is
    // still found after the second store, although that call returned true as well.
    EXPECT_TRUE(handheld.Read("\\.registry").contains(WidenText("\\Program Files\\Corvane").toHex()));
    EXPECT_FALSE(RapiReadConversionFlag());

    const QString shortcut =
        WriteHomeFile("shrthlp.txt", "#\"\\Program Files\\Corvane\\a.htm\" \\Program Files\\Corvane");
    ASSERT_TRUE(RapiCopyShortcutToDevice(shortcut, "\\Windows\\a.lnk", "\\Programme\\Corvane"));
    // The path within the quotes is replaced by the folder chosen; the second one, after the
    // quotes, stays as it was.
    EXPECT_EQ(handheld.Read("\\Windows\\a.lnk"), "#\"\\Programme\\Corvane\\a.htm\" \\Program Files\\Corvane");
}

// Runs each test below once for each device generation, with the matching library installed and
// the database volume mounted. The handheld is declared before the database, so it is there first
// and goes last.
class DeviceDatabase : public testing::TestWithParam<DeviceGeneration> {
protected:
    DeviceDatabase() {
        handheld.InstallLibrary(GetParam() == DeviceGeneration::WindowsMobile5);
        // An ASSERT cannot be used in a constructor, because it returns from the function; a
        // failed mount is therefore recorded and the test goes on.
        EXPECT_TRUE(database.MountDeviceVolume());
    }

    static WayPointType Waypoint(const QString& name) {
        WayPointType waypoint;
        waypoint.Name = name;
        waypoint.Latitude = 505000000;
        waypoint.Longitude = -41000000;
        return waypoint;
    }

    TDockedHandheld handheld;
    TDeviceDatabase database{GetParam(), Home};
};

TEST_P(DeviceDatabase, KeepsWaypointsAndTheirUse) {
    EXPECT_EQ(database.DbRecordCount(WaypointDatabaseName, WaypointDatabaseType), 0) << "made on first use";
    ASSERT_TRUE(database.AddDeviceWaypoint("Quay", Waypoint("Quay")));
    // Adding does not overwrite and updating does not create, so a caller must know whether the
    // name exists.
    EXPECT_FALSE(database.AddDeviceWaypoint("Quay", Waypoint("Quay")));
    EXPECT_FALSE(database.UpdateDeviceWaypoint("Pier", Waypoint("Pier")));
    // 49 characters are the most that a 100-byte wide field holds beside its terminator.
    const QString longest(49, 'L');
    ASSERT_TRUE(database.AddDeviceWaypoint(longest, Waypoint(longest)));
    EXPECT_EQ(database.ReadDeviceWaypoint(longest)->Name, longest);

    // The count starts at 0. A change of 0 is refused, and so is one that would take it below
    // zero: after +1 the count is 1, -2 would give -1, and it stays at 1.
    EXPECT_FALSE(database.AdjustWaypointUseCount("Quay", -1));
    EXPECT_FALSE(database.AdjustWaypointUseCount("Quay", 0));
    ASSERT_TRUE(database.AdjustWaypointUseCount("Quay", 1));
    EXPECT_FALSE(database.AdjustWaypointUseCount("Quay", -2));
    EXPECT_EQ(database.ReadDeviceWaypoint("Quay")->UseCount, 1);
    EXPECT_FALSE(database.DeleteDeviceWaypoint("Quay", false)) << "in use";
    ASSERT_TRUE(database.AdjustWaypointUseCount("Quay", -1));
    // Changing the use count also marks the record as modified.
    EXPECT_EQ(database.ReadDeviceWaypoint("Quay")->Status, int(DeviceWaypointStatus::Modified));
    // With true the call refuses a waypoint whose status is Modified, and leaves the record there
    // for the plain delete that follows.
    EXPECT_FALSE(database.DeleteDeviceWaypoint("Quay", true)) << "not deleted on the handheld";
    EXPECT_TRUE(database.DeleteDeviceWaypoint("Quay", false));
    EXPECT_FALSE(database.ReadDeviceWaypoint("Quay"));
}

TEST_P(DeviceDatabase, BuildsRoutesPointByPoint) {
    for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(database.AddDeviceWaypoint(name, Waypoint(name)));
    EXPECT_FALSE(database.AddDeviceRoutePoint("Trip", Waypoint("A"))) << "no such route";
    ASSERT_TRUE(database.CreateDeviceRoute("Trip"));
    EXPECT_FALSE(database.CreateDeviceRoute("Trip")) << "an active route of that name";
    for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(database.AddDeviceRoutePoint("Trip", Waypoint(name)));
    EXPECT_EQ(database.GetDeviceRouteInfo("Trip")->PointCount, 3);
    // Putting a waypoint into a route raises its use count, which in turn keeps it from being
    // deleted.
    EXPECT_EQ(database.ReadDeviceWaypoint("B")->UseCount, 1);
    ASSERT_EQ(database.DumpDeviceRoutes(), 1);
    const QByteArray dump = handheld.Read(Home + "\\Temp\\Trip.rff");
    // The file has 8 bytes in front, then one header record and three points, all of the same
    // size. Record 0 is the header, so the record number equals the point's index: the one at 8 +
    // 3 * size is point 3.
    ASSERT_EQ(dump.size(), 8 + 4 * DeviceRouteRecordSize);
    EXPECT_EQ(DecodeRouteRecord(dump.mid(8)).Text, RouteHeaderText);
    EXPECT_EQ(DecodeRouteRecord(dump.mid(8 + DeviceRouteRecordSize)).Index, 1);
    EXPECT_EQ(DecodeRouteRecord(dump.mid(8 + 3 * DeviceRouteRecordSize)).Index, 3);
    EXPECT_EQ(DecodeRouteRecord(dump.mid(8 + 3 * DeviceRouteRecordSize)).Values[2], 505000000);

    // Writing the point fails here, so the count of C must stay at the 1 it got from the first
    // time; otherwise C could no longer be deleted once the route is gone.
    handheld.Switch("no-route-points");
    EXPECT_FALSE(database.AddDeviceRoutePoint("Trip", Waypoint("C")));
    handheld.ClearSwitches();
    EXPECT_EQ(database.ReadDeviceWaypoint("C")->UseCount, 1) << "a point that was not written uses nothing";

    EXPECT_FALSE(database.DeleteDeviceRoute("Trip", true));
    EXPECT_TRUE(database.DeleteDeviceRoute("Trip", false));
    EXPECT_FALSE(database.GetDeviceRouteInfo("Trip"));
    EXPECT_FALSE(database.DbExists("Nowhere", RouteDatabaseType));
}

TEST_P(DeviceDatabase, DumpsWaypointsAndCards) {
    // B is added before A, so finding A first in the dump shows that the dump sorts.
    ASSERT_TRUE(database.AddDeviceWaypoint("B", Waypoint("B")));
    ASSERT_TRUE(database.AddDeviceWaypoint("A", Waypoint("A")));
    ASSERT_EQ(database.DumpDeviceWaypoints(), 2);
    const QByteArray dump = handheld.Read(Home + "\\Temp\\WPoints.wff");
    ASSERT_EQ(dump.size(), 8 + 2 * DeviceWaypointRecordSize);
    EXPECT_EQ(DecodeWaypointRecord(dump.mid(8)).Name, "A") << "sorted by name";

    EXPECT_TRUE(database.ListStorageCards().empty());
    handheld.Switch("card SD 5000");
    handheld.Switch("card CF 7000");
    const auto cards = database.ListStorageCards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[1].Name, "\\CF");
    EXPECT_EQ(cards[1].FreeBytes, 7000u);

    handheld.Switch("lost");
    EXPECT_FALSE(database.DumpDeviceWaypoints());
    EXPECT_FALSE(database.AddDeviceWaypoint("C", Waypoint("C")));
}

// The empty first argument leaves the suite name without a prefix.
INSTANTIATE_TEST_SUITE_P(, DeviceDatabase,
                         testing::Values(DeviceGeneration::PocketPc2002, DeviceGeneration::WindowsMobile5));

// The library is deliberately not installed here; the calls must report failure by their result,
// without a link-level exception.
TEST(DeviceLibrary, CallsNothingWithoutTheLibraryOnTheHandheld) {
    TDockedHandheld handheld;
    TDeviceDatabase database(DeviceGeneration::PocketPc2002, Home);
    EXPECT_FALSE(database.MountDeviceVolume());
    EXPECT_FALSE(database.DumpDeviceWaypoints());
}

}  // namespace
