/*
 * Runs the whole program through file journeys: files are imported, opened, dropped, pasted or
 * exported, and then the libraries, the written bytes and the texts shown to the user are compared
 * with exact values. Answers to dialogs are queued on User first, in the order in which the
 * dialogs will open; Run or Press then starts the command that opens them, and Finished tells
 * whether the queue was used up. Inputs come from the samples or are written into the test's home
 * folder, often cut or damaged on purpose. Results are read back through the libraries, through
 * fresh library objects or through an outside tool. One test needs no program window and reads a
 * log straight through the data formats.
 */
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

#include <cstring>

#include "app/features/data_formats.h"
#include "core/text/nmea_fields.h"
#include "core/ui/library_browser.h"
#include "core/ui/progress_form.h"
#include "exchange/plotter/plotter_files.h"
#include "exchange/usr/usr_file.h"
#include "geodesy/datums/datum_registry.h"
#include "geodesy/ui/datum_dialog.h"
#include "libraries/formats/ui/field_dialogs.h"
#include "libraries/routes/route_file.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/track.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint_file.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "support/app/journey.h"
#include "support/sound_log.h"

namespace {

using LibraryFiles = Journey;
using testing::HasSubstr;

// Copies the titles one at a time, so the chosen fields stand in the order of the list given here.
// That order becomes the order of the columns: "Latitude / Longitude" before "Name" writes
// 45.5000000,-73.2500000,Home. The dialog must offer each title, since at(0) needs a match.
void ChooseFields(QDialog& dialog, const QStringList& titles) {
    for (const QString& title : titles) {
        // The match is exact because one title can be part of another, as "Latitude" is of
        // "Latitude / Longitude"; a looser match could select the wrong field.
        Child<QListWidget>(dialog, "FieldsListBox").findItems(title, Qt::MatchExactly).at(0)->setSelected(true);
        Press(dialog, "CopyButton");
    }
}

TEST_F(LibraryFiles, SamplesImportWithTheirValues) {
    REQUIRE_SAMPLES();
    const QString loc = SamplePath("loc/gc1bkp3.loc");
    // The loc file is named twice, yet its folder must hold one cache afterwards; a second reading
    // that added a double would fail the size check below.
    Window().OpenFiles(
        {loc, loc, SamplePath("pcx5/cerknica.wpt"), SamplePath("pcx5/cerknica.rte"), SamplePath("pcx5/cerknica.trk")});
    auto& waypoints = App().Get<TWaypointLibrary>();
    const auto caches = waypoints.ItemsOf(waypoints.FolderOfPath(R"(\Waypoints\Geocaching)"));
    ASSERT_EQ(caches.size(), 1u);
    EXPECT_EQ(caches[0]->Name(), "GC1BKP3");
    EXPECT_EQ(caches[0]->Location(), (TLatLong{48.859683, 9.1874}));
    EXPECT_EQ(caches[0]->Links().size(), 1);
    const auto marks = waypoints.ItemsOf(waypoints.MainFolder());
    ASSERT_EQ(marks.size(), 7u);
    // The tolerance of 1e-8 degrees is about a millimetre on the ground, so it allows for rounding
    // in the conversion but for no lost digit of the file.
    EXPECT_NEAR(marks[0]->Location().Longitude, 14.357652333, 1e-8);
    EXPECT_EQ(marks[1]->Name(), "BACK T");
    EXPECT_EQ(marks[1]->Comment(), "BACK TO THE ROOTS");
    const TCvnRoute& route = *App().Get<TRouteLibrary>().AllItems().at(0);
    ASSERT_EQ(route.Count(), 55);
    // Points count from 0, so 54 is the last of the 55 and shows that the file was read to its
    // end.
    EXPECT_NEAR(route.GetPoint(54).Location().Latitude, 45.278778333, 1e-8);
    auto& tracks = App().Get<TTrackLibrary>();
    const TCvn3Track* track = tracks.FindTrackInFolder(&tracks.RootFolder(), "cerknica");
    ASSERT_TRUE(track);
    EXPECT_EQ(track->Count(), 296);
    EXPECT_TRUE(track->IsSegmentStart(173));
    EXPECT_EQ(ToQDateTime(track->GetPoint(0).Time).toString(Qt::ISODate), "2010-08-05T14:23:59Z");
    // The probe reads the same route file and must agree with the library: one route, with 55
    // points.
    EXPECT_EQ(Probe({"data", SamplePath("pcx5/cerknica.rte")}).at(0)["routes"], QJsonValue(QJsonArray{55}));
}

TEST_F(LibraryFiles, GpxAndKmzFilesReachTheLibraries) {
    REQUIRE_SAMPLES();
    User.Files({SamplePath("gpx/route.gpx")});
    Run("ImportData");
    EXPECT_EQ(App().Get<TRouteLibrary>().AllItems().at(0)->Count(), 55);
    // The count is taken after the GPX import, which brings waypoints along with its route, so
    // that the comparison below sees just what the KMZ file adds.
    const std::size_t before = App().Get<TWaypointLibrary>().ItemCount();
    Window().OpenFiles({SamplePath("kml/points-puntas.kmz")});
    EXPECT_GT(App().Get<TWaypointLibrary>().ItemCount(), before);
}

TEST_F(LibraryFiles, AnImportSaysWhatCameInAndWhereItWent) {
    REQUIRE_SAMPLES();
    User.Files({SamplePath("gpx/cerknicko-jezero.gpx"), SamplePath("gpx/route.gpx")});
    Run("ImportData");
    // The report asks nothing, so no answer is queued for it. It still stands open after Run has
    // returned, not modal, and is found by its object name.
    auto* report = Window().findChild<QMessageBox*>("ImportReport");
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->isVisible());
    EXPECT_FALSE(report->isModal());
    // Each file has a heading, in the order of the selection, followed by its counts with the
    // folder they went into. The wording follows the number: "55 waypoints" but "1 route".
    EXPECT_EQ(report->text().split('\n'),
              QStringList({"From cerknicko-jezero.gpx:", "    7 waypoints into \\Waypoints",
                           "    8 tracks into \\Tracks\\GPX Import",
                           "From route.gpx:", "    55 waypoints into \\Waypoints", "    1 route into \\Routes"}));
    Screenshot(*report, "import_report");
    report->close();
}

// What a file holds at no possible place is left out, and the report says so, naming the first waypoints; a file that
// holds nothing else says why it brought nothing.
TEST_F(LibraryFiles, AnImportSaysWhatWasLeftOutForAnImpossiblePosition) {
    const QByteArray head = R"(<?xml version="1.0"?><gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1">)";
    // Latitudes 999 and -95 lie beyond the poles. Of the three waypoints Hut and Col remain and
    // Summit is named in the report; of the three track points two remain, and the lost one is
    // merely counted, as it has no name.
    const QByteArray gpx = head + R"(<wpt lat="47.1" lon="8.2"><name>Hut</name></wpt>
        <wpt lat="999" lon="8.2"><name>Summit</name></wpt><wpt lat="47.2" lon="8.3"><name>Col</name></wpt>
        <trk><name>Walk</name><trkseg><trkpt lat="47.1" lon="8.2"/><trkpt lat="-95" lon="8.2"/>
        <trkpt lat="47.2" lon="8.3"/></trkseg></trk></gpx>)";
    User.Files({WriteHomeFile("walk.gpx", gpx)});
    Run("ImportData");
    auto* report = Window().findChild<QMessageBox*>("ImportReport");
    ASSERT_TRUE(report);
    EXPECT_EQ(
        report->text().split('\n'),
        QStringList({"From walk.gpx:", "    2 waypoints into \\Waypoints", "    1 track into \\Tracks\\GPX Import",
                     "    1 waypoint left out, its position is impossible: Summit",
                     "    Route and track points left out, their positions are impossible: 1"}));
    Screenshot(*report, "import_report_left_out");
    report->close();
    EXPECT_EQ(App().Get<TWaypointLibrary>().ItemCount(), 2u);

    // Latitude 91 is just past the pole, so none of the four waypoints can be kept and the file
    // brings nothing at all.
    QByteArray nowhere = head;
    for (const char* name : {"A", "B", "C", "D"})
        nowhere += QByteArray("<wpt lat=\"91\" lon=\"0\"><name>") + name + "</name></wpt>";
    // With nothing imported the reason comes in a message that waits for an answer, so it is
    // queued here. Four names are too many for it: the first three are given and the rest become
    // dots.
    User.Files({WriteHomeFile("nowhere.gpx", nowhere + "</gpx>")})
        .Message("4 waypoints left out, their positions are impossible: A, B, C, ...");
    Run("ImportData");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(App().Get<TWaypointLibrary>().ItemCount(), 2u);
}

