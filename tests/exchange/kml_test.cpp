/*
 * Checks reading, writing and changing KML and KMZ files. ReadKmlFile turns a file into
 * TExchangeData and by default offers each line as both a route and a track; WriteKmlFile makes a
 * new file, SaveKmlOver carries changes into an existing one, and ExtractImages unpacks linked
 * photos after a read. The last three can put a question to a callback, so tests pass NeverAsked
 * where no question may come, or a lambda that records it and refuses. Many tests compare the
 * saved file byte for byte, because a change in place must leave the rest of the document as it
 * was.
 */
#include "exchange/kml/kml.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "core/profile/program_folders.h"
#include "libraries/tracks/track.h"
#include "platform/archive.h"
#include "platform/paths.h"
#include "support/claimed_sizes.h"
#include "support/test_support.h"

using testing::HasSubstr;

namespace {

TExchangeData Parse(const QByteArray& contents) {
    return ReadKmlFile(WriteHomeFile("in.kml", "<kml><Document>" + contents + "</Document></kml>"));
}

// The placemark has no name, so a reader has to number it. CDATA lets the description hold HTML
// with quotes and tags as they are. The coordinates are longitude first, which makes this latitude
// 2, longitude 1.
QByteArray PointWith(const QByteArray& description) {
    return "<Placemark><description><![CDATA[" + description +
           "]]></description><Point><coordinates>1,2</coordinates></Point></Placemark>";
}

void ExpectAt(const TLatLong& location, const QJsonValue& expected) {
    EXPECT_NEAR(location.Latitude, expected["lat"].toDouble(), 1e-8);
    EXPECT_NEAR(location.Longitude, expected["lon"].toDouble(), 1e-8);
}

// For calls that must go through without a question: being called at all fails the test and shows
// the text, and the answer is no.
bool NeverAsked(const QString& target) {
    ADD_FAILURE() << target.toStdString();
    return false;
}

}  // namespace

TEST(Kml, ReadsThePointsAndLinesOfTheSamples) {
    REQUIRE_SAMPLES();
    const QJsonObject all = ReadSampleJson("kml/expected.json").object();
    ASSERT_FALSE(all.isEmpty());
    for (const QString& name : all.keys()) {
        SCOPED_TRACE(name.toStdString());
        const TExchangeData data = ReadKmlFile(SamplePath("kml/" + name));
        const QJsonValue waypoints = all[name]["waypoints"];
        ASSERT_EQ(std::ssize(data.Waypoints), waypoints["count"].toInt());
        EXPECT_EQ(data.Waypoints.front().Name, waypoints["first"]["name"].toString());
        ExpectAt(data.Waypoints.front().Location, waypoints["first"]);
        ExpectAt(data.Waypoints.back().Location, waypoints["last"]);
        // A sample without lines has no LINESTRING entry, which toInt() turns into 0, so it must
        // give no tracks and, by the next check, no routes.
        ASSERT_EQ(std::ssize(data.Tracks), all[name]["placemarks_by_geometry"]["LINESTRING"].toInt());
        EXPECT_EQ(data.Routes.size(), data.Tracks.size());
        // The index steps through the JSON list beside the tracks, so their order in the file is
        // checked too.
        for (int index = 0; const auto& track : data.Tracks) {
            const QJsonValue expected = all[name]["tracks"][index++];
            EXPECT_EQ(track.Name, expected["name"].toString());
            ASSERT_EQ(std::ssize(track.Points), expected["count"].toInt());
            ExpectAt(track.Points.back().Location, expected["last"]);
        }
    }
}

// The Schema makes Trail another name for Placemark, so its line must be found as well. In the
// coordinates, "1, 2, 30" is one point in spite of its blanks, the lone 7 is dropped, and the
// comma at the end does no harm, which leaves three points.
TEST(Kml, FindsLinesAfterFoldersAndNumbersWhatHasNoName) {
    const auto data =
        Parse("<Schema name='Trail' parent='Placemark'/><Folder><name>A\\B</name><Folder>" + PointWith("It's [süß]") +
              "</Folder></Folder>"
              "<Trail><MultiGeometry><LineString><coordinates>5e-06,51.4\n\t 1, 2, 30  7 3,4,0,"
              "</coordinates></LineString></MultiGeometry></Trail>");
    const auto& waypoint = data.Waypoints.at(0);
    EXPECT_EQ(waypoint.Name, "NoName1");
    EXPECT_EQ(waypoint.Description, "It's [süß]");
    // A backslash separates folder levels, so the one inside the name A\B becomes a slash. The
    // inner folder has no name and gets the default one.
    EXPECT_EQ(waypoint.Folder, "A/B\\Corvane Waypoints");
    EXPECT_EQ(waypoint.Altitude, UnknownAltitude);
    // The line is offered as a route and as a track, and each draws a number.
    ASSERT_EQ(data.Routes.size(), 1u);
    EXPECT_EQ(data.Routes[0].Name, "NoName2");
    EXPECT_EQ(data.Tracks.at(0).Name, "NoName3");
    EXPECT_EQ(data.Tracks[0].Points,
              (std::vector{TrackPointAt({51.4, 5e-6}), TrackPointAt({2, 1}), TrackPointAt({4, 3})}));
}

// Numbers are drawn from one sequence across all kinds: the two points take 1 and 2, then the
// unnamed line's route takes 3 and its track 4. A line with a name gives it to both and draws no
// number.
TEST(Kml, EachLineIsOfferedAsARouteAndATrack) {
    struct TCase {
        QByteArray Line;
        QString Route, Track;
    };
    const QByteArray points =
        "<Placemark><Point><coordinates>1,2</coordinates></Point></Placemark>"
        "<Placemark><Point><coordinates>3,4</coordinates></Point></Placemark>";
    for (const auto& [line, route, track] :
         {TCase{"<Placemark>", "NoName3", "NoName4"}, TCase{"<Placemark><name>Ridge</name>", "Ridge", "Ridge"}}) {
        SCOPED_TRACE(line.toStdString());
        const TExchangeData data = Parse(points + line +
                                         "<LineString><coordinates>10,54 10.1,54.1 10.2,54</coordinates></LineString>"
                                         "</Placemark>");
        std::vector<QString> waypoints;
        for (const auto& waypoint : data.Waypoints) waypoints.push_back(waypoint.Name);
        EXPECT_EQ(waypoints, (std::vector<QString>{"NoName1", "NoName2"}));
        ASSERT_EQ(data.Routes.size(), 1u);
        ASSERT_EQ(data.Tracks.size(), 1u);
        EXPECT_EQ(data.Routes[0].Name, route);
        EXPECT_EQ(data.Tracks[0].Name, track);
        // Lines directly under the Document have no folder; the Document itself does not count as
        // one.
        EXPECT_EQ(data.Routes[0].Folder, "");
        EXPECT_EQ(data.Tracks[0].Folder, "");
        // The sizes must match before the loop, which indexes both lists with one counter.
        ASSERT_EQ(data.Routes[0].Points.size(), data.Tracks[0].Points.size());
        for (std::size_t i = 0; i < data.Tracks[0].Points.size(); ++i) {
            EXPECT_EQ(data.Routes[0].Points[i].Location, data.Tracks[0].Points[i].Location);
        }
    }
}

