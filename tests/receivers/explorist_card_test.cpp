/*
 * Checks the reading and writing of a receiver's card against files in the test's home folder. The
 * usual path is to write sentences by hand, call ReadDevice to fill card.Data, edit it, call
 * WriteDevice, and then look at the files or read them with a second card object. Saving depends
 * on what the last read or write left on the card: unchanged files keep their bytes, changed ones
 * are rewritten and dropped ones are removed. Lines that were not understood, and files that the
 * card object never saw, survive in place or in a copy ending in .old.
 */
#include "receivers/magellan/explorist_card.h"

#include <QDir>

#include "platform/date_time.h"
#include "platform/files.h"
#include "support/test_support.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

/// A card as the receiver leaves it, folders in its own case, with one line whose checksum is wrong.
void WriteCard(const QString& root) {
    // The two digits after the * are a checksum over the characters between $ and *. Whoever edits
    // a line must work it out anew, or the reader drops the line.
    WriteHomeFile(root + "WAYPOINTS/Harbour.upt",
                  "$PMGNWPL,5130.000,N,00010.000,W,12,M,HOME,my house,a*2C\r\n"
                  "$PMGNWPL,5131.500,N,00011.250,W,0,M,PIER,,c*4E\r\n");
    // One route spread over two route sentences, "2,1" and "2,2"; the reader joins their names to
    // HOME PIER BUOY. BUOY is in no waypoint file, only here.
    WriteHomeFile(root + "Routes/Out.rte",
                  "$PMGNWPL,5130.000,N,00010.000,W,12,M,HOME,,a*7C\r\n"
                  "$PMGNWPL,5131.500,N,00011.250,W,0,M,PIER,,c*4E\r\n"
                  "$PMGNWPL,5132.000,N,00012.000,W,0,M,BUOY,,a*41\r\n"
                  "$PMGNRTE,2,1,c,1,HOME,PIER*07\r\n"
                  "$PMGNRTE,2,2,c,1,BUOY*28\r\n");
    // The middle line is the one with the wrong checksum, so three lines give a track of two
    // points.
    WriteHomeFile(root + "Tracks/Morning.log",
                  "$PMGNTRK,5130.000,N,00010.000,W,15,M,081500.00,A,,170508*57\r\n"
                  "$PMGNTRK,5139.000,N,00010.000,W,15,M,081515.00,A,,170508*00\r\n"
                  "$PMGNTRK,5130.100,N,00010.200,W,16,M,081530.00,A,,170508*54\r\n");
}

/// Lines `from` to `to` of a text, each with its end.
QByteArray PartOfLines(const QByteArray& text, int from, int to) {
    const QList<QByteArray> lines = text.split('\n');
    QByteArray part;
    for (int i = from; i <= to; ++i) part += lines[i] + '\n';
    return part;
}

// Flattens the data to one text per item, waypoints first, then routes, then tracks, so that a
// single matcher checks content and order: "Harbour:HOME", "route Out HOME PIER BUOY", "track
// Morning 2". A track shows only its number of points.
std::vector<QString> Names(const TExchangeData& data) {
    std::vector<QString> names;
    for (const auto& waypoint : data.Waypoints) names.push_back(waypoint.Folder + ':' + waypoint.Name);
    for (const auto& route : data.Routes) {
        QString text = "route " + route.Name;
        for (const auto& point : route.Points) text += ' ' + point.Name;
        names.push_back(text);
    }
    for (const auto& track : data.Tracks)
        names.push_back(QString("track %1 %2").arg(track.Name).arg(track.Points.size()));
    return names;
}

