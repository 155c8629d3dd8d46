/*
 * Drives the exchange dialog and the GPX and KML classes under it against real files in the test
 * home folder. A typical test writes a file, loads it, changes an item through the dialog or
 * straight in a TGpx object's data, saves, and then reads the file again, either as raw text to
 * see what was preserved or through a fresh reader to see what it means. The fixture holds three
 * libraries and one dialog that works on them, so state carries on from step to step inside a
 * test. Questions the dialog will ask must be scripted before the call that raises them, and the
 * script is then checked for having been used up.
 */
#include "exchange/gpx/gpx.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include "core/geo/great_circle.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "exchange/kml/kml.h"
#include "exchange/ui/exchange_devices.h"
#include "gps/ui/exchange_dialog.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "support/dialog_script.h"
#include "support/exchange/foreign_files.h"
#include "support/test_support.h"

namespace {

using enum ExchangePage;

// Both numbers are exact in binary, so a waypoint written at this place and read back compares
// equal with ==, which the route point test relies on.
constexpr TLatLong Harbour{54.5, 10.25};

/// That many metres north of `from`.
TLatLong North(const TLatLong& from, double metres) {
    return GreatCircleDestination(from, metres, 0);
}

// Each call parses the file with a new TGpx, so the result tells what is on disk and owes nothing
// to what the dialog holds in memory.
TExchangeData ReadGpx(const QString& path) {
    TGpx gpx;
    gpx.LoadFromFile(path);
    return gpx.Data;
}

// Wraps the body without escaping it. The declaration names no encoding, so the body has to be
// UTF-8, and the root binds no x prefix: tests that use x: elements add that namespace by
// replacing the start of the root tag.
QByteArray GpxOf(const QByteArray& body) {
    return "<?xml version='1.0'?><gpx version='1.1' creator='test' xmlns='http://www.topografix.com/GPX/1/1'>" + body +
           "</gpx>";
}

// Gives each test empty libraries and a dialog with no parent window. Tests reach past the buttons
// and call the dialog's own methods, so nothing has to be clicked.
struct GpxExchange : testing::Test {
    GpxExchange() {
        // The shared TReadFiles is made once, when the lambda is created, so all the devices made
        // for later files get the same one.
        Dialog.DeviceForFile = [readFiles = std::make_shared<TReadFiles>()](const QString& path) {
            return ExchangeDeviceForFile(path, KmlUse::Both, readFiles);
        };
        // A device to begin with. Loading a file can put another in its place, as the KML test
        // shows by the device's name.
        Dialog.SetDevice(std::make_unique<TGpxFileDevice>());
    }

    /// Opens the file in the dialog, as the window does.
    void Load(const QString& path) { Dialog.LoadFile(path); }

    // Flattens all folders of the page into one list. Equal names stay and a nameless item gives
    // an empty string, so the size of the result is also the number of items.
    std::vector<QString> DeviceNames(ExchangePage page) {
        // In the order of the file, whatever the list's sorting.
        std::vector<QString> names;
        TFolderTree& tree = Dialog.DeviceSide(page).Tree();
        for (const TFolder* folder : tree.Folders()) {
            for (TItemId id : folder->ItemIds()) names.push_back(tree.NameOf(id));
        }
        return names;
    }

    // CatchUp comes before Select because tests put items into the library directly and select
    // them at once. The ids are the addresses of the items, so an item must still exist when it is
    // passed here.
    void SelectInLibrary(ExchangePage page, std::vector<TItemId> items) {
        Dialog.LibrarySide(page).List().CatchUp();
        Dialog.LibrarySide(page).Select(items);
    }

    // Same order as on the library side: first the list is brought up to date, then the items are
    // selected.
    void SelectOnDevice(ExchangePage page, std::vector<TItemId> items) {
        Dialog.DeviceSide(page).List().CatchUp();
        Dialog.DeviceSide(page).Select(items);
    }

    // Builds a route in the root folder from bare places. The library owns the route and the
    // caller gets a reference to it, whose address then serves as the item's id.
    TCvnRoute& LibraryRoute(const QString& name, const std::vector<TLatLong>& places) {
        TCvnRoute& route = RouteLibrary.NewRouteInFolder(RouteLibrary.RootFolder(), name);
        for (const TLatLong& place : places) route.AddPoint(place, {});
        return route;
    }

    // The order of these members matters. The route library is built on the waypoint library, the
    // bundle on all three, and the dialog on the bundle; members are destroyed in reverse, so the
    // dialog goes before the libraries it works on.
    TWaypointLibrary WaypointLibrary;
    TRouteLibrary RouteLibrary{WaypointLibrary};
    TTrackLibrary TrackLibrary;
    TLibraries Libraries{WaypointLibrary, RouteLibrary, TrackLibrary};
    TCvn4ExchangeDlg Dialog{Libraries, nullptr};
};

}  // namespace

// The direct reading of each sample is the yardstick, once for what the dialog lists and once for
// what Save As writes.
TEST_F(GpxExchange, ListsTheSamplesAndWritesThemBack) {
    REQUIRE_SAMPLES();
    for (const QString name : {"route.gpx", "cerknicko-jezero.gpx", "around-visnjan-with-car.gpx"}) {
        SCOPED_TRACE(name.toStdString());
        const TExchangeData read = ReadGpx(SamplePath("gpx/" + name));
        Load(SamplePath("gpx/" + name));
        EXPECT_EQ(DeviceNames(Waypoints).size(), read.Waypoints.size());
        EXPECT_EQ(DeviceNames(Routes).size(), read.Routes.size());
        EXPECT_EQ(DeviceNames(Tracks).size(), read.Tracks.size());

        // Save As writes a copy and leaves the sample alone.
        const QString copy = HomePath("copy of " + name);
        TDialogScript script;
        // The answer for the file dialog has to be waiting before SaveAs runs.
        script.File(copy);
        ASSERT_TRUE(Dialog.SaveAs());
        EXPECT_TRUE(script.Finished());
        const TExchangeData written = ReadGpx(copy);
        // The sizes are asserted, not just expected, before the loops below index both sides with
        // the same number; a shorter result would otherwise be read past its end.
        ASSERT_EQ(written.Routes.size(), read.Routes.size());
        for (std::size_t i = 0; i < read.Routes.size(); ++i) {
            ASSERT_EQ(written.Routes[i].Points.size(), read.Routes[i].Points.size());
            for (std::size_t p = 0; p < read.Routes[i].Points.size(); ++p) {
                // Places are written with six decimals. Rounding shifts a coordinate by at most
                // half a millionth of a degree, about 0.056 m, and in both directions together by
                // about 0.08 m, which stays under this limit.
                EXPECT_LT(
                    SolveGeodesic(written.Routes[i].Points[p].Location, read.Routes[i].Points[p].Location).Distance,
                    0.1);
            }
        }
        ASSERT_EQ(written.Tracks.size(), read.Tracks.size());
        for (std::size_t i = 0; i < read.Tracks.size(); ++i) {
            EXPECT_EQ(written.Tracks[i].Points.size(), read.Tracks[i].Points.size());
        }
        EXPECT_EQ(written.Waypoints.size(), read.Waypoints.size());
    }
}

// Two routes share a name and one has none, so the test also shows that items are told apart by
// identity and not by name.
TEST_F(GpxExchange, ListsEveryRouteOfTheFileWithoutAsking) {
    const QString path = WriteHomeFile(
        "routes.gpx", GpxOf("<rte><name>Loop</name><rtept lat='54' lon='10'/><rtept lat='54.1' lon='10'/></rte>"
                            "<rte><name>Loop</name><rtept lat='55' lon='11'/><rtept lat='55.1' lon='11'/></rte>"
                            "<rte><rtept lat='56' lon='12'/><rtept lat='56.1' lon='12'/></rte>"));
    Load(path);
    EXPECT_EQ(DeviceNames(Routes), (std::vector<QString>{"Loop", "Loop", ""}));

    // Only what the user deletes is a change; saving writes what is left.
    Dialog.DeviceSide(Routes).Tree().RemoveItem(Dialog.DeviceSide(Routes).Tree().Folders().front()->ItemIds().back());
    // The nameless route at latitude 56 has just been removed from the tree. This selects the Loop
    // at 54, so the one left to be saved must be the Loop at 55, which the latitude check below
    // confirms.
    SelectOnDevice(Routes, {Dialog.DeviceSide(Routes).Tree().Folders().front()->ItemIds().front()});
    Dialog.DeleteDeviceItems(Routes);
    ASSERT_TRUE(Dialog.IsModified());
    ASSERT_TRUE(Dialog.Save());
    const TExchangeData saved = ReadGpx(path);
    ASSERT_EQ(saved.Routes.size(), 1u);
    EXPECT_NEAR(saved.Routes[0].Points[0].Location.Latitude, 55, 1e-9);
    EXPECT_FALSE(Dialog.IsModified());
}