// Each log sits in a folder named after it, beside a folder of its points, and its line is just
// called Path. Such a line takes the folder's name and moves up one level, so 03-OCT-10 #2 ends up
// in Tracks. The three unnamed fixes use up NoName1 to NoName3, which is why the unnamed line gets
// 4 as a route and 5 as a track.
TEST(Kml, TheLogsOfAReceiverAreNamedAfterTheirFolders) {
    QByteArray logs = "<Folder><name>Tracks</name>";
    for (const char* name : {"03-OCT-10 #2", "ACTIVE LOG", "ACTIVE LOG #2"}) {
        logs += QByteArray("<Folder><name>") + name + "</name><Folder><name>Points</name>" + PointWith("fix") +
                "</Folder><Placemark><name>Path</name><LineString><coordinates>14.1,45.1,5 14.2,45.2,6"
                "</coordinates></LineString></Placemark></Folder>";
    }
    // A folder's only line with a name of its own keeps it; one with none is numbered after the waypoints.
    logs +=
        "<Folder><name>Walks</name><Placemark><name>Dune</name><LineString><coordinates>1,2 3,4</coordinates>"
        "</LineString></Placemark></Folder><Folder><name>Sail</name><Placemark><LineString><coordinates>1,2 3,4"
        "</coordinates></LineString></Placemark></Folder></Folder>";
    const TExchangeData data = Parse(logs);
    std::vector<std::pair<QString, QString>> routes, tracks;
    for (const auto& route : data.Routes) routes.emplace_back(route.Name, route.Folder);
    for (const auto& track : data.Tracks) tracks.emplace_back(track.Name, track.Folder);
    EXPECT_EQ(tracks, (std::vector<std::pair<QString, QString>>{{"03-OCT-10 #2", "Tracks"},
                                                                {"ACTIVE LOG", "Tracks"},
                                                                {"ACTIVE LOG #2", "Tracks"},
                                                                {"Dune", "Tracks\\Walks"},
                                                                {"NoName5", "Tracks\\Sail"}}));
    ASSERT_EQ(routes.size(), tracks.size());
    // The last line is the one whose route and track names differ, because each draws its own
    // number. It is checked apart and removed, so that the rest can be compared as whole lists.
    EXPECT_EQ(routes.back(), (std::pair<QString, QString>{"NoName4", "Tracks\\Sail"}));
    routes.pop_back();
    tracks.pop_back();
    EXPECT_EQ(routes, tracks);
}

TEST(Kml, RefusesDamagedFiles) {
    // A hundred thousand folders opened inside each other must end in an exception and not in a
    // stack that runs out.
    EXPECT_THROW(Parse(QByteArray("<Folder>").repeated(100000)), EBadData);
    const QString archive = WriteHomeFile("in.kmz", "no archive");
    EXPECT_THAT([&] { ReadKmlFile(archive); },
                testing::ThrowsMessage<EGE>(testing::StartsWith("Faild to read " + archive.toStdString() + " file.")));
}

TEST(Kml, ADamagedArchiveIsRefusedWithWhatIsWrongWithIt) {
    TZipWriter writer;
    // The repeated sentence gives the packer enough to compress, so that there is packed data to
    // damage further down.
    writer.Add("doc.kml", "<kml>" + PointWith(QByteArray("A hut by the lake. ").repeated(40)) + "</kml>");
    const QByteArray sound = writer.ToBytes();
    // These are the ZIP signatures of a local header and of a central directory entry. The archive
    // has one member, so the first and the last match belong to it.
    const qsizetype local = sound.indexOf("PK\3\4"), central = sound.lastIndexOf("PK\1\2");
    ASSERT_TRUE(local >= 0 && central > local);
    // Each field at its place in the member's local header and in the central directory.
    const auto changed = [&](qsizetype inLocal, qsizetype inCentral, QByteArray value) {
        // A ZIP file stores a member's details twice, at different offsets: the method at 8 and
        // 10, the checksum at 14 and 16, the unpacked size at 22 and 24. Both copies are changed
        // alike, so that the reader meets the wrong value itself and not a mismatch between the
        // two.
        QByteArray bytes = sound;
        bytes.replace(local + inLocal, value.size(), value);
        bytes.replace(central + inCentral, value.size(), value);
        return bytes;
    };
    // The end record is 22 bytes long when the archive has no comment, and holds two entry counts
    // of two bytes each from offset 8. All four bytes become FF, so the archive claims 65535
    // entries.
    const QByteArray claimsEveryEntry = QByteArray(sound).replace(sound.size() - 22 + 8, 4, "\xFF\xFF\xFF\xFF");
    QByteArray packedDamaged = sound;
    // The packed data begins after the 30 fixed bytes of the local header and the 7 letters of
    // doc.kml. In deflate a first byte of FF announces a block of the reserved type 3, so
    // unpacking fails at once.
    packedDamaged.replace(local + 30 + 7, 12, QByteArray(12, '\xFF'));
    // Values that contain zero bytes are given with their length, since a QByteArray made from a
    // plain literal would stop at the first zero. The 64 in hexadecimal is the 100 bytes that the
    // message names. The %1 in each text stands for the path and is filled in by the loop.
    const std::pair<QByteArray, QString> cases[] = {
        {"no archive", "\"%1\" is not a ZIP archive."},
        {claimsEveryEntry,
         "\"%1\" is damaged: its list of members is broken or does not match them, so nothing in it was read."},
        {ArchiveClaiming({{"doc.kml", 0xFFFFFFFF}}),
         "\"%1\" is damaged: its list of members is broken or does not match them, so nothing in it was read."},
        {changed(22, 24, QByteArray("\x64\0\0\0", 4)),
         "\"doc.kml\" in \"%1\" does not unpack to the 100 bytes that the archive declares for it; the archive is "
         "damaged."},
        {changed(14, 16, "\1\2\3\4"),
         "\"doc.kml\" in \"%1\" fails its checksum when unpacked; the archive is damaged."},
        {packedDamaged, "\"doc.kml\" in \"%1\" cannot be unpacked: its packed data is damaged."},
        {changed(8, 10, QByteArray("\x62\0", 2)),
         "\"doc.kml\" in \"%1\" is packed or encrypted in a way that cannot be read."},
    };
    for (const auto& [bytes, cause] : cases) {
        const QString path = WriteHomeFile("damaged.kmz", bytes);
        EXPECT_THAT([&] { ReadKmlFile(path); },
                    testing::ThrowsMessage<EGE>("Faild to read " + path.toStdString() + " file.\n" +
                                                cause.arg(path).toStdString()));
    }
}