TEST(ExploristCard, IsFoundByItsFoldersAndReadsAndWritesItsFiles) {
    WriteCard("CARD/");
    WriteHomeFile("Own/Magellan/Tracks/x.txt", "");
    WriteHomeFile("Stick/Photos/a.jpg", "");
    // Three cases: a stick without the receiver's folders, which is left out; a card with them at
    // its root; and one with them under a Magellan folder, which then becomes the Root.
    const std::vector<TVolume> volumes{
        {HomePath("Stick/"), "STICK", true}, {HomePath("CARD/"), "EXPLORIST", true}, {HomePath("Own/"), {}, true}};
    const std::vector<TDetectedCard> cards = DetectExploristCards(volumes);
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0].Root, HomePath("CARD/"));
    EXPECT_EQ(cards[0].Label, "EXPLORIST (" + QDir::toNativeSeparators(HomePath("CARD")) + ")");
    EXPECT_EQ(cards[1].Root, HomePath("Own/Magellan/"));

    TExploristCard card(cards[0].Root);
    card.ReadDevice();
    EXPECT_THAT(Names(card.Data),
                ElementsAre("Harbour:HOME", "Harbour:PIER", "route Out HOME PIER BUOY", "track Morning 2"));
    // A reference into Data.Waypoints, which the push_back further down may move; do not use it
    // after that.
    const TCvnExchangeWaypoint& home = card.Data.Waypoints[0];
    // Sentences hold degrees and minutes run together: 5130.000 is 51 + 30/60 = 51.5, and
    // 00010.000,W is -(0 + 10/60) = -1/6.
    EXPECT_NEAR(home.Location.Latitude, 51.5, 1e-9);
    EXPECT_NEAR(home.Location.Longitude, -1 / 6.0, 1e-9);
    EXPECT_EQ(home.Altitude, 12);
    EXPECT_EQ(home.Comment, "my house");
    // PIER carries the icon letter c, which reads as index 2.
    EXPECT_EQ(card.Data.Waypoints[1].IconIndex, 2);
    // No waypoint group holds BUOY, so its waypoint comes from the route's own file.
    ASSERT_TRUE(card.Data.Routes[0].Points[2].Waypoint);
    EXPECT_NEAR(card.Data.Routes[0].Points[2].Location.Longitude, -0.2, 1e-9);
    // Index 1 is the third line of the file, as the second was dropped. The reference is used
    // again after the write, so the points of this track must not be added to or removed in
    // between.
    const TCvnTrackPoint& last = card.Data.Tracks[0].Points[1];
    // 081530.00 with 170508 is 08:15:30 on 17 May 2008, day before month, in UTC.
    EXPECT_EQ(ToQDateTime(last.Time), QDateTime(QDate(2008, 5, 17), QTime(8, 15, 30), Qt::UTC));
    EXPECT_TRUE(card.Data.Tracks[0].Points[0].StartsSegment());
    // The line dropped between the two points does not break the segment.
    EXPECT_FALSE(last.StartsSegment());

    card.Data.Routes.clear();
    // The folder becomes a file name, so its backslash turns into an underscore and the group is
    // read back as "Trip_Day 1".
    card.Data.Waypoints.push_back({.Name = "Inn", .Location = {54, 10}, .Folder = "Trip\\Day 1"});
    card.Data.Routes.push_back(
        {"Back: home", {{.Name = "Pier", .Location = {51.525, -0.1875}}, {.Name = "", .Location = {51.5, -0.1}}}});
    // A name that would lead out of the Tracks folder. It is read back as "_.._Evening", so the
    // file stayed inside.
    card.Data.Tracks[0].Name = "../Evening";
    card.WriteDevice();
    EXPECT_FALSE(QFile::exists(HomePath("CARD/Routes/Out.rte")));
    EXPECT_FALSE(QFile::exists(HomePath("CARD/Tracks/Morning.log")));
    // The colon cannot stand in the file name and becomes an underscore. The point without a name
    // is given one, RP1, since a route sentence refers to its points by name alone.
    EXPECT_THAT(ReadWholeFile(HomePath("CARD/Routes/Back_ home.rte")).toStdString(),
                HasSubstr("$PMGNRTE,1,1,c,1,Pier,RP1*"));

    TExploristCard again(cards[0].Root);
    again.ReadDevice();
    EXPECT_THAT(Names(again.Data), ElementsAre("Harbour:HOME", "Harbour:PIER", "Trip_Day 1:Inn",
                                               "route Back_ home Pier RP1", "track _.._Evening 2"));
    EXPECT_EQ(again.Data.Tracks[0].Points[1].Time, last.Time);
    EXPECT_EQ(again.Data.Waypoints[0].Comment, "my house");
    // The track's line with the wrong checksum was not read, so the file went aside, not away; whole files did not.
    EXPECT_THAT(ReadWholeFile(HomePath("CARD/Tracks/Morning.log.old")).toStdString(), HasSubstr("*00\r\n"));
    EXPECT_FALSE(QFile::exists(HomePath("CARD/WAYPOINTS/Harbour.upt.old")));
}