TEST_F(LibraryFiles, ALongImportShowsHowFarItHasComeUnderTheHourglass) {
    QByteArray gpx = R"(<?xml version="1.0"?><gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1">)";
    // The number fills both places marked %1, in the latitude and in the name. Padding it to four
    // digits keeps the positions apart: points 1 and 10 become 45.0001 and 45.0010, where unpadded
    // they would both lie at 45.1.
    for (int point = 0; point < 2000; ++point)
        gpx += QString(R"(<wpt lat="45.%1" lon="7.5"><name>W%1</name></wpt>)").arg(point, 4, 10, QChar('0')).toUtf8();
    gpx += "<rte><name>Along</name>";
    for (int point = 0; point < 100; ++point)
        gpx +=
            QString(R"(<rtept lat="46.%1" lon="7.5"><name>R%1</name></rtept>)").arg(point, 4, 10, QChar('0')).toUtf8();
    User.Files({WriteHomeFile("many.gpx", gpx + "</rte></gpx>")});
    // What the user sees as each waypoint comes in: the count of the window, and the cursor.
    QStringList counts;
    // Starts at true and is combined with the cursor found at each addition, so a single waypoint
    // that comes in without the wait cursor turns it false for good.
    bool hourglass = true;
    // The slot runs within the import, at the moment a waypoint is added, and so sees the window
    // and the cursor as they are then. "none" is noted when no progress window is visible, which
    // would fail the comparisons of the counts.
    QObject::connect(&App().Get<TWaypointLibrary>(), &TWaypointLibrary::ItemAdded, &App(), [&] {
        auto* window = Window().findChild<TProgressForm*>("ProgressForm");
        counts << (window && window->isVisible() ? Child<QLabel>(*window, "InfoLabel").text() : "none");
        hourglass =
            hourglass && QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    Run("ImportData");
    // The route's points are read as waypoints too, and each point of the route is a step of its own.
    ASSERT_EQ(counts.size(), 2100);
    // The total is 2000 waypoints, 100 route points read as waypoints, and 100 more steps for
    // putting those points into the route, which makes 2200. The first addition is seen before a
    // step is counted, hence 0.
    EXPECT_EQ(counts.front(), "0 of 2200");
    // The last of the 2100 additions sees the 2099 steps before it; the 100 steps of the route
    // itself are still to come.
    EXPECT_EQ(counts.back(), "2099 of 2200");
    EXPECT_TRUE(hourglass);
    // A search of the children finds hidden windows too, so this asks that the window is gone and
    // not merely out of sight.
    EXPECT_FALSE(Window().findChild<TProgressForm*>("ProgressForm")) << "it goes with the import";
    EXPECT_EQ(App().Get<TRouteLibrary>().AllItems().at(0)->Count(), 100);
}

TEST_F(LibraryFiles, ALongImportCutShortTellsOfItWithNoProgressWindowOverTheMessage) {
    // The sample's heading, and many waypoints after it.
    const QByteArray sample = ReadWholeFile(SamplePath("pcx5/cerknica.wpt"));
    // Keeps the sample up to and including the line that holds ";waypts"; the added 1 takes in the
    // line feed, so that the first generated waypoint begins a line of its own.
    QByteArray text = sample.first(sample.indexOf('\n', sample.indexOf(";waypts")) + 1);
    for (int point = 0; point < 2100; ++point) {
        text += QString(
                    "W  P%1  N4546.32979 E01421.45914 05-AUG-10 14:23:59 -9999 MARK                             "
                    "        0.000000e+00  0\r\n")
                    .arg(point, 4, 10, QChar('0'))
                    .toUtf8();
    }
    // The last line breaks off within its longitude and has no line end. It must be left out,
    // which leaves the 2100 complete waypoints counted at the end.
    const QString path = WriteHomeFile("many.wpt", text + "W  LAST   N4546.32979 E01421.4");
    Run("Waypoints");
    // Starts at true so that the check below also fails when the handler did not run.
    bool covered = true;
    User.Files({path}).Handle("MessageBox", [&](QDialog& box) {
        auto* progress = Window().findChild<TProgressForm*>("ProgressForm");
        covered = progress && progress->isVisible();
        const QCursor* cursor = QApplication::overrideCursor();
        // No override cursor at all is as good as an arrow here; what must not be left over the
        // message is the wait cursor of the import.
        EXPECT_FALSE(cursor && cursor->shape() == Qt::WaitCursor) << "the message is answered with the arrow";
        box.accept();
    });
    Run("ImportWaypoints");
    EXPECT_TRUE(User.Finished());
    EXPECT_FALSE(covered) << "the progress window is gone before the message";
    EXPECT_EQ(App().Get<TWaypointLibrary>().ItemCount(), 2100);
}

TEST_F(LibraryFiles, AnNmeaLogWithoutAFixIsRefusedByNameAndWhyAndAddsNoTrack) {
    // Sentences with their checksums but far longer than a sentence may be, and short ones with no position in them.
    const QString noise =
        WriteHomeFile("noise.nmea", AppendNmeaChecksum(QByteArray("$GPGGA,") + QByteArray(3000, 'A')) +
                                        AppendNmeaChecksum(QByteArray("$GPRMC") + QByteArray(3000, ',')));
    // Both sentences can be read, but the status V marks the fix as void and the other one reports
    // no satellites in view. The log is therefore refused for its lack of a position and not as
    // damaged, which is a different message.
    const QString lost = WriteHomeFile("lost.nmea", AppendNmeaChecksum(QByteArray("$GPRMC,120000,V,,,,,,,230394,,")) +
                                                        AppendNmeaChecksum(QByteArray("$GPGSV,1,1,00")));
    Run("Tracks");
    for (const auto& [log, message] :
         {std::pair{noise,
                    " holds no NMEA sentence that can be read; it is damaged or no NMEA log, and was not "
                    "imported."},
          {lost, " holds NMEA sentences but no position fix, and was not imported."}}) {
        User.Files({log}).Message(log + message);
        Run("ImportTracks");
        EXPECT_TRUE(User.Finished()) << message;
    }
    auto& tracks = App().Get<TTrackLibrary>();
    // An imported log gives its track the base name of the file, so a track made in spite of the
    // refusal would be found under these names.
    EXPECT_FALSE(tracks.FindTrackInFolder(&tracks.RootFolder(), "noise"));
    EXPECT_FALSE(tracks.FindTrackInFolder(&tracks.RootFolder(), "lost"));
}

TEST_F(LibraryFiles, NmeaLogIsImportedEditedExportedAndKept) {
    REQUIRE_SAMPLES();
    const QString log = SamplePath("nmea/bundg_zeus_9.log");
    Run("Tracks");
    User.Files({log});
    Run("ImportTracks");
    // The track is looked up afresh at each use, since Restart replaces the library and a pointer
    // kept from before would no longer hold.
    const auto find = [this] {
        auto& tracks = App().Get<TTrackLibrary>();
        return tracks.FindTrackInFolder(&tracks.RootFolder(), "bundg_zeus_9");
    };
    ASSERT_TRUE(find());
    const int count = find()->Count();
    EXPECT_EQ(count, Probe({"nmea", log}).size());
    // Copied out before the edits: once the track is inverted this position belongs to its last
    // point, and the copy also outlives the restart.
    const TLatLong start = find()->GetPoint(0).Location;
    auto& window = App().Get<TGPSTrackForm>();
    window.SelectTrack(*find());
    Screenshot(window, "tracks_window");
    TTrackExplorer& explorer = window.ShowTrackExplorer(*find());
    // The answer is queued before the button is pressed, as the press opens the dialog and the
    // handler then presses its own button of the same name.
    User.Accept("TrackReduceDlg", [](QDialog& dialog) { Press(dialog, "ReduceButton"); });
    Press(explorer, "ReduceButton");
    EXPECT_LT(find()->Count(), count);
    Press(explorer, "UndoButton");
    EXPECT_EQ(find()->Count(), count);
    // The menu is asked for one pixel below the top edge of row 3, so that the command chosen from
    // it acts on point 3, which becomes the start of a segment.
    emit explorer.Grid().customContextMenuRequested({5, explorer.Grid().rowViewportPosition(3) + 1});
    Press(explorer, "ToggleSegment");
    Child<QMenu>(explorer, "GridPopupMenu").close();
    Settle();
    Press(explorer, "InvertButton");
    // Inverting moves the break as well. With 10 points and a segment starting at point 3, points
    // 9 to 3 take places 0 to 6, and points 2, 1 and 0 then form the next segment, which starts at
    // 7, that is count - 3.
    EXPECT_TRUE(find()->IsSegmentStart(count - 3));
    User.File(HomePath("out.btk"));
    Press(explorer, "ExportButton");
    User.File(HomePath("out.grm")).Message(".GRM files cannot be exported");
    Run("ExportTracks");
    Restart();
    ASSERT_TRUE(find());
    // The track read after the restart still ends at its former first point, so the inversion was
    // saved and not just shown.
    EXPECT_EQ(find()->GetPoint(count - 1).Location, start);
    // Opening a .btk file sorts it into the Bike folder and makes that folder the current one,
    // whichever was selected before.
    Window().OpenFiles({HomePath("out.btk")});
    EXPECT_EQ(App().Get<TTrackLibrary>().CurrentFolder()->Path(), R"(\Tracks\Bike)");
    EXPECT_TRUE(App().Get<TTrackLibrary>().CurrentFolder()->HasItemNamed("out"));

    // Dropped on the main window, such a file is one track for the selected folder, not its whole series.
    auto& tracks = App().Get<TTrackLibrary>();
    TFolder& selected = tracks.FolderOfPath(R"(\Tracks\Dropped)");
    tracks.SetCurrentFolder(selected);
    // Two such files lie side by side and just the first is dropped. One new track in the selected
    // folder, and none in Bike, shows that its neighbour was not taken along.
    for (const char* name : {"drops/one.btk", "drops/two.btk"}) WriteHomeFile(name, ReadWholeFile(HomePath("out.btk")));
    const std::size_t inBike = tracks.FolderOfPath(R"(\Tracks\Bike)").ItemIds().size();
    QMimeData files;
    // The enter and drop events refer to this object without owning it, so it has to live until
    // both have been delivered; sendEvent delivers each before it returns.
    files.setUrls({QUrl::fromLocalFile(HomePath("drops/one.btk"))});
    QDragEnterEvent enter(Window().rect().center(), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window(), &enter);
    QDropEvent drop(Window().rect().center(), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window(), &drop);
    Settle();
    EXPECT_EQ(selected.ItemIds().size(), 1U);
    EXPECT_EQ(tracks.FolderOfPath(R"(\Tracks\Bike)").ItemIds().size(), inBike);
}

TEST_F(LibraryFiles, PastedPositionsAndLatLonTextBecomeTracksAndAnExportKeepsTheFileItReplaces) {
    auto& tracks = App().Get<TTrackLibrary>();
    auto& window = App().Get<TGPSTrackForm>();
    Run("Tracks");
    // Remembers the tracks that are there already, so that the pasted one can be picked out later
    // as the one not among them.
    const auto before = tracks.AllItems();
    // Text without any position: the menu offers no paste.
    QApplication::clipboard()->setText(QString::fromUtf8("Harbour walk\nto the lighthouse\n"));
    // The look at the menu is queued before the menu is requested. It runs once events are handled
    // with the popup open, and it has to close the popup so that the test can go on.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A failed ASSERT leaves just this lambda and not the test, but it does keep the lines
        // after it from using a null menu.
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->findChild<QAction*>("PasteFromClipboard"), nullptr);
        menu->close();
    });
    emit window.Browser().ItemMenuRequested(window.mapToGlobal(QPoint(40, 40)));
    Settle();
    EXPECT_EQ(tracks.AllItems().size(), before.size());
    // A heading among the positions is passed over.
    QApplication::clipboard()->setText(QString::fromUtf8("Harbour walk\n45.5°N 73.6°W\n\n46°N 74°W\n"));
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        Child<QAction>(*menu, "PasteFromClipboard").trigger();
        menu->close();
    });
    emit window.Browser().ItemMenuRequested(window.mapToGlobal(QPoint(40, 40)));
    Settle();
    auto pasted = tracks.AllItems();
    std::erase_if(pasted, [&](const TCvn3Track* track) { return std::ranges::count(before, track) > 0; });
    ASSERT_EQ(pasted.size(), 1u);
    ASSERT_EQ(pasted[0]->Count(), 2);
    // West is negative: 74°W becomes -74. As point 1 is the second position, neither the heading
    // nor the empty line has made a point.
    EXPECT_EQ(pasted[0]->GetPoint(1).Location, (TLatLong{46, -74}));
    // A pasted position gets altitude 0, unlike a line of a text file without a third value, which
    // gets NoTrackAltitude further down.
    EXPECT_EQ(pasted[0]->GetPoint(0).Altitude, 0);

    User.Files({WriteHomeFile("walk.tk", "# from the bicycle\n45.5,-73.6,120\n45.51,-73.6\n")});
    Run("ImportTracks");
    TCvn3Track* walk = tracks.FindTrackInFolder(&tracks.RootFolder(), "walk");
    ASSERT_TRUE(walk);
    ASSERT_EQ(walk->Count(), 2);
    EXPECT_EQ(walk->GetPoint(0).Altitude, 120);
    EXPECT_EQ(walk->GetPoint(1).Altitude, NoTrackAltitude);
    // Sentences are known by themselves, so a log named as text asks for no fields.
    User.Files({WriteHomeFile(
        "log.txt", AppendNmeaChecksum(QByteArrayView("$GPRMC,120000,A,4530.000,N,07336.000,W,0.0,0.0,010120,,")))});
    Run("ImportData");
    EXPECT_TRUE(User.Finished());
    ASSERT_TRUE(tracks.FindTrackInFolder(&tracks.RootFolder(), "log"));
    EXPECT_EQ(tracks.FindTrackInFolder(&tracks.RootFolder(), "log")->Count(), 1);
    window.SelectTrack(*pasted[0]);
    Screenshot(window, "tracks_window_pasted");
    // The export goes onto the very file that was imported above, but from the pasted track, which
    // is the one selected. The content checked next is thus new, and the replaced text must turn
    // up in the file whose name ends in a tilde.
    User.File(HomePath("walk.tk")).Message("already exists", QMessageBox::Yes);
    Run("ExportTracks");
    EXPECT_EQ(ReadWholeFile(HomePath("walk.tk")), "45.5000000, -73.6000000\r\n46.0000000, -74.0000000\r\n");
    EXPECT_TRUE(ReadWholeFile(HomePath("walk.t~")).startsWith("# from the bicycle"));
}