// The route point's own place must win over the name it carries. If a point were placed by looking
// up its name, the rename below would leave only the Buoy at Harbour to match, about 500 m south
// of where the point belongs.
TEST_F(GpxExchange, RoutePointsKeepTheirPlaceWhateverBecomesOfTheirWaypoint) {
    // Two waypoints share a name; the route passes the second one. GPX keeps six decimals, so the places lie on them.
    const TLatLong second{54.5045, 10.25};
    const QString path =
        WriteHomeFile("named.gpx", GpxOf(QStringLiteral("<wpt lat='%1' lon='%2'><name>Buoy</name></wpt>"
                                                        "<wpt lat='%3' lon='%4'><name>Buoy</name></wpt>")
                                             .arg(Harbour.Latitude, 0, 'f', 12)
                                             .arg(Harbour.Longitude, 0, 'f', 12)
                                             .arg(second.Latitude, 0, 'f', 12)
                                             .arg(second.Longitude, 0, 'f', 12)
                                             .toUtf8()));
    Load(path);
    // Distances from the second Buoy decide the names: 0.0000003 degrees is about 0.03 m and
    // counts as standing on it, 0.000002 degrees is about 0.2 m and does not, and the last point
    // is nearly 3 km away.
    const TLatLong onBuoy{54.5045003, 10.25};
    const TLatLong apart{54.504502, 10.25};
    const TLatLong far{54.53, 10.25};
    TCvnRoute& route = LibraryRoute("Out", {onBuoy, apart, far});
    SelectInLibrary(Routes, {&route});
    // With false the selected items are copied. The test with many waypoints passes true and
    // selects nothing.
    Dialog.CopyToDevice(Routes, false);

    const TCvnExchangeRoute& copied =
        TDeviceRoutes::ItemOf(Dialog.DeviceSide(Routes).Tree().Folders().front()->ItemIds().at(0));
    ASSERT_EQ(copied.Points.size(), 3u);
    EXPECT_EQ(copied.Points[0].Name, "Buoy");
    EXPECT_EQ(copied.Points[1].Name, "");
    EXPECT_TRUE(Dialog.IsModified());

    // Renaming the waypoint that the point names must not send the point elsewhere.
    for (TItemId id : Dialog.DeviceSide(Waypoints).Tree().Folders().front()->ItemIds()) {
        // The name Buoy fits two waypoints, so the one to rename is picked by place: the one at
        // Harbour is passed over and the one at 54.5045 becomes Mark.
        if (TDeviceWaypoints::ItemOf(id).Location == Harbour) continue;
        Dialog.DeviceSide(Waypoints).RenameItem(id, "Mark");
    }
    ASSERT_TRUE(Dialog.Save());
    const TExchangeData saved = ReadGpx(path);
    ASSERT_EQ(saved.Routes.size(), 1u);
    ASSERT_EQ(saved.Routes[0].Points.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // The array must list the places in the order in which the route was built. The first
        // point comes back as 54.504500 after rounding to six decimals, about 0.03 m off, hence a
        // tolerance and not equality.
        EXPECT_LT(SolveGeodesic(saved.Routes[0].Points[i].Location, std::array{onBuoy, apart, far}[i]).Distance, 0.1);
    }

    // Back into the library, each point is where it was and linked to the waypoint standing there.
    TCvnWP& mark = WaypointLibrary.AddWaypoint(&WaypointLibrary.MainFolder(), "Mark", apart);
    Load(path);
    // FolderOfPath makes the folder if it does not exist yet, and the current folder is the one
    // that receives the copy.
    RouteLibrary.SetCurrentFolder(RouteLibrary.FolderOfPath("\\Routes\\Back"));
    SelectOnDevice(Routes, {Dialog.DeviceSide(Routes).Tree().Folders().front()->ItemIds().at(0)});
    Dialog.CopyToLibrary(Routes, false);
    const TFolder& back = *RouteLibrary.FindFolder("\\Routes\\Back");
    ASSERT_EQ(back.ItemIds().size(), 1u);
    const TCvnRoute& returned = TRouteLibrary::ItemOf(back.ItemIds()[0]);
    ASSERT_EQ(returned.Count(), 3);
    EXPECT_LT(SolveGeodesic(returned.GetPoint(1).Location(), apart).Distance, 0.01);
    EXPECT_EQ(returned.GetPoint(1).Waypoint(), &mark);
    // The third point has no waypoint near it and must stay a bare place.
    EXPECT_EQ(returned.GetPoint(2).Waypoint(), nullptr);
}

// A refused rename must leave both the name and the modified flag untouched, or the user would be
// asked to save a file in which nothing changed.
TEST_F(GpxExchange, RenamingAFileItemIsAChangeUnlessTheNameIsTaken) {
    Load(WriteHomeFile("two.gpx", GpxOf("<wpt lat='1' lon='2'><name>Alpha</name></wpt>"
                                        "<wpt lat='3' lon='4'><name>Beta</name></wpt>")));
    const auto ids = Dialog.DeviceSide(Waypoints).Tree().Folders().front()->ItemIds();
    TLibraryBrowser& side = Dialog.DeviceSide(Waypoints);
    // Names are compared without regard to case and to blanks around them, so " BETA" is the same
    // as Beta. A name of blanks alone is refused as well.
    for (const QString taken : {"beta", "  ", " BETA"}) {
        side.RenameItem(ids[0], taken);
        EXPECT_EQ(side.Tree().NameOf(ids[0]), "Alpha");
    }
    EXPECT_FALSE(Dialog.IsModified());
    // An accepted name is trimmed before it is stored.
    side.RenameItem(ids[0], " Gamma ");
    EXPECT_EQ(side.Tree().NameOf(ids[0]), "Gamma");
    EXPECT_TRUE(Dialog.IsModified());
}