TEST(ExploristCard, ARouteThatComesBackToItsFirstWaypointNamesItAgainAndANamesakeElsewhereIsNumbered) {
    WriteHomeFile("CARD/Routes/Round.rte",
                  "$PMGNWPL,5130.000,N,00010.000,W,12,M,HOME,,a*7C\r\n"
                  "$PMGNWPL,5131.500,N,00011.250,W,0,M,PIER,,c*4E\r\n"
                  "$PMGNRTE,2,1,c,1,HOME,PIER*07\r\n"
                  "$PMGNRTE,2,2,c,1,HOME*26\r\n");
    // Nothing but this route file is on the card, so there are no waypoint groups in the list
    // below.
    TExploristCard card(HomePath("CARD/"));
    card.ReadDevice();
    ASSERT_THAT(Names(card.Data), ElementsAre("route Round HOME PIER HOME"));
    // Another point of the same name, somewhere else.
    card.Data.Routes.push_back(
        {"Two", {{.Name = "Cove", .Location = {51, 1}}, {.Name = "Cove", .Location = {51.1, 1}}}});
    card.WriteDevice();
    const QByteArray round = ReadWholeFile(HomePath("CARD/Routes/Round.rte"));
    // Three route points need only two waypoint sentences, because both HOMEs are the same place.
    EXPECT_EQ(round.count("$PMGNWPL"), 2) << round.toStdString();
    EXPECT_THAT(round.toStdString(), HasSubstr(",HOME,PIER*"));
    EXPECT_THAT(round.toStdString(), HasSubstr("$PMGNRTE,2,2,c,1,HOME*"));
    // The two Coves lie 0.1 degrees apart. Under one name the route sentence could not tell them
    // apart, so the second becomes Cove1.
    EXPECT_THAT(ReadWholeFile(HomePath("CARD/Routes/Two.rte")).toStdString(), HasSubstr(",Cove,Cove1*"));

    TExploristCard again(HomePath("CARD/"));
    again.ReadDevice();
    EXPECT_THAT(Names(again.Data), ElementsAre("route Round HOME PIER HOME", "route Two Cove Cove1"));
}

/// The number in the route sentences of a file.
QByteArray RouteNumberOf(const QString& path) {
    const QByteArray text = ReadWholeFile(path);
    const qsizetype start = text.indexOf("$PMGNRTE,");
    return start < 0 ? QByteArray() : text.mid(start).split(',').value(4);
}

TEST(ExploristCard, ARouteKeepsItsFileAsItCameUnlessItChangedAndItsNumberAlways) {
    // The receiver's own decimals and a comment, which this program would write otherwise.
    const QByteArray out =
        "$PMGNWPL,5130.00012,N,00010.00000,W,12,M,HOME,home port,a*49\r\n"
        "$PMGNWPL,5131.500,N,00011.250,W,0,M,PIER,,c*4E\r\n"
        "$PMGNRTE,1,1,c,3,HOME,PIER*06\r\n";
    // The three files carry the numbers 3, 1 and 2, so that dropping Gone leaves a gap between two
    // numbers in use.
    WriteHomeFile("CARD/Routes/Out.rte", out);
    WriteHomeFile("CARD/Routes/Back.rte",
                  "$PMGNWPL,5132.000,N,00012.000,W,0,M,BUOY,,a*41\r\n"
                  "$PMGNWPL,5130.000,N,00010.000,W,12,M,HOME,,a*7C\r\n"
                  "$PMGNRTE,1,1,c,1,BUOY,HOME*0B\r\n");
    WriteHomeFile("CARD/Routes/Gone.rte",
                  "$PMGNWPL,5133.000,N,00013.000,W,0,M,ROCK,,a*55\r\n"
                  "$PMGNRTE,1,1,c,2,ROCK*3F\r\n");
    TExploristCard card(HomePath("CARD/"));
    card.ReadDevice();
    ASSERT_THAT(Names(card.Data), ElementsAre("route Back BUOY HOME", "route Gone ROCK", "route Out HOME PIER"));
    // As the exchange window gives them back: a point that no waypoint of the card's groups stands for has none.
    for (TCvnExchangeRoute& route : card.Data.Routes) {
        for (TCvnExchangeRoutePoint& point : route.Points) point.Waypoint.reset();
    }
    // Indexes follow the order asserted above: 0 is Back, which changes, and 1 is Gone, which is
    // dropped. Out is left alone.
    card.Data.Routes[0].Points.push_back({.Name = "ROCK", .Location = {51.55, -0.2167}});
    card.Data.Routes.erase(card.Data.Routes.begin() + 1);
    card.Data.Routes.push_back({"New", {{.Name = "INN", .Location = {51.6, -0.3}}}});
    card.WriteDevice();
    // Byte for byte the same, although its points lost their waypoints above; that loss must not
    // count as a change.
    EXPECT_EQ(ReadWholeFile(HomePath("CARD/Routes/Out.rte")), out);
    // Back now has three points, yet the sentence closes after the second name; ROCK goes into a
    // further one.
    EXPECT_THAT(ReadWholeFile(HomePath("CARD/Routes/Back.rte")).toStdString(), HasSubstr(",BUOY,HOME*"));
    EXPECT_EQ(RouteNumberOf(HomePath("CARD/Routes/Back.rte")), "1");
    // 1 and 3 belong to Back and Out, so the new route takes the 2 that Gone left free.
    EXPECT_EQ(RouteNumberOf(HomePath("CARD/Routes/New.rte")), "2");
    EXPECT_FALSE(QFile::exists(HomePath("CARD/Routes/Gone.rte")));

    // Saved again without a read between: what was written is what the card holds.
    const QByteArray written = ReadWholeFile(HomePath("CARD/Routes/New.rte"));
    card.Data.Routes.push_back({"Later", {{.Name = "BAY", .Location = {51.7, -0.4}}}});
    card.WriteDevice();
    EXPECT_EQ(ReadWholeFile(HomePath("CARD/Routes/New.rte")), written);
    // 1, 2 and 3 are held by Back, New and Out. A 2 here would mean that the number given in the
    // first save was forgotten.
    EXPECT_EQ(RouteNumberOf(HomePath("CARD/Routes/Later.rte")), "4");
    // New was never read, only written by this object, and its file must still go when the route
    // does.
    std::erase_if(card.Data.Routes, [](const TCvnExchangeRoute& route) { return route.Name == "New"; });
    card.WriteDevice();
    EXPECT_EQ(QDir(HomePath("CARD/Routes")).entryList(QDir::Files), (QStringList{"Back.rte", "Later.rte", "Out.rte"}));
    EXPECT_EQ(ReadWholeFile(HomePath("CARD/Routes/Out.rte")), out);
}