TEST_F(LibraryFiles, WaypointTextGoesInAndOutAndCancelHarmsNothing) {
    auto& waypoints = App().Get<TWaypointLibrary>();
    const QString file = WriteHomeFile("marks.txt", "Home,45.5,-73.25\nAway,46,-74");
    Run("Waypoints");
    User.Files({file}).Reject("ImportFieldsDialog");
    Run("ImportWaypoints");
    // The first waypoint of this file is whole, but the text ends within the next tag. The file is
    // refused by name and not even the whole waypoint is kept, hence the count of 0 below.
    User.Files({WriteHomeFile("bad.loc", "<loc><waypoint><coord lat='1' lon='2'/></waypoint><way")}).Message("bad.loc");
    Run("ImportWaypoints");
    EXPECT_EQ(waypoints.ItemCount(), 0u);

    // The general import has to ask first which kind of data the text holds; the import of the
    // waypoints window, used above, asks for the fields alone.
    User.Files({file}).Accept("ImportKindDialog").Accept("ImportFieldsDialog", [](QDialog& dialog) {
        ChooseFields(dialog, {"Latitude", "Longitude", "Name"});
        // The fields were chosen as Latitude, Longitude, Name. Item 2 is Name, and moving it to
        // the top gives Name, Latitude, Longitude, which is how the line Home,45.5,-73.25 is laid
        // out.
        Child<QListWidget>(dialog, "SelectListBox").item(2)->setSelected(true);
        Press(dialog, "MoveTopButton");
        Screenshot(dialog, "import_fields");
    });
    Run("ImportData");
    ASSERT_EQ(waypoints.ItemCount(), 2u);

    // With Home alone selected, an export of the selected waypoints later writes one line and
    // leaves Away out.
    App().Get<TCvnWPForm>().SelectWaypoint(*waypoints.AllItems()[0]);
    // The scope question comes with its sound.
    const TSoundLog sounds;
    // The user agrees to replace the file but then cancels at the question of what to export. The
    // file must still hold its old text, so nothing may be written before the last question is
    // answered.
    User.File(file).Message("already exists", QMessageBox::Yes).Reject("WPFldrSelDlg", [&sounds](QDialog& dialog) {
        EXPECT_EQ(sounds.Played, QStringList("notice"));
        Screenshot(dialog, "export_scope");
    });
    Run("ExportWaypoints");
    EXPECT_TRUE(ReadWholeFile(file).startsWith("Home,"));
    // The name is given without an ending; the chosen filter supplies it, and the result is read
    // from out.txt.
    User.File(HomePath("out"), "Text Files")
        .Handle("WPFldrSelDlg", [](QDialog& dialog) { Press(dialog, "SelectedButton"); })
        .Accept("ExportFieldsDialog", [](QDialog& dialog) {
            ChooseFields(dialog, {"Latitude / Longitude", "Name"});
        });
    Run("ExportWaypoints");
    const QByteArray written = ReadWholeFile(HomePath("out.txt"));
    EXPECT_TRUE(written.startsWith("# Latitude, Longitude and UTM coordinates are in WGS84 datum\r\n#\r\n"));
    // The single field "Latitude / Longitude" fills two columns. The heading lines are followed
    // directly by Home as the last line, so the selection was respected.
    EXPECT_TRUE(written.endsWith("#    Waypoint Name\r\n45.5000000,-73.2500000,Home\r\n"));
}

