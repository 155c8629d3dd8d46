/*
 * Runs the chart-planning edition against a temporary home folder, from chart folders and index
 * files to the chooser dialog and the requests it makes to open a map. The fixture writes lists,
 * charts and settings first, then builds the profile and indexes the folders once. Services of the
 * surrounding program are replaced by lambdas that count chart reads or record what was asked for,
 * so the tests judge effects without real charts. Dialogs are answered by a script that must be
 * queued before the call that shows them. Further tests cover the reset of card charts, place
 * files, the installation hook and the order of the marine charts.
 */
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <map>

#include "core/ui/progress_form.h"
#include "editions/chart_index_file.h"
#include "editions/edition_services.h"
#include "editions/pelworth_profile.h"
#include "editions/ui/lake_search.h"
#include "editions/ui/pelworth_chooser.h"
#include "maplibrary/map_library.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

namespace {

// Each value below this key names a group of charts and holds the folder they lie in.
constexpr const char* FoldersKey = R"(SOFTWARE\Corvane\SELVARIN-PW2\Selvarin\Folders)";

/// The chart-planning edition with a lake list, chart folders, and a chart reader that names each chart after its
/// file.
class Pelworth : public testing::Test {
protected:
    // The order matters: files, folder settings and the record reader have to be in place before
    // RefreshChartIndex runs, since that call looks through the folders and reads each new chart.
    void SetUp() override {
        // Gone Lake names gone.dat, for which no chart is written below, so it stands for a listed
        // lake whose chart is not installed.
        WriteHomeFile("data/PELWORTHLIST.csv",
                      "Name,State,County,Latitude,Longitude,Chart,a,b,c,d,HD\n"
                      "Gull Lake,MN,Cass,46\u00b030.000'N,94\u00b020.000'W,gull.dat,a,b,c,d,HD\n"
                      "Gone Lake,MN,Cass,46\u00b010.000'N,94\u00b020.000'W,gone.dat,a,b,c,d\n");
        WriteHomeFile("cards/base/WORLD.SV2", "chart");
        WriteHomeFile("cards/lakes/GULL.SV2", "chart");
        // The extension differs from the other charts on purpose: SV3 files have to be indexed as
        // well.
        WriteHomeFile("cards/orvel/HARBOUR.SV3", "chart");
        const Settings folders(FoldersKey, SettingsScope::Machine);
        folders.WriteString("Default", HomePath("cards/base"));
        folders.WriteString("Northern U.S. Lakes", HomePath("cards/lakes"));
        folders.WriteString("Orvel", HomePath("cards/orvel"));
        EditionServices().ReadChartCardRecord = [this](const QString& path) -> std::optional<TCvnMapInfo> {
            // The count shows whether a chart was really read or came from an index file.
            ++readCount_;
            TCvnMapInfo record;
            // The lower-case name lets a test tell the name in the record from the name of the
            // file, as with "harbour" for HARBOUR.SV3.
            record.Name = BaseNameOf(path).toLower();
            record.IsVectorMap = true;
            return record;
        };
        profile_.emplace(HomePath("data"));
        // Nothing is opened; requests pile up in order, so a test can look at the file, position
        // and mark of each.
        profile_->OpenMapHandler = [this](const TOpenMapRequest& request) { opened_.push_back(request); };
        profile_->RefreshChartIndex();
    }
    // The services are shared by the whole process and hold lambdas that capture this fixture.
    // Without the reset the next test could call into a destroyed object.
    void TearDown() override { EditionServices() = {}; }

    // Optional, because the profile can only be built once SetUp has written its data folder.
    std::optional<TAppProfileSelvarinPW2> profile_;
    std::vector<TOpenMapRequest> opened_;
    int readCount_ = 0;
    // Holds the queued answers to dialogs and message boxes; tests check Finished() to see that
    // the expected ones really appeared.
    TDialogScript user_;
};

}  // namespace