// The description links four images and the archive has a member for each, plus one that nothing
// links. The relative link that stays inside the media folder is the one kept; the parent path and
// the two forms of the absolute path are dropped from the links.
TEST(Kml, AHostileArchiveReachesNothingOutsideTheMediaFolder) {
    const QString secret = WriteHomeFile("secret.jpg", "mine");
    TZipWriter archive;
    archive.Add("doc.kml", "<kml>" +
                               PointWith("Hut&nbsp;<br><IMG alt=x SRC='files/é(1).jpg'><img src=\"../out.jpg\">"
                                         "<img src=\"" +
                                         secret.toUtf8() + "\"><img src=file://" + secret.toUtf8() + ">") +
                               "</kml>");
    for (const QString& name : QStringList{"files/é(1).jpg", "../out.jpg", secret, "unlinked.jpg"})
        archive.Add(name, "theirs");
    const QString path = HomePath("in.kmz");
    archive.Save(path);

    const auto waypoints = ReadKmlFile(path).Waypoints;
    ExtractImages(path, waypoints, NeverAsked);
    const QStringList photos{GetKmlMediaFolder() + "files/é(1).jpg"};
    // The image tags, the line break and the hard space all go from the text, which leaves the
    // bare word.
    EXPECT_EQ(waypoints.at(0).Description, "Hut");
    EXPECT_EQ(waypoints.at(0).ExtraLines, photos);
    // The search must find exactly the linked photo, so this also shows that unlinked.jpg was not
    // unpacked.
    EXPECT_EQ(FindFiles(GetKmlMediaFolder(), "*.*", Search::Recursive), photos);
    EXPECT_FALSE(QFile::exists(GetKmlMediaFolder() + "../out.jpg"));
    EXPECT_EQ(ReadWholeFile(secret), "mine");
}

// The link is settled while the KMZ is read, by comparing its photo with what the media folder
// already holds. The same bytes share the existing file and other bytes get a name with a number,
// so a and c use IMG_0001.JPG while b and d use IMG_0001 (2).JPG.
TEST(Kml, PhotosOfOneNameInTwoArchivesNeverMeet) {
    const auto archive = [](const QString& file, const QByteArray& photo) {
        TZipWriter writer;
        writer.Add("doc.kml", "<kml>" + PointWith("<img src='files/IMG_0001.JPG'>") + "</kml>");
        writer.Add("files/IMG_0001.JPG", photo);
        writer.Save(HomePath(file));
        return HomePath(file);
    };
    const QString own = GetKmlMediaFolder() + "files/IMG_0001.JPG";
    const QString beside = GetKmlMediaFolder() + "files/IMG_0001 (2).JPG";
    const struct {
        QString Path;
        QByteArray Photo;
        QString Link;
    } reads[] = {
        {archive("a.kmz", "first"), "first", own},
        {archive("b.kmz", "second"), "second", beside},
        {archive("c.kmz", "first"), "first", own},
        {archive("d.kmz", "second"), "second", beside},
    };
    // Reading and unpacking have to alternate here: each read depends on the photos that the
    // earlier rounds have put into the folder.
    for (const auto& each : reads) {
        SCOPED_TRACE(each.Path.toStdString());
        const auto waypoints = ReadKmlFile(each.Path).Waypoints;
        ASSERT_EQ(waypoints.at(0).ExtraLines, QStringList{each.Link});
        ExtractImages(each.Path, waypoints, NeverAsked);
        EXPECT_EQ(ReadWholeFile(each.Link), each.Photo);
    }
    EXPECT_EQ(FindFiles(GetKmlMediaFolder(), "*.*", Search::Recursive), (QStringList{beside, own}));

    // Of two read before either is unpacked, the second asks before it replaces the first's.
    const QString e = archive("e.kmz", "third"), f = archive("f.kmz", "fourth");
    // Neither new photo is in the folder yet, so both reads settle on the same free name. The
    // clash shows up when the second archive is unpacked, and the refusal leaves the bytes of the
    // first.
    const auto fromE = ReadKmlFile(e).Waypoints, fromF = ReadKmlFile(f).Waypoints;
    ASSERT_EQ(fromE.at(0).ExtraLines, fromF.at(0).ExtraLines);
    ExtractImages(e, fromE, NeverAsked);
    QStringList asked;
    ExtractImages(f, fromF, [&](const QString& question) {
        asked << question;
        return false;
    });
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(ReadWholeFile(fromE.at(0).ExtraLines.at(0)), "third");
}