// A line whose position does not read (a name that holds the separator shifts the columns, a typo spoils a
// coordinate) is left out, and the report names it; comment lines and the heading of the columns are no waypoints.
TEST_F(LibraryFiles, TextAndPcx5LinesWhosePositionDoesNotReadAreNamedInTheReport) {
    // Gives the lines of the report and closes it. Without a report the list is empty, so that a
    // missing report fails the comparison and does not end in a null pointer.
    const auto report = [this] {
        auto* box = Window().findChild<QMessageBox*>("ImportReport");
        const QStringList lines = box ? box->text().split('\n') : QStringList();
        if (box) box->close();
        return lines;
    };
    Run("Waypoints");
    User.Files({WriteHomeFile("club.txt",
                              "# from the club\nName,Latitude,Longitude\nHome,45.5,-73.25\n"
                              "Cafe, Bar,45.6,-73.3\n\nAway,4x6,-74\nMill,45.7,-73.4\n")})
        .Accept("ImportFieldsDialog", [](QDialog& dialog) {
            // Column by column, "Cafe, Bar,45.6,-73.3" reads as name Cafe and latitude Bar, and
            // "Away,4x6,-74" has a latitude that is no number. Both lines are left out under the
            // name in their first column, while Home and Mill are kept.
            ChooseFields(dialog, {"Name", "Latitude", "Longitude"});
        });
    Run("ImportWaypoints");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(report(), QStringList({"From club.txt:", "    2 waypoints into \\Waypoints",
                                     "    2 waypoints left out, their positions are impossible: Cafe, Away"}));

    User.Files({WriteHomeFile("marks.grm",
                              "H  SOFTWARE NAME & VERSION\nI  PCX5 2.09\n\nM  G WGS 84\nU  LAT LON DEG\n"
                              "W  QUAY N45.5 E14.3 05-AUG-10 14:23:59 -9999\n"
                              "W  MOLE N45,5 E14.3 05-AUG-10 14:23:59 -9999\n")});
    Run("ImportWaypoints");
    EXPECT_TRUE(User.Finished());
    // MOLE has a comma in its latitude, N45,5, which does not read as a position; QUAY, on the
    // line before it, does.
    EXPECT_EQ(report(), QStringList({"From marks.grm:", "    1 waypoint into \\Waypoints",
                                     "    1 waypoint left out, its position is impossible: MOLE"}));
    EXPECT_EQ(App().Get<TWaypointLibrary>().ItemCount(), 3u);
}

TEST_F(LibraryFiles, RoutesPrintOneTableEach) {
    auto& routes = App().Get<TRouteLibrary>();
    for (const char* name : {"A", "B"}) routes.NewRouteInSelectedFolder(name).AddPoint({1, 2});
    Run("Routes");
    App().Get<TCvnRouteForm>().Browser().Select(routes.CurrentFolder()->ItemIds());
    User.Accept("PrintFieldsDialog",
                [](QDialog& dialog) {
                    ChooseFields(dialog, {"Number", "Location"});
                    Screenshot(dialog, "print_fields");
                    // Opens the printer dialog while the fields dialog is still open, so the next
                    // answer in the queue is used within this handler.
                    Press(dialog, "SetupButton");
                })
        .Handle("PrinterDialog", [](QDialog& dialog) {
            // Naming a PDF file makes the printer write there and not to a device. Two routes are
            // printed under the one name, and the second table goes to "table (2).pdf" without
            // replacing the first.
            static_cast<QPrintDialog&>(dialog).printer()->setOutputFileName(HomePath("table.pdf"));
            dialog.done(QDialog::Accepted);
        });
    Run("PrintRoutes");
    for (const char* name : {"table.pdf", "table (2).pdf"})
        EXPECT_TRUE(ReadWholeFile(HomePath(name)).startsWith("%PDF"));
}

TEST_F(LibraryFiles, TracksGoOutAsShapeRingsEvenWithoutPoints) {
    REQUIRE_SAMPLES();
    Window().OpenFiles({SamplePath("pcx5/cerknica.trk")});
    auto& tracks = App().Get<TTrackLibrary>();
    // Has no points, so no ring can be formed from it; it must still appear in the file as a
    // record.
    TCvn3Track& empty = tracks.NewTrackInSelectedFolder("Empty");
    Run("Tracks");
    App().Get<TGPSTrackForm>().Browser().Select({tracks.FindTrackInFolder(&tracks.RootFolder(), "cerknica"), &empty});
    User.File(HomePath("rings"), "Shape").Accept("ShapeOptionsDialog", [](QDialog& dialog) {
        Press(dialog, "PolygonsButton");
        Screenshot(dialog, "shape_options");
    });
    Run("ExportTracks");
    // One ring for each of the seven segments, and one without points for the empty track.
    const std::string info = RunTool("ogrinfo", {"-al", HomePath("rings.shp")}).toStdString();
    EXPECT_THAT(info, testing::AllOf(HasSubstr("Feature Count: 8"), HasSubstr("POLYGON EMPTY")));
}