TEST(ExploristCard, FilesThatCameOntoTheCardAfterTheReadStay) {
    WriteCard("CARD/");
    TExploristCard card(HomePath("CARD/"));
    card.ReadDevice();
    // Copied onto the card while its contents were shown, one of them under the name of a route that is uploaded.
    const QByteArray track = "$PMGNTRK,5130.000,N,00010.000,W,15,M,081500.00,A,,170508*57\r\n";
    const QByteArray route = "$PMGNWPL,5133.000,N,00013.000,W,0,M,ROCK,,a*55\r\n$PMGNRTE,1,1,c,1,ROCK*3C\r\n";
    WriteHomeFile("CARD/Tracks/Copied.log", track);
    WriteHomeFile("CARD/Routes/Copied.rte", route);
    WriteHomeFile("CARD/Routes/Taken.rte", route);
    WriteHomeFile("CARD/Waypoints/Copied.upt", "$PMGNWPL,5133.000,N,00013.000,W,0,M,ROCK,,a*55\r\n");
    // With the lists emptied, nothing in Data accounts for the copied files; whatever survives
    // does so because the read did not find it.
    card.Data.Routes = {{"Taken", {{.Name = "INN", .Location = {51.6, -0.3}}}}};
    card.Data.Tracks.clear();
    card.Data.Waypoints.clear();
    card.WriteDevice();
    EXPECT_EQ(ReadWholeFile(HomePath("CARD/Tracks/Copied.log")), track);
    EXPECT_EQ(ReadWholeFile(HomePath("CARD/Routes/Copied.rte")), route);
    // The file in the way of the upload is moved aside whole before the new route takes its name.
    EXPECT_EQ(ReadWholeFile(HomePath("CARD/Routes/Taken.rte.old")), route);
    EXPECT_THAT(ReadWholeFile(HomePath("CARD/Routes/Taken.rte")).toStdString(), HasSubstr(",INN,"));
    EXPECT_TRUE(QFile::exists(HomePath("CARD/Waypoints/Copied.upt")));
    // What the read found went.
    for (const char* read : {"Waypoints/Harbour.upt", "Routes/Out.rte", "Tracks/Morning.log"}) {
        EXPECT_FALSE(QFile::exists(HomePath("CARD/") + read)) << read;
    }
}