TEST_F(Pelworth, NewChartsAreIndexedUnderAProgressWindow) {
    // Notes each progress window that shows.
    struct TShown : QObject {
        int Count = 0;
        QString Told;
        // Sees the events of every object in the application, as it is installed on qApp. It
        // returns false so that each event still reaches its target.
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show && qobject_cast<TProgressForm*>(watched)) ++Count;
            const auto* label = qobject_cast<QLabel*>(watched);
            // Keeps the last text that was not empty, so clearing the label at the end does not
            // wipe the name of the chart.
            if (label && label->objectName() == "InfoLabel" && !label->text().isEmpty()) Told = label->text();
            return false;
        }
    } shown;
    // SetUp has already indexed the three charts by now, so that run is not counted.
    qApp->installEventFilter(&shown);
    profile_->RefreshChartIndex();
    EXPECT_EQ(shown.Count, 0) << "nothing new to read";
    WriteHomeFile("cards/lakes/PIKE.SV2", "chart");
    profile_->RefreshChartIndex();
    qApp->removeEventFilter(&shown);
    EXPECT_EQ(shown.Count, 1);
    EXPECT_EQ(shown.Told, QString::fromUtf8("Indexing Selvarin\u00ae Chart: PIKE.SV2"));
    // Three reads in SetUp and one for PIKE.SV2; a higher count would mean that known charts were
    // read again.
    EXPECT_EQ(readCount_, 4);
}

TEST_F(Pelworth, TheChartFoldersAreIndexedOnceAndLakesWithoutAChartAreDropped) {
    // One read each for WORLD, GULL and HARBOUR.
    EXPECT_EQ(readCount_, 3);
    ASSERT_EQ(profile_->Charts(TAppProfileSelvarinPW2::DefaultCharts).size(), 1u);
    EXPECT_EQ(profile_->Charts(TAppProfileSelvarinPW2::OrvelCharts).at(0).Name, "harbour");
    // The list names two lakes, and only the one whose chart lies in a folder is kept.
    ASSERT_EQ(profile_->Lakes().size(), 1u);
    EXPECT_EQ(profile_->Lakes()[0].ChartFile, "GULL.SV2");
    EXPECT_TRUE(profile_->Lakes()[0].HighDefinition);

    // The next start reads the index files and indexes nothing again; a chart whose file went is dropped.
    QFile::remove(HomePath("cards/orvel/HARBOUR.SV3"));
    profile_->RefreshChartIndex();
    EXPECT_EQ(readCount_, 3);
    EXPECT_TRUE(profile_->Charts(TAppProfileSelvarinPW2::OrvelCharts).empty());
    // The vanished chart must also be gone from the index on disk, not just from the profile's
    // memory.
    EXPECT_TRUE(ReadChartIndex(TAppProfileSelvarinPW2::IndexFilePath(TAppProfileSelvarinPW2::OrvelCharts)).empty());
}

TEST_F(Pelworth, AnIndexThatCannotBeReadIsNotReplaced) {
    const QString path = TAppProfileSelvarinPW2::IndexFilePath(TAppProfileSelvarinPW2::OrvelCharts);
    // Larger than any index that is read: the read refuses it.
    constexpr qint64 TooLarge = (qint64{1} << 30) + 1;
    QFile file(path);
    // Resizing sets the length, 1,073,741,825 bytes, without the test having to write that much
    // data.
    ASSERT_TRUE(file.resize(TooLarge));
    // The refresh reports the unreadable index in a message box, so the answer has to be queued
    // before it runs.
    user_.Message("", QMessageBox::Ok);
    profile_->RefreshChartIndex();
    EXPECT_TRUE(user_.Finished());
    // An unchanged size shows that the refresh did not write a fresh index over a file it could
    // not read.
    EXPECT_EQ(QFileInfo(path).size(), TooLarge);
    // One refused index must not keep the other groups from loading.
    EXPECT_EQ(profile_->Charts(TAppProfileSelvarinPW2::DefaultCharts).size(), 1u);
}