// The index and the table of a shapefile are written with it: the question about replacing names those that are there,
// whatever their case, and No leaves them and chooses again.
TEST_F(LibraryFiles, AShapeExportAsksBeforeItReplacesAnIndexOrTableOfItsName) {
    App().Get<TWaypointLibrary>().AddWaypoint(nullptr, "Mark", {45, 14});
    TCvnRoute& leg = App().Get<TRouteLibrary>().NewRouteInSelectedFolder("Leg");
    leg.AddPoint({0, 0});
    leg.AddPoint({0, 0.5});
    Run("Routes");
    App().Get<TCvnRouteForm>().SelectRoute(leg);
    Run("Waypoints");
    // The names differ in case from the usual lower-case endings, so a comparison of exact names
    // would miss them. Each command meets one such file, once the table and once the index.
    const std::pair<const char*, const char*> cases[] = {{"ExportWaypoints", "marks.DBF"}, {"ExportRoutes", "leg.Shx"}};
    for (const auto& [command, other] : cases) {
        SCOPED_TRACE(command);
        const QString base = HomePath(QString(other).section('.', 0, 0));
        WriteHomeFile(other, "another program's file");
        // No leads back to the file dialog, so the same file is named a second time before Yes
        // lets the export go on. Had No ended the export, the second pair of answers would be left
        // over and Finished would fail.
        User.File(base, "Shape").Message(QString(other) + " already exists", QMessageBox::No);
        User.File(base, "Shape").Message(QString(other) + " already exists", QMessageBox::Yes);
        // The options are asked for routes and not for waypoints; an answer queued for the
        // waypoints would stay unused.
        if (QString(command) == "ExportRoutes") User.Accept("ShapeOptionsDialog");
        Run(command);
        EXPECT_TRUE(User.Finished());
        EXPECT_NE(ReadWholeFile(HomePath(other)), "another program's file");
        // A shapefile consists of the shp, shx and dbf files. A fourth match would be the other
        // program's file, still standing beside the new one in another case.
        EXPECT_EQ(QDir(HomePath()).entryList({QFileInfo(base).fileName() + ".*"}, QDir::Files).size(), 3);
    }
}

TEST_F(LibraryFiles, RouteGoesOutAsShapeAndTextAndBecomesATrack) {
    auto& routes = App().Get<TRouteLibrary>();
    TCvnRoute& route = routes.NewRouteInSelectedFolder("Leg");
    // Both points lie on the equator, half a degree apart. At about 111319.5 m to the degree the
    // leg is 55659.7 m long and runs due east, the figures that the shapefile and the text are
    // checked for.
    route.AddPoint({0, 0});
    route.AddPoint({0, 0.5});
    TCvnRoute& back = routes.NewRouteInSelectedFolder("Back");
    back.AddPoint({0, 0.5});
    back.AddPoint({0, 0.2});
    back.AddPoint({0, 0});
    Run("Routes");
    // Each selected route goes into a file of its own, in list order, with the options asked for each.
    App().Get<TCvnRouteForm>().Browser().Select({&route, &back});
    // Back is asked about before Leg, although Leg was made first and is passed first to Select,
    // so the answers have to be queued in this order.
    User.File(HomePath("back"), "Shape").Accept("ShapeOptionsDialog");
    User.File(HomePath("leg"), "Shape").Accept("ShapeOptionsDialog");
    Run("ExportRoutes");
    EXPECT_TRUE(User.Finished());
    const QString leg = RunTool("ogrinfo", {"-al", HomePath("leg.shp")});
    EXPECT_TRUE(leg.contains("LEGDIST_M (String) = 55659.7"));
    EXPECT_TRUE(leg.contains("Feature Count: 1"));
    EXPECT_TRUE(RunTool("ogrinfo", {"-al", HomePath("back.shp")}).contains("Feature Count: 1"));
    App().Get<TCvnRouteForm>().SelectRoute(route);
    User.File(HomePath("leg.txt")).Accept("ExportFieldsDialog", [](QDialog& dialog) {
        ChooseFields(dialog, {"Bearing", "Distance To Go"});
    });
    Run("ExportRoutes");
    // One line for each point: the first has no leg leading to it, so its bearing is 0.0, and the
    // whole 55659.7 m lies ahead. The second is reached on bearing 90.0 with nothing left to go.
    EXPECT_TRUE(ReadWholeFile(HomePath("leg.txt")).endsWith("0.0,T,55659.7\r\n90.0,T,0.0\r\n"));

    auto& tracks = App().Get<TTrackLibrary>();
    // The drop is handed straight to the browser of the tracks window. The track made from the
    // route is called "New Track" and does not take the name Leg.
    App().Get<TGPSTrackForm>().Browser().Drop(TLibraryDrag(routes, {&route}), tracks.RootFolder());
    const TCvn3Track* track = tracks.FindTrackInFolder(&tracks.RootFolder(), "New Track");
    ASSERT_TRUE(track);
    EXPECT_EQ(track->Count(), 2);
}

TEST_F(LibraryFiles, ACutPlotterRouteSaysWhichPointWasLostAndKeepsTheOthers) {
    // Losing 30 bytes at the end spoils the third point, C. The message numbers the points from 0,
    // so C is Route Point 2, and A and B remain.
    const QByteArray whole = TBrontalExchange::RouteFile(
        {.Name = "HOME", .Points = {{"A", {54, 10}}, {"B", {54.1, 10}}, {"C", {54.2, 10}}}});
    User.Files({WriteHomeFile("HOME.RUT", whole.chopped(30))});
    User.Message("Error on read Route Point 2: Short read");
    Run("Routes");
    Run("ImportRoutes");
    EXPECT_TRUE(User.Finished());
    const TCvnRoute* route = App().Get<TRouteLibrary>().FindRouteInFolder("HOME", "\\Routes");
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->Count(), 2);
}

TEST_F(LibraryFiles, AHalfPlotterTextFileSaysItIsCutShortAndLeavesOutItsCutLine) {
    REQUIRE_SAMPLES();
    // The half is saved under a name of its own, which also becomes the name of the imported
    // track: half_cerknica.
    const auto half = [](const QString& name) {
        const QByteArray whole = ReadWholeFile(SamplePath("pcx5/" + name));
        return WriteHomeFile("half_" + name, whole.first(whole.size() / 2));
    };
    auto& waypoints = App().Get<TWaypointLibrary>();
    auto& routes = App().Get<TRouteLibrary>();
    auto& tracks = App().Get<TTrackLibrary>();
    // Each half ends in the middle of a record: a waypoint's description, a route point's, a track point's longitude.
    const struct {
        const char* File;
        const char* Window;
        const char* Command;
        // Called after the import, as the route and the track that it looks up do not exist when
        // the table is built.
        std::function<int()> Count;
        // The number of records that lie complete before the cut, which is what must have been
        // imported.
        int Whole;
    } cases[] = {
        {"cerknica.wpt", "Waypoints", "ImportWaypoints", [&] { return int(waypoints.ItemCount()); }, 1},
        {"cerknica.rte", "Routes", "ImportRoutes", [&] { return routes.AllItems().at(0)->Count(); }, 25},
        {"cerknica.trk", "Tracks", "ImportTracks",
         [&] { return tracks.FindTrackInFolder(&tracks.RootFolder(), "half_cerknica")->Count(); }, 148},
    };
    for (const auto& cut : cases) {
        const QString path = half(cut.File);
        Run(cut.Window);
        User.Files({path}).Handle("MessageBox", [&](QDialog& box) {
            // The whole text is compared, so the message has to name the file by its full path and
            // say both what was left out and what was kept.
            EXPECT_EQ(static_cast<QMessageBox&>(box).text(),
                      path +
                          ": The file is cut short: its last line is incomplete and was left out; what comes "
                          "before it is imported.");
            Screenshot(box, QString("cut_") + cut.File);
            box.accept();
        });
        Run(cut.Command);
        EXPECT_TRUE(User.Finished()) << cut.File;
        EXPECT_EQ(cut.Count(), cut.Whole) << cut.File;
    }
    EXPECT_EQ(waypoints.ItemsOf(waypoints.MainFolder()).at(0)->Name(), "001");
}