// Saving changes the existing document and does not write a new one from the data: an element
// whose item was not touched has to come out character for character as it went in.
TEST_F(GpxExchange, AFileSavedBackKeepsAllThatWasNotChangedAsItCame) {
    const QString path = WriteHomeFile("holiday.gpx", ForeignGpx());
    Load(path);
    // The first three are waypoint elements of the file. Bay is a named point of its route, which
    // is listed among the waypoints too; the counts after saving depend on this difference.
    ASSERT_EQ(DeviceNames(Waypoints), (std::vector<QString>{"Spring", "Camp", "Rock", "Bay"}));
    const auto ids = Dialog.DeviceSide(Waypoints).Tree().Folders().front()->ItemIds();
    SelectOnDevice(Waypoints, {ids[2]});
    Dialog.DeleteDeviceItems(Waypoints);
    // The ids were fetched before the deletion and stand for items, not positions, so ids[1] is
    // still Camp once Rock is gone.
    Dialog.DeviceSide(Waypoints).RenameItem(ids[1], "Lake Camp");
    ASSERT_TRUE(Dialog.Save());

    const QString saved = QString::fromUtf8(ReadWholeFile(path));
    // The root, the items not changed and all that the program does not show, each as the file had it.
    for (const auto& [from, to] :
         std::initializer_list<std::pair<QString, QString>>{{"<gpx ", ">"},
                                                            {"<metadata>", "</metadata>"},
                                                            {"<wpt lat=\"45.1\"", "</wpt>"},
                                                            {"<rte>", "</rte>"},
                                                            {"<trk>", "</trk>"},
                                                            {"<extensions><x:note>", "</extensions>"}}) {
        // The expected piece is cut out of the source file between the two markers, so attributes,
        // quotes and blanks are compared along with the values.
        EXPECT_TRUE(saved.contains(ForeignGpxPart(from, to))) << from.toStdString() << "\n" << saved.toStdString();
    }
    // The renamed one keeps all but its name; the deleted one is gone, and a route point is no new waypoint.
    EXPECT_TRUE(saved.contains(ForeignGpxPart("<wpt lat=\"45.2\"", "</wpt>").replace(">Camp<", ">Lake Camp<")))
        << saved.toStdString();
    EXPECT_FALSE(saved.contains("Rock"));
    // Spring and Lake Camp. The reading below still finds three waypoints, since it adds Bay from
    // the route; a third element here would mean that Bay had been written twice.
    EXPECT_EQ(saved.count("<wpt"), 2);
    const TExchangeData read = ReadGpx(path);
    ASSERT_EQ(read.Waypoints.size(), 3U);
    // The file's symbol name is what the reader keeps as the icon.
    EXPECT_EQ(read.Waypoints[1].IconFile, "Campground");
    EXPECT_EQ(read.Waypoints[0].Time, 0) << "a time that cannot be read is none";
    ASSERT_EQ(read.Tracks.size(), 1U);
    EXPECT_EQ(read.Tracks[0].Description, "Along the shore");

    // Saved again, the time that could not be read is still the file's own.
    Load(path);
    // The list is now Spring, Lake Camp, Bay, so index 0 is the waypoint with the unreadable time
    // and index 2 is the route's point.
    const auto again = Dialog.DeviceSide(Waypoints).Tree().Folders().front()->ItemIds();
    Dialog.DeviceSide(Waypoints).RenameItem(again[0], "Source");
    // A route's point renamed in the list becomes a waypoint of the file.
    Dialog.DeviceSide(Waypoints).RenameItem(again[2], "Cove");
    ASSERT_TRUE(Dialog.Save());
    const QString resaved = QString::fromUtf8(ReadWholeFile(path));
    // Time is 0 in memory for this waypoint, so the text can only have come from the old element.
    // Renaming must replace the name alone and not drop or rewrite a neighbour.
    EXPECT_TRUE(resaved.contains("<time>yesterday at noon</time><name>Source</name>"));
    EXPECT_TRUE(resaved.contains("<name>Cove</name>"));
    // Only the new waypoint is called Cove; the route's own element keeps its old text.
    EXPECT_TRUE(resaved.contains(ForeignGpxPart("<rte>", "</rte>")));
}

// Covers the two other ways to change a waypoint, replacing it by a library item and setting its
// fields. Both must be merged into the waypoint's old element, so that children the program does
// not read survive.
TEST_F(GpxExchange, AWaypointReplacedFromTheLibraryOrEditedKeepsWhatTheFileHadBesideIt) {
    const QString path = WriteHomeFile("holiday.gpx", ForeignGpx());
    Load(path);
    // Looks the waypoint up afresh on each call, because a copy onto the device can replace the
    // item and a reference kept from before would then dangle. It returns a reference and so has
    // no way to say "not found"; throwing ends the test at once.
    const auto deviceWaypoint = [&](const QString& name) -> TCvnExchangeWaypoint& {
        for (const TFolder* folder : Dialog.DeviceSide(Waypoints).Tree().Folders()) {
            for (TItemId id : folder->ItemIds()) {
                if (TDeviceWaypoints::ItemOf(id).Name == name) return TDeviceWaypoints::ItemOf(id);
            }
        }
        throw std::runtime_error("no " + name.toStdString());
    };
    // Camp goes to the library, is given another comment and moved a little there, and comes back over its element.
    SelectOnDevice(Waypoints, {&deviceWaypoint("Camp")});
    Dialog.CopyToLibrary(Waypoints, false);
    ASSERT_EQ(WaypointLibrary.ItemCount(), 1U);
    // Camp was the one item copied into an empty library, so the front item is the copy.
    TCvnWP& camp = *WaypointLibrary.AllItems().front();
    camp.SetComment("by the lake & the ford");
    camp.SetLocation({45.2001, 13.7});
    SelectInLibrary(Waypoints, {&camp});
    {
        TDialogScript script;
        // Yes is what lets the library's Camp take the place of the file's. The device side finds
        // the old one by its name, since the place has moved.
        script.Message("Camp: This waypoint already exists.", QMessageBox::Yes);
        Dialog.CopyToDevice(Waypoints, false);
        EXPECT_TRUE(script.Finished());
    }
    // Spring is edited where it is: a description, a new height.
    deviceWaypoint("Spring").Description = "Cold";
    deviceWaypoint("Spring").Altitude = 13;
    // The two assignments above write plain fields, which reports nothing. This call tells the
    // tree that the item changed.
    Dialog.DeviceSide(Waypoints).Tree().NotifyItemChanged(&deviceWaypoint("Spring"));
    ASSERT_TRUE(Dialog.Save());

    // The text expected below shows how finely the merge works. The latitude moved and is written
    // anew as 45.200100, while the longitude beside it keeps the file's 13.7. The new height is
    // written with two decimals and goes before the time, the description goes between name and
    // symbol, and the link and extensions stay.
    const QString saved = QString::fromUtf8(ReadWholeFile(path));
    // Each child in the order GPX gives it; what the program does not read, and what did not change, as it came.
    for (const char* kept :
         {R"(<wpt lat="45.1" lon="13.6"><ele>13.00</ele><time>yesterday at noon</time><name>Spring</name>)"
          R"(<desc>Cold</desc><sym>Drinking Water</sym><type>Water</type>)"
          R"(<extensions><x:depth>3</x:depth></extensions></wpt>)",
          R"(<wpt lat="45.200100" lon="13.7"><name>Camp</name><cmt>by the lake &amp; the ford</cmt>)"
          R"(<sym>Campground</sym><link href="camp.jpg"/></wpt>)"}) {
        EXPECT_TRUE(saved.contains(kept)) << kept << "\n" << saved.toStdString();
    }
    // Spring, Camp and the untouched Rock. A fourth would mean that the replaced Camp had been
    // added next to its old element.
    EXPECT_EQ(saved.count("<wpt"), 3);
}

// A named point of a line is also a waypoint in the data, and as long as the line is unchanged its
// element is enough to hold the name. Once the line goes or changes, the waypoint must still come
// back, and exactly once.
TEST_F(GpxExchange, WaypointsOfALineThatIsGoneOrChangedAreSavedAsWaypoints) {
    // A planner's file: the waypoints are only the named points of its route, or of its track.
    const QByteArray route =
        "<rte><name>Crossing</name><rtept lat='45.1' lon='13.6'><name>Start</name></rtept>"
        "<rtept lat='45.2' lon='13.7'><name>Finish</name></rtept></rte>";
    // Only the first point has a name, so taking off the last one leaves Gate as the single
    // waypoint to expect.
    const QByteArray track =
        "<trk><name>Walk</name><trkseg><trkpt lat='45.1' lon='13.6'><name>Gate</name></trkpt>"
        "<trkpt lat='45.2' lon='13.7'></trkpt><trkpt lat='45.3' lon='13.8'></trkpt></trkseg></trk>";
    // Like the two changes after it, this leaves Data.Waypoints alone, so the named points are
    // still there to be saved when their line is gone.
    const auto deleteLine = [](TGpx& gpx) { gpx.Data.Routes.clear(), gpx.Data.Tracks.clear(); };
    const auto trimLine = [](TGpx& gpx) {
        for (auto& each : gpx.Data.Tracks) each.Points.pop_back();
    };
    const auto renameLine = [](TGpx& gpx) {
        for (auto& each : gpx.Data.Routes) each.Name += " 2";
        for (auto& each : gpx.Data.Tracks) each.Name += " 2";
    };
    // Each row gives the file's content, the change made to the loaded data and the waypoint names
    // that a fresh reading must find, in order.
    const struct {
        const char* Case;
        QByteArray Body;
        std::function<void(TGpx&)> Change;
        std::vector<QString> Waypoints;
    } cases[] = {{"route deleted", route, deleteLine, {"Start", "Finish"}},
                 {"track deleted", track, deleteLine, {"Gate"}},
                 {"track trimmed", track, trimLine, {"Gate"}},
                 {"route renamed", route, renameLine, {"Start", "Finish"}}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Case);
        // Written again for each case, because the case before has saved its result over the same
        // file.
        const QString path = WriteHomeFile("plan.gpx", GpxOf(each.Body));
        TGpx gpx;
        gpx.LoadFromFile(path);
        each.Change(gpx);
        // Unlike SaveToFile, this works on the file already at the path and merges the data into
        // it.
        gpx.SaveOver(path);
        const TExchangeData saved = ReadGpx(path);
        std::vector<QString> names;
        for (const auto& waypoint : saved.Waypoints) names.push_back(waypoint.Name);
        // The vectors are compared whole, so a name that is lost, doubled or out of order fails
        // alike.
        EXPECT_EQ(names, each.Waypoints) << ReadWholeFile(path).toStdString();
        EXPECT_EQ(saved.Routes.size(), gpx.Data.Routes.size());
        EXPECT_EQ(saved.Tracks.size(), gpx.Data.Tracks.size());
    }
}

