/*
 * Checks how waypoint, route and track data is turned into GPX or KMZ bytes for the online service
 * and back, and how the dialogs around that exchange behave. The first tests work on bytes alone.
 * The fixture tests point the settings at a test service and compare what it holds afterwards with
 * what was sent. A dialog script is filled before the call that opens the dialogs and has to stay
 * in scope while that call runs, since it supplies the user's answers in order.
 */
#include <QLineEdit>
#include <QTreeWidget>

#include "exchange/kml/kml_document.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "online/service/online_exchange.h"
#include "online/service/remembered_login.h"
#include "online/service/ui/exchange_window.h"
#include "platform/archive.h"
#include "platform/settings.h"
#include "support/dialog_script.h"
#include "support/exchange/foreign_files.h"
#include "support/online/exchange_service.h"
#include "support/online/kept_secrets.h"
#include "support/test_support.h"

namespace {

// The names matter to the callers: comparisons expect Harbour before Light, and a later test looks
// for Harbour in a stored file to see that it was replaced.
TExchangeData TwoWaypoints() {
    TExchangeData data;
    data.Waypoints.push_back({.Name = "Harbour", .Location = {57.7, 11.9}});
    data.Waypoints.push_back({.Name = "Light", .Location = {57.6, 11.8}});
    return data;
}

// Keeps the order and any duplicates, so comparing the result also checks the order in which
// waypoints were read.
QStringList NamesOf(const TExchangeData& data) {
    QStringList names;
    for (const TCvnExchangeWaypoint& waypoint : data.Waypoints) names << waypoint.Name;
    return names;
}

TEST(OnlineFiles, TheNameChoosesTheKindOfAFileWrittenAndTheContentsOfOneRead) {
    // The upper-case extension shows that the kind is chosen without regard to case.
    const QByteArray gpx = WriteOnlineFile(TwoWaypoints(), "Trip.GPX");
    EXPECT_TRUE(gpx.contains("<gpx"));
    const QByteArray kmz = WriteOnlineFile(TwoWaypoints(), "Trip.kmz");
    // A KMZ is a ZIP archive, and ZIP files with entries begin with the bytes PK.
    EXPECT_TRUE(kmz.startsWith("PK"));
    // Whatever the name, and a name without the kind written over a file keeps the file's kind.
    for (const QByteArray& file : {gpx, kmz}) {
        // The reader is given no name, so the bytes alone must tell GPX from KMZ.
        EXPECT_EQ(NamesOf(ReadOnlineFile(file)), (QStringList{"Harbour", "Light"}));
        // The third argument is the file being replaced. With the bare name Trip, the GPX must
        // yield a result without PK and the KMZ one with it, so both sides of the comparison are
        // false, then both true.
        EXPECT_EQ(WriteOnlineFile(TwoWaypoints(), "Trip", file).startsWith("PK"), file.startsWith("PK"));
    }
    // No bytes at all count as an empty file and give empty data, whereas content of an unknown
    // kind, such as an HTML error page, throws.
    EXPECT_TRUE(ReadOnlineFile({}).IsEmpty());
    EXPECT_THROW(ReadOnlineFile("<html><body>Not found</body></html>"), ECorvane);
    // A damaged archive from the service is named as what it is, not by the scratch file it passed through.
    try {
        // The four leading bytes are the signature of a ZIP entry, so the data is taken for an
        // archive; the 64 letters after it are no valid entry, so reading must fail.
        ReadOnlineFile(QByteArray("PK\3\4") + QByteArray(64, 'x'));
        // Without this line the test would pass unnoticed if nothing were thrown, because the
        // checks sit in the handler.
        ADD_FAILURE() << "a damaged archive was read";
    } catch (const ECorvane& error) {
        EXPECT_TRUE(error.Message().startsWith("Faild to read the source stream.")) << error.Message().toStdString();
        EXPECT_FALSE(error.Message().contains("download.kmz")) << error.Message().toStdString();
    }
}

TEST(OnlineFiles, AFolderWithSubFoldersKeepsItsOwnItems) {
    TZipWriter archive;
    archive.Add("doc.kml",
                "<kml><Document><Folder><name>Trip</name>"
                "<Placemark><name>Own</name><Point><coordinates>11,57</coordinates></Point></Placemark>"
                "<Folder><name>Day 1</name><Placemark><name>Inner</name><Point><coordinates>12,58</coordinates>"
                "</Point></Placemark></Folder></Folder></Document></kml>");
    const TExchangeData data = ReadOnlineFile(archive.ToBytes());
    // Trip holds both a placemark and the folder Day 1. Its own item must survive beside the
    // nested one and come first.
    EXPECT_EQ(NamesOf(data), (QStringList{"Own", "Inner"}));
}

TEST(OnlineFiles, TheDefaultFoldersOfAnOnlineKmzAreNamedAsTheServiceNamesThemInEveryLanguage) {
    // Tells whether the KML inside the archive has the waypoint folder under its English name; the
    // track folder is checked separately below.
    const auto folderNames = [](const QByteArray& kmz) {
        const TZipReader archive = TZipReader::FromBytes(kmz);
        const QString document = QString::fromUtf8(archive.Read(*KmzDocumentEntry(archive)));
        return document.contains("<name>Corvane Waypoints</name>");
    };
    // The language stays in force until it is set again, so both files are written under German
    // and English is restored before the checks. Later tests compare English messages and would
    // fail if German were left on.
    SetLanguage(Language::German);
    TExchangeData data = TwoWaypoints();
    // A track is added so that the document also has a default track folder to look at.
    data.Tracks.push_back({.Name = "Sail", .Points = {{.Location = {57.7, 11.9}}, {.Location = {57.6, 11.8}}}});
    const QByteArray online = WriteOnlineFile(data, "Trip.kmz");
    // A file on disk takes the user's language.
    WriteKmlFile(HomePath("trip.kmz"), data);
    const QByteArray local = ReadWholeFile(HomePath("trip.kmz"));
    SetLanguage(Language::English);

    EXPECT_TRUE(folderNames(online));
    // This is the counterpart that gives the check above its meaning: the same data written to
    // disk under German must not carry the English name.
    EXPECT_FALSE(folderNames(local));
    const TZipReader archive = TZipReader::FromBytes(online);
    EXPECT_TRUE(QString::fromUtf8(archive.Read(*KmzDocumentEntry(archive))).contains("<name>Corvane Tracks</name>"));
    // A folder without a name, read from the service, takes the service's name.
    TZipWriter bare;
    bare.Add("doc.kml",
             "<kml><Document><Folder><Placemark><name>Buoy</name><Point><coordinates>11,57</coordinates>"
             "</Point></Placemark></Folder></Document></kml>");
    // German is set for the reading itself, so a folder name taken from the user's language would
    // show up as a difference.
    SetLanguage(Language::German);
    const TExchangeData unfiled = ReadOnlineFile(bare.ToBytes());
    SetLanguage(Language::English);
    // Stops the test here if the count is wrong, since the next line indexes the first waypoint.
    ASSERT_EQ(unfiled.Waypoints.size(), 1U);
    EXPECT_EQ(unfiled.Waypoints[0].Folder, "Corvane Waypoints");
}

// Gives each test a service of its own and a stored login for it. The members are built in the
// order declared, before SetUp runs, so the service's address and account are available there.
class OnlineExchangeTest : public testing::Test {
protected:
    void SetUp() override {
        Settings(R"(Software\Corvane)").WriteString("Quen-Link Server", service.BaseUrl());
        SetRememberLogin(true, true);
        // An empty string means the login was stored; any other text is the failure and ends the
        // test before it can run without a login.
        ASSERT_EQ(StoreLogin(service.Email, service.Password), "");
        // The call is made on the class, not on a window, so it clears an account that could
        // otherwise carry over from an earlier test in the same run.
        TQuenlinkDialog::ForgetRunAccount();
    }