TEST_F(LibraryFiles, ARouteFileCutShortIsImportedAsFarAsItGoesAndTheUserIsTold) {
    TCvnRoute route;
    for (const double latitude : {54.0, 54.1, 54.2}) route.AddPoint({latitude, 10}, "Mark");
    // Writes the old form of the file; the bytes of the newer form come from RouteFileBytes below.
    // Both readers have to cope with a cut.
    WriteLegacyRouteFile(route, HomePath("whole.rte"));
    const QByteArray older = ReadWholeFile(HomePath("whole.rte"));
    Run("Routes");
    // Each form is cut within the last of its three points, so the first two are complete. The
    // name in the pair serves for the file, and thereby for the imported route as well.
    for (const auto& [name, bytes] : {std::pair{"Older", older.chopped(10)},
                                      {"Newer", RouteFileBytes(route, RouteFileVersion::Short).chopped(5)}}) {
        const QString path = WriteHomeFile(QString(name) + ".rte", bytes);
        User.Files({path}).Handle("MessageBox", [&](QDialog& box) {
            EXPECT_EQ(static_cast<QMessageBox&>(box).text(),
                      path + ": The file is cut short: only its first 2 points were imported.");
            Screenshot(box, QString("route_cut_short_") + name);
            box.accept();
        });
        Run("ImportRoutes");
        EXPECT_TRUE(User.Finished()) << name;
        const TCvnRoute* imported = App().Get<TRouteLibrary>().FindRouteInFolder(name, "\\Routes");
        ASSERT_NE(imported, nullptr) << name;
        EXPECT_EQ(imported->Count(), 2) << name;
    }
}

TEST_F(LibraryFiles, FieldDialogsRememberTheDatumAlsoWhenItIsWgs84) {
    // Builds a new dialog for each look, so the label shows what was remembered and not the state
    // of the dialog in which the datum was chosen.
    const auto shownDatum = [this] {
        const TExportFieldsDialog dialog(&Window(), DataKind::Tracks);
        return Child<QLabel>(dialog, "DatumLabel").text();
    };
    const TDatum* other = DatumRegistry().Search("Tokyo").at(0);
    // The order matters: Tokyo is remembered first, so that WGS84 in the second round has
    // something to replace. If WGS84 were taken as the default and not stored, the new dialog
    // would still show Tokyo.
    for (const TDatum* datum : {other, DatumRegistry().FindDatum("WGS84")}) {
        ASSERT_TRUE(datum);
        TExportFieldsDialog dialog(&Window(), DataKind::Tracks);
        User.Handle("DatumDlg", [datum](QDialog& picker) {
            static_cast<TDatumDlg&>(picker).SelectedDatum = datum;
            picker.done(QDialog::Accepted);
        });
        // Opens the picker, where the queued handler sets the datum. The choice is kept once the
        // fields dialog has been accepted as well, on the next line.
        Press(dialog, "DatumButton");
        dialog.accept();
        EXPECT_EQ(shownDatum(), datum->GetName());
    }
}

// Needs no running program, as the formats are asked directly. PCX5 tracks use the ending .trk as
// well, so the name alone does not tell that this is a log of sentences.
TEST(MagellanLog, TakesItsOwnDatesAndFeet) {
    // The same sentence stands here twice, once with its right checksum and once with 00, which
    // does not fit its text. The second must be dropped, which leaves a single point.
    const QByteArray log =
        AppendNmeaChecksum(QByteArrayView("$PMGNTRK,4530.000,N,07336.000,W,00199,F,235959.00,A,,311205")) +
        "$PMGNTRK,4530.000,N,07336.000,W,00199,F,235959.00,A,,311205*00\r\n";
    const auto points = AllDataFormats().Read({WriteHomeFile("any.trk", log)}).Tracks.at(0).Points;
    ASSERT_EQ(points.size(), 1u);
    // The unit F means feet: 199 times 0.3048 is 60.6552 metres.
    EXPECT_FLOAT_EQ(points[0].Altitude, 60.6552f);
    // The date comes from the last field of the sentence itself, 311205, read as day, month and
    // year.
    EXPECT_EQ(ToQDateTime(points[0].Time).toString(Qt::ISODate), "2005-12-31T23:59:59Z");
}

}  // namespace

namespace {

/// A waypoint record of the old binary format, at 5 N 6 E; another tag marks it as damaged.
void WriteOldWaypoint(ByteWriter& out, const char* name, std::uint32_t tag = 0xDAE6ABCD) {
    // The length byte tells how much of the name counts, while the name's field stays six
    // characters wide whatever the length. A name must therefore have no more than six characters;
    // those used here have four.
    out.U8(std::strlen(name)).FixedText(name, 6).F64(5).F64(6).F64(0).Fill(41).U8(1).U8(1).U8(1).U32(tag).U16(0).U32(0);
}

}  // namespace

TEST_F(LibraryFiles, AnOldWaypointFileKeepsWhatWasReadBeforeADamagedRecordOrACancel) {
    auto& waypoints = App().Get<TWaypointLibrary>();
    ByteWriter damaged;
    for (const char* name : {"Quay", "Pier"}) WriteOldWaypoint(damaged, name);
    // The third record has a tag other than the default one. Reading has to stop there with a
    // message, and the two records before it stay in the library.
    WriteOldWaypoint(damaged, "Slip", 0x01020304);
    Run("Waypoints");
    // Empty when there is no report, so that the text comparison fails and no null pointer is
    // used.
    const auto report = [this] {
        auto* box = Window().findChild<QMessageBox*>("ImportReport");
        const QString text = box ? box->text() : QString();
        if (box) box->close();
        return text;
    };
    // The damage is told in a message that must be answered; the report on what did come in
    // follows and is read separately.
    User.Files({WriteHomeFile("damaged.wpt", damaged.Data())}).Message("damaged.wpt: Corrupt waypoint file");
    Run("ImportWaypoints");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(waypoints.ItemCount(), 2u);
    EXPECT_THAT(report().toStdString(), HasSubstr("2 waypoints into"));

    ByteWriter three;
    // Quay and Pier are in the library from the first import. No at Quay skips it alone, Buoy
    // comes in as new, and Cancel at Pier ends the import before Mole is reached.
    for (const char* name : {"Quay", "Buoy", "Pier", "Mole"}) WriteOldWaypoint(three, name);
    User.Files({WriteHomeFile("more.wpt", three.Data())})
        .Message("Quay: a waypoint with this name already exists", QMessageBox::No)
        .Message("Pier: a waypoint with this name already exists", QMessageBox::Cancel);
    Run("ImportWaypoints");
    EXPECT_TRUE(User.Finished());
    EXPECT_THAT(report().toStdString(), HasSubstr("1 waypoint into"));
    QStringList names;
    for (const TCvnWP* waypoint : waypoints.AllItems()) names << waypoint->Name();
    // Sorted, so that the check does not depend on the order in which the library hands out its
    // waypoints.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Buoy", "Pier", "Quay"})) << "Buoy came before the Cancel, Mole after it";
}

TEST_F(LibraryFiles, AnExportOfATopFolderInTheLibraryFormatTakesTheTopFoldersAfterIt) {
    auto& waypoints = App().Get<TWaypointLibrary>();
    waypoints.AddWaypoint(&waypoints.MainFolder(), "Quay", {50, -5});
    // A second top folder beside the main one. It is what the export of the main folder has to
    // take along.
    TFolder& later = waypoints.FolderOfPath("Dives");
    waypoints.AddWaypoint(&later, "Wreck", {50.1, -5.1});
    waypoints.SetCurrentFolder(waypoints.MainFolder());
    Run("Waypoints");
    const QString out = HomePath("all.wpt");
    User.File(out, "Corvane Waypoint Files");
    Run("ExportWaypoints");
    EXPECT_TRUE(User.Finished());
    // The file is read into a library of its own, so what is counted comes from the file and not
    // from the program's library.
    TWaypointLibrary read;
    OpenWaypointFile(read, out);
    QStringList names;
    for (const TCvnWP* waypoint : read.AllItems()) names << waypoint->Name();
    names.sort();
    EXPECT_EQ(names, (QStringList{"Quay", "Wreck"}));

    // Every row of the list chosen is not all that the export would take: the user is asked, and may take the rows.
    waypoints.SetCurrentFolder(waypoints.MainFolder());
    // Quay is the only row of the main folder, but the export would take Wreck from the other
    // folder too. The question therefore comes although the whole list is selected, and
    // SelectedButton limits the file to Quay.
    App().Get<TCvnWPForm>().SelectWaypoint(*waypoints.FindWaypointInFolder(&waypoints.MainFolder(), "Quay"));
    User.File(out, "Corvane Waypoint Files")
        .Message("already exists", QMessageBox::Yes)
        .Handle("WPFldrSelDlg", [](QDialog& dialog) { Press(dialog, "SelectedButton"); });
    Run("ExportWaypoints");
    EXPECT_TRUE(User.Finished());
    TWaypointLibrary rows;
    OpenWaypointFile(rows, out);
    EXPECT_EQ(rows.ItemCount(), 1u);

    // Whichever folder is exported, the file is offered under the same name.
    waypoints.SetCurrentFolder(later);
    // The folder Dives is current now, yet the name offered is still Waypoints.wpt. The dialog is
    // rejected after the look, so nothing is written.
    User.Reject("FileDialog", [](QDialog& dialog) {
        EXPECT_EQ(QFileInfo(static_cast<QFileDialog&>(dialog).selectedFiles().value(0)).fileName(), "Waypoints.wpt");
    });
    Run("ExportWaypoints");
    EXPECT_TRUE(User.Finished());
}