TEST_F(Pelworth, TheBaseChartOpensAtTheMiddleOfTheLakesAndALakeAtItsPosition) {
    // The dialog blocks its caller, so what the user does in it is queued first and runs once it
    // shows.
    user_.Accept("SelvarinPelworthLakesDialog", [](QDialog& dialog) {
        auto& orvel = Child<QTreeWidget>(dialog, "OrvelListView");
        // The marine list holds HARBOUR and, in addition, the base chart from the default folder.
        ASSERT_EQ(orvel.topLevelItemCount(), 2);
        QTreeWidgetItem* world = orvel.findItems("WORLD", Qt::MatchExactly).value(0);
        ASSERT_TRUE(world);
        EXPECT_EQ(world->text(1), "World Base Map");
        orvel.setCurrentItem(world);
        // The tab is set as well as the row, because the chooser has a list on each tab and the
        // marine charts are on tab 0.
        Child<QTabWidget>(dialog, "PageControl").setCurrentIndex(0);
    });
    EXPECT_TRUE(profile_->OpenEditionMapAt({46, -94}, 0));
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_TRUE(opened_[0].FileName.endsWith("WORLD.SV2"));
    EXPECT_FALSE(opened_[0].MarkPosition);
    // The base chart opens at a fixed point, not at the 46, -94 that was asked for, and that point
    // is not marked.
    EXPECT_EQ(opened_[0].Position, (TLatLong{39, -96}));

    // The lake tab, as the map library's search for a map at a point opens it.
    user_.Accept("SelvarinPelworthLakesDialog", [](QDialog& dialog) {
        EXPECT_EQ(Child<QTabWidget>(dialog, "PageControl").currentIndex(), 1);
        Screenshot(dialog, "pelworth_chooser_lakes");
        auto& chooser = static_cast<TSelvarinPelworthLakesDialog&>(dialog);
        // Gone Lake has no chart, so Gull Lake is the only row left to pick.
        ASSERT_EQ(chooser.Rows().ShownCount(), 1);
        dialog.findChild<TLakeSearchPanel*>()->SelectShownRow(0);
    });
    EXPECT_TRUE(profile_->FindMapAt({46, -94}).Handled);
    ASSERT_EQ(opened_.size(), 2u);
    EXPECT_TRUE(opened_[1].FileName.endsWith("GULL.SV2"));
    EXPECT_TRUE(opened_[1].MarkPosition);
    ASSERT_TRUE(opened_[1].Position);
    // 46 degrees 30 minutes is 46.5: the position is the lake's own, not the searched point at 46.
    EXPECT_NEAR(opened_[1].Position->Latitude, 46.5, 1e-9);
    EXPECT_TRUE(user_.Finished());
}

TEST_F(Pelworth, TheStartReopensTheLastChoiceWithoutAskingElseOffersTheChooserOverTheBaseChart) {
    user_.Reject("SelvarinPelworthLakesDialog");
    // With no last choice stored the chooser comes up; refusing it opens the base chart, yet the
    // result is still false.
    EXPECT_FALSE(profile_->OpenStartMap({46, -94}));
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_TRUE(opened_[0].FileName.endsWith("WORLD.SV2"));

    // A choice is stored as name, full state name and county with tabs between them, so
    // "Minnesota" has to be written out although the list says MN.
    AppSettings("Map").WriteString("Last Map", "Gull Lake\tMinnesota\tCass");
    // No answer is queued for this call, as the stored choice has to open without the chooser.
    EXPECT_FALSE(profile_->OpenStartMap({46, -94}));
    ASSERT_EQ(opened_.size(), 2u);
    EXPECT_TRUE(opened_[1].FileName.endsWith("GULL.SV2"));

    // Compared exactly: a change of case is not the same chart, and the chooser is shown.
    AppSettings("Map").WriteString("Last Map", "gull lake\tMinnesota\tCass");
    user_.Reject("SelvarinPelworthLakesDialog");
    profile_->OpenStartMap({46, -94});
    // The third request is the base chart, opened after the chooser was refused.
    EXPECT_EQ(opened_.size(), 3u);
    EXPECT_TRUE(user_.Finished());
    // The fallback to the base chart forgets the last choice.
    EXPECT_EQ(AppSettings("Map").ReadString("Last Map", "x"), "");
}

TEST_F(Pelworth, AResetForgetsEveryChartTakenInFromACardWithItsCopy) {
    TMapLibrary library;
    EditionServices().Library = &library;
    const QString card = QString(32, 'a');
    // The cached chart lies below this directory in a folder named after its card, while the lake
    // chart lies elsewhere; the reset must tell the two apart.
    AppSettings("Selvarin").WriteString("Directory", HomePath("charts/"));
    const QString cached = WriteHomeFile("charts/Corvane/Maps/Selvarin/" + card + "/NQ001.SV2", "chart");
    const QString lake = WriteHomeFile("lakes/GULL.SV2", "chart");
    // Naming the folder as one of lake charts is what keeps GULL.SV2 off the card list, though the
    // library holds both files.
    Settings(FoldersKey, SettingsScope::Machine).WriteString("Southern U.S. Lakes", HomePath("lakes"));
    for (const QString& file : {cached, lake}) {
        TCvnMapInfo chart;
        chart.Name = BaseNameOf(file);
        chart.FileName = file;
        library.AddMapToFolder({}, chart);
    }
    bool closed = false;
    EditionServices().CloseChartCardChart = [&] { closed = true; };

    TSelvarinPelworthLakesDialog chooser(nullptr, {});
    chooser.BuildPlugAndPlayList();
    auto& flash = Child<QTreeWidget>(chooser, "FlashListView");
    // The lake charts have a tab of their own.
    ASSERT_EQ(flash.topLevelItemCount(), 1);
    EXPECT_EQ(flash.topLevelItem(0)->text(0), "NQ001");

    // The reset has to close an open chart, take the card's charts out of the list and the
    // library, and delete their folder.
    chooser.ReindexCharts(true);
    EXPECT_TRUE(closed);
    EXPECT_EQ(flash.topLevelItemCount(), 0);
    EXPECT_FALSE(library.FindMapByFilePath(cached));
    EXPECT_FALSE(QDir(HomePath("charts/Corvane/Maps/Selvarin/" + card)).exists());
    // A lake chart comes from an installed folder and not from a card, so its library entry
    // outlives the reset.
    EXPECT_TRUE(library.FindMapByFilePath(lake));
}