TEST(ExploristCard, AWaypointFileKeepsWhatItHeldBesideWhatChanged) {
    // Beside the waypoints: a sentence of another kind, a short one and one whose checksum is wrong; BUOY is written
    // with more decimals than this program writes.
    const QByteArray original =
        "$PMGNWPL,5130.000,N,00010.000,W,12,M,HOME,my house,a*2C\r\n"
        "$GPGGA,081500,5130.000,N,00010.000,W,1,08,1.0,15,M,47,M,,*4D\r\n"
        "$PMGNWPL,5131.500,N*0C\r\n"
        "$PMGNWPL,5131.500,N,00011.250,W,0,M,PIER,,c*00\r\n"
        "$PMGNWPL,5132.00004,N,00012.00000,W,0,M,BUOY,buoy,a*44\r\n"
        "$PMGNWPL,5133.000,N,00013.000,W,0,M,ROCK,,a*55\r\n";
    // Ends in a bare '\n', unlike the other file, so a rewrite with '\r\n' would show up as a
    // difference.
    const QByteArray untouched = "$PMGNWPL,5010.00000,N,00110.00000,W,3,M,BAY,sand,a*03\n";
    WriteHomeFile("CARD/Waypoints/Harbour.upt", original);
    WriteHomeFile("CARD/Waypoints/Bay.upt", untouched);
    TExploristCard card(HomePath("CARD/"));
    card.ReadDevice();
    // Three of the six Harbour lines become waypoints. PIER is missing because of its checksum,
    // and the group Bay comes first.
    EXPECT_THAT(Names(card.Data), ElementsAre("Bay:BAY", "Harbour:HOME", "Harbour:BUOY", "Harbour:ROCK"));
    card.Data.Waypoints[1].Comment = "changed";
    std::erase_if(card.Data.Waypoints, [](const TCvnExchangeWaypoint& each) { return each.Name == "ROCK"; });
    card.Data.Waypoints.push_back({.Name = "INN", .Location = {51.5, -0.2}, .Folder = "Harbour"});
    card.WriteDevice();

    // The changed waypoint in its place, the new one behind; all else as it came, and no copy needed.
    const QByteArray saved = ReadWholeFile(HomePath("CARD/Waypoints/Harbour.upt"));
    const QList<QByteArray> lines = saved.split('\n');
    // Six lines and the empty piece after the last '\n'. In the file, INN makes up for the ROCK
    // that was taken out.
    ASSERT_EQ(lines.size(), 7) << saved.toStdString();
    EXPECT_THAT(lines[0].toStdString(), HasSubstr(",HOME,changed,"));
    EXPECT_EQ(saved.mid(lines[0].size() + 1, PartOfLines(original, 1, 4).size()), PartOfLines(original, 1, 4));
    EXPECT_THAT(lines[5].toStdString(), HasSubstr(",INN,"));
    EXPECT_FALSE(saved.contains("ROCK"));
    EXPECT_EQ(ReadWholeFile(HomePath("CARD/Waypoints/Bay.upt")), untouched);
    EXPECT_FALSE(QFile::exists(HomePath("CARD/Waypoints/Harbour.upt.old")));

    // Read again, the same; when its waypoints go, so does the file, its lines kept beside it.
    TExploristCard again(HomePath("CARD/"));
    again.ReadDevice();
    EXPECT_THAT(Names(again.Data), ElementsAre("Bay:BAY", "Harbour:HOME", "Harbour:BUOY", "Harbour:INN"));
    again.WriteDevice();
    EXPECT_EQ(ReadWholeFile(HomePath("CARD/Waypoints/Harbour.upt")), saved);
    // Keeps only Bay:BAY, the first in the order checked above, which leaves the group Harbour
    // empty.
    again.Data.Waypoints.resize(1);
    again.WriteDevice();
    EXPECT_FALSE(QFile::exists(HomePath("CARD/Waypoints/Harbour.upt")));
    // The earlier save needed no copy since the unread lines stayed in the file. Now the file
    // itself goes, and they would be lost with it.
    EXPECT_EQ(ReadWholeFile(HomePath("CARD/Waypoints/Harbour.upt.old")), saved);
    EXPECT_EQ(ReadWholeFile(HomePath("CARD/Waypoints/Bay.upt")), untouched);
}