TEST_F(LibraryFiles, AnExportOfTracksToALowranceFileGoesOnToTheNextTrackAndOneToGoogleEarthEnds) {
    auto& tracks = App().Get<TTrackLibrary>();
    std::vector<TItemId> chosen;
    for (const char* name : {"Morning", "Evening", "Night"}) {
        TCvn3Track& track = tracks.NewTrackInSelectedFolder(name);
        track.Add(TrackPointAt({50, -5}));
        track.Add(TrackPointAt({50.01, -5}));
        chosen.push_back(&track);
    }
    Run("Tracks");
    App().Get<TGPSTrackForm>().Browser().Select(chosen);
    QStringList windows;
    const auto look = [&windows](QDialog& window) {
        windows << window.windowTitle();
        window.reject();
    };
    // Each track has a file and an exchange window of its own. Rejecting a window must lead on to
    // the next track and not end the series; otherwise the answers after it would stay unused.
    User.File(HomePath("morning.usr"), "Lowrance")
        .Handle("LowranceExchangeForm", look)
        .File(HomePath("evening.usr"), "Lowrance")
        .Handle("LowranceExchangeForm", look)
        .File(HomePath("night.usr"), "Lowrance")
        .Handle("LowranceExchangeForm", look);
    Run("ExportTracks");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(windows.size(), 3);

    // Its window shows the whole library: no second file is asked for.
    QString exchanged;
    // Three tracks are still selected, but one file name is all that is queued, and the command
    // must end after one window.
    User.File(HomePath("day.kml"), "Google Earth (KML)").Handle("ExchangeDialog", [&](QDialog& window) {
        exchanged = window.windowTitle();
        window.reject();
    });
    Run("ExportTracks");
    EXPECT_TRUE(User.Finished());
    EXPECT_FALSE(exchanged.isEmpty());
}

// The exchange that a line's explorer opened may delete that very line: the exchange runs on, and the explorer, out
// of sight at once, goes when the exchange is over.
TEST_F(LibraryFiles, ALineDeletedInTheExchangeOfItsOwnExplorerLeavesTheExchangeRunning) {
    auto& tracks = App().Get<TTrackLibrary>();
    TCvn3Track& track = tracks.NewTrackInSelectedFolder("Morning");
    track.Add(TrackPointAt({50, -5}));
    track.Add(TrackPointAt({50.01, -5}));
    auto& routes = App().Get<TRouteLibrary>();
    TCvnRoute& route = routes.NewRouteInSelectedFolder("Leg");
    route.AddPoint({50, -5});
    route.AddPoint({50.01, -5});
    // Opens the exchange from the given explorer, deletes that explorer's line within it and
    // checks the states in turn. The page and the browser name choose the tab that lists lines of
    // this kind.
    const auto deleteInOwnExchange = [this](QWidget& explorer, int page, const QString& browser, TItemId line) {
        // Turns null by itself when the explorer is destroyed, so it can be asked even after that;
        // the plain reference could not.
        const QPointer<QWidget> kept = &explorer;
        // This flag and the next start with the values that fail, so a handler that does not run
        // is noticed.
        bool explorerShown = true;
        bool exchangeShown = false;
        User.File(HomePath("day.kml"), "Google Earth (KML)").Handle("ExchangeDialog", [&](QDialog& dialog) {
            Child<QTabWidget>(dialog, "PageControl").setCurrentIndex(page);
            auto& library = Child<TLibraryBrowser>(dialog, browser);
            library.List().CatchUp();
            library.Select({line});
            // Queued here, inside the handler, because the question opens while the delete request
            // on the next line is being handled.
            User.Message("Delete the selected items from the library?", QMessageBox::Yes);
            emit library.DeleteItemsRequested();
            Settle();
            // Taken while the exchange is still open: the explorer must be hidden or gone already,
            // and the exchange must still be on the screen.
            explorerShown = kept && kept->isVisible();
            exchangeShown = dialog.isVisible();
            dialog.reject();
        });
        Press(explorer, "ExportButton");
        EXPECT_TRUE(User.Finished());
        EXPECT_FALSE(explorerShown) << browser.toStdString();
        EXPECT_TRUE(exchangeShown) << browser.toStdString();
        // The explorer goes after the exchange has ended, in a later round of events, so these
        // have to be handled before the pointer is checked.
        Settle();
        EXPECT_FALSE(kept) << browser.toStdString();
    };
    const std::size_t trackCount = tracks.AllItems().size();
    const std::size_t routeCount = routes.AllItems().size();
    Run("Tracks");
    deleteInOwnExchange(App().Get<TGPSTrackForm>().ShowTrackExplorer(track), 2, "TrackLibraryBrowser", &track);
    // The number of tracks is compared and not the track itself, as the reference to it is no
    // longer valid after the deletion.
    EXPECT_EQ(tracks.AllItems().size(), trackCount - 1);
    Run("Routes");
    deleteInOwnExchange(App().Get<TCvnRouteForm>().ShowRouteExplorer(route), 1, "RouteLibraryBrowser", &route);
    EXPECT_EQ(routes.AllItems().size(), routeCount - 1);
}

TEST_F(LibraryFiles, TheFileCommandsLeadTheToolBarsOfTheLibraryWindows) {
    // The named tools and the search box in the order they stand, each at its left edge.
    const auto layout = [](QWidget& window, const QStringList& names) {
        auto& bar = Child<QToolBar>(window, "ToolBar");
        QStringList order;
        // Starts below 0 so that a tool at the very left edge passes the comparison too.
        int left = -1;
        for (QAction* action : bar.actions()) {
            const QWidget* shown = bar.widgetForAction(action);
            // A tool that is a widget, such as the search box, may have an action without a name;
            // the name of the widget is used then.
            const QString name = action->objectName().isEmpty() && shown ? shown->objectName() : action->objectName();
            // Tools outside the given list are passed over, and so are hidden ones. A listed tool
            // that is missing or hidden therefore shows as a gap when the result is compared with
            // the list.
            if (!names.contains(name) || !shown || !shown->isVisible()) continue;
            EXPECT_GT(shown->x(), left) << name.toStdString();
            left = shown->x();
            order << name;
        }
        return order;
    };
    Run("Waypoints");
    const QStringList waypointTools{"ImportWaypoints", "ExportWaypoints", "PrintWaypoints", "UploadAction",
                                    "DownloadAction",  "NewAction",       "SearchEdit",     "ParentAction",
                                    "NewFolderAction", "HelpAction"};
    EXPECT_EQ(layout(App().Get<TCvnWPForm>(), waypointTools), waypointTools);
    Run("Tracks");
    auto& tracks = App().Get<TGPSTrackForm>();
    const QStringList trackTools{"ImportTracks",   "ExportTracks",  "PrintTracks",     "UploadButton",
                                 "DownloadButton", "DetailsButton", "TrackProfile",    "NewTrackButton",
                                 "TrashButton",    "UpTreeButton",  "NewFolderButton", "HelpSpeedButton"};
    EXPECT_EQ(layout(tracks, trackTools), trackTools);
    Run("Routes");
    auto& routes = App().Get<TCvnRouteForm>();
    const QStringList routeTools{"ImportRoutes",   "ExportRoutes",  "PrintRoutes",     "UploadButton",
                                 "DownloadButton", "DetailsButton", "RouteProfile",    "NewRouteButton",
                                 "TrashButton",    "UpTreeButton",  "NewFolderButton", "HelpSpeedButton"};
    EXPECT_EQ(layout(routes, routeTools), routeTools);
    // The folder tools stand at the right edge, Help last.
    for (QWidget* window : {static_cast<QWidget*>(&tracks), static_cast<QWidget*>(&routes)}) {
        auto& bar = Child<QToolBar>(*window, "ToolBar");
        EXPECT_GT(bar.widgetForAction(&Child<QAction>(*window, "TrashButton"))->x(), bar.width() / 2);
        const QWidget* help = bar.widgetForAction(&Child<QAction>(*window, "HelpSpeedButton"));
        // The right edge of Help must lie within one button's width of the end of the bar: with a
        // bar of 800 pixels and a button of 30, beyond 770.
        EXPECT_GT(help->geometry().right(), bar.width() - help->width()) << window->objectName().toStdString();
    }
    Screenshot(tracks, "tracks_tool_bar");
    Screenshot(routes, "routes_tool_bar");
    Screenshot(App().Get<TCvnWPForm>(), "waypoints_tool_bar");
}