    TKeptSecrets secrets;
    TExchangeService service;
};

TEST_F(OnlineExchangeTest, AFileSavedUnderAKmzNameIsAKmzThatOpensAgain) {
    TQuenlinkFileDevice device(service.Email, service.Password);
    device.FileName = "Trip.kmz";
    device.Data = TwoWaypoints();
    device.WriteDevice();
    const QByteArray stored = service.Files().value("Trip.kmz");
    ASSERT_TRUE(stored.startsWith("PK"));

    // A second device does the reading, so the data compared below comes from the service and not
    // from what the writer still holds.
    TQuenlinkFileDevice reader(service.Email, service.Password);
    TDialogScript script;
    script.Handle("QuenlinkDialog", [](QDialog& dialog) {
        auto& list = Child<QTreeWidget>(dialog, "ListView");
        // The account holds a single file in this test, so the first row is Trip.kmz.
        list.setCurrentItem(list.topLevelItem(0));
        Child<QDialogButtonBox>(dialog, {}).button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(reader.ChooseFile(nullptr));
    // The downloaded bytes must equal the stored ones exactly, not merely decode to the same
    // waypoints.
    EXPECT_EQ(reader.Downloaded(), stored);
    EXPECT_EQ(NamesOf(reader.Data), (QStringList{"Harbour", "Light"}));
}

TEST_F(OnlineExchangeTest, AGpxOfTheAccountSavedBackKeepsAllThatWasNotChanged) {
    service.AddFile("Holiday.gpx", ForeignGpx(), "application/gpx+xml");
    TQuenlinkFileDevice device(service.Email, service.Password);
    TDialogScript script;
    script.Handle("QuenlinkDialog", [](QDialog& dialog) {
        auto& list = Child<QTreeWidget>(dialog, "ListView");
        list.setCurrentItem(list.topLevelItem(0));
        Child<QDialogButtonBox>(dialog, {}).button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(device.ChooseFile(nullptr));
    ASSERT_EQ(NamesOf(device.Data), (QStringList{"Spring", "Camp", "Rock", "Bay"}));
    // Rock is deleted; later, in a second save, Camp.
    std::erase_if(device.Data.Waypoints, [](const TCvnExchangeWaypoint& each) { return each.Name == "Rock"; });
    device.WriteDevice();
    QString stored = QString::fromUtf8(service.Files().value("Holiday.gpx"));
    // Each pair marks the start and end of a stretch of the original GPX that must reappear
    // character for character, including the foreign extension that the program's own data need
    // not know. Rewriting the file from the waypoints alone would lose such parts.
    for (const auto& [from, to] :
         std::initializer_list<std::pair<QString, QString>>{{"<gpx ", ">"},
                                                            {"<metadata>", "</metadata>"},
                                                            {"<wpt lat=\"45.1\"", "</wpt>"},
                                                            {"<wpt lat=\"45.2\"", "</wpt>"},
                                                            {"<rte>", "</rte>"},
                                                            {"<trk>", "</trk>"},
                                                            {"<extensions><x:note>", "</extensions>"}}) {
        EXPECT_TRUE(stored.contains(ForeignGpxPart(from, to))) << from.toStdString() << "\n" << stored.toStdString();
    }
    EXPECT_FALSE(stored.contains("Rock"));

    // The same device is saved again without choosing the file anew, so its data now lacks both
    // Rock and Camp and the second save has to build on the first.
    std::erase_if(device.Data.Waypoints, [](const TCvnExchangeWaypoint& each) { return each.Name == "Camp"; });
    device.WriteDevice();
    // The text fetched earlier is a copy and does not follow the upload, so it is fetched again.
    stored = QString::fromUtf8(service.Files().value("Holiday.gpx"));
    EXPECT_TRUE(stored.contains(ForeignGpxPart("<wpt lat=\"45.1\"", "</wpt>"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(ForeignGpxPart("<metadata>", "</metadata>")));
    EXPECT_FALSE(stored.contains("Camp"));
}

TEST_F(OnlineExchangeTest, AFileOfTheAccountIsReadAndSavedBackAsItsContentsAreWhateverItsName) {
    // Writes the archive to disk and returns the text of its document, which serves below as the
    // expected result.
    const QString document = WriteForeignKmz(HomePath("korita.kmz"));
    service.AddFile("Korita", ReadWholeFile(HomePath("korita.kmz")), "application/vnd.google-earth.kmz");
    service.AddFile("Holiday", ForeignGpx(), "application/gpx+xml");
    service.AddFile("Broken.gpx", "<gpx><wpt lat='1'", "application/gpx+xml");
    // Picks a file by its exact name and accepts. If the name is not listed, the selection is left
    // alone and OK is still pressed, so callers check the names they got.
    const auto choose = [](TQuenlinkFileDevice& device, const QString& name) {
        TDialogScript script;
        script.Handle("QuenlinkDialog", [name](QDialog& dialog) {
            auto& list = Child<QTreeWidget>(dialog, "ListView");
            const auto found = list.findItems(name, Qt::MatchExactly);
            if (!found.isEmpty()) list.setCurrentItem(found.front());
            Child<QDialogButtonBox>(dialog, {}).button(QDialogButtonBox::Ok)->click();
        });
        return device.ChooseFile(nullptr);
    };
    // Takes the data by value and returns the changed copy, so the caller assigns the result back.
    const auto without = [](TExchangeData data, const QString& name) {
        std::erase_if(data.Waypoints, [&](const TCvnExchangeWaypoint& each) { return each.Name == name; });
        return data;
    };

    TQuenlinkFileDevice kmz(service.Email, service.Password);
    ASSERT_TRUE(choose(kmz, "Korita"));
    ASSERT_TRUE(NamesOf(kmz.Data).contains("Lookout"));
    kmz.Data = without(kmz.Data, "Lookout");
    kmz.WriteDevice();
    const TZipReader archive = TZipReader::FromBytes(service.Files().value("Korita"));
    ASSERT_TRUE(archive.Find("images/harbour.jpg"));
    EXPECT_EQ(archive.Read(*archive.Find("images/harbour.jpg")), "\xFF\xD8\xFF\xE0 harbour photo");
    ASSERT_TRUE(archive.Find("images/chart.png"));
    const QString saved = QString::fromUtf8(archive.Read(*KmzDocumentEntry(archive)));
    // The strictest check here: the saved document must equal the original with one placemark and
    // the line break before it cut out. The copy is needed because remove changes the string in
    // place.
    EXPECT_EQ(saved, QString(document).remove(PartOf(document, "\n  <Placemark><name>Lookout", "</Placemark>")));

    TQuenlinkFileDevice gpx(service.Email, service.Password);
    ASSERT_TRUE(choose(gpx, "Holiday"));
    ASSERT_EQ(NamesOf(gpx.Data), (QStringList{"Spring", "Camp", "Rock", "Bay"}));
    gpx.Data = without(gpx.Data, "Rock");
    gpx.WriteDevice();
    const QString stored = QString::fromUtf8(service.Files().value("Holiday"));
    EXPECT_TRUE(stored.contains(ForeignGpxPart("<metadata>", "</metadata>"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(ForeignGpxPart("<trk>", "</trk>")));
    EXPECT_FALSE(stored.contains("Rock"));

    // A file that cannot be read is not taken: nothing is there to be saved over it.
    TQuenlinkFileDevice broken(service.Email, service.Password);
    EXPECT_THROW(choose(broken, "Broken.gpx"), ECorvane);
    // The name stays empty after the failure, so the device does not point at the unreadable file.
    EXPECT_TRUE(broken.FileName.isEmpty());
    EXPECT_EQ(service.Files().value("Broken.gpx"), "<gpx><wpt lat='1'");
}

TEST_F(OnlineExchangeTest, SendingTellsWhetherAnythingWasSent) {
    {
        // The inner scope ends this script before the next one is created.
        TDialogScript script;
        script.Accept("QuenlinkLoginDialog").Message("Successfully sent to Quen-Link!");
        EXPECT_TRUE(SendStreamToQuenlink(nullptr, "<gpx/>", "Sent.gpx", "A day out", false));
        EXPECT_TRUE(script.Finished());
    }
    EXPECT_EQ(service.Files().value("Sent.gpx"), "<gpx/>");

    // Clearing the address leaves no server to send to, so the call must return false with a
    // message and no login dialog. SetUp writes the address again for the next test.
    Settings(R"(Software\Corvane)").WriteString("Quen-Link Server", "");
    TDialogScript script;
    script.Message("Nothing was sent");
    EXPECT_FALSE(SendStreamToQuenlink(nullptr, "<gpx/>", "Other.gpx", {}, false));
    // The exchange window says so too, before it asks for a login that could lead nowhere.
    script.Message("No file can be exchanged");
    TWaypointLibrary waypoints;
    TRouteLibrary routes{waypoints};
    TTrackLibrary tracks;
    EXPECT_FALSE(OpenOnlineExchange(nullptr, {waypoints, routes, tracks}, {}, {}));
    EXPECT_TRUE(script.Finished());
}

/// Wherever a new name is chosen, a name that the account holds, whatever its case, is asked about: No goes back to
/// the name and leaves the file of the account as it was; Yes replaces it.
// A file that the window does not list, stored as a kind of its own, is asked about as a listed one is; a listing that
// fails and is cancelled ends the choice of a name.
TEST_F(OnlineExchangeTest, ANamesakeOfAKindTheListLeavesOutIsAskedAboutAndAFailedListingEndsTheChoice) {
    const QByteArray old = "<gpx><wpt lat='1' lon='2'/></gpx>";
    service.AddFile("Trip.gpx", old, "application/octet-stream");
    const auto sent = [](const QString& fileName) { return WriteOnlineFile(TwoWaypoints(), fileName); };
    {
        TDialogScript script;
        // The expected course is: the name Trip, the login, the question about Trip.gpx answered
        // No, then the name dialog again, which is cancelled. The cancel makes the call return
        // false.
        script
            .Accept("QuenlinkNewDialog",
                    [](QDialog& dialog) { Child<QLineEdit>(dialog, "FileNameEdit").setText("Trip"); })
            .Accept("QuenlinkLoginDialog")
            .Message("already exists on Quen-Link. Replace it?", QMessageBox::No)
            .Reject("QuenlinkNewDialog");
        EXPECT_FALSE(SendNewFileToQuenlink(nullptr, sent));
        EXPECT_TRUE(script.Finished());
    }
    EXPECT_EQ(service.Files().value("Trip.gpx"), old);
    // From here the catalog request fails with status 500, so the check for a namesake cannot be
    // made.
    service.Server.Route("/GetCatalog.xml", [](const THttpRequest&) { return THttpReply{.Status = 500}; });
    TDialogScript script;
    script
        .Accept("QuenlinkNewDialog", [](QDialog& dialog) { Child<QLineEdit>(dialog, "FileNameEdit").setText("Other"); })
        .Accept("QuenlinkLoginDialog")
        .Message("500", QMessageBox::Cancel);
    EXPECT_FALSE(SendNewFileToQuenlink(nullptr, sent));
    EXPECT_TRUE(script.Finished()) << "no name is asked again";
    EXPECT_FALSE(service.Files().contains("Other.gpx"));
}

TEST_F(OnlineExchangeTest, ANewNameThatTheAccountHoldsIsReplacedOnlyWhenTheUserSaysSo) {
    const QByteArray old = "<gpx><wpt lat='1' lon='2'/></gpx>";
    const auto name = [](const QString& text) {
        return [text](QDialog& dialog) { Child<QLineEdit>(dialog, "FileNameEdit").setText(text); };
    };
    const auto sent = [](const QString& fileName) { return WriteOnlineFile(TwoWaypoints(), fileName); };
    // Each way to a new name: the script up to the name dialog, and what is sent under the name that comes back.
    const struct {
        const char* Case;
        // True where a login dialog follows the name dialog; sending shows one even though SetUp
        // stored a login.
        bool AsksLogin;
        std::function<void(TDialogScript&)> Before;
        // Runs the way to its end and returns whether a file was sent. It gets the script so that
        // it can add messages that come last.
        std::function<bool(TDialogScript&)> Choose;
    } ways[] = {
        {"New in the exchange window", false,
         [](TDialogScript& script) {
             script.Handle("QuenlinkDialog", [](QDialog& dialog) { Press(dialog, "BtnNew"); });
         },
         [&](TDialogScript&) {
             TQuenlinkDialog window(nullptr);
             if (!window.Execute()) return false;
             window.UploadFile(sent(window.FileName), window.FileName, 0, GpxMimeType, window.Description);
             return true;
         }},
        {"Save As of an online file", false, [](TDialogScript&) {},
         [&](TDialogScript&) {
             TQuenlinkFileDevice device(service.Email, service.Password);
             if (!device.ChooseNewName(nullptr)) return false;
             device.Data = TwoWaypoints();
             device.WriteDevice();
             return true;
         }},
        {"Send to Quen-Link", true, [](TDialogScript&) {},
         [&](TDialogScript& script) {
             // Added here and not in Before because the script is played in order: the success
             // message follows the name, the login and the question, which the loop has queued by
             // now.
             script.Message("Successfully sent to Quen-Link!");
             return SendNewFileToQuenlink(nullptr, sent);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Case);
        // Both files are put back for every way, since the second half replaces Other.gpx.
        service.AddFile("Trip.gpx", old, "application/gpx+xml");
        service.AddFile("Other.gpx", old, "application/gpx+xml");
        {
            TDialogScript script;
            way.Before(script);
            // Typed in lower case and without an extension, trip must still be matched with
            // Trip.gpx, while the question shows the new name, trip.gpx.
            script.Accept("QuenlinkNewDialog", name("trip"));
            if (way.AsksLogin) script.Accept("QuenlinkLoginDialog");
            script.Message("trip.gpx already exists on Quen-Link. Replace it?", QMessageBox::No)
                .Accept("QuenlinkNewDialog", [](QDialog& dialog) {
                    EXPECT_EQ(Child<QLineEdit>(dialog, "FileNameEdit").text(), "trip.gpx") << "offered again";
                    Child<QLineEdit>(dialog, "FileNameEdit").setText("Fresh");
                });
            EXPECT_TRUE(way.Choose(script));
            EXPECT_TRUE(script.Finished());
        }
        EXPECT_EQ(service.Files().value("Trip.gpx"), old);
        EXPECT_FALSE(service.Files().value("Fresh.gpx").isEmpty());
        {
            TDialogScript script;
            way.Before(script);
            script.Accept("QuenlinkNewDialog", name("Other"));
            if (way.AsksLogin) script.Accept("QuenlinkLoginDialog");
            script.Message("Other.gpx already exists on Quen-Link. Replace it?", QMessageBox::Yes);
            EXPECT_TRUE(way.Choose(script));
            EXPECT_TRUE(script.Finished());
        }
        // The old content has no Harbour, so finding it proves the replacement.
        EXPECT_TRUE(service.Files().value("Other.gpx").contains("Harbour")) << "the user agreed";
        // The ways share one service. If Fresh.gpx stayed, the next way would be asked about it, a
        // question its script does not expect.
        for (const char* file : {"Trip.gpx", "Other.gpx", "Fresh.gpx"}) service.RemoveFile(file);
    }
}

TEST_F(OnlineExchangeTest, ANewFileNameTakesTheExtensionOfItsKind) {
    TDialogScript script;
    script.Accept("QuenlinkNewDialog", [](QDialog& dialog) {
        Child<QLineEdit>(dialog, "FileNameEdit").setText("Holiday.txt");
        // The second entry of the list stands for KMZ, as the result shows: Holiday.txt becomes
        // Holiday.kmz, with the typed extension replaced and not kept in front of the new one.
        Child<QComboBox>(dialog, "ComboBoxFileType").setCurrentIndex(1);
    });
    // Serves the second call below: accepting the dialog with an empty name counts as no choice
    // and returns false.
    script.Accept("QuenlinkNewDialog", [](QDialog& dialog) { Child<QLineEdit>(dialog, "FileNameEdit").clear(); });
    QString name;
    QString description;
    EXPECT_TRUE(AskQuenlinkNewFileName(nullptr, name, description));
    EXPECT_EQ(name, "Holiday.kmz");
    EXPECT_FALSE(AskQuenlinkNewFileName(nullptr, name, description));
}

}  // namespace