TEST_F(Pelworth, PlaceFilesOfTheInstallationAreAddedOnce) {
    const QString older = WriteHomeFile("older/PlacesUSA.cpi", "x");
    const QString newer = WriteHomeFile("newer/placesusa.CPI", "x");
    const QString gone = HomePath("gone/PlacesUSA.cpi");
    // Each case gives the values the two installations store and the list expected when the user
    // already has one place file.
    const struct {
        QString Older;
        QString Newer;
        QStringList Expected;
    } cases[] = {
        // The two installations bring the same places: once, from the first whose file is there.
        {older, newer, {"/home/user/Mine.cpi", older}},
        {gone, newer, {"/home/user/Mine.cpi", newer}},
        {older, older.toUpper(), {"/home/user/Mine.cpi", older}},
        {HomePath("other/Lakes.cpi"), newer, {"/home/user/Mine.cpi", HomePath("other/Lakes.cpi"), newer}},
        {"/home/user/mine.CPI", "", {"/home/user/Mine.cpi"}},
    };
    // Files count as the same by name without regard to case. Existence matters only between two
    // of one name: gone/PlacesUSA.cpi gives way to the newer copy, while other/Lakes.cpi, which is
    // not there either, is still added. An empty value adds nothing.
    for (const auto& places : cases) {
        SCOPED_TRACE(places.Older.toStdString() + " " + places.Newer.toStdString());
        Settings(R"(SOFTWARE\Corvane\Selvarin Pelworth 2\Installation)", SettingsScope::Machine)
            .WriteString("PlacesUSA", places.Older);
        Settings(R"(SOFTWARE\Corvane\SELVARIN-PW2\Installation)", SettingsScope::Machine)
            .WriteString("PlacesUSA", places.Newer);
        // The list starts anew each round, so no case sees what an earlier one added.
        QStringList files{"/home/user/Mine.cpi"};
        profile_->AddPlaceFiles(files);
        EXPECT_EQ(files, places.Expected);
    }
}

TEST_F(Pelworth, TheInstallationHookTakesInWhatTheInstallerNamedOnce) {
    WriteHomeFile("install/Lakes.cpi", "x");
    WriteHomeFile("install/Depths.cel", "x");
    WriteHomeFile("install/readme.txt", "x");
    const QString vector = WriteHomeFile("streets.gmf", "x");
    const Settings installation = AppSettings("Installation");
    // A value may name a folder or a single file. From this folder the place and elevation files
    // are taken and readme.txt is passed over.
    installation.WriteString("Folder", HomePath("install"));
    installation.WriteString("Streets", vector);
    // A value whose file does not exist has to be skipped without a call to a handler.
    installation.WriteString("Gone", HomePath("missing.cel"));
    Settings(R"(SOFTWARE\Corvane\Selvarin Pelworth 2\Installation)", SettingsScope::Machine)
        .WriteString("Shared", HomePath("install/Lakes.cpi"));
    QStringList taken;
    // The handlers only note their kind and the file name, which shows that the extension picked
    // the right one: cpi, cel or gmf.
    EditionServices().OpenPlaceFile = [&](const QString& path) { taken << "places " + FileNameOf(path); };
    EditionServices().AddElevationFile = [&](const QString& path) { taken << "heights " + FileNameOf(path); };
    EditionServices().ImportGmfFile = [&](const QString& path) { taken << "map " + FileNameOf(path); };

    profile_->RunInstallationHook();
    // Sorting keeps the check independent of the order in which settings and folder entries are
    // visited.
    taken.sort();
    // Lakes.cpi appears twice because two values lead to it, the folder and "Shared" under the
    // older key; the hook does not merge them.
    EXPECT_EQ(taken, (QStringList{"heights Depths.cel", "map streets.gmf", "places Lakes.cpi", "places Lakes.cpi"}));
    // The default is true, so false can only come from a value the hook has written. It makes the
    // second run do nothing.
    EXPECT_FALSE(installation.ReadBool("Install", true));
    taken.clear();
    profile_->RunInstallationHook();
    EXPECT_TRUE(taken.isEmpty());
}