TEST(ExploristCard, AnUnchangedTrackStaysInItsFileAsItCame) {
    // The receiver's own decimals, and a line whose checksum is wrong.
    const QByteArray morning =
        "$PMGNTRK,5130.00012,N,00010.00000,W,15,M,081500.00,A,,170508*54\r\n"
        "$PMGNTRK,5139.000,N,00010.000,W,15,M,081515.00,A,,170508*00\r\n";
    const QByteArray evening =
        "$PMGNTRK,4510.000,N,01340.000,E,3,M,180000.00,A,,170508*77\r\n"
        "$PMGNTRK,4511.000,N,01341.000,E,4,M,180100.00,A,,170508*71\r\n";
    WriteHomeFile("CARD/Tracks/Morning.log", morning);
    WriteHomeFile("CARD/Tracks/Evening.log", evening);
    TExploristCard card(HomePath("CARD/"));
    card.ReadDevice();
    // The order is left open here, so the loop below looks for the track by its name instead of an
    // index.
    EXPECT_THAT(Names(card.Data), testing::UnorderedElementsAre("track Morning 1", "track Evening 2"));
    for (TCvnExchangeTrack& track : card.Data.Tracks) {
        if (track.Name == "Evening") track.Points.pop_back();
    }
    card.WriteDevice();
    // The line with the wrong checksum stays too, because an unchanged track's file is not written
    // at all.
    EXPECT_EQ(ReadWholeFile(HomePath("CARD/Tracks/Morning.log")), morning);
    EXPECT_FALSE(QFile::exists(HomePath("CARD/Tracks/Morning.log.old")));
    // The changed one is written anew.
    const QByteArray written = ReadWholeFile(HomePath("CARD/Tracks/Evening.log"));
    // One point is left, so one line. Its position goes through degrees and comes back as the same
    // minutes, here with an eastern longitude.
    EXPECT_EQ(written.count('\n'), 1) << written.toStdString();
    EXPECT_THAT(written.toStdString(), HasSubstr("4510.000,N,01340.000,E"));
}

TEST(ExploristCard, AFileNamedInAnotherCaseIsWrittenWhereItIsAndStaysOnTheCard) {
    // Names as a receiver leaves them, in capitals; the card tells no case apart, so "Out.rte" would be "OUT.RTE".
    WriteHomeFile("CARD/Waypoints/WPTS.UPT",
                  "$PMGNWPL,5130.000,N,00010.000,W,12,M,HOME,my house,a*2C\r\n"
                  "$PMGNWPL,5131.500,N,00011.250,W,0,M,PIER,,c*4E\r\n");
    WriteHomeFile("CARD/Routes/OUT.RTE",
                  "$PMGNWPL,5130.000,N,00010.000,W,12,M,HOME,,a*7C\r\n"
                  "$PMGNWPL,5131.500,N,00011.250,W,0,M,PIER,,c*4E\r\n"
                  "$PMGNRTE,1,1,c,1,HOME,PIER*04\r\n");
    WriteHomeFile("CARD/Tracks/TRACK1.LOG",
                  "$PMGNTRK,5130.000,N,00010.000,W,15,M,081500.00,A,,170508*57\r\n"
                  "$PMGNTRK,5130.100,N,00010.200,W,16,M,081530.00,A,,170508*54\r\n");
    TExploristCard card(HomePath("CARD/"));
    card.ReadDevice();
    ASSERT_THAT(Names(card.Data), ElementsAre("WPTS:HOME", "WPTS:PIER", "route OUT HOME PIER", "track TRACK1 2"));
    // The user deletes a waypoint, renames the route in another case only and cuts the track short.
    card.Data.Waypoints.pop_back();
    card.Data.Routes[0].Name = "Out";
    // Each of the three kinds now has a change, so no file passes merely because it was left
    // untouched.
    card.Data.Tracks[0].Points.pop_back();
    card.WriteDevice();

    // A count of 1 rules out both a second file under another spelling and an .old copy, which is
    // not needed as every line was read. It also catches the reverse: where case is not told
    // apart, writing "Out.rte" and then removing "OUT.RTE" would delete the route just saved.
    for (const char* folder : {"Waypoints", "Routes", "Tracks"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(QDir(HomePath("CARD/") + folder).entryList(QDir::Files).size(), 1);
    }
    EXPECT_FALSE(ReadWholeFile(HomePath("CARD/Waypoints/WPTS.UPT")).contains("PIER"));
    // The route is called "Out" now, but it is found under the file's old spelling and keeps its
    // number 1.
    EXPECT_THAT(ReadWholeFile(HomePath("CARD/Routes/OUT.RTE")).toStdString(), HasSubstr("$PMGNRTE,1,1,c,1,HOME,PIER*"));
    EXPECT_EQ(ReadWholeFile(HomePath("CARD/Tracks/TRACK1.LOG")).count('\n'), 1);
}

}  // namespace