TEST(Kml, PhotosGoOutAndComeInAgain) {
    // The name has 39 characters, 35 letters and the extension, and two different photos in two
    // folders bear it. That makes the writer shorten names and keep the two apart.
    const QString name = QString(35, 'p') + ".jpg";
    // Of the five links, the missing file and the KML file do not come back, while the two photos
    // and the web address do.
    const QStringList links{WriteHomeFile("a/" + name, "first"), "https://example.org/x", HomePath("gone.jpg"),
                            WriteHomeFile("b/" + name, "second"), WriteHomeFile("other.kml", "<kml/>")};
    const QString path = HomePath("Trip.KMZ");
    // A neighbour with the same base name and the extension .zip must survive the packing
    // untouched.
    const QString bystander = WriteHomeFile("trip.zip", "kept");
    WriteKmlFile(path, {{{.Name = "東京", .Description = "Depth < 2 m & Ω", .Location = {1, 2}, .ExtraLines = links}}});
    EXPECT_EQ(ReadWholeFile(bystander), "kept");
    // The member is named after the archive in small letters, and the extension .KMZ is recognised
    // in capitals.
    EXPECT_EQ(TZipReader::Open(path).Entries().front().Name, "trip.kml");

    const auto waypoints = ReadKmlFile(path).Waypoints;
    EXPECT_EQ(waypoints.at(0).Name, "東京");
    EXPECT_EQ(waypoints[0].Description, "Depth < 2 m & Ω");
    EXPECT_EQ(waypoints[0].IconFile, "");
    const QStringList photos = waypoints[0].ExtraLines;
    // The files go into the archive, and a photo on the web stays a link.
    ASSERT_EQ(photos.size(), 3);
    EXPECT_EQ(photos[2], "https://example.org/x");
    // The packed name is cut to its last 36 characters, 32 letters and the extension, and gets the
    // prefix f_, so it is 38 characters long.
    EXPECT_EQ(FileNameOf(photos[0]), "f_" + name.right(36));
    ExtractImages(path, waypoints, NeverAsked);
    EXPECT_EQ(ReadWholeFile(photos[1]), "second");

    // Unpacking again over identical photos asks nothing. Once a photo has been edited the
    // callback decides: no keeps the edit, yes brings back the packed one.
    ExtractImages(path, waypoints, NeverAsked);
    SaveFile(photos[0], "edited");
    ExtractImages(path, waypoints, [](const QString&) { return false; });
    EXPECT_EQ(ReadWholeFile(photos[0]), "edited");
    ExtractImages(path, waypoints, [](const QString&) { return true; });
    EXPECT_EQ(ReadWholeFile(photos[0]), "first");
}

// A plain KML file has no room for photos from the disk, so the writer asks first. It counts the
// two local files and not the web link. Refusing throws ECancelled before the file exists;
// agreeing writes the waypoint with its web link alone.
TEST(Kml, AKmlFileIsWrittenWithoutItsPhotosOnlyWhenTheUserAgrees) {
    const QString path = HomePath("trip.kml");
    const TExchangeData data{{{.Name = "Hut",
                               .Location = {1, 2},
                               .ExtraLines = {WriteHomeFile("hut.jpg", "photo"), WriteHomeFile("hut2.jpg", "photo"),
                                              "https://example.org/hut.jpg"}}}};
    QStringList asked;
    // The comma operator records the question and then returns false, so this is a refusal that
    // can be examined afterwards.
    const auto no = [&](const QString& question) { return asked << question, false; };
    EXPECT_THROW(WriteKmlFile(path, data, no), ECancelled);
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_THAT(asked[0].toStdString(), HasSubstr("cannot hold: 2."));
    WriteKmlFile(path, data, [](const QString&) { return true; });
    EXPECT_EQ(ReadKmlFile(path).Waypoints.at(0).ExtraLines, QStringList{"https://example.org/hut.jpg"});
}

TEST(Kml, WritesEveryFolderAndAStyleForEachLine) {
    Kml::IconServer.Set("https://example.org/icons/");
    TExchangeData data;
    // The longitude of 5e-7 must be written out as 0.0000005, without an exponent. The icon name
    // comes back in small letters, and the backslash in Two\Deep makes two nested folders.
    data.Waypoints = {{.Name = "Αθήνα", .Location = {51.4, 5e-7}, .IconFile = "Sea\\Anchor.BMP", .Folder = "One"},
                      {.Name = "B", .Location = {1, 2}, .Folder = "Two\\Deep"}};
    // KML gives colours as alpha, blue, green, red. The route's 255 is 0000FF, which with the
    // alpha 7F becomes 7F0000FF, a half transparent red. The track has no style and gets the
    // yellow 7F00FFFF.
    data.Routes = {
        {.Name = "Out", .Points = {{.Location = {1, 2}}, {.Location = {3, 4}}}, .Style = TStoredLineStyle{255}}};
    data.Tracks = {{"Log", {TrackPointAt({5, 6}), TrackPointAt({7, 8})}}};
    const QString path = HomePath("out.kml");
    WriteKmlFile(path, data);

    const std::string text = ReadWholeFile(path).toStdString();
    // Route points without a name are written as WP and a number, and a track gets a point at each
    // end. Each line has a style id of its own, hence the 2 after the second.
    for (const char* part : {">0.0000005,51.4,0<", "id=\"YellowLine\"", "id=\"YellowLine2\"", ">#YellowLine2<",
                             ">7F0000FF<", ">7F00FFFF<", ">WP 2<", ">End of Log<"}) {
        EXPECT_THAT(text, HasSubstr(part));
    }
    // Offered, the points beside the lines are waypoints too, and each line is a route and a track.
    const TExchangeData offered = ReadKmlFile(path);
    // Two waypoints, two route points and the two ends of the track make the six names.
    std::vector<QString> names;
    for (const auto& waypoint : offered.Waypoints) names.push_back(waypoint.Name);
    EXPECT_EQ(names, (std::vector<QString>{"Αθήνα", "B", "WP 1", "WP 2", "Begin of Log", "End of Log"}));
    EXPECT_EQ(offered.Routes.size(), 2u);
    EXPECT_EQ(offered.Tracks.size(), 2u);
    // Read whole and written again, the file keeps its folders, and the points beside the lines stay the lines' own.
    const auto readWhole = [&] { return ReadKmlFile(path, KmlFolderNames::Translated, KmlLines::Once); };
    // KmlLines::Once gives each line back as one kind. Two rounds of writing and reading are made,
    // because folders or points that grow with each save would show in the counts and folder names
    // below.
    TExchangeData read = readWhole();
    for (int round = 0; round < 2; ++round) {
        WriteKmlFile(path, read);
        read = readWhole();
    }
    const auto& waypoints = read.Waypoints;
    ASSERT_EQ(waypoints.size(), 2u);
    EXPECT_EQ(waypoints.at(0).IconFile, "sea\\anchor.bmp");
    EXPECT_EQ(waypoints.at(0).Folder, "One");
    EXPECT_EQ(waypoints.at(1).Folder, "Two\\Deep");
    // A route comes back as a route and a track as a track, each once.
    ASSERT_EQ(read.Routes.size(), 1u);
    ASSERT_EQ(read.Tracks.size(), 1u);
    EXPECT_EQ(read.Routes[0].Name, "Out");
    // The route and the track were given no folder, and come back in the ones that the writer made
    // for them.
    EXPECT_EQ(read.Routes[0].Folder, "Corvane Routes");
    EXPECT_EQ(read.Routes[0].Points.size(), 2u);
    EXPECT_EQ(read.Tracks[0].Name, "Log");
    EXPECT_EQ(read.Tracks[0].Folder, "Corvane Tracks");
    const std::string report = RunTool("ogrinfo", {"-ro", "-al", path}).toStdString();
    for (const char* part : {"Αθήνα", "(2 1 0,4 3 0)", "(6 5 0,8 7 0)"}) EXPECT_THAT(report, HasSubstr(part));
}