// A track loses a point and a route gains one, so both elements have to be rewritten, yet all that
// the program does not read must stay with the line or point it belonged to.
TEST_F(GpxExchange, AChangedLineKeepsInItsElementAllThatWasNotChanged) {
    // The values differ from point to point, with 120, 131 and 142 as heart rates, so the saved
    // text tells which point an extension came from. The replace at the end binds the x prefix in
    // the root, without which the extensions would have an undeclared prefix.
    const QByteArray file =
        GpxOf(
            "<trk><name>Run</name><cmt>easy</cmt><type>running</type><number>4</number>"
            "<extensions><x:device>watch</x:device></extensions><trkseg>"
            "<trkpt lat='45.1' lon='13.6'><ele>10</ele><time>2024-06-01T07:00:00Z</time><sat>7</sat>"
            "<extensions><x:hr>120</x:hr></extensions></trkpt>"
            "<trkpt lat='45.11' lon='13.61'><time>2024-06-01T07:01:00Z</time><hdop>1.2</hdop>"
            "<extensions><x:hr>131</x:hr></extensions></trkpt>"
            "<trkpt lat='45.12' lon='13.62'><time>2024-06-01T07:02:00Z</time>"
            "<extensions><x:hr>142</x:hr></extensions></trkpt></trkseg></trk>"
            "<rte><name>Loop</name><type>boat</type><rtept lat='45.1' lon='13.6'><name>Quay</name>"
            "<extensions><x:note>fuel</x:note></extensions></rtept>"
            "<rtept lat='45.4' "
            "lon='13.9'><name>Bay</name></rtept><extensions><x:color>red</x:color></extensions></rte>")
            .replace("<gpx ", "<gpx xmlns:x='http://example.com/x' ");
    const QString path = WriteHomeFile("run.gpx", file);
    TGpx gpx;
    gpx.LoadFromFile(path);
    ASSERT_EQ(gpx.Data.Tracks.size(), 1U);
    // Takes off the third point, the one with 142.
    gpx.Data.Tracks[0].Points.pop_back();
    ASSERT_EQ(gpx.Data.Routes.size(), 1U);
    TCvnExchangeRoutePoint added{.Name = "Cape", .Location = {45.5, 14.0}};
    gpx.Data.Routes[0].Points.push_back(added);
    // The shortened track has two points to match with their old elements. The lengthened route
    // has two old ones and Cape, which has no element to start from.
    gpx.SaveOver(path);

    const QString saved = QString::fromUtf8(ReadWholeFile(path));
    for (const char* kept : {"<cmt>easy</cmt><type>running</type><number>4</number>",
                             "<extensions><x:device>watch</x:device></extensions>", "<sat>7</sat>", "<x:hr>120</x:hr>",
                             "<hdop>1.2</hdop>", "<x:hr>131</x:hr>", "<type>boat</type>", "<x:note>fuel</x:note>",
                             "<x:color>red</x:color>", "<name>Cape</name>"}) {
        EXPECT_TRUE(saved.contains(kept)) << kept << "\n" << saved.toStdString();
    }
    EXPECT_FALSE(saved.contains("142")) << "the point taken off is gone";
    const TExchangeData read = ReadGpx(path);
    ASSERT_EQ(read.Tracks.size(), 1U);
    EXPECT_EQ(read.Tracks[0].Points.size(), 2U);
    ASSERT_EQ(read.Routes.size(), 1U);
    EXPECT_EQ(read.Routes[0].Points.size(), 3U);
}

// Extensions at the end of a segment belong to that segment. When points go, each remaining
// segment must be matched with its own old element and not merely by its position in the track.
TEST_F(GpxExchange, EachSegmentOfAChangedTrackKeepsItsOwnExtensions) {
    // Two points in the first segment and three in the second, written without blanks between the
    // tags so that the expected text can be made by cutting pieces out of this string.
    const QString segments =
        "<trkseg><trkpt lat='1' lon='1'/><trkpt lat='1.1' lon='1'/><extensions><x:s>one</x:s></extensions></trkseg>"
        "<trkseg><trkpt lat='2' lon='2'/><trkpt lat='2.1' lon='2'/><trkpt lat='2.2' lon='2'/>"
        "<extensions><x:s>two</x:s></extensions></trkseg>";
    const QByteArray file = GpxOf("<trk><name>Sail</name>" + segments.toUtf8() + "</trk>")
                                .replace("<gpx ", "<gpx xmlns:x='http://example.com/x' ");
    const struct {
        const char* Case;
        std::function<void(std::vector<TCvnExchangeTrackPoint>&)> Change;
        QString Expected;
    } cases[] = {
        {"a point taken off the second", [](auto& points) { points.pop_back(); },
         QString(segments).remove("<trkpt lat='2.2' lon='2'/>")},
        // The segment whose points are all gone takes its extensions with it.
        {"the first taken off", [](auto& points) { points.erase(points.begin(), points.begin() + 2); },
         QString(segments).remove(PartOf(segments, "<trkseg>", "</trkseg>"))},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Case);
        const QString path = WriteHomeFile("sail.gpx", file);
        TGpx gpx;
        gpx.LoadFromFile(path);
        ASSERT_EQ(gpx.Data.Tracks.size(), 1U);
        each.Change(gpx.Data.Tracks[0].Points);
        // The points of all segments stand in one list, and a flag on a point opens a new segment.
        // The first point left has to carry it: after two of the five are erased, that is the one
        // at 2, 2.
        gpx.Data.Tracks[0].Points.front().SetStartsSegment(true);
        gpx.SaveOver(path);
        const QString saved = QString::fromUtf8(ReadWholeFile(path));
        // One unbroken stretch from the name to the end of the track is compared, so an extra
        // segment, a swapped extension or an added line break would show.
        EXPECT_TRUE(saved.contains("<name>Sail</name>" + each.Expected + "</trk>")) << saved.toStdString();
    }
}

