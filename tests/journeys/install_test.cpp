/*
 * Drives the installation of maps and data packs as a user would, from a disc folder, a memory
 * card or an archive, and then looks at the library, the files and the map view. A test first lays
 * out its files, then scripts on User the dialogs it expects, and last runs the command, during
 * which the scripted handlers are called. Handlers leave what they saw in local variables that are
 * checked after the run. The wizard stays open while it installs, so its handler waits for it to
 * hide while the handlers of later dialogs take their turn.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include <map>

#include "app/maps/map_opener.h"
#include "charts/s57/s57_codes.h"
#include "maplibrary/import/ui/world_file_grid_dialog.h"
#include "maplibrary/install/ui/find_maps_dialog.h"
#include "maplibrary/map_library.h"
#include "mapview/map_view.h"
#include "places/poi_lookup.h"
#include "platform/archive.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/user_folders.h"
#include "raster/swedish/rik_plugin.h"
#include "support/app/journey.h"
#include "support/charts/s57_builder.h"
#include "support/claimed_sizes.h"
#include "support/places/poi_loads.h"
#include "support/places/poi_writer.h"

namespace {

/// A folder such as a user's disc of maps, built from the samples, with a chart that is damaged.
class Install : public Journey {
protected:
    // Runs before each test's body, so every test of this fixture starts from the same disc. A
    // test that needs something else adds files, or removes the broken chart, before it starts the
    // wizard.
    void SetUp() override {
        Journey::SetUp();
        REQUIRE_SAMPLES();
        const std::vector<std::pair<QString, QString>> files{
            {"bsb/19347_2.KAP", "Charts/BSB_ROOT/19347/19347_2.KAP"},
            {"bsb/14988_2.KAP", "Charts/BSB_ROOT/14988/14988_2.KAP"},
            {"geotiff/utm.tif", "Topo/utm.tif"},
            {"img/monaco_route.img", "Garmin/Monaco/monaco_route.img"},
        };
        for (const auto& [sample, copy] : files) Put(SamplePath(sample), copy);
        // Everything beside the base cell is copied with it, so the cell arrives with any updates
        // its folder holds.
        for (const QString& name : QDir(SamplePath("s57/tacoma/US5WA22M")).entryList(QDir::Files)) {
            Put(SamplePath("s57/tacoma/US5WA22M/" + name), "ENC/tacoma/US5WA22M/" + name);
        }
        WriteHomeFile("disc/Charts/Broken/broken.kap", "not a chart at all");
    }

    void Put(const QString& source, const QString& copy) {
        // The folder is made first, so that a copy can go into a part of the disc that does not
        // exist yet.
        QDir().mkpath(FolderOf(Disc + copy));
        CopyFileSafely(source, Disc + copy);
    }

    /// Goes through the pages up to the list of what will be installed, searching the disc folder.
    void SearchDisc(QDialog& wizard) {
        Screenshot(wizard, "install_kinds");
        // A double-click on a group clears its kinds when all are checked, and checks them again.
        auto& land = Child<QPushButton>(wizard, "KindGroup1");
        auto& kinds = Child<QListWidget>(wizard, "KindList");
        // The expected states follow the two double-clicks: the kinds start out checked, so the
        // first must leave them all unchecked and the second all checked.
        for (const Qt::CheckState expected : {Qt::Unchecked, Qt::Checked}) {
            QTest::mouseDClick(&land, Qt::LeftButton);
            for (int i = 0; i < kinds.count(); ++i) EXPECT_EQ(kinds.item(i)->checkState(), expected) << i;
        }
        // The program reads the Swedish sets through its plug-in, so they are offered.
        EXPECT_EQ(kinds.findItems("Swedish Land Maps (RIK)", Qt::MatchExactly).size(), 1);
        // Back on the first page, the nautical group is pressed again.
        Press(wizard, "NextButton");
        Press(wizard, "BackButton");
        EXPECT_TRUE(Child<QPushButton>(wizard, "KindGroup0").isChecked());
        EXPECT_FALSE(land.isChecked());
        Press(wizard, "NextButton");
        Press(wizard, "NextButton");
        EXPECT_TRUE(Child<QCheckBox>(wizard, "NetworkVolumes").isEnabled());
        // The volumes of the computer are left out of the search, so that what is found comes from
        // the test's own folder and not from the machine it runs on.
        Child<QCheckBox>(wizard, "DiscVolumes").setChecked(false);
        // This is a click and not setChecked, which would not emit the clicked signal. The folder
        // is then asked for in DirSelectDlg, so ScriptFolderChoice must have been called before
        // the command is run.
        Child<QCheckBox>(wizard, "UseFolders").click();
        Screenshot(wizard, "install_where");
        Press(wizard, "NextButton");
        Press(wizard, "StartSearch");
        // The press returns while the search is still going on, so the busy cursor can be seen
        // here, before WaitUntil lets the search come to its end.
        EXPECT_EQ(wizard.cursor().shape(), Qt::BusyCursor) << "while the search runs";
        auto& panels = Child<QStackedWidget>(wizard, "SearchPanels");
        // Panel 2 is the one shown when the search has ended; the wizard may not be moved on to
        // its list before that.
        EXPECT_TRUE(WaitUntil([&] { return panels.currentIndex() == 2; }));
        EXPECT_EQ(wizard.cursor().shape(), Qt::ArrowCursor) << "once it has ended";
        Screenshot(wizard, "install_search");
        Press(wizard, "NextButton");
        Screenshot(wizard, "install_list");
    }

    void ScriptFolderChoice() {
        // This puts the answer in the script and opens nothing itself. The tests call it after
        // they script FindMapsDlg and before Run, since the wizard is already open when the folder
        // is asked for.
        User.Accept("DirSelectDlg", [this](QDialog& dialog) { Child<QLineEdit>(dialog, "FolderEdit").setText(Disc); });
    }

    QStringList ListedFiles(QDialog& wizard) {
        auto& list = Child<QTreeWidget>(wizard, "InstallList");
        QStringList names;
        for (int i = 0; i < list.topLevelItemCount(); ++i) names << list.topLevelItem(i)->text(0);
        // Sorting frees the tests from the order in which the search finds files. The sort is by
        // character code, so capitals come before small letters: US5WA22M.000 stands before
        // broken.kap in the expected list.
        names.sort();
        return names;
    }

    // The closing slash is part of the value: paths are made by appending to it, as in Disc +
    // "Topo/utm.tif", and a plain startsWith(Disc) then matches files inside the folder and not a
    // neighbour such as "disc2".
    const QString Disc = HomePath("disc/");
};

TEST_F(Install, TheWizardInstallsEveryKindOfMapOnAFolderAndNamesWhatItCouldNotTake) {
    REQUIRE_SAMPLES();
    // One file is a real database of places and the other has just its extension, so the count of
    // one database at the end shows that the second was not taken in.
    Put(SaveTestPoiDatabase({.Title = "Harbours"}), "Places/harbours.cpi");
    WriteHomeFile("disc/Places/notes.cpi", "not a database of places");
    // A picture whose world file names no grid: the user is asked for it, with no "use for all".
    QImage plain(64, 48, QImage::Format_RGB32);
    plain.fill(Qt::darkCyan);
    ASSERT_TRUE(plain.save(Disc + "Topo/plain.tif"));
    // The six lines of a world file are the pixel width, two rotations, the negative pixel height,
    // and the easting and northing of the upper left pixel's centre. With 10 units to a pixel, the
    // picture of 64 by 48 pixels covers 640 by 480 units. Nothing in it tells the zone, hence the
    // question.
    WriteHomeFile("disc/Topo/plain.tfw", "10\n0\n0\n-10\n500000\n4500000\n");
    QStringList listed;
    User.Handle("FindMapsDlg", [&](QDialog& wizard) {
        SearchDisc(wizard);
        listed = ListedFiles(wizard);
        Press(wizard, "FinishButton");
        // The installation goes on after the button is pressed, and the wizard hides when it is
        // over. The dialogs scripted below come up during this wait.
        EXPECT_TRUE(WaitUntil([&] { return !wizard.isVisible(); }));
    });
    ScriptFolderChoice();
    User.Accept("S57NameDialog", [](QDialog& dialog) {
        EXPECT_EQ(Child<QLineEdit>(dialog, "NameEdit").text(), "tacoma") << "named after the cells' folder";
    });
    // The message about the broken chart may come before or after the other dialogs, since its
    // place depends on the order in which files are installed.
    User.MessageInAnyOrder("broken.kap");
    User.Accept("TFWInfoForm", [](QDialog& form) {
        // isVisibleTo asks whether the box would be seen if the form were shown, so a hidden
        // parent cannot make this pass by itself.
        EXPECT_FALSE(Child<QCheckBox>(form, "GlobalCheckBox").isVisibleTo(&form));
        static_cast<TTFWInfoForm&>(form).SelectGrid(5);
        // The second argument chooses the southern hemisphere; false keeps the picture in the
        // north. The zone is looked for again in the installed map's projection below.
        static_cast<TTFWInfoForm&>(form).SetZone(33, false);
    });
    Run("InstallMapsAndData");
    EXPECT_TRUE(User.Finished());

    // Updates are not maps of their own; the broken chart is offered, and then named.
    EXPECT_EQ(listed, QStringList({"14988_2.KAP", "19347_2.KAP", "US5WA22M.000", "broken.kap", "harbours.cpi",
                                   "monaco_route.img", "plain.tif", "utm.tif"}));
    const TCvnMapInfo* placed = App().Get<TMapLibrary>().FindMapByFilePath(Disc + "Topo/plain.tif");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->Projection()->Params().Zone, 33);
    auto& places = App().Get<TPoiLookup>();
    // Databases of places are loaded apart from the installation, so the count is not settled
    // until the loads are waited for.
    WaitForPoiLoads(places);
    ASSERT_EQ(places.DatabaseCount(), 1);
    EXPECT_EQ(places.GetDatabase(0)->Title(), "Harbours");
    auto& library = App().Get<TMapLibrary>();
    // Single charts of sibling folders share the folder of their parent.
    const TCvnMapInfo* chart = library.FindMapByFilePath(Disc + "Charts/BSB_ROOT/19347/19347_2.KAP");
    ASSERT_NE(chart, nullptr);
    // The section drops the last part of the path, the map's own name: "\Charts\Name" becomes
    // "\Charts". On the disc the chart lies two folders deeper, in BSB_ROOT/19347.
    EXPECT_EQ(library.GetLibraryPathOfMap(*chart).section('\\', 0, -2), "\\Charts");
    const TCvnMapInfo* collection = library.FindMapByPath("\\ENC\\tacoma");
    ASSERT_NE(collection, nullptr);
    EXPECT_TRUE(collection->IsEncCellMap());
    // One map of each kind is opened, since an entry in the library does not yet show that its
    // file can be read and drawn.
    const std::vector<QString> opened{"Charts/BSB_ROOT/19347/19347_2.KAP", "Charts/BSB_ROOT/14988/14988_2.KAP",
                                      "Topo/utm.tif", "Garmin/Monaco/monaco_route.img"};
    auto& view = App().Get<TCvnMap>();
    auto& opener = App().Get<TMapOpener>();
    for (const QString& file : opened) {
        const TCvnMapInfo* map = library.FindMapByFilePath(Disc + file);
        ASSERT_NE(map, nullptr) << file.toStdString();
        opener.OpenLibraryMap(*map);
        Settle();
        EXPECT_TRUE(view.HasMap()) << file.toStdString();
        EXPECT_EQ(view.GetMapFileName(), Disc + file);
        Screenshot(Window(), "install_opened_" + BaseNameOf(file));
    }
    opener.OpenLibraryMap(*collection);
    Settle();
    EXPECT_TRUE(view.HasMap());
    Screenshot(Window(), "install_opened_enc");
    EXPECT_EQ(library.FindMapByFilePath(Disc + "Charts/Broken/broken.kap"), nullptr);
}

// One cell of a disc's collection cut short in its copy, and one whose records do not hang together: the first is
// named, the second asked about, and the collection holds the others.
TEST_F(Install, ADamagedEncCellIsNamedAndTheOtherCellsOfItsCollectionAreInstalled) {
    REQUIRE_SAMPLES();
    // Without the broken chart, the damaged cells are what the message boxes below have to tell
    // of. With it, the run would bring up a message that this script does not expect.
    ASSERT_TRUE(QFile::remove(Disc + "Charts/Broken/broken.kap"));
    const QString sample = SamplePath("s57/tacoma/US5WA22M/US5WA22M.000");
    WriteHomeFile("disc/ENC/tacoma/US5WA2CT/US5WA2CT.000", ReadWholeFile(sample).first(3000));
    // Feature 2 points to edge 77, and no call here adds an edge of that number. The cell can thus
    // be read from end to end and still be at fault, unlike the one cut off after 3000 bytes.
    const QString flawed = TS57Builder{}
                               .AddSquare(1, S57Class::M_COVR, 4700, -12250, 10)
                               .Add({FeatureId(2), SpatialPointers(S57Edge, {77})})
                               .Write("disc/ENC/tacoma/US5WA2FL/US5WA2FL.000");
    User.Handle("FindMapsDlg", [&](QDialog& wizard) {
        SearchDisc(wizard);
        Press(wizard, "FinishButton");
        EXPECT_TRUE(WaitUntil([&] { return !wizard.isVisible(); }));
    });
    ScriptFolderChoice();
    User.Accept("S57NameDialog");
    // The three handlers for MessageBox are used in the order they are scripted: the question
    // about the flawed cell, the errors of the import, and the wizard's closing list. Changing
    // their order would hand each box to the wrong checks.
    User.Handle("MessageBox", [](QDialog& box) {
        auto& question = static_cast<QMessageBox&>(box);
        EXPECT_EQ(question.text(),
                  "Errors were detected with chart 'US5WA2FL.000'\n\n"
                  "Do you wish to attempt to import despite these errors?");
        Screenshot(box, "install_enc_flaws");
        // No refuses this one cell and lets the import go on with the rest of the collection;
        // Cancel, in the next test, gives up the whole collection.
        question.button(QMessageBox::No)->click();
    });
    User.Handle("MessageBox", [](QDialog& box) {
        const QString text = static_cast<QMessageBox&>(box).text();
        EXPECT_TRUE(text.startsWith("The following errors occurred while importing charts:\n\n")) << text.toStdString();
        EXPECT_TRUE(text.contains("US5WA2CT.000")) << text.toStdString();
        EXPECT_FALSE(text.contains("US5WA2FL.000")) << "refused, not failed";
        Screenshot(box, "install_enc_errors");
        static_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
    });
    // The wizard's closing list names what did not install, the damaged cell among it.
    User.Handle("MessageBox", [](QDialog& box) {
        const QString text = static_cast<QMessageBox&>(box).text();
        EXPECT_TRUE(text.startsWith("These files could not be installed:")) << text.toStdString();
        EXPECT_TRUE(text.contains("US5WA2CT.000")) << text.toStdString();
        Screenshot(box, "install_enc_failures");
        static_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
    });
    Run("InstallMapsAndData");
    EXPECT_TRUE(User.Finished());
    const TCvnMapInfo* collection = App().Get<TMapLibrary>().FindMapByPath("\\ENC\\tacoma");
    ASSERT_NE(collection, nullptr) << "the good cell is installed";
    // The collection's SourceData tells which cells it was made from, so it shows both that the
    // good cell went in and that neither of the others did.
    EXPECT_TRUE(collection->SourceData.contains("US5WA22M"));
    EXPECT_FALSE(collection->SourceData.contains("US5WA2CT"));
    EXPECT_FALSE(collection->SourceData.contains("US5WA2FL"));
    App().Get<TMapOpener>().OpenLibraryMap(*collection);
    Settle();
    EXPECT_TRUE(App().Get<TCvnMap>().HasMap());
    Screenshot(Window(), "install_enc_collection");
    EXPECT_FALSE(flawed.isEmpty());
}

// Cancel in the question about a cell with flaws adds nothing of its collection; the next collection is installed, and
// the wizard ends as finished, naming the collection that it left out.
TEST_F(Install, CancelInTheQuestionAboutACellWithFlawsLeavesOutItsCollectionAndInstallsTheNext) {
    REQUIRE_SAMPLES();
    ASSERT_TRUE(QFile::remove(Disc + "Charts/Broken/broken.kap"));
    TS57Builder{}
        .AddSquare(1, S57Class::M_COVR, 4700, -12250, 10)
        .Add({FeatureId(2), SpatialPointers(S57Edge, {77})})
        .Write("disc/ENC/bay/US1BA1FL/US1BA1FL.000");
    // The value -1 is neither Accepted (1) nor Rejected (0), so the check after the run cannot
    // pass unless the handler has set the result.
    int result = -1;
    User.Handle("FindMapsDlg", [&](QDialog& wizard) {
        SearchDisc(wizard);
        Press(wizard, "FinishButton");
        EXPECT_TRUE(WaitUntil([&] { return !wizard.isVisible(); }));
        // The result is read inside the handler, after the wizard has hidden itself but while the
        // dialog is still there to be asked.
        result = wizard.result();
    });
    ScriptFolderChoice();
    // Without a name of the user's, each collection keeps the name of its folder.
    User.Accept("S57NameDialog", [](QDialog& dialog) { Child<QLineEdit>(dialog, "NameEdit").clear(); });
    User.Handle("MessageBox", [](QDialog& box) {
        auto& question = static_cast<QMessageBox&>(box);
        EXPECT_TRUE(question.text().contains("US1BA1FL.000")) << question.text().toStdString();
        question.button(QMessageBox::Cancel)->click();
    });
    User.Handle("MessageBox", [](QDialog& box) {
        const QString text = static_cast<QMessageBox&>(box).text();
        // The whole text is compared, so the list may name nothing but the cancelled collection:
        // tacoma and the single maps must have gone in without a word.
        EXPECT_EQ(text, "These files could not be installed:\n\nbay: Cancelled; none of its charts were added.");
        Screenshot(box, "install_enc_cancelled");
        static_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
    });
    Run("InstallMapsAndData");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(result, QDialog::Accepted) << "the installation ends as finished";
    auto& library = App().Get<TMapLibrary>();
    EXPECT_EQ(library.FindMapByPath("\\ENC\\bay"), nullptr);
    const TCvnMapInfo* next = library.FindMapByPath("\\ENC\\tacoma");
    ASSERT_NE(next, nullptr) << "the next collection is installed";
    EXPECT_TRUE(next->SourceData.contains("US5WA22M"));
    EXPECT_NE(library.FindMapByFilePath(Disc + "Topo/utm.tif"), nullptr);
}

TEST_F(Install, MapsAlreadyInTheLibraryAreOfferedUnchecked) {
    REQUIRE_SAMPLES();
    // The map goes into the library before the wizard searches, so the search meets a file that
    // the library already holds.
    App().Get<TMapLibrary>().ImportMapFile(Disc + "Topo/utm.tif");
    std::map<QString, bool> checked;
    User.Handle("FindMapsDlg", [&](QDialog& wizard) {
        SearchDisc(wizard);
        auto& list = Child<QTreeWidget>(wizard, "InstallList");
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            checked[list.topLevelItem(i)->text(0)] = list.topLevelItem(i)->checkState(0) == Qt::Checked;
        }
        // The wizard is left without installing, for the states of the check boxes are all this
        // test needs. They were copied into the map by file name, so they can be read after the
        // dialog is gone.
        wizard.reject();
    });
    ScriptFolderChoice();
    Run("InstallMapsAndData");
    EXPECT_TRUE(User.Finished());
    EXPECT_FALSE(checked["utm.tif"]);
    EXPECT_TRUE(checked["19347_2.KAP"]);
    EXPECT_TRUE(checked["US5WA22M.000"]);
}

TEST_F(Install, CancelInTheGridOfAPictureLeavesItOutWithoutAWordAndInstallsTheRest) {
    REQUIRE_SAMPLES();
    // The broken chart would bring up a message and a closing list of its own, and this test is to
    // show that a cancelled grid question brings up neither.
    ASSERT_TRUE(QFile::remove(Disc + "Charts/Broken/broken.kap"));
    QImage plain(64, 48, QImage::Format_RGB32);
    plain.fill(Qt::darkCyan);
    ASSERT_TRUE(plain.save(Disc + "Topo/plain.tif"));
    WriteHomeFile("disc/Topo/plain.tfw", "10\n0\n0\n-10\n500000\n4500000\n");
    User.Handle("FindMapsDlg", [&](QDialog& wizard) {
        SearchDisc(wizard);
        Press(wizard, "FinishButton");
        EXPECT_TRUE(WaitUntil([&] { return !wizard.isVisible(); }));
    });
    ScriptFolderChoice();
    User.Accept("S57NameDialog");
    // No box follows: every other map went in, and the picture is left out as the user asked.
    User.Reject("TFWInfoForm");
    Run("InstallMapsAndData");
    EXPECT_TRUE(User.Finished());
    auto& library = App().Get<TMapLibrary>();
    // Both sides are checked: the picture is missing, while a map from the same folder and a chart
    // from another one are there.
    EXPECT_EQ(library.FindMapByFilePath(Disc + "Topo/plain.tif"), nullptr);
    EXPECT_NE(library.FindMapByFilePath(Disc + "Topo/utm.tif"), nullptr);
    EXPECT_NE(library.FindMapByFilePath(Disc + "Charts/BSB_ROOT/19347/19347_2.KAP"), nullptr);
}

// A picture whose only world file is a ".JPR" that names no grid is asked about like one with a ".TFW"; each question
// shows UTM zone 13 north on WGS84, whatever the picture before was given.
TEST_F(Install, EveryPictureWhoseWorldFileNamesNoGridIsAskedFromTheStandardGrid) {
    REQUIRE_SAMPLES();
    ASSERT_TRUE(QFile::remove(Disc + "Charts/Broken/broken.kap"));
    QImage plain(64, 48, QImage::Format_RGB32);
    plain.fill(Qt::darkCyan);
    const QStringList pictures{"Topo/plain.tif", "Topo/other.tif"};
    for (const QString& name : pictures) ASSERT_TRUE(plain.save(Disc + name));
    WriteHomeFile("disc/Topo/plain.tfw", "10\n0\n0\n-10\n500000\n4500000\n");
    WriteHomeFile("disc/Topo/other.JPR", "10\n0\n0\n-10\n600000\n4500000\n");
    QStringList listed;
    User.Handle("FindMapsDlg", [&](QDialog& wizard) {
        SearchDisc(wizard);
        listed = ListedFiles(wizard);
        Press(wizard, "FinishButton");
        EXPECT_TRUE(WaitUntil([&] { return !wizard.isVisible(); }));
    });
    ScriptFolderChoice();
    User.Accept("S57NameDialog");
    // Two forms are scripted, one for each picture. The first is answered with zone 33, and the
    // second must show 13 again and not 33; it is then given 32. If the last answer were carried
    // over, the second form's checks would fail.
    for (const int zone : {33, 32}) {
        User.Accept("TFWInfoForm", [zone](QDialog& form) {
            EXPECT_EQ(Child<QComboBox>(form, "ProjectionComboBox").currentText(), "UTM (WGS84)");
            EXPECT_EQ(Child<QSpinBox>(form, "ZoneSpinEdit").value(), 13);
            EXPECT_EQ(Child<QComboBox>(form, "NSComboBox").currentText(), "North");
            EXPECT_EQ(Child<QLabel>(form, "DatumLabel").text(), "WGS84");
            Screenshot(form, "install_grid_" + QString::number(zone));
            static_cast<TTFWInfoForm&>(form).SetZone(zone, true);
        });
    }
    Run("InstallMapsAndData");
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(listed.contains("other.tif")) << listed.join(", ").toStdString();
    auto& library = App().Get<TMapLibrary>();
    for (const QString& name : pictures) {
        const TCvnMapInfo* placed = library.FindMapByFilePath(Disc + name);
        ASSERT_NE(placed, nullptr) << name.toStdString();
        // Both answers chose the south, so this holds for either picture whichever was asked about
        // first. It also shows that each form's answer reached the map, as the form itself offered
        // the north.
        EXPECT_TRUE(placed->Projection()->Params().South);
    }
}

TEST_F(Install, CancelStopsTheInstallation) {
    REQUIRE_SAMPLES();
    int installed = 0;
    // The count is connected before the wizard runs, since the signal comes during the
    // installation. One signal is expected even though the installation is broken off.
    QObject::connect(&App(), &AppContext::MapsInstalled, [&installed] { ++installed; });
    User.Handle("FindMapsDlg", [&](QDialog& wizard) {
        SearchDisc(wizard);
        Press(wizard, "FinishButton");
        // Cancel follows Finish with no wait between them, so the installation has hardly begun.
        // That is why the library may hold one map of the disc at the end, or none, but not more.
        Press(wizard, "CancelButton");
        Screenshot(wizard, "install_progress");
        EXPECT_TRUE(WaitUntil([&] { return !wizard.isVisible(); }));
    });
    ScriptFolderChoice();
    User.Accept("S57NameDialog");
    Run("InstallMapsAndData");
    EXPECT_TRUE(User.Finished());
    // Maps are counted by the start of their file path, so those that the library has from
    // elsewhere do not enter the count.
    const auto all =
        App().Get<TMapLibrary>().ListMaps([this](const TCvnMapInfo& map) { return map.FileName.startsWith(Disc); });
    EXPECT_LE(all.size(), 1u);
    EXPECT_EQ(installed, 1) << "what was installed before the Cancel is shown";
}

// A map installed again over the library's own, here with its file placed anew, shows its new outline while the
// installation goes on: here in the question about the next map.
TEST_F(Install, AMapInstalledAgainShowsItsNewOutlineWhileTheInstallationGoesOn) {
    REQUIRE_SAMPLES();
    // A tenth of a degree square, and where it lies by the corners of its pixels.
    const auto placeAt = [this](const QString& name, double north, double west) {
        QImage picture(100, 100, QImage::Format_RGB32);
        picture.fill(Qt::white);
        ASSERT_TRUE(picture.save(Disc + "Topo/" + name + ".png"));
        // Each rp line ties a latitude and longitude to a pixel. For placeAt("moved", 50, 10) they
        // are 50,10 at 0,0, then 50,10.1 at 100,0, then 49.9,10 at 0,100. Calling it again with
        // the same name writes over the file and its calibration, which is how the map is moved.
        WriteHomeFile("disc/Topo/" + name + ".jpr",
                      QString("pr=Mercator\nrp1=%1,%2,0,0\nrp2=%1,%3,100,0\nrp3=%4,%2,0,100\n")
                          .arg(north)
                          .arg(west)
                          .arg(west + 0.1)
                          .arg(north - 0.1)
                          .toUtf8());
    };
    placeAt("moved", 50, 10);
    // Half a degree further south, this square reaches from 49.5 down to 49.4 and the other from
    // 50 to 49.9, so their outlines cannot be taken for each other.
    placeAt("next", 49.5, 10);
    auto& library = App().Get<TMapLibrary>();
    // Both maps must be in the library already, in the same folder as the wizard will use, for it
    // to ask whether to replace them.
    for (const char* name : {"moved", "next"}) library.ImportMapFile(Disc + "Topo/" + name + ".png", "\\Topo");
    auto& view = App().Get<TCvnMap>();
    Run("MapOutlines");
    // Longitude 10.5 lies between the old western edge at 10 and the new one at 11, so that both
    // places can be looked at in one view.
    view.CenterOn({49.8, 10.5});
    view.SetVectorScale(1'000'000);
    // Whether the outline runs through the middle of the western edge of a square whose north-west corner is there.
    const auto outlinedAt = [&view](double north, double west) {
        const QImage frame = view.grab().toImage();
        const QPoint edge = view.LatLonToScreen({north - 0.05, west})->toPoint();
        // A square of 7 by 7 pixels around the point is searched, which allows for rounding and
        // for the width of the line. One pixel that is clearly red, with little green or blue, is
        // enough; for a north-west corner at 50,10 the point is 49.95,10.
        for (int y = -3; y <= 3; ++y) {
            for (int x = -3; x <= 3; ++x) {
                const QColor seen = frame.pixelColor(edge + QPoint(x, y));
                if (seen.red() > 100 && seen.green() < 40 && seen.blue() < 40) return true;
            }
        }
        return false;
    };
    // This shows that the outline is found where the map first lies; without it, a later "not
    // there" could mean merely that no outlines are drawn.
    ASSERT_TRUE(outlinedAt(50, 10));
    // 70 km east, further than the view shows at 1:250 000.
    placeAt("moved", 50, 11);

    User.Handle("FindMapsDlg", [&](QDialog& wizard) {
        SearchDisc(wizard);
        auto& list = Child<QTreeWidget>(wizard, "InstallList");
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            QTreeWidgetItem& item = *list.topLevelItem(i);
            // With the two pictures alone checked, no chart or cell can bring up a dialog, and the
            // script needs no more than the two questions about replacing.
            item.setCheckState(0, item.text(0).endsWith(".png") ? Qt::Checked : Qt::Unchecked);
        }
        Press(wizard, "FinishButton");
        EXPECT_TRUE(WaitUntil([&] { return !wizard.isVisible(); }));
    });
    ScriptFolderChoice();
    User.Message("Replace existing map named: moved", QMessageBox::Yes);
    // This question comes after "moved" has been replaced and before "next" is, so the
    // installation is held at just the moment to be looked at. The checks must come before the
    // click on Yes, which lets it go on.
    User.Handle("MessageBox", [&](QDialog& question) {
        EXPECT_TRUE(static_cast<QMessageBox&>(question).text().endsWith(": next"));
        Screenshot(Window(), "install_moved_outline");
        EXPECT_TRUE(outlinedAt(50, 11)) << "where the map lies now";
        EXPECT_FALSE(outlinedAt(50, 10)) << "where it lay";
        // Found there too when where it lay is out of sight.
        view.CenterOn({49.95, 11.05});
        view.SetVectorScale(250'000);
        EXPECT_TRUE(outlinedAt(50, 11)) << "where the map lies now, seen from near";
        // The scale goes back for the check after the run, but the centre stays at 49.95,11.05, so
        // the new western edge is still in view.
        view.SetVectorScale(1'000'000);
        static_cast<QMessageBox&>(question).button(QMessageBox::Yes)->click();
    });
    Run("InstallMapsAndData");
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(outlinedAt(50, 11));
}

}  // namespace

namespace {

/// The land kinds that the wizard offers, as the user sees them after pressing that group.
QStringList OfferedLandKinds(QDialog& wizard) {
    // A real click presses the group as the user would, and the list then holds that group's
    // kinds. The names are copied, so they can be used after the wizard is gone.
    QTest::mouseClick(&Child<QPushButton>(wizard, "KindGroup1"), Qt::LeftButton);
    auto& kinds = Child<QListWidget>(wizard, "KindList");
    QStringList offered;
    for (int i = 0; i < kinds.count(); ++i) offered << kinds.item(i)->text();
    return offered;
}

/// A picture with its calibration, on a card or in a folder of the disc.
void PutCalibratedPicture(const QString& path, QColor colour) {
    // The colour has no meaning for the map, but it makes the files differ in their bytes, so a
    // test can tell by content which picture ended up where. A file already at the path is
    // replaced, and so is its calibration.
    QImage picture(100, 100, QImage::Format_RGB32);
    picture.fill(colour);
    QDir().mkpath(FolderOf(path));
    ASSERT_TRUE(picture.save(path));
    SaveFile(FolderOf(path) + BaseNameOf(path) + ".jpr",
             "pr=Mercator\nrp1=50,10,0,0\nrp2=50,10.1,100,0\nrp3=49.9,10,0,100\n");
}

/// Searches the card with "Copy maps to:" ticked, and installs what is found.
class CardInstall : public Journey {
protected:
    void InstallFromCard(const QString& card, const QString& copyFolder) {
        // Nothing is run here: the caller adds the answers to any further questions and then calls
        // Run. The handler is called after this function has returned, so the paths are captured
        // by value; references to them would no longer be valid.
        User.Handle("FindMapsDlg", [card, copyFolder](QDialog& wizard) {
            // The list of volumes is replaced before the wizard leaves its first page, so that it
            // sees a fixed disc and a removable card whatever the machine has. The card's root is
            // the very folder that is then chosen for the search.
            static_cast<TFindMapsDlg&>(wizard).ListVolumes = [card] {
                return std::vector<TVolume>{
                    {.Root = "/", .Label = "disc"},
                    {.Root = card, .Label = "CARD", .Removable = true, .Kind = TVolumeKind::Removable}};
            };
            Press(wizard, "NextButton");
            Press(wizard, "NextButton");
            Child<QCheckBox>(wizard, "DiscVolumes").setChecked(false);
            Child<QCheckBox>(wizard, "CopyMaps").setChecked(true);
            Child<QLineEdit>(wizard, "CopyFolder").setText(copyFolder);
            Child<QCheckBox>(wizard, "UseFolders").click();
            Press(wizard, "NextButton");
            Press(wizard, "StartSearch");
            auto& panels = Child<QStackedWidget>(wizard, "SearchPanels");
            EXPECT_TRUE(WaitUntil([&] { return panels.currentIndex() == 2; }));
            Press(wizard, "NextButton");
            Press(wizard, "FinishButton");
            EXPECT_TRUE(WaitUntil([&] { return !wizard.isVisible(); }));
        });
        User.Accept("DirSelectDlg", [card](QDialog& dialog) { Child<QLineEdit>(dialog, "FolderEdit").setText(card); });
    }
};

// A map copied from a card never writes over a file of that name in the copy folder: asked once, the user has it
// copied under a new name with its calibration, and the library holds both; or leaves it out.
TEST_F(CardInstall, MapsCopiedFromACardAskBeforeTheyWriteOverFilesOfTheCopyFolder) {
    const QString card = HomePath("card/");
    const QString copy = HomePath("copy/");
    PutCalibratedPicture(card + "Topo/chart.png", Qt::red);
    PutCalibratedPicture(copy + "Topo/chart.png", Qt::blue);
    const QByteArray ownPicture = ReadWholeFile(copy + "Topo/chart.png");
    const QByteArray ownCalibration = "pr=Mercator\n";
    // This replaces the calibration that PutCalibratedPicture has just written. Being shorter than
    // the card's, it would show at once if the copy had written over it, even where the picture
    // was spared.
    SaveFile(copy + "Topo/chart.jpr", ownCalibration);
    auto& library = App().Get<TMapLibrary>();

    InstallFromCard(card, copy);
    User.Handle("MessageBox", [&](QDialog& question) {
        auto& box = static_cast<QMessageBox&>(question);
        EXPECT_TRUE(box.text().contains(QDir::toNativeSeparators(copy + "Topo/chart.png"))) << box.text().toStdString();
        EXPECT_EQ(ReadWholeFile(copy + "Topo/chart.png"), ownPicture) << "nothing is copied before the answer";
        // Save stands for copying under a new name. Since chart.png is taken, the new name is
        // "chart (2).png", and the calibration must follow as "chart (2).jpr", or the copied
        // picture would have no position.
        box.button(QMessageBox::Save)->click();
    });
    Run("InstallMapsAndData");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(ReadWholeFile(copy + "Topo/chart.png"), ownPicture);
    EXPECT_EQ(ReadWholeFile(copy + "Topo/chart.jpr"), ownCalibration);
    EXPECT_EQ(ReadWholeFile(copy + "Topo/chart (2).png"), ReadWholeFile(card + "Topo/chart.png"));
    EXPECT_EQ(ReadWholeFile(copy + "Topo/chart (2).jpr"), ReadWholeFile(card + "Topo/chart.jpr"));
    const auto installed = [&] {
        QStringList files;
        for (const TCvnMapInfo* map :
             library.ListMaps([&](const TCvnMapInfo& m) { return m.FileName.startsWith(copy); }))
            files << map->FileName;
        return files;
    };
    // The whole list is compared, so exactly one map of the copy folder is installed, the renamed
    // one. The chart that was there before is left on the disk without being added to the library.
    EXPECT_EQ(installed(), QStringList(copy + "Topo/chart (2).png"));

    // Leave Out copies nothing more and installs nothing more.
    PutCalibratedPicture(card + "Topo/chart.png", Qt::green);
    InstallFromCard(card, copy);
    User.Handle("MessageBox",
                [&](QDialog& question) { static_cast<QMessageBox&>(question).button(QMessageBox::Cancel)->click(); });
    Run("InstallMapsAndData");
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(ReadWholeFile(copy + "Topo/chart.png"), ownPicture);
    EXPECT_FALSE(QFile::exists(copy + "Topo/chart (3).png"));
    EXPECT_EQ(installed(), QStringList(copy + "Topo/chart (2).png"));
}

TEST_F(Journey, SwedishMapsAreOfferedOnlyWhereTheProgramCanReadThem) {
    if (!TComponentLibrary::IsAvailable(CVN_RIK_PLUGIN)) GTEST_SKIP() << "the plug-in was not built";
    const QString swedish = "Swedish Land Maps (RIK)";
    // The readable round has to come first, because the second spoils the plug-in for the program
    // by putting an unreadable file of its name in an added folder.
    for (const bool readable : {true, false}) {
        if (!readable) {
            // A plug-in that does not load is one that the program does not have.
            AddComponentFolder(HomePath("unreadable/"));
            WriteHomeFile("unreadable/libcvn_rik_reader.so", "not a library");
        }
        QStringList offered;
        User.Reject("FindMapsDlg", [&](QDialog& wizard) {
            offered = OfferedLandKinds(wizard);
            Screenshot(wizard, readable ? "install_land_kinds" : "install_land_kinds_without_rik");
        });
        Run("InstallMapsAndData");
        EXPECT_TRUE(User.Finished());
        EXPECT_EQ(offered.contains(swedish), readable) << offered.join(", ").toStdString();
        EXPECT_TRUE(offered.contains("Garmin IMG")) << "the other land kinds stay";
    }
    // Nothing here takes the added folder back, so at least the file is removed, lest a later
    // search for the plug-in should meet it.
    QFile::remove(HomePath("unreadable/libcvn_rik_reader.so"));
}

TEST_F(Journey, ADataPackInstallsOnceAndKeepsItsMembersInside) {
    REQUIRE_SAMPLES();
    TZipWriter zip;
    zip.Add("Manifest.CDM", R"x(<?xml version="1.0" encoding="ISO-8859-1"?>
<CORVANEMANIFEST>
  <ITEM ID="lanai" VERSION="1" NAME="Lanai Charts (2024)" TYPE="Maps" SOURCE="charts" LIBFOLDER="Lanai"
        DESTINATION="[MyDocuments]\Corvane\Packs\Lanai" COPY="Ask">
    <DESCRIPTION>Manele Bay&lt;BR&gt;NOAA chart 19347</DESCRIPTION>
    <LICENSE>Not for navigation.</LICENSE>
  </ITEM>
</CORVANEMANIFEST>)x");
    zip.AddFile("charts/19347_2.KAP", SamplePath("bsb/19347_2.KAP"));
    // This name climbs two folders up from wherever the pack is unpacked. The user is to be told
    // that it would leave its folder, and the searches after the run look for it in the home
    // folder and in the temporary one.
    zip.Add("../../escaped.txt", "outside");
    const QString pack = HomePath("Downloads/lanai.dpz");
    QDir().mkpath(FolderOf(pack));
    zip.Save(pack);

    // The start of both runs is the same up to the warning, so it is scripted here and called once
    // before each Run; what follows it differs.
    const auto pick = [&] {
        User.Handle("FindDataPackDlg", [](QDialog& dialog) {
            EXPECT_FALSE(Child<QLabel>(dialog, "LogoImage").pixmap().isNull());
            Screenshot(dialog, "datapack_find");
            Press(dialog, "BrowseButton");
        });
        User.File(pack);
        User.Message("would leave its folder");
    };
    pick();
    // The folder chosen with Browse is where the files go.
    const QString chosen = HomePath("Charts of mine");
    QDir().mkpath(chosen);
    User.Accept("BonusDiskForm", [](QDialog& form) {
        EXPECT_FALSE(Child<QCheckBox>(form, "CopyFiles").isEnabled()) << "an unpacked pack is always copied";
        Screenshot(form, "datapack_items");
        Press(form, "BrowseDestination");
    });
    User.Accept("DirSelectDlg", [&](QDialog& dialog) { Child<QLineEdit>(dialog, "FolderEdit").setText(chosen); });
    User.Message("replaces files of the same names", QMessageBox::Yes);
    // It closes by itself once the files are there.
    User.Handle("CopyDirDialog", [](QDialog& copy) { Screenshot(copy, "datapack_copy"); });
    User.Message("successfully copied");
    Run("InstallDataPack");
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(FindFiles(HomePath(), "escaped.txt", Search::Recursive).isEmpty());
    EXPECT_TRUE(FindFiles(QDir::tempPath(), "escaped.txt", Search::Flat).isEmpty());

    auto& library = App().Get<TMapLibrary>();
    // The name of the chart comes from the library, found by its file name, so the test need not
    // know what title the chart gives itself. The path then shows that it lies in the folder
    // "Lanai" that the manifest's LIBFOLDER names.
    const TCvnMapInfo* chart = library.FindMapByPath("\\Lanai\\" + library.FindMapByFileName("19347_2.KAP")->Name);
    ASSERT_NE(chart, nullptr);
    // The manifest proposes another DESTINATION, so this path shows that the folder chosen with
    // Browse took its place.
    EXPECT_EQ(chart->FileName, chosen + "/19347_2.KAP");
    App().Get<TMapOpener>().OpenLibraryMap(*chart);
    Settle();
    EXPECT_TRUE(App().Get<TCvnMap>().HasMap());
    Screenshot(Window(), "datapack_opened");

    pick();
    // No form with the pack's items is scripted this time: the second run has to stop at this
    // message, before anything is offered or copied.
    User.Message("already been installed");
    Run("InstallDataPack");
    EXPECT_TRUE(User.Finished());
}

}  // namespace

// A pack whose charts could not all be added is not told as installed, nor recorded so: it is offered again.
TEST_F(Journey, ADataPackWhoseCellsCouldNotAllBeAddedIsOfferedAgain) {
    REQUIRE_SAMPLES();
    TZipWriter zip;
    zip.Add("Manifest.CDM", R"x(<?xml version="1.0" encoding="ISO-8859-1"?>
<CORVANEMANIFEST>
  <ITEM ID="tacoma" VERSION="1" NAME="Tacoma Cells" TYPE="Maps" SOURCE="enc" LIBFOLDER="Tacoma"
        DESTINATION="[MyDocuments]\Corvane\Packs\Tacoma" COPY="Ask">
    <DESCRIPTION>Commencement Bay</DESCRIPTION>
  </ITEM>
</CORVANEMANIFEST>)x");
    const QString sample = SamplePath("s57/tacoma/US5WA22M/US5WA22M.000");
    zip.AddFile("enc/US5WA22M.000", sample);
    // The same cell cut after 3000 bytes stands for a damaged one, so the pack holds one cell that
    // can be added and one that cannot.
    zip.Add("enc/US5WA2CT.000", ReadWholeFile(sample).first(3000));
    const QString pack = HomePath("Downloads/tacoma.dpz");
    QDir().mkpath(FolderOf(pack));
    zip.Save(pack);
    // The two calls script the same dialogs, but for the question about the collection that the
    // first run left in the library. That the item is checked in the second run as well shows that
    // the first was not recorded as done.
    const auto install = [&](bool again) {
        User.Handle("FindDataPackDlg", [](QDialog& dialog) { Press(dialog, "BrowseButton"); });
        User.File(pack);
        User.Accept("BonusDiskForm", [](QDialog& form) {
            auto& items = Child<QListWidget>(form, "ItemList");
            ASSERT_EQ(items.count(), 1);
            EXPECT_EQ(items.item(0)->checkState(), Qt::Checked) << "not installed yet";
        });
        User.Handle("CopyDirDialog", [](QDialog&) {});
        User.Message("The following errors occurred while importing charts:");
        // The good cell's collection is in the library from the first time.
        if (again) User.Message("Replace existing map named: Tacoma Cells", QMessageBox::Yes);
        // The last box must be the one that tells of errors, naming the damaged cell; a message
        // that the pack was copied successfully would fail here.
        User.Handle("MessageBox", [](QDialog& box) {
            const QString text = static_cast<QMessageBox&>(box).text();
            EXPECT_TRUE(text.startsWith("Errors have occurred in installing Bonus Software.")) << text.toStdString();
            EXPECT_TRUE(text.contains("US5WA2CT.000")) << text.toStdString();
            static_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
        });
        Run("InstallDataPack");
        EXPECT_TRUE(User.Finished());
    };
    install(false);
    install(true);
}

TEST_F(Journey, TheDataPackChooserListsOnlyArchivesWithAManifestAtTheirRootAndAllFilesEverything) {
    TZipWriter pack;
    pack.Add("Manifest.CDM", "<CORVANEMANIFEST/>");
    pack.Save(HomePath("Packs/lanai.dpz"));
    TZipWriter deep;
    // This manifest lies one folder down, so the archive is no data pack although it holds a file
    // of the right name. The next file has an archive's extension but not its content.
    deep.Add("charts/Manifest.CDM", "<CORVANEMANIFEST/>");
    deep.Save(HomePath("Packs/deep.zip"));
    WriteHomeFile("Packs/photos.zip", "not an archive");
    WriteHomeFile("Packs/notes.txt", "notes");
    QStringList listed;
    QStringList listedAll;
    User.Handle("FindDataPackDlg", [](QDialog& dialog) {
        Press(dialog, "BrowseButton");
        // The file dialog is opened and answered within the press above, so both lists are filled
        // by the time this closes the chooser.
        dialog.reject();
    });
    User.Handle("FileDialog", [&](QDialog& dialog) {
        // The function called here takes the folder as well; it is not the member of the same name
        // in Install, which a test of Journey does not have.
        listed = ListedFiles(dialog, HomePath("Packs"));
        auto& filter = Child<QComboBox>(dialog, "fileTypeCombo");
        ASSERT_EQ(filter.count(), 2);
        filter.setFocus();
        // The arrow key moves the box to its second filter as a user would, which also emits the
        // activated signal; setting the index in code would not.
        QTest::keyClick(&filter, Qt::Key_Down);
        listedAll = ListedFiles(dialog, HomePath("Packs"));
        dialog.reject();
    });
    Run("InstallDataPack");
    EXPECT_EQ(listed, QStringList{"lanai.dpz"});
    EXPECT_EQ(listedAll, (QStringList{"deep.zip", "lanai.dpz", "notes.txt", "photos.zip"}));
}

TEST_F(Journey, ADataPackThatWouldWriteGigabytesAsksFirstAndNoLeavesTheDiskAsItWas) {
    const QString pack =
        WriteHomeFile("Downloads/claiming.dpz", ArchiveClaiming({{"Manifest.CDM", 100}, {"maps/huge.bil", 2u << 30}}));
    User.Handle("FindDataPackDlg", [](QDialog& dialog) { Press(dialog, "BrowseButton"); });
    User.File(pack);
    User.Message("claiming.dpz\" unpacks to 2048.0 MB from 0.2 KB. Write all of it into", QMessageBox::No);
    Run("InstallDataPack");
    EXPECT_TRUE(User.Finished());
    // After No, the temporary folder must hold nothing, not even a folder made ready for the
    // unpacking.
    EXPECT_TRUE(QDir(GetTempFolder()).isEmpty());
}

TEST_F(Journey, DownloadInternetMapsAsksForItsPageOnceAndThenOpensIt) {
    // A text browser has a slot of the right kind to stand in for the browser.
    QTextBrowser browser;
    QList<QUrl> opened;
    QObject::connect(&browser, &QTextBrowser::anchorClicked, [&](const QUrl& link) { opened << link; });
    QDesktopServices::setUrlHandler("https", &browser, "anchorClicked");
    User.Accept("EditStringDlg",
                [](QDialog& dialog) { Child<QLineEdit>(dialog, "TextEdit").setText("https://maps.example/free"); });
    // One answer is scripted for two runs, so the second has to open the page without asking
    // again; the list of opened links then holds the address twice.
    Run("DownloadInternetMaps");
    Run("DownloadInternetMaps");
    // The handler is registered for the whole process and points to a browser that lives in this
    // test alone, so it is taken back before the browser goes out of scope.
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://maps.example/free"), QUrl("https://maps.example/free")}));
    EXPECT_TRUE(User.Finished());
}