// ArchiveClaiming builds an archive whose member states a size that it does not have; 1u << 30
// bytes is the 1024.0 MB of the message. The claim has to be refused before anything is unpacked.
TEST(Kml, AnArchiveThatClaimsAHugeDocumentOrPhotoIsRefusedByNameAndWritesNothing) {
    const QString bomb = WriteHomeFile("bomb.kmz", ArchiveClaiming({{"doc.kml", 1u << 30}}));
    EXPECT_THAT([&] { ReadKmlFile(bomb); },
                testing::ThrowsMessage<EGE>("Faild to read " + bomb.toStdString() + " file.\n\"doc.kml\" in \"" +
                                            bomb.toStdString() +
                                            "\" unpacks to 1024.0 MB from 0.0 KB; it is damaged or too large, and was "
                                            "not unpacked."));

    // This archive serves as a source of four bytes. The one under test is written normally and
    // then has the claimed size copied into it, so that its document stays readable and the photo
    // alone is wrong.
    const QByteArray photo = ArchiveClaiming({{"photo.jpg", 1u << 30}});
    TZipWriter writer;
    writer.Add("doc.kml", "<kml>" + PointWith("<img src='photo.jpg'>") + "</kml>");
    writer.Add("photo.jpg", "a small photo");
    const QString path = HomePath("photo.kmz");
    writer.Save(path);
    // The photo's entry, with the size that the bomb claims for it.
    QByteArray bytes = ReadWholeFile(path);
    // The photo was added last, so the last central directory entry is its own. Offset 24 of such
    // an entry is the unpacked size.
    const qsizetype central = bytes.lastIndexOf("PK\1\2");
    ASSERT_GT(central, 0);
    bytes.replace(central + 24, 4, photo.mid(photo.indexOf("PK\1\2") + 24, 4));
    SaveFile(path, bytes);
    // Reading succeeds and gives the link, since the size is not refused until the photo is
    // unpacked.
    const auto waypoints = ReadKmlFile(path).Waypoints;
    ASSERT_EQ(waypoints.at(0).ExtraLines, QStringList{GetKmlMediaFolder() + "photo.jpg"});
    EXPECT_THAT([&] { ExtractImages(path, waypoints, NeverAsked); },
                testing::ThrowsMessage<EGE>(
                    testing::HasSubstr("\"photo.jpg\" in \"" + path.toStdString() + "\" unpacks to 1024.0 MB")));
    EXPECT_FALSE(QFile::exists(GetKmlMediaFolder() + "photo.jpg"));
}

// The Schema is something that SaveKmlOver cannot carry through a change in place, so it must ask
// before it writes the file anew and leaves things out. A refusal throws ECancelled and leaves
// every byte as it was; agreeing saves the new name. The KMZ goes through the same steps as the
// KML file.
TEST(Kml, AFileThatCannotBeChangedInPlaceIsWrittenAnewOnlyWhenTheUserAgrees) {
    const QByteArray document =
        "<kml><Document><Schema name='trail' id='trail'><SimpleField name='grade' type='int'/></Schema>\n"
        "<Style id='hike'><LineStyle><width>4</width></LineStyle></Style>\n"
        "<Placemark><name>Hut</name><Point><coordinates>14.5,45.5,900</coordinates></Point></Placemark>\n"
        "</Document></kml>\n";
    for (const QString name : {"trail.kml", "trail.kmz"}) {
        const QString path = HomePath(name);
        if (name.endsWith(".kmz")) {
            TZipWriter archive;
            archive.Add("doc.kml", document);
            archive.Add("files/photo.jpg", "photo");
            archive.Save(path);
        } else {
            SaveFile(path, document);
        }
        const QByteArray before = ReadWholeFile(path);
        TExchangeData data = ReadKmlFile(path);
        ASSERT_EQ(data.Waypoints.size(), 1U) << name.toStdString();
        data.Waypoints[0].Name = "Shelter";
        QStringList asked;
        const auto no = [&](const QString& question) { return asked << question, false; };
        EXPECT_THROW(SaveKmlOver(path, data, no), ECancelled) << name.toStdString();
        ASSERT_EQ(asked.size(), 1) << name.toStdString();
        EXPECT_TRUE(asked[0].contains("would be left out")) << asked[0].toStdString();
        EXPECT_EQ(ReadWholeFile(path), before) << name.toStdString();
        SaveKmlOver(path, data, [](const QString&) { return true; });
        EXPECT_EQ(ReadKmlFile(path).Waypoints.at(0).Name, "Shelter") << name.toStdString();
    }
}

// The new name has an é that the file did not contain before, and it must be written as one
// Latin-1 byte, since the declaration still names that encoding. The whole file is compared, so
// the style link and the height of 1200 must survive as well, and no question may come.
TEST(Kml, AFileInAnotherEncodingIsChangedInPlaceAndStaysInIt) {
    const QString document =
        "<?xml version='1.0' encoding='ISO-8859-1'?>\n"
        "<kml><Document><Style id='s'/><Placemark><name>Gîte</name><styleUrl>#s</styleUrl>"
        "<Point><coordinates>6.1,45.1,1200</coordinates></Point></Placemark></Document></kml>\n";
    const QString path = WriteHomeFile("gites.kml", document.toLatin1());
    TExchangeData data = ReadKmlFile(path);
    ASSERT_EQ(data.Waypoints.size(), 1U);
    data.Waypoints[0].Name = "Gîte d'étape";
    SaveKmlOver(path, data, NeverAsked);
    EXPECT_EQ(ReadWholeFile(path), QString(document).replace("Gîte", "Gîte d'étape").toLatin1());
}