// Five ways to encode the file, each renamed twice, make ten rounds. In eight of them the encoding
// can hold the new name; the two single-byte encodings cannot hold the Greek one.
TEST_F(GpxExchange, AFileInAnotherEncodingIsSavedBackInItAndKeepsAllElse) {
    const QString body =
        "<metadata><name>Côte d'Azur</name><link href='http://example.com'/></metadata>"
        "<wpt lat='43.5' lon='7.1'><name>Café</name><type>bar</type><fix>3d</fix>"
        "<extensions><x:note>Crème</x:note></extensions></wpt>"
        "<rte><name>Tour</name><desc>Long</desc><rtept lat='43.6' lon='7.2'><ele>12</ele><name>Île</name></rtept>"
        "</rte></gpx>";
    const QString root =
        "<gpx version='1.1' creator='test' xmlns='http://www.topografix.com/GPX/1/1' "
        "xmlns:x='http://example.com/x'>";
    // Encoding is what the bytes are really written in and Declaration what the file says of
    // itself, which may be a loose spelling such as utf8 or nothing at all. Marked files begin
    // with a byte order mark, which is how the two UTF-16 files tell their byte order.
    const struct {
        const char* Encoding;
        QString Declaration;
        bool Marked;
    } encodings[] = {
        {"ISO-8859-1", "<?xml version='1.0' encoding='ISO-8859-1'?>", false},
        {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\" standalone=\"yes\"?>", false},
        {"UTF-8", "<?xml version='1.0' encoding='utf8'?>", false},
        {"UTF-16LE", "<?xml version='1.0' encoding='UTF-16'?>", true},
        {"UTF-16BE", "<?xml version='1.0'?>", true},
    };
    for (const auto& each : encodings) {
        // Renamed once in what the encoding holds, and once in what it cannot hold.
        for (const QString& name : {QString("Café du Port"), QString("Καφέ")}) {
            SCOPED_TRACE(std::string(each.Encoding) + " " + name.toStdString());
            const auto flag = each.Marked ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default;
            QStringEncoder encoder(each.Encoding, flag);
            // An encoding that Qt cannot provide here would give no usable bytes, so the test
            // stops before writing them.
            ASSERT_TRUE(encoder.isValid());
            const QByteArray file = encoder(each.Declaration + root + body);
            const QString path = WriteHomeFile("riviera.gpx", file);
            Load(path);
            // The second name is the route's point, so ids[0] is the waypoint Café. Reading the
            // accents correctly also proves that the encoding was recognised before anything is
            // changed.
            ASSERT_EQ(DeviceNames(Waypoints), (std::vector<QString>{"Café", "Île"}));
            const auto ids = Dialog.DeviceSide(Waypoints).Tree().Folders().front()->ItemIds();
            Dialog.DeviceSide(Waypoints).RenameItem(ids[0], name);
            ASSERT_TRUE(Dialog.Save());

            const QByteArray saved = ReadWholeFile(path);
            QStringEncoder probe(each.Encoding);
            // The encoder does its work only when its result is turned into bytes, so the
            // conversion on the left must come first; hasError asked before it would report
            // nothing.
            const bool fits = !QByteArray(probe(name)).isEmpty() && !probe.hasError();
            // The file's own encoding where it holds the new name, else UTF-8 which the declaration then names.
            const QString text = fits ? QString(QStringDecoder(each.Encoding)(saved)) : QString::fromUtf8(saved);
            // The new text is put in only where Café is the whole content of an element, which is
            // the waypoint's name. All else, the declaration included, is expected as written.
            QString expected = QString(each.Declaration + root + body).replace(">Café<", ">" + name + "<");
            // The first group catches the kind of quote and puts it back, and the closing quote is
            // not part of the match: encoding='ISO-8859-1' becomes encoding='UTF-8', and a
            // standalone attribute after it stays.
            if (!fits) expected.replace(QRegularExpression("encoding=(['\"])[^'\"]*"), "encoding=\\1UTF-8");
            // Blanks between two tags are dropped from the saved text before comparing, since a
            // line break there changes nothing in the content.
            EXPECT_EQ(QString(text).replace(QRegularExpression(">\\s+<"), "><").trimmed(), expected);
            // FF FE marks little-endian and FE FF big-endian UTF-16. A marked file must keep its
            // mark and the others must not gain one.
            EXPECT_EQ(saved.startsWith("\xFF\xFE") || saved.startsWith("\xFE\xFF"), each.Marked);
            Load(path);
            EXPECT_EQ(DeviceNames(Waypoints), (std::vector<QString>{name, "Île"}));
        }
    }
}

// A comment goes with the item that follows it. The one before the metadata and the one after the
// last waypoint have no waypoint after them and stay in any case.
TEST_F(GpxExchange, CommentsAmongTheItemsStayWithThem) {
    const QString path = WriteHomeFile(
        "marked.gpx",
        GpxOf("<!-- made by hand --><metadata><name>M</name></metadata><!-- the harbour -->"
              "<wpt lat='1' lon='2'><name>A</name></wpt><!-- the rock --><wpt lat='3' lon='4'><name>B</name>"
              "</wpt><!-- the cape --><wpt lat='5' lon='6'><name>C</name></wpt><!-- end -->"));
    TGpx gpx;
    gpx.LoadFromFile(path);
    ASSERT_EQ(gpx.Data.Waypoints.size(), 3U);
    // Removes B, the middle one, so that there is a kept comment on either side of the one that
    // has to go.
    gpx.Data.Waypoints.erase(gpx.Data.Waypoints.begin() + 1);
    gpx.Data.Waypoints[0].Name = "Harbour";
    gpx.SaveOver(path);
    const QString saved = QString::fromUtf8(ReadWholeFile(path));
    for (const char* kept : {"<!-- made by hand -->", "<!-- the harbour -->", "<name>Harbour</name>", "<!-- end -->"}) {
        EXPECT_TRUE(saved.contains(kept)) << kept << "\n" << saved.toStdString();
    }
    // It is not enough that the comment survives: it must still stand directly before C, with
    // nothing but blanks between.
    EXPECT_TRUE(QRegularExpression("<!-- the cape -->\\s*<wpt lat='5'").match(saved).hasMatch()) << saved.toStdString();
    EXPECT_FALSE(saved.contains("the rock")) << "it went with its waypoint";
    EXPECT_EQ(ReadGpx(path).Waypoints.size(), 2U);
}

// The same promise as for GPX, for a document packed in an archive with pictures: what the user
// did not touch stays, both inside the document and among the files beside it.
TEST_F(GpxExchange, AKmzSavedBackKeepsItsPhotosDescriptionsShapesAndLogs) {
    const QString path = HomePath("korita.kmz");
    const QString document = WriteForeignKmz(path);
    // Opened ahead of the save and read from after it, so this reader has to go on giving the
    // contents of the archive as it was before.
    const TZipReader before = TZipReader::Open(path);
    Load(path);
    // Each log is offered as a track and as a route, under its folder's name.
    EXPECT_EQ(DeviceNames(Routes), std::vector<QString>(ForeignKmzLogs.begin(), ForeignKmzLogs.end()));
    EXPECT_EQ(DeviceNames(Tracks), std::vector<QString>(ForeignKmzLogs.begin(), ForeignKmzLogs.end()));
    // Remembered before the deletion, so that the count after saving can be checked as one less.
    const auto waypoints = DeviceNames(Waypoints);
    // Finds an item by its present name and gives an empty id if there is none. It is called anew
    // for each step, since a deletion or rename changes what can be found.
    const auto id = [&](const QString& name) {
        for (const TFolder* folder : Dialog.DeviceSide(Waypoints).Tree().Folders()) {
            for (TItemId each : folder->ItemIds()) {
                if (Dialog.DeviceSide(Waypoints).Tree().NameOf(each) == name) return each;
            }
        }
        return TItemId{};
    };
    SelectOnDevice(Waypoints, {id("Lookout")});
    Dialog.DeleteDeviceItems(Waypoints);
    Dialog.DeviceSide(Waypoints).RenameItem(id("Harbour"), "Old Harbour");
    // A log has its name from its folder, and takes the new one there.
    Dialog.DeviceSide(Tracks).RenameItem(Dialog.DeviceSide(Tracks).Tree().Folders().back()->ItemIds().at(1), "Morning");
    ASSERT_TRUE(Dialog.Save());

    // A second reader, since the first still stands for the archive before the save.
    const TZipReader after = TZipReader::Open(path);
    ASSERT_TRUE(after.Find("doc.kml")) << "the document keeps its name in the archive";
    const QString saved = QString::fromUtf8(after.Read(*after.Find("doc.kml")));
    for (const auto& [from, to] : std::initializer_list<std::pair<QString, QString>>{
             {"<kml ", ">"},
             {"<Style id=\"log\">", "</Style>"},
             {"<StyleMap", "</StyleMap>"},
             {"<Placemark><name>Bay</name>", "</Placemark>"},
             {"<GroundOverlay>", "</GroundOverlay>"},
             {"<Folder><name>03-OCT-10 #2</name>", "</Placemark>\n   </Folder>"},
             {"<Folder><name>ACTIVE LOG #2</name>", "</Document>"}}) {
        // Each pair cuts a stretch out of the original document, line breaks and indents included.
        // The two log folders among them are the neighbours of the renamed one, so a rename that
        // hit the wrong folder would show here.
        EXPECT_TRUE(saved.contains(PartOf(document, from, to))) << from.toStdString() << "\n" << saved.toStdString();
    }
    EXPECT_TRUE(saved.contains(
        PartOf(document, "<Placemark><name>Harbour", "</Placemark>").replace(">Harbour<", ">Old Harbour<")));
    EXPECT_FALSE(saved.contains("Lookout"));
    // The photos and the overlay's picture are packed as they were.
    for (const QString name : {"images/harbour.jpg", "images/chart.png"}) {
        ASSERT_TRUE(after.Find(name)) << name.toStdString();
        // Compared as bytes after unpacking, so a picture that was encoded again would fail.
        EXPECT_EQ(after.Read(*after.Find(name)), before.Read(*before.Find(name)));
    }
    EXPECT_TRUE(saved.contains("<Folder><name>Morning</name>"));
    const TExchangeData read = ReadKmlFile(path);
    EXPECT_EQ(read.Waypoints.size(), waypoints.size() - 1);
    ASSERT_EQ(read.Tracks.size(), 3U);
    // The second of the three logs, the one that was renamed at position 1 above. Its order and
    // folder must not have moved.
    EXPECT_EQ(read.Tracks[1].Name, "Morning");
    EXPECT_EQ(read.Tracks[1].Folder, "Tracks");
}

