/*
 * Exercises data packs from reading their manifest to installing their items and recording them in
 * the installed manifest. Manifest tests work on bytes, files and archives. Installer tests write
 * a pack into the test's home folder, open it as a TDataPack and pass its items to a
 * TDataPackInstaller, directly or through TBonusDiskForm or InstallDataPack; they then look at the
 * copied files, the map library and the installed manifest. Dialogs are answered by a
 * TDialogScript filled in before the run. Record loaders, volume functions and the app profile are
 * process-wide, so a test that replaces them puts them back.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>

#include "core/profile/app_profile.h"
#include "maplibrary/install/data_pack.h"
#include "maplibrary/install/ui/data_pack_dialogs.h"
#include "maplibrary/map_library.h"
#include "maprecord/record_loaders.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/user_folders.h"
#include "support/claimed_sizes.h"
#include "support/dialog_script.h"
#include "support/maplibrary/library_maps.h"
#include "support/test_support.h"

namespace {

// The text up to and including the line break after the XML declaration is 44 bytes long. The
// entity test cuts exactly that much off to put a DOCTYPE in front of the root, so a change to
// this header must be matched there. NEXT is fixed to "Disc 2"; packs that need another value
// write their own XML.
QByteArray Manifest(const QByteArray& items, const QByteArray& root = "CORVANEMANIFEST") {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<" + root + " NEXT=\"Disc 2\">" + items + "</" + root +
           ">";
}

TEST(DataPackManifest, ReadsItemsAndDropsOnlyTheBadOnes) {
    TCvnManifest manifest;
    // Five ITEM elements go in and two come out. The first has no ID and takes its NAME as one;
    // its lower-case "maps" and "never" show that letter case does not matter in TYPE and COPY.
    // The next three fall out for an unknown COPY, a VERSION that is no number and a missing TYPE,
    // and OTHER is passed over. Heights comes last to show that reading goes on after the bad
    // ones.
    manifest.LoadFromBytes(Manifest(R"(
        <ITEM NAME="Topo" VERSION="2" TYPE="maps" SOURCE="topo" DESTINATION="[MyDocuments]\Maps" COPY="never">
            <DESCRIPTION>a&lt;BR&gt;b</DESCRIPTION><FILE PATH="a.kap"/><FILE PATH="b\c.kap"/>
            <APPLICATION>  RIRIDI </APPLICATION></ITEM>
        <ITEM ID="x" NAME="Bad copy" TYPE="Maps" COPY="sometimes"/>
        <ITEM ID="y" NAME="Bad version" TYPE="Maps" COPY="Ask" VERSION="two"/>
        <ITEM ID="z" NAME="No type" COPY="Ask"/>
        <OTHER/>
        <ITEM ID="h" NAME="Heights" TYPE="Elevation" COPY="Ask"/>)"));
    ASSERT_EQ(manifest.Items.size(), 2u);
    const TManifestItem& topo = manifest.Items[0];
    EXPECT_EQ(topo.Id, "Topo");
    EXPECT_EQ(topo.Version, 2);
    EXPECT_EQ(topo.Type, TManifestItem::Kind::Maps);
    EXPECT_EQ(topo.CopyOption, TManifestItem::Copying::Never);
    // The XML reader turns &lt;BR&gt; into the text <BR>, which the manifest then turns into a CR
    // LF pair.
    EXPECT_EQ(topo.Description, "a\r\nb");
    EXPECT_EQ(topo.Files, QStringList({"a.kap", "b\\c.kap"}));
    EXPECT_EQ(topo.Application, "RIRIDI");
    EXPECT_EQ(manifest.Items[1].Id, "h");
    EXPECT_EQ(manifest.Next, "Disc 2");
    // A bad item is dropped quietly, but a wrong root element rejects the document as a whole.
    EXPECT_THROW(manifest.LoadFromBytes("<OTHERROOT/>"), ECvnManifest);
}

TEST(DataPackManifest, ComesBackAsSavedWithoutTheOldBytes) {
    TCvnManifest manifest;
    TManifestItem item{.Id = "T\u00e9",
                       .Version = 3,
                       .Name = "Caf\u00e9 \u0160ibenik",
                       .Type = TManifestItem::Kind::Maps,
                       .Description = "a\r\nb\r\n",
                       .Application = "CORVANE-ORBISCA"};
    item.Files = {"x.kap"};
    manifest.Items.push_back(item);
    // The file starts out as 5000 bytes of x, far longer than the manifest that replaces it.
    // Writing over it without cutting it to length would leave a tail of x after the closing tag.
    const QString path = WriteHomeFile("Installed.CDM", QByteArray(5000, 'x'));
    manifest.SaveToFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("xxx"));
    EXPECT_TRUE(bytes.contains("<CORVANEMANIFEST"));
    // The item has an Application set, so this shows that its value is left out on saving, not
    // that there was nothing to write.
    EXPECT_FALSE(bytes.contains("APPLICATION"));
    // Saving reverses the reading of line breaks and drops the one at the end: "a\r\nb\r\n" is
    // written as a<BR>b in escaped form. That is why the description read back below is "a\r\nb"
    // and not equal to the item's own.
    EXPECT_TRUE(bytes.contains("a&lt;BR&gt;b<"));
    TCvnManifest back;
    back.LoadFromFile(path);
    ASSERT_EQ(back.Items.size(), 1u);
    EXPECT_EQ(back.Items[0].Name, item.Name);
    EXPECT_EQ(back.Items[0].Id, item.Id);
    EXPECT_EQ(back.Items[0].Description, "a\r\nb");
    EXPECT_EQ(back.Items[0].Files, item.Files);
}

TEST(DataPackManifest, ComparesVersionsOfAnId) {
    TCvnManifest installed;
    // One id may stand in the list more than once, with the older version first. A lookup that
    // stopped at the first match would compare with version 1 and call version 2 missing.
    installed.Items = {{.Id = "Topo", .Version = 1}, {.Id = "Topo", .Version = 2}};
    // Versions 1 and then 2 were installed: version 2 is there.
    EXPECT_TRUE(IsInstalled(installed, {.Id = "Topo", .Version = 2}));
    EXPECT_FALSE(IsInstalled(installed, {.Id = "Topo", .Version = 3}));
    // An installed version equal to or above the one asked for is enough, so 2 covers 0. Without
    // an entry of that id even version 0 counts as not installed.
    EXPECT_TRUE(IsInstalled(installed, {.Id = "Topo", .Version = 0}));
    EXPECT_FALSE(IsInstalled(installed, {.Id = "Other", .Version = 0}));
    EXPECT_FALSE(IsInstalled(installed, {.Id = "topo", .Version = 0})) << "the id's letter case counts";
}

TEST(DataPackManifest, IsReadFromTheTopOfAnArchiveAndNeverAsAnArchiveAgain) {
    TZipWriter inner;
    inner.Add("Manifest.CDM", Manifest(R"(<ITEM ID="a" NAME="A" TYPE="Maps" COPY="Ask"/>)"));
    TZipWriter outer;
    // The member has the right name, but its bytes are another zip. They must be parsed as XML and
    // fail there; opening them as an archive in turn would find the valid inner manifest.
    outer.Add("Manifest.CDM", inner.ToBytes());
    outer.Save(HomePath("nested.dpz"));
    TCvnManifest manifest;
    EXPECT_THROW(manifest.LoadFromFile(HomePath("nested.dpz")), ECvnManifest);
    TZipWriter deep;
    deep.Add("sub/Manifest.CDM", Manifest(R"(<ITEM ID="a" NAME="A" TYPE="Maps" COPY="Ask"/>)"));
    deep.Save(HomePath("deep.zip"));
    // A manifest in a subfolder does not count. Loading such an archive does not throw but gives
    // an empty item list, so a caller that must tell the two apart has ArchiveHasManifest.
    manifest.LoadFromFile(HomePath("deep.zip"));
    EXPECT_TRUE(manifest.Items.empty());
    EXPECT_FALSE(ArchiveHasManifest(HomePath("deep.zip")));
}

TEST(DataPackDestinations, KeepTheirMacroAndRefuseClimbingOut) {
    // The macro is matched whatever its letter case, backslashes become slashes, and the result
    // ends in a slash so that file names can be appended to it directly.
    EXPECT_EQ(ExpandDestination("[mydocuments]\\Maps\\Pack"), GetMyDocumentsFolder() + "Maps/Pack/");
    EXPECT_EQ(ExpandDestination("[MyDocuments]\\..\\..\\etc"), std::nullopt);
    // This path is absolute and would resolve to /etc. It is refused for its climbing parts, not
    // because the place it leads to is checked; a relative path is refused as well.
    EXPECT_EQ(ExpandDestination("/srv/maps/../../etc"), std::nullopt);
    EXPECT_EQ(ExpandDestination("relative/folder"), std::nullopt);
    EXPECT_TRUE(IsOwnDataFolder(*ExpandDestination("[CorvaneCommon]\\Packs")));
    EXPECT_FALSE(IsOwnDataFolder("/srv/maps/"));
    // The short name loses the part in parentheses and the spaces around what is left. Installed
    // items are recorded under it.
    EXPECT_EQ(ShortItemName(" Topo Maps (Edition 2) "), "Topo Maps");
}

class DataPack : public testing::Test {
protected:
    DataPack() {
        // Files ending in .kap or .gmf load as a made-up square map named after the file, so the
        // tests can use contents such as "chart". The map's name is what later appears in library
        // paths.
        RecordLoaders().Files.Add({".kap", ".gmf"}, [](const QString& path) -> std::optional<TCvnMapInfo> {
            return SquareMap(BaseNameOf(path), {50, 8}, 1);
        });
    }
    // The loader registry outlives the fixture, so it is emptied here; otherwise the next test
    // would register its loaders on top of these.
    ~DataPack() override { RecordLoaders() = {}; }

    /// A pack of one item of two charts, with members that try to leave its folder.
    QString WritePack(int version) {
        TZipWriter zip;
        // The middle literal needs its own delimiter x because the name "Bay Charts (2024)"
        // contains a closing parenthesis followed by a quote, which would end a plain raw string
        // early.
        zip.Add("Manifest.CDM", Manifest("<ITEM ID=\"bay\" VERSION=\"" + QByteArray::number(version) +
                                         R"x(" NAME="Bay Charts (2024)" TYPE="Maps" SOURCE="charts" LIBFOLDER="Bay" )x"
                                         R"(DESTINATION="[MyDocuments]\Packs\Bay" COPY="Ask"/>)"));
        zip.Add("charts/one.kap", "chart");
        zip.Add("charts/sub/two.kap", "chart");
        // Both members would land outside the unpacking folder. The first climbs at once; the
        // second starts under the legitimate charts folder and leaves it by three steps up, which
        // a check of the first path part alone would miss.
        zip.Add("../../outside.kap", "escaped");
        zip.Add("charts/../../../outside2.kap", "escaped");
        const QString path = HomePath("downloads/bay.dpz");
        QDir().mkpath(FolderOf(path));
        zip.Save(path);
        return path;
    }

    /// One disc of a pack, as an archive: an item of one chart whose notice is the same on every disc.
    static QString WriteDisc(const QByteArray& name, const QByteArray& next) {
        // The disc's name serves as item id, item name, library folder and chart file name, so two
        // discs differ in all of these and share only the text of the notice. An empty next marks
        // the last disc.
        TZipWriter zip;
        zip.Add("Manifest.CDM", "<?xml version=\"1.0\"?><CORVANEMANIFEST NEXT=\"" + next + "\"><ITEM ID=\"" + name +
                                    "\" NAME=\"" + name + "\" TYPE=\"Maps\" SOURCE=\"charts\" LIBFOLDER=\"" + name +
                                    "\" DESTINATION=\"[CorvaneCommon]\\Packs\\" + name +
                                    "\" COPY=\"Always\"/></CORVANEMANIFEST>");
        zip.Add("charts/" + name + ".kap", NoticeChart);
        const QString path = HomePath("downloads/" + name + ".dpz");
        QDir().mkpath(FolderOf(path));
        zip.Save(path);
        return path;
    }

    /// Installs the disc in its pass, whose only chart has its notice accepted.
    static void InstallsDisc(TDialogScript& user) {
        // The steps are queued in the order in which the dialogs come up: the item form, the copy
        // window, the notice of the chart and the closing message. The notice follows the copy
        // window because the chart is added to the library after it has been copied.
        user.Accept("BonusDiskForm",
                    [](QDialog&) {
                        EXPECT_FALSE(QApplication::overrideCursor()) << "the hourglass went with the unpacking";
                    })
            .Handle("CopyDirDialog", [](QDialog&) {})
            .Message("Licensed to one vessel.")
            .Message("successfully copied");
    }

    // The text between the two FILE-NOTICE lines is what the user is asked to accept. The byte
    // 0x1a ends the text header of a KAP chart.
    static constexpr const char* NoticeChart =
        "!Chart\r\n!FILE-NOTICE-START\r\n!Licensed to one vessel.\r\n!FILE-NOTICE-END\r\n"
        "BSB/NA=Bay,NU=1\r\nKNP/SC=10000\r\n\x1a";

    TMapLibrary library;
};

TEST_F(DataPack, InstallsOnceAndIsRecognisedTheSecondTime) {
    const QString archive = WritePack(1);
    QStringList refused;
    {
        // The pack and its installer live only in this block. The list of refused members is kept
        // outside it, and the checks that follow look at what remains once both are gone.
        TDataPack pack(archive);
        refused = pack.RefusedMembers();
        EXPECT_TRUE(pack.Unpacked());
        ASSERT_EQ(pack.Manifest().Items.size(), 1u);
        TDataPackInstaller installer(library, {});
        // The last argument is the wish to copy and is false here. The files are copied all the
        // same, since a library entry pointing into the unpacking folder would be left without its
        // file.
        EXPECT_EQ(installer.InstallItem(pack, pack.Manifest().Items[0], false), QStringList());
    }
    EXPECT_EQ(refused.size(), 2);
    // The search covers the home folder and the temp folder with their subfolders, so an escaped
    // member is found wherever its steps up may have taken it.
    for (const QString name : {"outside.kap", "outside2.kap"}) {
        EXPECT_TRUE(FindFiles(HomePath(), name, Search::Recursive).isEmpty()) << name.toStdString();
        EXPECT_TRUE(FindFiles(GetTempFolder(), name, Search::Recursive).isEmpty()) << name.toStdString();
    }
    const QString copied = GetMyDocumentsFolder() + "Packs/Bay/";
    EXPECT_TRUE(QFile::exists(copied + "sub/two.kap")) << "an unpacked pack is always copied";
    const TCvnMapInfo* chart = library.FindMapByFilePath(copied + "sub/two.kap");
    ASSERT_NE(chart, nullptr);
    // The library path is made of LIBFOLDER and the map's name. The chart's own subfolder "sub"
    // exists on disk but not in the library.
    EXPECT_EQ(library.GetLibraryPathOfMap(*chart), "\\Bay\\two");

    TCvnManifest installed;
    installed.LoadFromFile(InstalledManifestPath());
    ASSERT_EQ(installed.Items.size(), 1u);
    EXPECT_EQ(installed.Items[0].Name, "Bay Charts");
    // The record holds the expanded folder, not the macro from the pack's manifest.
    EXPECT_EQ(installed.Items[0].Destination, copied);
    EXPECT_EQ(installed.Items[0].Files.size(), 2);
    const TDataPack again(archive);
    EXPECT_TRUE(IsInstalled(installed, again.Manifest().Items[0]));
    // This writes version 2 over the same archive file. The first pack has been compared by then,
    // and the installed version 1 does not cover 2.
    const TDataPack newer(WritePack(2));
    EXPECT_FALSE(IsInstalled(installed, newer.Manifest().Items[0]));
}

TEST_F(DataPack, PassesOverChartsWhoseNoticeIsDeclined) {
    const QByteArray header =
        "!Chart\r\n!FILE-NOTICE-START\r\n!Licensed to one vessel.\r\n!FILE-NOTICE-END\r\n"
        "BSB/NA=Bay,NU=1\r\nKNP/SC=10000\r\n\x1a";
    WriteHomeFile("disc/Manifest.CDM",
                  Manifest(R"(<ITEM ID="a" NAME="A" TYPE="Maps" SOURCE="a" LIBFOLDER="A" COPY="Never"/>)"));
    WriteHomeFile("disc/a/one.kap", header);
    WriteHomeFile("disc/a/two.kap", header);
    const TDataPack pack(HomePath("disc/Manifest.CDM"));
    TDataPackInstaller installer(library, {});
    int asked = 0;
    // Two charts carry the same notice and the answer is no for both. Declining is not an error:
    // the item returns no messages, but neither chart enters the library.
    installer.AcceptNotice = [&](const QString& notice) {
        ++asked;
        EXPECT_TRUE(notice.contains("Licensed to one vessel.")) << notice.toStdString();
        return false;
    };
    EXPECT_TRUE(installer.InstallItem(pack, pack.Manifest().Items[0], false).isEmpty());
    EXPECT_EQ(asked, 2) << "a declined notice is asked again for the next chart";
    EXPECT_TRUE(library.ListMaps([](const TCvnMapInfo&) { return true; }).empty());
}

// A notice holds for the disc on which it was accepted.
TEST_F(DataPack, ASecondDiscAsksAgainForANoticeAcceptedOnTheFirst) {
    const QString first = WriteDisc("first", "Disc 2");
    const QString second = WriteDisc("second", "");
    TDialogScript user;
    InstallsDisc(user);
    // The label comes from NEXT in the first disc's manifest. No disc is found in a drive, so
    // cancelling that message leads to the file dialog, which hands over the second archive.
    user.Message("Please insert the disk labeled: Disc 2")
        .Message("No Data Pack disk was found", QMessageBox::Cancel)
        .File(second);
    // The full set of steps is queued again, including the notice already accepted on the first
    // disc. An acceptance carried over to the second disc would leave that message unused.
    InstallsDisc(user);
    EXPECT_TRUE(InstallDataPack(nullptr, library, {}, first));
    EXPECT_TRUE(user.Finished());
    EXPECT_NE(library.FindMapByFileName("first.kap"), nullptr);
    EXPECT_NE(library.FindMapByFileName("second.kap"), nullptr);
}

// A disc that is all installed names the next one in the same box, whose Cancel ends the run.
TEST_F(DataPack, ADiscAlreadyInstalledAsksForTheNextOneAtOnce) {
    const QString first = WriteDisc("first", "Disc 2");
    const QString second = WriteDisc("second", "");
    TCvnManifest installed;
    // The first disc is entered as installed without being installed, so its chart is not in the
    // library. The check at the end can therefore show that the run did not install it after all.
    installed.Items = TDataPack(first).Manifest().Items;
    QDir().mkpath(FolderOf(InstalledManifestPath()));
    installed.SaveToFile(InstalledManifestPath());
    for (const auto answer : {QMessageBox::Cancel, QMessageBox::Ok}) {
        TDialogScript user;
        user.Message("All data on this disk has already been installed.\r\n\r\nPlease insert the disk labeled: Disc 2",
                     answer);
        if (answer == QMessageBox::Ok) {
            user.Message("No Data Pack disk was found", QMessageBox::Cancel).File(second);
            InstallsDisc(user);
        }
        // The run reports false when the user cancels at the request for the next disc, and true
        // when the second disc is installed.
        EXPECT_EQ(InstallDataPack(nullptr, library, {}, first), answer == QMessageBox::Ok);
        EXPECT_TRUE(user.Finished()) << answer;
    }
    EXPECT_EQ(library.FindMapByFileName("first.kap"), nullptr);
    EXPECT_NE(library.FindMapByFileName("second.kap"), nullptr);
}

// The elevation library lets go of a CEL file once the new one is in place, and reads it again; a copy that is
// cancelled or fails leaves the library as it was.
TEST_F(DataPack, LetsGoOfAnElevationFileOnlyOnceItsCopyIsInPlace) {
    WriteHomeFile(
        "disc/Manifest.CDM",
        Manifest(
            R"(<ITEM ID="e" NAME="Heights" TYPE="Elevation" SOURCE="e" DESTINATION="[MyDocuments]\Heights" COPY="Always"/>)"));
    WriteHomeFile("disc/e/coast.CEL", "new cells");
    const TDataPack pack(HomePath("disc/Manifest.CDM"));
    const QString target = GetMyDocumentsFolder() + "Heights/coast.CEL";
    QStringList calls;
    TInstallTargets targets;
    targets.AddElevationFile = [&](const QString& file) { calls << "add " + FileNameOf(file); };
    // Letting go is the moment under test: the file under the final name must already hold the new
    // cells. The calls are also logged, because removal has to come before the file is added
    // again.
    targets.RemoveElevationFile = [&](const QString& file) {
        calls << "remove " + FileNameOf(file);
        EXPECT_EQ(ReadWholeFile(file), "new cells") << "let go of before the new file was there";
    };
    // A copy window passed in as CopyFolder has to do the copying itself, report the names it
    // copied through files and return its error messages, where an empty list means success.
    const auto copyWindow = [](const QString& from, const QString& to, QStringList& files) {
        CopyFileSafely(from + "/coast.CEL", to + "/coast.CEL");
        files << "coast.CEL";
        return QStringList();
    };
    const auto failingWindow = [](const QString&, const QString&, QStringList&) {
        return QStringList{"Copy aborted by user."};
    };
    struct TCase {
        const char* Copy;
        std::function<QStringList(const QString&, const QString&, QStringList&)> CopyFolder;
        bool Cancelled = false;
        QStringList Calls;
    };
    // An empty CopyFolder makes the installer use its own copying. Calls doubles as the expected
    // outcome: a case that lists calls must succeed and leave "new cells", and one without must
    // return an error and leave "old cells".
    const std::vector<TCase> cases{
        {"its own copy", {}, false, {"remove coast.CEL", "add coast.CEL"}},
        {"the program's copy window", copyWindow, false, {"remove coast.CEL", "add coast.CEL"}},
        {"its own copy, cancelled", {}, true, {}},
        {"the program's copy window, which fails", failingWindow, false, {}},
    };
    for (const TCase& test : cases) {
        // The old file is written afresh for each case, since a successful case before it has
        // replaced it.
        SaveFile(target, "old cells");
        calls.clear();
        TDataPackInstaller installer(library, targets);
        installer.CopyFolder = test.CopyFolder;
        // Returning false from OnProgress cancels the installer's own copy.
        if (test.Cancelled) installer.OnProgress = [](const QString&, int) { return false; };
        EXPECT_EQ(installer.InstallItem(pack, pack.Manifest().Items[0], true).isEmpty(), test.Calls.size() > 0)
            << test.Copy;
        EXPECT_EQ(calls, test.Calls) << test.Copy;
        EXPECT_EQ(ReadWholeFile(target), test.Calls.isEmpty() ? "old cells" : "new cells") << test.Copy;
    }
}

TEST_F(DataPack, APackThatClaimsGigabytesIsAskedAboutOrRefusedByNameAndLeavesNothing) {
    // The archive is tiny but declares 2u << 30 bytes, which is 2,147,483,648 or 2048 MB. The
    // unsigned literal matters, as the value does not fit in a signed 32-bit int.
    const QString claiming =
        WriteHomeFile("claiming.dpz", ArchiveClaiming({{"Manifest.CDM", 100}, {"maps/huge.bil", 2u << 30}}));
    // The braces are needed: with parentheses the statement would declare a variable named
    // claiming instead of opening the pack. With no question handler passed, the size leads
    // straight to an error.
    EXPECT_THAT([&] { TDataPack{claiming}; },
                testing::ThrowsMessage<EBadData>(testing::StartsWith(
                    '"' + claiming.toStdString() + "\" unpacks to 2048.0 MB from 0.2 KB, far more than an archive")));
    QString asked;
    // The comma expression stores the question and then answers false. A refusal by the user
    // arrives as ECancelled, distinct from the EBadData above.
    EXPECT_THROW(TDataPack(claiming, [&](const QString& question) { return asked = question, false; }), ECancelled);
    EXPECT_THAT(asked.toStdString(), testing::HasSubstr("unpacks to 2048.0 MB from 0.2 KB. Write all of it into"));
    EXPECT_TRUE(QDir(GetTempFolder()).isEmpty());
}

TEST_F(DataPack, AManifestThatDeclaresEntitiesIsRefusedByTheNameOfItsPack) {
    TZipWriter zip;
    // An entity of 4000 bytes used 1000 times would grow to 4,000,000 bytes when expanded. The
    // sliced(44) removes the helper's XML declaration with its line break, because the document
    // already begins with one and the DOCTYPE must stand before the root element.
    zip.Add("Manifest.CDM", "<?xml version=\"1.0\"?><!DOCTYPE CORVANEMANIFEST [<!ENTITY e \"" + QByteArray(4000, 'x') +
                                "\">]>" +
                                Manifest(R"(<ITEM ID="a" NAME="A" TYPE="Maps" COPY="Ask"><DESCRIPTION>)" +
                                         QByteArray("&e;").repeated(1000) + "</DESCRIPTION></ITEM>")
                                    .sliced(44));
    const QString entities = HomePath("entities.dpz");
    zip.Save(entities);
    EXPECT_THAT([&] { TDataPack{entities}; },
                testing::ThrowsMessage<ECvnManifest>(entities.toStdString() +
                                                     ": XML files that declare entities are not read."));
    EXPECT_TRUE(QDir(GetTempFolder()).isEmpty());
}

TEST_F(DataPack, RecordsNothingOfAnItemThatFailed) {
    const QString folder = HomePath("disc/");
    // Item a has a SOURCE that climbs out of the pack, and item b a DESTINATION that climbs out of
    // the documents folder. The chart of b does exist, so b cannot fail for want of files.
    WriteHomeFile(
        "disc/Manifest.CDM",
        Manifest(R"(<ITEM ID="a" NAME="A" TYPE="Maps" SOURCE="..\outside" DESTINATION="/tmp" COPY="Ask"/>)"
                 R"(<ITEM ID="b" NAME="B" TYPE="Maps" SOURCE="b" DESTINATION="[MyDocuments]\..\x" COPY="Ask"/>)"));
    WriteHomeFile("disc/b/chart.kap", "chart");
    const TDataPack pack(folder + "Manifest.CDM");
    EXPECT_FALSE(pack.Unpacked());
    TDataPackInstaller installer(library, {});
    for (const TManifestItem& item : pack.Manifest().Items) {
        EXPECT_EQ(installer.InstallItem(pack, item, true).size(), 1) << item.Id.toStdString();
    }
    // The installed manifest is not even created when no item succeeds.
    EXPECT_FALSE(QFile::exists(InstalledManifestPath()));
    EXPECT_TRUE(library.ListMaps([](const TCvnMapInfo&) { return true; }).empty());
}

TEST_F(DataPack, ItsCopiesComeIntoPlaceTogetherAndAStoppedCopyLeavesTheOldFiles) {
    WriteHomeFile("disc/Manifest.CDM",
                  Manifest(R"(<ITEM ID="m" NAME="Maps" TYPE="Maps" SOURCE="m" DESTINATION="[MyDocuments]\Maps" )"
                           R"(COPY="Always"/>)"));
    const QStringList names{"a.kap", "b.kap", "sub/c.kap"};
    const QString copied = GetMyDocumentsFolder() + "Maps/";
    for (const QString& name : names) {
        WriteHomeFile("disc/m/" + name, "new");
        SaveFile(copied + name, QByteArray("old"));
    }
    const auto contents = [&] {
        QStringList found;
        for (const QString& name : names) found << ReadWholeFile(copied + name);
        return found;
    };
    const TDataPack pack(HomePath("disc/Manifest.CDM"));
    const QStringList old{"old", "old", "old"};
    const QStringList replaced{"new", "new", "new"};
    // The stopped run has to come first: it must leave the old files, and the full run after it
    // replaces them for good.
    for (const bool stopped : {true, false}) {
        TDataPackInstaller installer(library, {});
        QList<QStringList> seen;
        installer.OnProgress = [&](const QString&, int) {
            seen << contents();
            // Progress is reported once for each of the three files. In the stopped run the calls
            // return true, true and false, so the copy ends at the last possible report, when the
            // most work has been done and nothing may yet be in place.
            return !stopped || seen.size() < names.size();
        };
        EXPECT_EQ(installer.InstallItem(pack, pack.Manifest().Items[0], true).isEmpty(), !stopped);
        EXPECT_EQ(seen, QList<QStringList>(names.size(), old)) << "nothing is in place while the copy goes on";
        EXPECT_EQ(contents(), stopped ? old : replaced);
    }
}

TEST_F(DataPack, TheStreetMapsOfAPackJoinTheLibrary) {
    WriteHomeFile("disc/Manifest.CDM",
                  Manifest(R"(<ITEM ID="s" NAME="Streets" TYPE="Streets" SOURCE="s" LIBFOLDER="Town" COPY="Never"/>)"));
    WriteHomeFile("disc/s/town.gmf", "streets");
    // No loader is registered for .txt, so this file must not become a second map in the library.
    WriteHomeFile("disc/s/town.txt", "about the streets");
    const TDataPack pack(HomePath("disc/Manifest.CDM"));
    TDataPackInstaller installer(library, {});
    EXPECT_EQ(installer.InstallItem(pack, pack.Manifest().Items[0], false), QStringList());
    const auto maps = library.ListMaps([](const TCvnMapInfo&) { return true; });
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(library.PathOf(maps.front()), "\\Town\\town");
}

/// Whether the window that says the installation works is up.
bool WaitWindowShown() {
    const auto windows = QApplication::topLevelWidgets();
    return std::ranges::any_of(
        windows, [](const QWidget* window) { return window->objectName() == "ProgressForm" && window->isVisible(); });
}

// The ENC charts of an item ask their questions with the wait window out of the way, and the user cancels them: that
// item is named and not recorded, and the next item is installed with the wait window up again.
TEST_F(DataPack, AnItemWhoseChartsAreCancelledIsNotRecordedAndTheNextIsInstalled) {
    WriteHomeFile("disc/Manifest.CDM",
                  Manifest(R"(<ITEM ID="c" NAME="Cells" TYPE="Maps" SOURCE="c" LIBFOLDER="C" COPY="Never"/>)"
                           R"(<ITEM ID="h" NAME="Heights" TYPE="Elevation" SOURCE="h" COPY="Never"/>)"));
    WriteHomeFile("disc/c/US5MA10M.000", "cell");
    WriteHomeFile("disc/h/coast.CEL", "cells");
    const TDataPack pack(HomePath("disc/Manifest.CDM"));
    // These are optionals so that a callback that was never called leaves them empty, which equals
    // neither true nor false and fails the checks below.
    std::optional<bool> shownAtCells, shownAtHeights;
    TInstallTargets targets;
    targets.AddEncCollection = [&](const QStringList&, const QString&, const QString&) {
        shownAtCells = WaitWindowShown();
        // The exception stands for the user cancelling the chart questions. It must end this item
        // only: the installer turns it into an error under the item's name and the form goes on to
        // Heights.
        throw ECollectionCancelled();
    };
    targets.AddElevationFile = [&](const QString&) { shownAtHeights = WaitWindowShown(); };
    TDataPackInstaller installer(library, targets);
    const auto kept = PackVolumeKind;
    PackVolumeKind = [](const QString&) { return TVolumeKind::Fixed; };
    TBonusDiskForm form(nullptr, pack, installer);
    form.show();
    // The whole installation runs inside accept, so its results can be read as soon as it returns.
    form.accept();
    // The volume function is put back before the checks, because a failed ASSERT leaves the test
    // at once and would skip a later restore.
    PackVolumeKind = kept;
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(shownAtCells, false) << "the questions of the charts would be under the wait window";
    EXPECT_EQ(shownAtHeights, true);
    EXPECT_FALSE(WaitWindowShown());
    ASSERT_EQ(form.Errors().size(), 1);
    EXPECT_TRUE(form.Errors()[0].startsWith("Cells:")) << form.Errors()[0].toStdString();
    TCvnManifest installed;
    installed.LoadFromFile(InstalledManifestPath());
    ASSERT_EQ(installed.Items.size(), 1u);
    EXPECT_EQ(installed.Items[0].Id, "h");
}

// An item stopped by a fault of any kind is named, the others are installed, and the window does not stay open for
// an OK that would install those a second time.
TEST_F(DataPack, AnItemStoppedByAnyFaultIsNamedAndTheWindowCloses) {
    WriteHomeFile("disc/Manifest.CDM",
                  Manifest(R"(<ITEM ID="a" NAME="Bad" TYPE="Elevation" SOURCE="a" COPY="Never"/>)"
                           R"(<ITEM ID="b" NAME="Good" TYPE="Elevation" SOURCE="b" COPY="Never"/>)"));
    WriteHomeFile("disc/a/bad.CEL", "cells");
    WriteHomeFile("disc/b/good.CEL", "cells");
    const TDataPack pack(HomePath("disc/Manifest.CDM"));
    TInstallTargets targets;
    targets.AddElevationFile = [](const QString& file) {
        // A plain standard exception is thrown here rather than one of the program's own types, so
        // a handler that caught only those would let it out of accept.
        if (file.contains("bad")) throw std::runtime_error("the disc could not be read");
    };
    TDataPackInstaller installer(library, targets);
    const auto kept = PackVolumeKind;
    PackVolumeKind = [](const QString&) { return TVolumeKind::Fixed; };
    TBonusDiskForm form(nullptr, pack, installer);
    form.show();
    form.accept();
    PackVolumeKind = kept;
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(form.Errors().size(), 1);
    EXPECT_TRUE(form.Errors()[0].contains("the disc could not be read")) << form.Errors()[0].toStdString();
    // The count covers the items that succeeded, here one of two, and agrees with the single entry
    // in the installed manifest.
    EXPECT_EQ(form.InstalledCount(), 1);
    TCvnManifest installed;
    installed.LoadFromFile(InstalledManifestPath());
    ASSERT_EQ(installed.Items.size(), 1u);
    EXPECT_EQ(installed.Items[0].Id, "b");
}

}  // namespace

// A pack in a folder is copied as the volume that holds it allows: from a CD or DVD always, unless the edition lets
// the disc be used in place; from a fixed disk only when the user asks; from a card or a share by default.
TEST_F(DataPack, ItsVolumeDecidesWhetherItIsCopied) {
    WriteHomeFile("disc/Manifest.CDM",
                  Manifest(R"(<ITEM ID="a" NAME="A" TYPE="Maps" SOURCE="a" LIBFOLDER="A" COPY="Ask"/>)"));
    const TDataPack pack(HomePath("disc/Manifest.CDM"));
    TDataPackInstaller installer(library, {});
    const auto kept = PackVolumeKind;
    struct TCase {
        TVolumeKind Volume;
        bool UsableFromDisc, Checked, Free;
    };
    // The flags after the volume are UsableFromDisc, Checked and Free. A disc gives a ticked and
    // locked box with the first flag false, and a ticked box the user may clear with it true; a
    // fixed disk starts unticked.
    for (const TCase& c : {TCase{TVolumeKind::Fixed, false, false, true}, TCase{TVolumeKind::Disc, false, true, false},
                           TCase{TVolumeKind::Disc, true, true, true}, TCase{TVolumeKind::Removable, false, true, true},
                           TCase{TVolumeKind::Network, false, true, true}}) {
        auto profile = std::make_unique<TAppProfile>();
        profile->BonusDiskOption = c.UsableFromDisc;
        // The profile and the volume function must be set before the form is built, as the state
        // of its copy box is read right after construction.
        SetAppProfile(std::move(profile));
        // The function refers to the loop's own c, so it must not be called once the loop is over;
        // the restore that follows takes it out of use.
        PackVolumeKind = [&](const QString&) { return c.Volume; };
        const TBonusDiskForm form(nullptr, pack, installer);
        const auto& copy = Child<QCheckBox>(form, "CopyFiles");
        EXPECT_EQ(copy.isChecked(), c.Checked) << int(c.Volume) << c.UsableFromDisc;
        EXPECT_EQ(copy.isEnabled(), c.Free) << int(c.Volume) << c.UsableFromDisc;
    }
    PackVolumeKind = kept;
    SetAppProfile(nullptr);
}

// A card or a stick that holds a pack is no data pack disc: only a CD or DVD is, as found in the volumes' order.
TEST_F(DataPack, OnlyADiscIsFoundAsTheDataPackDisc) {
    const QByteArray manifest = Manifest(R"(<ITEM ID="a" NAME="A" TYPE="Maps" SOURCE="a" LIBFOLDER="A" COPY="Ask"/>)");
    WriteHomeFile("stick/Manifest.CDM", manifest);
    WriteHomeFile("dvd/Manifest.CDM", manifest);
    const TVolume stick{HomePath("stick/"), "STICK", true, TVolumeKind::Removable};
    const TVolume dvd{HomePath("dvd/"), "PACK", true, TVolumeKind::Disc};
    const auto kept = PackVolumes;
    // The dialog looks for a disc while it is being constructed, so each list of volumes is put in
    // place before its dialog is created.
    PackVolumes = [&] { return std::vector{stick}; };
    TFindDataPackDlg onlyStick(nullptr);
    EXPECT_EQ(Child<QLabel>(onlyStick, "DiscHeadline").text(), "No Data Pack DVD Detected");
    EXPECT_EQ(onlyStick.PickedPath(), "");
    // The stick comes first and holds the same manifest as the DVD. Picking the first volume with
    // a manifest would give the stick's path, so the DVD's path shows that the kind of volume is
    // what counts.
    PackVolumes = [&] { return std::vector{stick, dvd}; };
    TFindDataPackDlg both(nullptr);
    EXPECT_EQ(Child<QLabel>(both, "DiscHeadline").text(), "Data Pack DVD Detected");
    EXPECT_EQ(both.PickedPath(), HomePath("dvd/Manifest.CDM"));
    // The replaced function refers to the local stick and dvd and must not outlive this test.
    PackVolumes = kept;
}