// The same data is saved over the file several times while the file changes under it, as happens
// in a window that stays open. The style, the extended data and the heights must come through each
// save from the file itself.
TEST(Kml, AChangedLineStaysInItsPlacemarkWithItsStyleDataAndHeights) {
    const QString document =
        "<kml><Document><Style id='hike'><LineStyle><width>4</width></LineStyle></Style>\n"
        "<Folder><name>Trips</name>\n"
        " <Placemark><name>Ridge</name><styleUrl>#hike</styleUrl><ExtendedData><Data name='kind'><value>hike</value>"
        "</Data></ExtendedData><LineString><tessellate>1</tessellate><coordinates>14.1,45.1,5 14.2,45.2,6 "
        "14.3,45.3,7</coordinates></LineString></Placemark>\n"
        " <Placemark><name>Hut</name><Point><coordinates>14.5,45.5,900</coordinates></Point></Placemark>\n"
        "</Folder></Document></kml>\n";
    const QString path = WriteHomeFile("trips.kml", document.toUtf8());
    TExchangeData data = ReadKmlFile(path);
    ASSERT_EQ(data.Tracks.size(), 1U);
    ASSERT_EQ(data.Routes.size(), 1U);
    // The line changes as its route and its track.
    data.Tracks[0].Points.pop_back();
    // The file holds one line, read as a route and a track. When both change alike, it is still
    // one line and is edited where it stands.
    data.Routes[0].Points.pop_back();
    SaveKmlOver(path, data);
    EXPECT_EQ(QString::fromUtf8(ReadWholeFile(path)), QString(document).replace(" 14.3,45.3,7", ""));

    // A point put in keeps the others' heights, and the line its place.
    data.Tracks[0].Points.insert(data.Tracks[0].Points.begin() + 1, TrackPointAt({45.15, 14.15}));
    data.Routes[0].Points.insert(data.Routes[0].Points.begin() + 1, {.Location = {45.15, 14.15}});
    SaveKmlOver(path, data);
    const QString saved = QString::fromUtf8(ReadWholeFile(path));
    // The inserted point has no height of its own and is written with 0, while its neighbours keep
    // 5 and 6.
    EXPECT_TRUE(saved.contains("<coordinates>14.1,45.1,5 14.15,45.15,0 14.2,45.2,6</coordinates>"))
        << saved.toStdString();
    // Still two placemarks in the old order, so the line was neither written a second time nor
    // moved behind the hut.
    EXPECT_EQ(saved.count("<Placemark>"), 2);
    EXPECT_LT(saved.indexOf("Ridge"), saved.indexOf("Hut"));
    const TExchangeData read = ReadKmlFile(path);
    ASSERT_EQ(read.Tracks.size(), 1U);
    EXPECT_EQ(read.Tracks[0].Points.size(), 3U);

    // Only the track shortened, the route goes on as the line that it was, and the track becomes a line beside it.
    data.Tracks[0].Points.pop_back();
    // Route and track now differ, 3 points against 2, so one line can no longer stand for both.
    // The old line stays for the route and a second one is added for the track; on reading, both
    // are offered as tracks.
    SaveKmlOver(path, data);
    const TExchangeData both = ReadKmlFile(path);
    ASSERT_EQ(both.Tracks.size(), 2U);
    EXPECT_EQ(both.Tracks[0].Points.size(), 3U);
    EXPECT_EQ(both.Tracks[1].Points.size(), 2U);
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(path)).contains("<coordinates>14.1,45.1,5 14.15,45.15,0 14.2,45.2,6<"));
}

// Renaming the route splits the line as well: the file then holds Way and Walk. Each is offered in
// both forms when read, so the list of routes and the list of tracks come out the same.
TEST(Kml, ALineWhoseRouteAloneIsRenamedKeepsItsTrackAsItWas) {
    const QString path = WriteHomeFile("walk.kml",
                                       "<kml><Document><Placemark><name>Walk</name><LineString><coordinates>"
                                       "10,54,3 10.1,54.1,4</coordinates></LineString></Placemark></Document></kml>");
    TExchangeData data = ReadKmlFile(path);
    ASSERT_EQ(data.Routes.size(), 1U);
    data.Routes[0].Name = "Way";
    SaveKmlOver(path, data);
    const TExchangeData read = ReadKmlFile(path);
    std::vector<QString> routes, tracks;
    for (const auto& route : read.Routes) routes.push_back(route.Name);
    for (const auto& track : read.Tracks) tracks.push_back(track.Name);
    EXPECT_EQ(routes, (std::vector<QString>{"Way", "Walk"}));
    EXPECT_EQ(tracks, routes);
    EXPECT_TRUE(ReadWholeFile(path).contains("10,54,3 10.1,54.1,4")) << "the renamed line keeps its heights";
}

TEST(Kml, AKmzSavedBackKeepsItsPhotosWithTheirLinksAndPacksALibraryPhotoOnce) {
    const QByteArray hut =
        "<Placemark><name>Hut</name><description><![CDATA[Hut <img src=\"files/hut.jpg\"/>]]>"
        "</description><Point><coordinates>14.5,45.5,900</coordinates></Point></Placemark>\n";
    // The first is changed in place; the second holds what the program cannot change so, and is written anew.
    for (const QByteArray& extra : {QByteArray(), QByteArray("<Schema name='trail' id='trail'/>\n")}) {
        // The archive is made afresh in each round, so the second round does not depend on what
        // the first one saved.
        const QString path = HomePath("trail.kmz");
        TZipWriter archive;
        archive.Add("doc.kml", "<kml><Document>\n" + extra + hut + "</Document></kml>\n");
        archive.Add("files/hut.jpg", "hut photo");
        archive.Save(path);
        TExchangeData data = ReadKmlFile(path);
        ASSERT_EQ(data.Waypoints.size(), 1U);
        // Two that the library gives, and that a file cannot give back as they are, with one photo.
        const QString photo = WriteHomeFile("pictures/boat.jpg", "boat photo");
        // Both new waypoints point at one photo on the disk, which must be packed once and linked
        // twice. They carry a time, which the file does not give back, so on the second save they
        // cannot simply be matched by being equal.
        data.Waypoints.push_back({.Name = "Boat", .Location = {45.7, 14.7}, .Time = 45000, .ExtraLines = {photo}});
        data.Waypoints.push_back({.Name = "Dinghy", .Location = {45.8, 14.8}, .Time = 45000, .ExtraLines = {photo}});
        // Saved twice, as a window does that stays open, with the hut moved each time.
        for (const double latitude : {45.6, 45.65}) {
            data.Waypoints[0].Location = {latitude, 14.6};
            // The callback agrees each time because the round with the Schema asks before it
            // writes the file anew.
            SaveKmlOver(path, data, [](const QString&) { return true; });
        }

        const TZipReader saved = TZipReader::Open(path);
        const QString text = QString::fromUtf8(saved.Read(*saved.Find("doc.kml")));
        // The pattern finds a folder that holds nothing but its name. One would be left behind if
        // the second save took its placemarks out and added a new folder.
        EXPECT_FALSE(text.contains(QRegularExpression(R"(<Folder>\s*<name>[^<]*</name>\s*</Folder>)")))
            << "a folder of the first save, emptied by the second\n"
            << text.toStdString();
        QStringList photos;
        for (const TZipEntry& entry : saved.Entries()) {
            if (!HasExtension(entry.Name, ".kml")) photos << QString::fromUtf8(saved.Read(entry));
        }
        // The order of the members in the archive is not part of the test, so the contents are
        // sorted. A photo packed twice would appear twice in this list.
        photos.sort();
        EXPECT_EQ(photos, (QStringList{"boat photo", "hut photo"})) << extra.toStdString();
        const TExchangeData read = ReadKmlFile(path);
        ASSERT_EQ(read.Waypoints.size(), 3U) << extra.toStdString();
        EXPECT_EQ(read.Waypoints[0].ExtraLines, QStringList{GetKmlMediaFolder() + "files/hut.jpg"});
        ASSERT_EQ(read.Waypoints[1].ExtraLines.size(), 1);
        // The added photo lies at the top of the archive, so the last part of its link is the
        // member's name, whereas the hut keeps its files/ path.
        const auto boat = saved.Find(FileNameOf(read.Waypoints[1].ExtraLines[0]));
        ASSERT_TRUE(boat) << read.Waypoints[1].ExtraLines[0].toStdString();
        EXPECT_EQ(saved.Read(*boat), "boat photo");
        EXPECT_EQ(read.Waypoints[2].ExtraLines, read.Waypoints[1].ExtraLines);
    }
}