TEST_F(GpxExchange, AFileThatCannotBeChangedInPlaceIsWrittenAnewOnlyWhenTheUserAgrees) {
    // While the window shows the file, another program writes over it what this one cannot change in place.
    const QByteArray others[] = {
        "<?xml version='1.0'?><kml xmlns='http://www.opengis.net/kml/2.2'><Document><name>Trip</name></Document></kml>",
        "<?xml version='1.0' encoding='x-unknown-8'?><gpx version='1.1'><wpt lat='3' lon='4'/></gpx>",
    };
    for (const QByteArray& other : others) {
        SCOPED_TRACE(other.toStdString());
        const QString path = WriteHomeFile("trip.gpx", GpxOf("<wpt lat='1' lon='2'><name>Alpha</name></wpt>"));
        Load(path);
        Dialog.DeviceSide(Waypoints).RenameItem(Dialog.DeviceSide(Waypoints).Tree().Folders().front()->ItemIds()[0],
                                                "Beta");
        WriteHomeFile("trip.gpx", other);
        {
            TDialogScript script;
            script.Message("trip.gpx cannot be changed in place", QMessageBox::No)
                .Message("Nothing was saved: trip.gpx was left as it was.");
            // Declining ends the save with an error, which ReportErrors shows as the second
            // scripted message and returns as false. The other program's bytes and the unsaved
            // rename must both survive this.
            EXPECT_FALSE(ReportErrors([&] { Dialog.Save(); }));
            EXPECT_TRUE(script.Finished());
            EXPECT_EQ(ReadWholeFile(path), other);
            EXPECT_TRUE(Dialog.IsModified());
        }
        TDialogScript script;
        script.Message("trip.gpx cannot be changed in place", QMessageBox::Yes);
        // The same save again, now with consent. The first script has gone out of scope by then,
        // so only this one answers.
        EXPECT_TRUE(ReportErrors([&] { Dialog.Save(); }));
        EXPECT_TRUE(script.Finished());
        const TExchangeData written = ReadGpx(path);
        // The file now holds what the window showed and nothing of the other program's content.
        ASSERT_EQ(written.Waypoints.size(), 1U);
        EXPECT_EQ(written.Waypoints[0].Name, "Beta");
        EXPECT_FALSE(Dialog.IsModified());
    }

    // An empty document has nothing to lose: it is written without a question.
    const QString path = WriteHomeFile("empty.gpx", "<?xml version='1.0'?><gpx version='1.1' creator='test'/>");
    Load(path);
    // The new waypoint belongs to the library, so its address stays good as an id after this
    // statement.
    SelectInLibrary(Waypoints, {&WaypointLibrary.AddWaypoint(&WaypointLibrary.MainFolder(), "Pier", Harbour)});
    Dialog.CopyToDevice(Waypoints, false);
    EXPECT_TRUE(ReportErrors([&] { Dialog.Save(); }));
    ASSERT_EQ(ReadGpx(path).Waypoints.size(), 1U);
}

// One unsaved rename is carried through four attempts to leave. The first three must keep it, and
// only the last, a save that works, may close the window.
TEST_F(GpxExchange, UnsavedChangesAreNeverDroppedWithoutAsking) {
    const QString path = WriteHomeFile("one.gpx", GpxOf("<wpt lat='1' lon='2'><name>Alpha</name></wpt>"));
    Load(path);
    // The window has to be shown first, or isVisible would be false from the start and could not
    // tell whether reject closed it.
    Dialog.show();
    Dialog.DeviceSide(Waypoints).RenameItem(Dialog.DeviceSide(Waypoints).Tree().Folders().front()->ItemIds()[0],
                                            "Beta");

    {
        // The frame's close box, Escape and the Close button all end in reject.
        TDialogScript script;
        script.Message("Save Changes?", QMessageBox::Cancel);
        Dialog.reject();
        EXPECT_TRUE(script.Finished());
        EXPECT_TRUE(Dialog.isVisible());
    }
    {
        TDialogScript script;
        script.Message("Save Changes?", QMessageBox::Cancel);
        // The question about changes comes before the choice of a file: no file name is scripted,
        // and Cancel has to end the matter there.
        EXPECT_FALSE(Dialog.Open());
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(DeviceNames(Waypoints), std::vector<QString>{"Beta"});
    }
    {
        // A save that fails keeps the window open with its changes.
        QFile::remove(path);
        // A folder standing at the file's path makes the save fail, as no file can be written
        // there.
        ASSERT_TRUE(QDir().mkpath(path));
        TDialogScript script;
        script.Message("Save Changes?", QMessageBox::Yes).Message("");
        Dialog.reject();
        EXPECT_TRUE(script.Finished());
        EXPECT_TRUE(Dialog.isVisible());
        EXPECT_TRUE(Dialog.IsModified());
        // Clears the way for the save that follows. A folder is removed here only when empty, so
        // this also checks that the failed save left nothing in it.
        ASSERT_TRUE(QDir().rmdir(path));
    }
    {
        TDialogScript script;
        script.Message("Save Changes?", QMessageBox::Yes);
        Dialog.reject();
        EXPECT_TRUE(script.Finished());
        EXPECT_FALSE(Dialog.isVisible());
        EXPECT_EQ(ReadGpx(path).Waypoints.at(0).Name, "Beta");
    }
}

// An overlay can be read but is not written back, so Save has to ask for a file name, and the
// window then goes on with the GPX file in place of the overlay.
TEST_F(GpxExchange, AnOverlayIsSavedAsGpxBesideIt) {
    const QByteArray overlay =
        "<overlays><overlay><shapes><shape type='polyline'><waypoints><shape type='waypoint'><points>"
        "<point x='600000' y='200000'/></points></shape><shape type='waypoint'><points>"
        "<point x='600100' y='200100'/></points></shape></waypoints></shape></shapes></overlay></overlays>";
    const QString path = WriteHomeFile("Walk.xol", overlay);
    Load(path);
    // The overlay's line has no name of its own and takes that of the file.
    ASSERT_EQ(DeviceNames(Tracks), std::vector<QString>{"Walk"});
    Dialog.DeviceSide(Tracks).RenameItem(Dialog.DeviceSide(Tracks).Tree().Folders().front()->ItemIds()[0], "Hike");

    TDialogScript script;
    script.File(HomePath("Walk.gpx"));
    ASSERT_TRUE(Dialog.Save());
    EXPECT_TRUE(script.Finished());
    // Compared byte for byte: the source must not be touched.
    EXPECT_EQ(ReadWholeFile(path), overlay);
    EXPECT_EQ(ReadGpx(HomePath("Walk.gpx")).Tracks.at(0).Name, "Hike");
    // From here on the device and its folder in the tree stand for the new file, so a later save
    // goes there.
    EXPECT_EQ(Dialog.Device().FileName, HomePath("Walk.gpx"));
    EXPECT_NE(Dialog.DeviceSide(Tracks).Tree().FindFolder("Walk.gpx"), nullptr);
    EXPECT_FALSE(Dialog.IsModified());
}