// Yes to replacing an exchange file opens its window on an empty file of that name: what the old file held is
// neither shown nor written back, and the old file stays as it was until the user saves.
// An export onto a Lowrance file that is there opens it as it is, to add to it, and asks only when it saves; one onto a
// Google Earth file starts it empty once the user agreed to replace it. Either is written only by its Save.
TEST_F(LibraryFiles, AnExportOntoAnExchangeFileThatIsThereReplacesItOnlyOnSave) {
    App().Get<TWaypointLibrary>().AddWaypointAt({45.5, -73.25}).SetName("Home");
    TUsrContents old;
    old.Waypoints = {{.Name = "Old", .Location = {45, 14}}};
    old.Routes = {{.Name = "Out", .Points = {{"Old", {45, 14}}}}};
    old.Tracks = {{.Name = "Wake", .Points = {TrackPointAt({45, 14}), TrackPointAt({45.01, 14})}}};
    const QString usr = WriteHomeFile("trip.usr", WriteUsrFile(old));
    // The bytes are kept for comparison, so that a mere rewriting of the same content would show
    // as well.
    const QByteArray oldUsr = ReadWholeFile(usr);
    const QString kml =
        WriteHomeFile("trip.kml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">"
                      "<Document><Placemark><name>Old</name><Point><coordinates>14,45,0</coordinates>"
                      "</Point></Placemark></Document></kml>\n");
    const QByteArray oldKml = ReadWholeFile(kml);
    // Closed unsaved, the window leaves the file alone; the routes and tracks windows export through it too.
    TCvnRoute& leg = App().Get<TRouteLibrary>().NewRouteInSelectedFolder("Leg");
    leg.AddPoint({50, -5});
    leg.AddPoint({50.01, -5});
    TCvn3Track& run = App().Get<TTrackLibrary>().NewTrackInSelectedFolder("Run");
    run.Add(TrackPointAt({50, -5}));
    run.Add(TrackPointAt({50.01, -5}));
    // Exports from one of the three library windows onto the existing file and leaves without
    // saving. No question about replacing is queued, as none may come before the save. The three
    // lists must show one entry each, which is what the file held, and the bytes must be
    // unchanged.
    const auto exportedUnsaved = [&](const QString& window, const QString& command, const auto& select) {
        Run(window);
        select();
        std::vector<int> shown;
        User.File(usr, "Lowrance").Handle("LowranceExchangeForm", [&](QDialog& exchange) {
            for (const char* list : {"LowranceWaypointsListView", "LowranceRoutesListView", "LowranceTracksListView"})
                shown.push_back(Child<QTreeWidget>(exchange, list).topLevelItemCount());
            exchange.reject();
        });
        Run(command);
        EXPECT_TRUE(User.Finished()) << command.toStdString();
        EXPECT_EQ(shown, (std::vector<int>{1, 1, 1})) << command.toStdString();
        EXPECT_EQ(ReadWholeFile(usr), oldUsr) << command.toStdString();
    };
    exportedUnsaved("Routes", "ExportRoutes", [&] { App().Get<TCvnRouteForm>().SelectRoute(leg); });
    exportedUnsaved("Tracks", "ExportTracks", [&] { App().Get<TGPSTrackForm>().SelectTrack(run); });
    // The waypoints export is started without a selection being made, so there is nothing to do
    // here.
    exportedUnsaved("Waypoints", "ExportWaypoints", [] {});
    // Saved, it holds what it held and what the user put in.
    User.File(usr, "Lowrance").Handle("LowranceExchangeForm", [&](QDialog& window) {
        for (auto* browser : window.findChildren<TLibraryBrowser*>()) {
            if (browser->isVisible()) browser->ItemView().selectAll();
        }
        Press(window, "UploadWaypointsButton");
        // Queued before the press, since saving asks the question while the press is still being
        // handled.
        User.Message("Replace existing file?", QMessageBox::Ok);
        Press(window, "SaveButton");
        // The window may have closed with the save; it is accepted just when it is still open, so
        // that the export can return.
        if (window.isVisible()) window.accept();
    });
    Run("ExportWaypoints");
    EXPECT_TRUE(User.Finished());
    TLowranceData written;
    written.LoadFromFile(usr);
    QStringList names;
    for (const auto& waypoint : written.Waypoints) names << waypoint.Name;
    // The waypoint of the file comes first and the added one after it, so saving extends the old
    // content and does not replace it.
    EXPECT_EQ(names, (QStringList{"Old", "Home"}));
    EXPECT_EQ(written.Routes.size(), 1u);
    EXPECT_EQ(written.Tracks.size(), 1u);

    // The same for Google Earth.
    int offered = -1;
    // Starts at -1 above, so that 0 can mean nothing but a window that opened with an empty file
    // side.
    User.File(kml, "Google Earth (KML)")
        .Message("already exists", QMessageBox::Yes)
        .Handle("ExchangeDialog", [&](QDialog& dialog) {
            offered = static_cast<int>(Child<TLibraryBrowser>(dialog, "WaypointDeviceBrowser").Tree().ItemCount());
            dialog.reject();
        });
    Run("ExportWaypoints");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(offered, 0);
    // Agreeing to replace the file has written nothing yet; after the rejected window its bytes
    // are still the old ones.
    EXPECT_EQ(ReadWholeFile(kml), oldKml);
    User.File(kml, "Google Earth (KML)")
        .Message("already exists", QMessageBox::Yes)
        .Handle("ExchangeDialog", [&](QDialog& dialog) {
            auto& library = Child<TLibraryBrowser>(dialog, "WaypointLibraryBrowser");
            library.List().CatchUp();
            library.ItemView().selectAll();
            Press(dialog, "UploadWaypointButton");
            // This time the file is saved. It started empty, so it holds Home, put in by the
            // upload, and the old placemark is gone.
            Press(dialog, "SaveButton");
            dialog.reject();
        });
    Run("ExportWaypoints");
    EXPECT_TRUE(User.Finished());
    const QByteArray savedKml = ReadWholeFile(kml);
    EXPECT_TRUE(savedKml.contains("<name>Home</name>"));
    EXPECT_FALSE(savedKml.contains("<name>Old</name>"));
}

// No to replacing a file keeps it and brings the file dialog back, so that the export goes on under another name.
TEST_F(LibraryFiles, NoToReplacingAFileBringsTheFileDialogBackAndKeepsTheFile) {
    App().Get<TWaypointLibrary>().AddWaypointAt({45.5, -73.25}).SetName("Home");
    const QString kept = WriteHomeFile("kept.gpx", "mine");
    const QString other = HomePath("other.gpx");
    // The order of the answers is the check: file, question, file again. The second name is not
    // asked about, as no such file exists yet.
    User.File(kept, "GPX").Message("already exists", QMessageBox::No).File(other, "GPX");
    Run("ExportWaypoints");
    EXPECT_TRUE(User.Finished());
    // The kept text is not even GPX, so any writing at all to this file would show.
    EXPECT_EQ(ReadWholeFile(kept), "mine");
    EXPECT_TRUE(ReadWholeFile(other).contains("Home"));
}