// The waypoint moves, so its placemark is rewritten, but both image tags must still be there
// exactly once. No question comes here, in contrast to writing a new KML file with photos from the
// disk, because the links are already in the file.
TEST(Kml, AChangedPlacemarkOfAKmlFileKeepsTheLinksOfItsPhotos) {
    const QString path =
        WriteHomeFile("walk.kml",
                      "<kml><Document><Placemark><name>Hut</name><description><![CDATA[Hut <img "
                      "src=\"photos/hut.jpg\"/> <img src=\"https://example.org/hut.jpg\"/>]]></description>"
                      "<Point><coordinates>14.5,45.5</coordinates></Point></Placemark></Document></kml>");
    TExchangeData data = ReadKmlFile(path);
    ASSERT_EQ(data.Waypoints.size(), 1U);
    data.Waypoints[0].Location = {45.6, 14.6};
    SaveKmlOver(path, data, NeverAsked);
    const QString saved = QString::fromUtf8(ReadWholeFile(path));
    EXPECT_EQ(saved.count("<img src=\"photos/hut.jpg\""), 1) << saved.toStdString();
    EXPECT_EQ(saved.count("<img src=\"https://example.org/hut.jpg\""), 1) << saved.toStdString();
    EXPECT_EQ(ReadKmlFile(path).Waypoints.at(0).ExtraLines, data.Waypoints[0].ExtraLines);
}

// Three lines share the name Log and three points the name Buoy, so a name alone cannot tell which
// placemark a change belongs to. One of each is changed and another renamed or deleted, and those
// not touched must stay as they were.
TEST(Kml, OfNamesakesOnlyTheOneChangedChanges) {
    const QString document =
        "<kml><Document>\n"
        "<Folder><name>Log</name>\n"
        " <Placemark><name>Log</name><LineString><coordinates>14.1,45.1,5 14.2,45.2,6 14.3,45.3,7</coordinates>"
        "</LineString></Placemark>\n"
        " <Placemark><name>Log</name><LineString><coordinates>15.1,46.1,5 15.2,46.2,6</coordinates></LineString>"
        "</Placemark>\n"
        "</Folder>\n"
        "<Folder><name>Day</name><Placemark><name>Log</name><LineString><coordinates>16.1,47.1,1 16.2,47.2,2"
        "</coordinates></LineString></Placemark></Folder>\n"
        " <Placemark><name>Buoy</name><Point><coordinates>14.5,45.5,9</coordinates></Point></Placemark>\n"
        " <Placemark><name>Buoy</name><Point><coordinates>14.6,45.6,9</coordinates></Point></Placemark>\n"
        " <Placemark><name>Buoy</name><Point><coordinates>14.7,45.7,9</coordinates></Point></Placemark>\n"
        "</Document></kml>\n";
    const QString path = WriteHomeFile("logs.kml", document.toUtf8());
    const TExchangeData before = ReadKmlFile(path);
    ASSERT_EQ(before.Tracks.size(), 3U);
    ASSERT_EQ(before.Waypoints.size(), 3U);
    TExchangeData data = before;
    // One log loses a point, another of its folder is renamed; one buoy is renamed and another deleted.
    ASSERT_EQ(before.Routes.size(), 3U);
    // Each line is changed in its route and its track alike; otherwise the file would end up with
    // a line for each.
    data.Tracks[0].Points.pop_back();
    data.Routes[0].Points.pop_back();
    data.Tracks[1].Name = "Morning";
    data.Routes[1].Name = "Morning";
    data.Waypoints[1].Name = "Buoy 2";
    data.Waypoints.erase(data.Waypoints.begin() + 2);
    SaveKmlOver(path, data);

    const QString saved = QString::fromUtf8(ReadWholeFile(path));
    for (const char* kept :
         {"<coordinates>14.1,45.1,5 14.2,45.2,6</coordinates>", "<Folder><name>Day</name><Placemark><name>Log</name>",
          "<name>Buoy</name><Point><coordinates>14.5,45.5,9<"}) {
        // A count of one rules out both a loss and a second copy of the placemark.
        EXPECT_EQ(saved.count(kept), 1) << kept << "\n" << saved.toStdString();
    }
    // The deleted buoy has to be looked up by its coordinates, since another of the same name
    // remains.
    EXPECT_FALSE(saved.contains("14.7,45.7")) << saved.toStdString();
    const TExchangeData read = ReadKmlFile(path);
    std::vector<std::pair<QString, QString>> tracks;
    for (const auto& track : read.Tracks) tracks.emplace_back(track.Name, track.Folder);
    // Sorting leaves the order of the lines in the file out of the comparison. The line Log in the
    // folder Log is expected with an empty folder, while the one in Day keeps its folder.
    std::ranges::sort(tracks);
    EXPECT_EQ(tracks, (std::vector<std::pair<QString, QString>>{{"Log", ""}, {"Log", "Day"}, {"Morning", ""}}));
    ASSERT_EQ(read.Waypoints.size(), 2U);
    EXPECT_EQ(read.Waypoints[0].Name, "Buoy");
    EXPECT_EQ(read.Waypoints[1].Name, "Buoy 2");
    EXPECT_EQ(read.Waypoints[1].Location, before.Waypoints[1].Location);
}