// The same three library waypoints are copied three times, each round starting from the state the
// last one left.
TEST_F(GpxExchange, CopiesAskAboutNamesThatAreTaken) {
    // The point of route R has no name but lies at 55, 11, where Pier stands, and this ties Pier
    // to the route. Pier comes after the route in the file, so the tie cannot depend on the
    // waypoint having been read first.
    Load(WriteHomeFile("taken.gpx", GpxOf("<wpt lat='54' lon='10'><name>Quay</name></wpt>"
                                          "<rte><name>R</name><rtept lat='55' lon='11'/></rte>"
                                          "<wpt lat='55' lon='11'><name>Pier</name></wpt>")));
    TCvnWP& pier = WaypointLibrary.AddWaypoint(&WaypointLibrary.MainFolder(), "PIER", Harbour);
    TCvnWP& quay = WaypointLibrary.AddWaypoint(&WaypointLibrary.MainFolder(), "Quay", North(Harbour, 10));
    TCvnWP& fresh = WaypointLibrary.AddWaypoint(&WaypointLibrary.MainFolder(), "Fresh", North(Harbour, 20));
    SelectInLibrary(Waypoints, {&pier, &quay, &fresh});

    {
        // In the list's order of names. A route of the file names "Pier", so that name is refused; Quay is replaced
        // and goes to the end.
        TDialogScript script;
        script.Message("PIER: A waypoint with this name already exists in a route.")
            .Message("Quay: This waypoint already exists.", QMessageBox::Yes);
        // The file starts as Quay, Pier. Fresh is not taken and goes to the end without a
        // question, PIER is refused, and Quay is taken out and put at the end, which gives Pier,
        // Fresh, Quay.
        Dialog.CopyToDevice(Waypoints, false);
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(DeviceNames(Waypoints), (std::vector<QString>{"Pier", "Fresh", "Quay"}));
    }
    {
        // Cancel stops the whole copy.
        TDialogScript script;
        script.Message("Fresh: This waypoint already exists.", QMessageBox::Cancel);
        // The selection still holds all three. Fresh is the first in order of names and is taken
        // by now, so Cancel on it means that PIER and Quay are never asked about.
        Dialog.CopyToDevice(Waypoints, false);
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(DeviceNames(Waypoints), (std::vector<QString>{"Pier", "Fresh", "Quay"}));
    }
    {
        // Into the library, a name that the folder has is not copied.
        SelectOnDevice(Waypoints, Dialog.DeviceSide(Waypoints).Tree().Folders().front()->ItemIds());
        TDialogScript script;
        script.Message("Fresh: This waypoint already exists.")
            .Message("Pier: This waypoint already exists.")
            .Message("Quay: This waypoint already exists.");
        Dialog.CopyToLibrary(Waypoints, false);
        EXPECT_TRUE(script.Finished());
        // Pier met the library's PIER, so case makes no difference in this direction either, and
        // no copy was added.
        EXPECT_EQ(WaypointLibrary.ItemCount(), 3u);
    }
}

// Asking goes route by route: No keeps the file's route and moves on to the next, Cancel ends the
// copy, and Yes replaces.
TEST_F(GpxExchange, ARouteOfATakenNameIsReplacedOnlyOnYesAndCancelStopsTheCopy) {
    Load(WriteHomeFile("routes.gpx", GpxOf("<rte><name>A</name><rtept lat='54' lon='10'/></rte>"
                                           "<rte><name>B</name><rtept lat='55' lon='11'/></rte>")));
    TCvnRoute& a = LibraryRoute("A", {Harbour, North(Harbour, 10)});
    TCvnRoute& b = LibraryRoute("B", {Harbour, North(Harbour, 20)});
    SelectInLibrary(Routes, {&a, &b});
    const struct {
        QMessageBox::StandardButton ForA;
        std::optional<QMessageBox::StandardButton> ForB;
        std::vector<QString> Names;
        bool Modified;
    } Cases[] = {
        {QMessageBox::No, QMessageBox::No, {"A", "B"}, false},
        {QMessageBox::Cancel, std::nullopt, {"A", "B"}, false},
        {QMessageBox::Yes, QMessageBox::No, {"B", "A"}, true},
    };
    for (const auto& c : Cases) {
        TDialogScript script;
        script.Message("A: This route already exists.", c.ForA);
        if (c.ForB) script.Message("B: This route already exists.", *c.ForB);
        Dialog.CopyToDevice(Routes, false);
        EXPECT_TRUE(script.Finished()) << c.ForA;
        EXPECT_EQ(DeviceNames(Routes), c.Names) << c.ForA;
        EXPECT_EQ(Dialog.IsModified(), c.Modified) << c.ForA;
    }
}

TEST_F(GpxExchange, ALibraryFolderStaysWhenItsDeletionIsRefused) {
    TFolder& folder = RouteLibrary.FolderOfPath("\\Routes\\Keep");
    RouteLibrary.SetCurrentFolder(folder);
    TDialogScript script;
    script.Message("Delete folder", QMessageBox::No);
    // Emitting the signal stands in for the user's request. It carries no folder, so the dialog
    // acts on the library's current one, which was set above.
    emit Dialog.LibrarySide(Routes).DeleteFolderRequested();
    EXPECT_TRUE(script.Finished());
    EXPECT_NE(RouteLibrary.FindFolder("\\Routes\\Keep"), nullptr);
    // The very same folder object must still be current, not one made anew at the same path.
    EXPECT_EQ(RouteLibrary.CurrentFolder(), &folder);
}

// After a deletion some folder has to be shown, and the choice should stay as near as possible to
// the one that went.
TEST_F(GpxExchange, ADeletedLibraryFolderGivesWayToTheNextThenThePreviousThenItsParent) {
    for (const char* name : {"A", "B", "C"}) RouteLibrary.FolderOfPath(QString("\\Routes\\Trips\\") + name);
    // The deletions build on each other. Without B the next one is C; C is then the last, so the
    // previous one, A, follows; A has no sibling left, so the parent Trips is shown.
    const std::pair<const char*, const char*> deletions[] = {
        {"B", "\\Routes\\Trips\\C"}, {"C", "\\Routes\\Trips\\A"}, {"A", "\\Routes\\Trips"}};
    for (const auto& [name, shown] : deletions) {
        RouteLibrary.SetCurrentFolder(RouteLibrary.FolderOfPath(QString("\\Routes\\Trips\\") + name));
        TDialogScript script;
        script.Message("Delete folder", QMessageBox::Yes);
        emit Dialog.LibrarySide(Routes).DeleteFolderRequested();
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(RouteLibrary.FindFolder(QString("\\Routes\\Trips\\") + name), nullptr) << name;
        EXPECT_EQ(RouteLibrary.CurrentFolder()->Path(), shown) << name;
    }
}

// Reads a KML file through the dialog and carries it over into GPX, with the direct reading as the
// measure for both.
TEST_F(GpxExchange, OpensKmlThroughTheGlobeDevice) {
    REQUIRE_SAMPLES();
    const QString path = SamplePath("kml/kmlsamples.kml");
    const TExchangeData read = ReadKmlFile(path);
    Load(path);
    EXPECT_EQ(Dialog.Device().Name, "GE_Name");
    EXPECT_EQ(Dialog.DeviceSide(Waypoints).Tree().ItemCount(), read.Waypoints.size());
    // DeviceData is what the dialog would hand over for saving, so it is checked in addition to
    // the tree.
    EXPECT_EQ(Dialog.DeviceData().Waypoints.size(), read.Waypoints.size());
    EXPECT_EQ(Dialog.DeviceData().Tracks.size(), read.Tracks.size());
    // Its lines are its routes too, so a track cannot be deleted from it; a route can.
    EXPECT_FALSE(Dialog.Device().Has(DeviceCapability::DeleteTracks));
    EXPECT_TRUE(Dialog.Device().Has(DeviceCapability::DeleteRoutes));

    // Saved as GPX, the same points come back.
    TDialogScript script;
    script.File(HomePath("globe.gpx"));
    ASSERT_TRUE(Dialog.SaveAs());
    // The lines' nameless points go as their places alone, and add no waypoints.
    const QString written = QString::fromUtf8(ReadWholeFile(HomePath("globe.gpx")));
    // The blank after the tag name makes sure that opening tags alone are counted.
    EXPECT_EQ(written.count("<wpt "), std::ssize(read.Waypoints));
    const TExchangeData again = ReadGpx(HomePath("globe.gpx"));
    EXPECT_EQ(again.Waypoints.size(), read.Waypoints.size());
    ASSERT_EQ(again.Routes.size(), read.Routes.size());
    for (std::size_t i = 0; i < read.Routes.size(); ++i) {
        EXPECT_EQ(again.Routes[i].Points.size(), read.Routes[i].Points.size());
    }
}