TEST_F(Pelworth, TheWorldBaseMapHeadsTheMarineChartsWhichSortWithoutRegardToCaseAndThenByTheOtherColumn) {
    // Maps file names to chart names so that the two columns sort differently: A1 is first by file
    // but last by name.
    const std::map<QString, QString> names{{"A1", "Zulu"}, {"B2", "able"}, {"C3", "Able"}, {"HARBOUR", "harbour"}};
    for (const auto& [file, name] : names) WriteHomeFile("cards/orvel/" + file + ".SV2", "chart");
    // The chart is swapped for one with another extension, which the index does not know yet, so
    // the refresh reads it through the new reader below.
    QFile::remove(HomePath("cards/orvel/HARBOUR.SV3"));
    WriteHomeFile("cards/orvel/HARBOUR.SV2", "chart");
    EditionServices().ReadChartCardRecord = [&](const QString& path) -> std::optional<TCvnMapInfo> {
        TCvnMapInfo record;
        // WORLD is not in the map and takes its file name as chart name.
        record.Name = names.contains(BaseNameOf(path)) ? names.at(BaseNameOf(path)) : BaseNameOf(path);
        record.IsVectorMap = true;
        return record;
    };
    profile_->RefreshChartIndex();

    // Reads one column from top to bottom, which gives the order on screen as a list that can be
    // compared.
    const auto rows = [](QTreeWidget& list, int column) {
        QStringList texts;
        for (int row = 0; row < list.topLevelItemCount(); ++row) texts << list.topLevelItem(row)->text(column);
        return texts;
    };
    user_.Reject("SelvarinPelworthLakesDialog", [&](QDialog& dialog) {
        auto& orvel = Child<QTreeWidget>(dialog, "OrvelListView");
        Child<QTabWidget>(dialog, "PageControl").setCurrentIndex(0);
        // By chart name at first: "able" and "Able" are one name, and their files decide.
        EXPECT_EQ(rows(orvel, 0), (QStringList{"WORLD", "B2", "C3", "HARBOUR", "A1"}));
        Screenshot(dialog, "pelworth_chooser_orvel");
        // Descending order turns the tie-break round too: "Able" and "able" now come as C3, B2.
        // The base map stays on top whatever the direction.
        orvel.header()->setSortIndicator(1, Qt::DescendingOrder);
        EXPECT_EQ(rows(orvel, 0), (QStringList{"WORLD", "A1", "HARBOUR", "C3", "B2"}));
        orvel.header()->setSortIndicator(0, Qt::AscendingOrder);
        EXPECT_EQ(rows(orvel, 0), (QStringList{"WORLD", "A1", "B2", "C3", "HARBOUR"}));
        // The chart record says "WORLD", but the chooser shows its own title for the base map.
        EXPECT_EQ(orvel.topLevelItem(0)->text(1), "World Base Map");
    });
    profile_->OpenEditionMapAt({46, -94}, 0);
    EXPECT_TRUE(user_.Finished());
}

TEST_F(Pelworth, TheSearchFieldOffersWhereToSearchAndAHighDefinitionLakeHasNoteForItsTip) {
    user_.Reject("SelvarinPelworthLakesDialog", [](QDialog& dialog) {
        auto& chooser = static_cast<TSelvarinPelworthLakesDialog&>(dialog);
        // Gull Lake is of high definition, and has no note.
        ASSERT_EQ(chooser.Rows().ShownCount(), 1);
        EXPECT_EQ(chooser.Rows().data(chooser.Rows().index(0, 0), Qt::ToolTipRole).toString(), "");

        auto& field = Child<QLineEdit>(dialog, "NameEdit");
        QMenu* shown = nullptr;
        // The timer is started before the menu is asked for, because a menu that blocks would keep
        // any later line from running. It fires inside the menu's event loop, notes the popup and
        // closes it.
        QTimer::singleShot(0, [&] {
            shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (shown) shown->close();
        });
        // Emitting the signal stands in for a right click on the field.
        emit field.customContextMenuRequested({5, 5});
        // Gives the timer time to fire if the menu did not block, and keeps the captured local
        // alive until then.
        QTest::qWait(50);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->objectName(), "SearchModeMenu");
    });
    profile_->OpenEditionMapAt({46, -94}, 1);
    EXPECT_TRUE(user_.Finished());
}