// Both marks have the same name and position, so the folder must lead to the right placemark. The
// replaced text reaches as far as the <b> tag, which occurs in North alone, so the comparison
// fails if South was renamed or if both were.
TEST(Kml, OfTwinsInTwoFoldersTheOneRenamedIsTheOneInItsFolder) {
    const QString document =
        "<kml><Document>\n"
        "<Folder><name>North</name><Placemark><name>Mark</name><description><![CDATA[Red "
        "<b>light</b>]]></description><Point><coordinates>14.5,45.5</coordinates></Point>"
        "</Placemark></Folder>\n"
        "<Folder><name>South</name><Placemark><name>Mark</name><description><![CDATA[Red "
        "<i>unlit</i>]]></description><Point><coordinates>14.5,45.5</coordinates></Point>"
        "</Placemark></Folder>\n"
        "</Document></kml>\n";
    const QString path = WriteHomeFile("marks.kml", document.toUtf8());
    TExchangeData data = ReadKmlFile(path);
    ASSERT_EQ(data.Waypoints.size(), 2U);
    ASSERT_EQ(data.Waypoints[0].Folder, "North");
    data.Waypoints[0].Name = "Old Mark";
    SaveKmlOver(path, data);
    EXPECT_EQ(QString::fromUtf8(ReadWholeFile(path)),
              QString(document).replace("<name>Mark</name><description><![CDATA[Red <b>",
                                        "<name>Old Mark</name><description><![CDATA[Red <b>"));
}

TEST(Kml, OfTwinsTheOneDeletedOrChangedIsTheOneThatTheUserChose) {
    // Twins read alike: the file tells them apart by what the program does not read.
    const QString document =
        "<kml><Document>\n"
        "<Placemark><name>Mark</name><description><![CDATA[Red <b>lit</b>]]></description>"
        "<Point><coordinates>14.5,45.5</coordinates></Point></Placemark>\n"
        "<Placemark><name>Mark</name><description><![CDATA[Red <i>unlit</i>]]></description>"
        "<Point><coordinates>14.5,45.5</coordinates></Point></Placemark>\n"
        "<Placemark><name>Log</name><LineString><coordinates>14.1,45.1,5 14.2,45.2,6 "
        "14.3,45.3,7</coordinates></LineString></Placemark>\n"
        "<Placemark><name>Log</name><LineString><coordinates>14.1,45.1,50 14.2,45.2,60 "
        "14.3,45.3,70</coordinates></LineString></Placemark>\n"
        "</Document></kml>\n";
    const QString path = WriteHomeFile("twins.kml", document.toUtf8());
    TExchangeData data = ReadKmlFile(path);
    ASSERT_EQ(data.Waypoints.size(), 2U);
    ASSERT_EQ(data.Tracks.size(), 2U);
    data.Waypoints.erase(data.Waypoints.begin());
    ASSERT_EQ(data.Routes.size(), 2U);
    // Each line goes or changes as its route and its track.
    data.Tracks[1].Points.pop_back();
    data.Tracks.erase(data.Tracks.begin());
    data.Routes[1].Points.pop_back();
    data.Routes.erase(data.Routes.begin());
    // The heights show which line was left: 50 and 60 belong to the second, whereas 5 and 6 would
    // mean that the wrong one was deleted. The placemarks that go take their line breaks with
    // them, so no blank lines remain.
    SaveKmlOver(path, data);
    EXPECT_EQ(QString::fromUtf8(ReadWholeFile(path)),
              "<kml><Document>\n"
              "<Placemark><name>Mark</name><description><![CDATA[Red <i>unlit</i>]]></description>"
              "<Point><coordinates>14.5,45.5</coordinates></Point></Placemark>\n"
              "<Placemark><name>Log</name><LineString><coordinates>14.1,45.1,50 14.2,45.2,60</coordinates>"
              "</LineString></Placemark>\n"
              "</Document></kml>\n");
}

TEST(Kml, ATrackKeepsItsHeightsHoweverItsCoordinatesAreWritten) {
    // Each pair gives the coordinates as they stand and as they must be once the last point is
    // gone. Blanks after commas stay, points on separate lines stay on separate lines without
    // their indent, and the stray x is dropped.
    const std::pair<const char*, const char*> spellings[] = {
        {"14.1,45.1,5 14.2,45.2,6 14.3,45.3,7", "14.1,45.1,5 14.2,45.2,6"},
        {"14.1, 45.1, 5  14.2, 45.2, 6  14.3, 45.3, 7", "14.1, 45.1, 5 14.2, 45.2, 6"},
        {"\n  14.1,45.1,5\n  14.2,45.2,6\n  14.3,45.3,7\n", "14.1,45.1,5\n14.2,45.2,6"},
        {"14.1,45.1,5 x 14.2,45.2,6 14.3,45.3,7", "14.1,45.1,5 14.2,45.2,6"},
    };
    for (const auto& [coordinates, after] : spellings) {
        const QString document =
            QString(
                "<kml xmlns:gx='http://www.google.com/kml/ext/2.2'><Document>\n"
                "<Placemark><name>Climb</name><MultiGeometry><LineString><altitudeMode>absolute</altitudeMode>"
                "<coordinates>%1</coordinates></LineString></MultiGeometry></Placemark>\n"
                "<Placemark><name>Walk</name><gx:Track><altitudeMode>absolute</altitudeMode>"
                "<gx:coord>14.1 45.1 5</gx:coord><gx:coord>14.2 45.2 6</gx:coord></gx:Track></Placemark>\n"
                "</Document></kml>\n")
                .arg(coordinates);
        const QString path = WriteHomeFile("climb.kml", document.toUtf8());
        TExchangeData data = ReadKmlFile(path);
        // The document has two placemarks, but the gx:Track is not read as a track. Since it never
        // reaches the data, the saves below must leave it in the file by themselves.
        ASSERT_EQ(data.Tracks.size(), 1U) << coordinates;
        // A save without a change must not touch a byte, not even the odd blanks or the stray x,
        // which go when the line is really edited.
        SaveKmlOver(path, data);
        EXPECT_EQ(QString::fromUtf8(ReadWholeFile(path)), document) << "unchanged: " << coordinates;
        data.Tracks[0].Points.pop_back();
        data.Routes.at(0).Points.pop_back();
        SaveKmlOver(path, data);
        EXPECT_EQ(QString::fromUtf8(ReadWholeFile(path)), QString(document).replace(QString(coordinates), after))
            << coordinates;
    }
}