// The cases show the rule: a base name in a single case gets one capital and small letters after
// it, a mixed one is left alone, the extension becomes lower case, and folders are never touched.
// So /DATA/data.GPX becomes /DATA/Data.gpx.
TEST(GpxFileNames, AreNormalizedOnlyWhenInOneCase) {
    const std::pair<QString, QString> cases[] = {
        {"/data/ROUTE1.GPX", "/data/Route1.gpx"},
        {"/data/MyRoute.GPX", "/data/MyRoute.gpx"},
        {"/DATA/data.GPX", "/DATA/Data.gpx"},
        {"/data/Ünterweg.gpx", "/data/Ünterweg.gpx"},
    };
    for (const auto& [path, normalized] : cases) EXPECT_EQ(NormalizeGpxFileName(path), normalized);

    TGpxFileDevice device;
    device.NormalizeNames = true;
    device.FileName = HomePath("data.GPX");
    device.Data.Waypoints.push_back({.Name = "A", .Location = {1, 2}});
    device.WriteDevice();
    // The folder's listing gives names as they are stored. Asking whether Data.gpx exists would be
    // answered with yes for data.GPX too where the file system ignores case.
    EXPECT_TRUE(QDir(HomePath()).entryList(QDir::Files).contains("Data.gpx"));
    EXPECT_EQ(device.FileName, HomePath("Data.gpx"));

    // Of two files in one folder that differ only in case, the one opened is the one written.
    const QString folder = HomePath("both") + '/';
    ASSERT_TRUE(QDir().mkpath(folder));
    // Normalised, TRIP.GPX would be Trip.gpx, which is the name of the other file here. The device
    // must notice this and write to the name it has read from.
    TGpx{}.SaveToFile(folder + "TRIP.GPX");
    SaveFile(folder + "Trip.gpx", "another trip");
    TGpxFileDevice trip;
    trip.NormalizeNames = true;
    trip.FileName = folder + "TRIP.GPX";
    trip.ReadDevice();
    trip.Data.Waypoints.push_back({.Name = "A", .Location = {1, 2}});
    trip.WriteDevice();
    EXPECT_EQ(trip.FileName, folder + "TRIP.GPX");
    EXPECT_EQ(ReadGpx(folder + "TRIP.GPX").Waypoints.size(), 1U);
    EXPECT_EQ(ReadWholeFile(folder + "Trip.gpx"), "another trip");

    // A new name whose normalised form, in any case, is another file's keeps the typed name: that file was not read.
    for (const QString other : {"Route.gpx", "ROUTE.gpx"}) {
        const QString place = HomePath("beside-" + other) + '/';
        ASSERT_TRUE(QDir().mkpath(place));
        SaveFile(place + other, "kept");
        TGpxFileDevice saved;
        saved.NormalizeNames = true;
        saved.FileName = place + "route.gpx";
        saved.Data.Waypoints.push_back({.Name = "B", .Location = {1, 2}});
        saved.WriteDevice();
        EXPECT_EQ(saved.FileName, place + "route.gpx") << other.toStdString();
        EXPECT_EQ(ReadWholeFile(place + other), "kept") << other.toStdString();
        EXPECT_EQ(ReadGpx(place + "route.gpx").Waypoints.size(), 1U) << other.toStdString();
    }
}

// Latitude 95 lies beyond the pole, so Astray cannot be shown. Writing the list back over the file
// would lose it, which is why the file is left alone and another name is asked for.
TEST_F(GpxExchange, AFileWithPointsThatCannotBePlacedIsKeptAsItIsAndSavedElsewhere) {
    const QByteArray marks = GpxOf(
        "<wpt lat='54.5' lon='10.2'><name>Quay</name></wpt>"
        "<wpt lat='95' lon='10.3'><name>Astray</name></wpt>");
    const QString path = WriteHomeFile("marks.gpx", marks);
    TDialogScript script;
    // The warning comes up during loading, so it has to be scripted before Load.
    script.Message("1 points of marks.gpx have no possible position and are left out. The file is kept as it is");
    Load(path);
    ASSERT_EQ(DeviceNames(Waypoints), (std::vector<QString>{"Quay"}));
    TLibraryBrowser& side = Dialog.DeviceSide(Waypoints);
    side.RenameItem(side.Tree().Folders().front()->ItemIds()[0], "Pier");
    const QString elsewhere = HomePath("copies/marks.gpx");
    QDir().mkpath(HomePath("copies"));
    // Added to the same script, after its first message has been used. The folder must exist by
    // then, which the line above sees to.
    script.File(elsewhere);
    ASSERT_TRUE(Dialog.Save());
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(ReadWholeFile(path), marks);
    EXPECT_EQ(ReadGpx(elsewhere).Waypoints.at(0).Name, "Pier");
    // The new file holds all that the side shows, and is saved in place.
    side.RenameItem(side.Tree().Folders().front()->ItemIds()[0], "Mole");
    // No file is scripted this time, so the save must go straight to the file chosen before.
    ASSERT_TRUE(Dialog.Save());
    EXPECT_EQ(ReadGpx(elsewhere).Waypoints.at(0).Name, "Mole");
}

// If each copied waypoint were compared with all those before it, 20,000 of them would take some
// 200 million comparisons each way. The limit is wide enough for a slow machine and far below such
// a run.
TEST_F(GpxExchange, CopiesOfManyWaypointsTakeSecondsBothWays) {
    // Each direction once took minutes for this many, since every copied waypoint looked at all those before it.
    constexpr int Count = 20'000;
    constexpr auto Limit = std::chrono::seconds(15);
    // Padding to five digits makes the order of names the order of numbers, WP00007 before
    // WP00010, so the last item can be checked by its name.
    const auto nameOf = [](int index) { return QString("WP%1").arg(index, 5, 10, QChar('0')); };
    TGpx written;
    for (int index = 0; index < Count; ++index) {
        // Ten metres apart, the last one lies about 200 km or 1.8 degrees north of Harbour, still
        // a valid latitude. All names and places differ, so no copy raises a question.
        written.Data.Waypoints.push_back({.Name = nameOf(index), .Location = North(Harbour, 10.0 * index)});
    }
    const QString path = HomePath("many.gpx");
    written.SaveToFile(path);
    Load(path);

    auto started = std::chrono::steady_clock::now();
    // True copies the whole page, so no selection has to be made.
    Dialog.CopyToLibrary(Waypoints, true);
    EXPECT_LT(std::chrono::steady_clock::now() - started, Limit);
    ASSERT_EQ(WaypointLibrary.ItemCount(), std::size_t(Count));
    EXPECT_EQ(WaypointLibrary.AllItems().back()->Name(), nameOf(Count - 1));

    // No such file has been written, which gives an empty device side to copy into.
    Load(HomePath("new.gpx"));
    // Done before the clock is started again, so that filling the library's list is not counted as
    // copying time.
    Dialog.LibrarySide(Waypoints).List().CatchUp();
    started = std::chrono::steady_clock::now();
    Dialog.CopyToDevice(Waypoints, true);
    EXPECT_LT(std::chrono::steady_clock::now() - started, Limit);
    EXPECT_EQ(DeviceNames(Waypoints).size(), std::size_t(Count));
}
