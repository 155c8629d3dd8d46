/*
 * Checks how the command line picks an edition and what that changes: product data, settings root,
 * splash, features, help file, menus and wording. Most tests install a profile with
 * SetAppProfile(CreateAppProfile(...)) and then ask global functions such as Translate or
 * AppSettings, which follow the installed profile. The tests that set a profile end by clearing
 * it, and those that change the language go back to English, because both outlast a test. The menu
 * and dashboard tests build the lake profile directly and give it widgets made on the spot.
 */
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>

#include "core/profile/program_folders.h"
#include "core/translate.h"
#include "core/ui/message_box.h"
#include "editions/brindmap_profile.h"
#include "editions/editions.h"
#include "editions/pelworth_profile.h"
#include "editions/uk_profile.h"
#include "maplibrary/library_file.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/test_support.h"

namespace {

// One command line and what it must lead to. Arguments is laid out like argv, with the executable
// first and any switches after it.
struct TEditionCase {
    QStringList Arguments;
    const char* ProductId;
    const char* Title;
    const char* RegistryRoot;
    const char* Splash;
};

}  // namespace

TEST(Editions, TheFirstKnownSwitchElseTheExecutablesNameChoosesTheEdition) {
    // The rows cover the order of choice. With /AppUK before /AppBrindmap the first wins, and
    // /Unknown is passed over for the known switch after it. Without a switch the executable's
    // name decides, whatever its folder, case or .EXE ending. A switch beats the name, so Brindmap
    // with /AppSelvarinPelworth is Pelworth, and /AppCorvane brings a program named Pelworth back
    // to the default edition.
    const TEditionCase cases[] = {
        {{"/opt/corvane/Corvane45", "/appuk"},
         "CORVANE-UK-4",
         "Corvane",
         R"(Software\Corvane\CorvaneUK45)",
         "CVN_UK_SPLASH"},
        {{"Corvane45", "/AppUK", "/AppBrindmap"},
         "CORVANE-UK-4",
         "Corvane",
         R"(Software\Corvane\CorvaneUK45)",
         "CVN_UK_SPLASH"},
        {{"Corvane45", "/Unknown", "/AppBrindmap"},
         "SEL-BRX",
         "Brindmap Explorer",
         R"(Software\Corvane\Selvarin Brindmap Explorer)",
         "CVN_BM_SPLASH"},
        {{"/usr/bin/brindMAP.EXE"},
         "SEL-BRX",
         "Brindmap Explorer",
         R"(Software\Corvane\Selvarin Brindmap Explorer)",
         "CVN_BM_SPLASH"},
        {{"/usr/bin/CorvaneUK"}, "CORVANE-UK-4", "Corvane", R"(Software\Corvane\CorvaneUK45)", "CVN_UK_SPLASH"},
        {{"Plotwise.exe"}, "BRONTAL-PL", "Brontal Plotwise", R"(Software\Brontal\Plotwise)", "BRONTAL_PLOTWISE_SPLASH"},
        {{"Corvane45", "/AppBrontalPlotwise"},
         "BRONTAL-PL",
         "Brontal Plotwise",
         R"(Software\Brontal\Plotwise)",
         "BRONTAL_PLOTWISE_SPLASH"},
        {{"Pelworth"}, "SELVARIN-PW2", "Selvarin Pelworth 2", R"(Software\Corvane\SELVARIN-PW2)", "PELWORTHSPLASH"},
        {{"Brindmap", "/AppSelvarinPelworth"},
         "SELVARIN-PW2",
         "Selvarin Pelworth 2",
         R"(Software\Corvane\SELVARIN-PW2)",
         "PELWORTHSPLASH"},
        {{"Pelworth", "/AppCorvane"}, "CVNMAR-4", "Corvane", R"(Software\Corvane\Corvane45)", "CVN_ENC_SPLASH"},
    };
    for (const TEditionCase& edition : cases) {
        SetAppProfile(CreateAppProfile(edition.Arguments));
        const TAppProfile& profile = GetAppProfile();
        // Added to each check, as otherwise a failure in the loop would not tell which row it
        // belongs to.
        const std::string said = edition.Arguments.join(" ").toStdString();
        EXPECT_EQ(profile.GetProductId(), edition.ProductId) << said;
        EXPECT_EQ(profile.GetApplicationTitle(), edition.Title) << said;
        EXPECT_EQ(profile.RegistryRoot, edition.RegistryRoot) << said;
        // Settings opened without a section must sit at the root of the installed edition, which
        // keeps the editions' settings apart.
        EXPECT_EQ(AppSettings().Key(), edition.RegistryRoot) << said;
        EXPECT_EQ(profile.GetSplashResourceName(), edition.Splash) << said;
        EXPECT_TRUE(HasSplashPicture(profile.GetSplashResourceName())) << said;
        // A drawn picture, not the small stand-in.
        const QImage picture = SplashPixmap(profile.GetSplashResourceName()).toImage();
        EXPECT_EQ(picture.size(), QSize(640, 380)) << said;
        // Two opposite corners must differ, which a picture filled with a single colour would
        // fail.
        EXPECT_NE(picture.pixel(10, 10), picture.pixel(630, 370)) << said;
    }
    SetAppProfile(nullptr);
}

TEST(Editions, EachEditionsFeaturesFollowItsProfile) {
    SetAppProfile(CreateAppProfile({"CorvaneUK"}));
    EXPECT_FALSE(TidelaneMode());
    EXPECT_TRUE(GetAppProfile().HasFeature(Feature::Cx4Import));
    EXPECT_FALSE(GetAppProfile().HasFeature(Feature::BsbCharts));
    EXPECT_FALSE(GetAppProfile().ShowQuenlink);
    EXPECT_TRUE(GetAppProfile().GetServiceKey().isEmpty());
    // The edition replaces the text of this key, while the next key, which it does not know, gives
    // back the text passed in.
    EXPECT_EQ(GetAppProfile().TranslateKey(TText{"F0100080", "&Corvane CX4..."}), "&Corvane UK Digital Maps");
    EXPECT_EQ(GetAppProfile().TranslateKey(TText{"F0100090", "Other"}), "Other");
    // Nothing in the library, so the data pack is offered, and never as a dialog.
    EXPECT_TRUE(GetAppProfile().AskDataPackSource());

    SetAppProfile(CreateAppProfile({"Plotwise"}));
    EXPECT_TRUE(TidelaneMode());
    EXPECT_EQ(GetAppProfile().GetServiceAppId(), 5200);
    EXPECT_FALSE(GetAppProfile().AskDataPackSource());
    // French has no help file of its own, so the English one serves; once there is one, it is taken.
    SetLanguage(LanguageOfCode("FR"));
    // The English name is checked before the French file exists, then the same profile is asked
    // again once it does. The file must therefore be looked for at each call and not remembered
    // from the first.
    EXPECT_EQ(GetAppProfile().GetHelpFileName(), GetHelpFolder() + "EN/Plotwise-EN.CHM");
    const QString french = GetHelpFolder() + "FR/Plotwise-FR.CHM";
    // The French folder need not exist yet, and mkpath also succeeds when it does.
    QDir().mkpath(GetHelpFolder() + "FR");
    SaveFile(french, "help");
    EXPECT_EQ(GetAppProfile().GetHelpFileName(), french);
    SetLanguage(Language::English);

    SetAppProfile(CreateAppProfile({"Brindmap"}));
    const TAppProfile& lakes = GetAppProfile();
    EXPECT_TRUE(TidelaneMode());
    // Joined with "or", so a single feature left on is enough to fail.
    EXPECT_FALSE(lakes.GpsEnabled || lakes.AisEnabled || lakes.GribEnabled || lakes.ShowMapImport);
    EXPECT_FALSE(lakes.HasFeature(Feature::EncMenu));
    EXPECT_EQ(lakes.DefaultUnits, 2);
    EXPECT_FALSE(lakes.LayerInitiallyOn(16));
    EXPECT_TRUE(lakes.LayerInitiallyOn(15));
    // An id and the one 10000 above it count as the same here: 3 matches 10003 but not 10004.
    EXPECT_TRUE(lakes.SameId(2, 3, 2, 10003));
    EXPECT_FALSE(lakes.SameId(2, 3, 2, 10004));

    SetAppProfile(CreateAppProfile({"Pelworth"}));
    EXPECT_TRUE(GetAppProfile().GribEnabled);
    EXPECT_TRUE(GetAppProfile().HideOverlays);
    EXPECT_TRUE(IsSelvarinChartFile(".sv3"));
    EXPECT_FALSE(IsSelvarinChartFile("SV2"));
    SetAppProfile(nullptr);
}

TEST(Editions, ServiceKeysComeFromSettingsWhoseDefaultIsTheEditionsOwn) {
    for (const char* executable : {"Plotwise", "Brindmap", "Pelworth"}) {
        SetAppProfile(CreateAppProfile({executable}));
        // Read before anything is written for this edition, so it is the edition's own default. In
        // the second round the settings of the first already hold forty times b, and meeting that
        // key here would mean that the editions share their settings.
        const QString builtIn = GetAppProfile().GetServiceKey();
        EXPECT_EQ(builtIn.size(), 40) << executable;
        // The key set for the edition before is not this one's.
        EXPECT_NE(builtIn, QString(40, 'b')) << executable;
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{40}$").match(builtIn).hasMatch()) << executable;
        // Written in capitals and expected in small letters, the same form that the pattern above
        // asks of the default.
        AppSettings("Online").WriteString("ServiceKey", QString(40, 'B'));
        EXPECT_EQ(GetAppProfile().GetServiceKey(), QString(40, 'b')) << executable;
    }
    SetAppProfile(nullptr);
}

TEST(Editions, EditionMenuItemsGoBeforeTheNamedItem) {
    QMenuBar bar;
    // The captions carry ampersands and dots as in the real menu, because the items are looked up
    // by caption.
    QMenu* maps = bar.addMenu("&Maps");
    QAction* overlays = maps->addAction("&Overlays");
    QMenu* places = bar.addMenu("&Places");
    places->addAction("Plot &Point...");
    QAction* names = places->addAction("Place &Names...");
    TAppProfileBrindmap brindmap{HomePath()};
    brindmap.AddMainMenuItems(bar);
    const QList<QAction*> items = places->actions();
    // Two items were added above, so three means that exactly one came in. This has to hold before
    // the items are taken by index.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[1]->objectName(), "FindLake");
    EXPECT_EQ(items[2], names);
    EXPECT_EQ(overlays->text(), "Street Overlay");
    // The lookup passes over case, the ampersand and the trailing dots: "place names" finds "Place
    // &Names...". An item that is not there gives null.
    EXPECT_EQ(FindSubMenuItem(bar, "places", "place names"), names);
    EXPECT_EQ(FindSubMenuItem(bar, "Places", "Charts"), nullptr);
}

TEST(Editions, TheLakeEditionTakesThePortsFromTheChartDashboard) {
    QWidget dashboard;
    auto* pages = new QTabWidget(&dashboard);
    auto* ports = new QWidget;
    // The profile gets nothing but the dashboard, so the object names are what it can find the
    // pages and the group by.
    ports->setObjectName("PortsTabSheet");
    auto* options = new QWidget;
    options->setObjectName("OptionsTabSheet");
    pages->addTab(ports, "Ports");
    pages->addTab(options, "Options");
    // This group sits on the Options page, so taking away the Ports page would not hide it and it
    // needs a step of its own.
    auto* group = new QWidget(options);
    group->setObjectName("PortsGroupBox");
    dashboard.show();
    TAppProfileBrindmap(HomePath()).AdjustChartDashboard(dashboard);
    EXPECT_FALSE(pages->isTabVisible(0));
    EXPECT_TRUE(pages->isTabVisible(1));
    // isHidden tells whether the group itself was hidden. Not being visible would prove less,
    // since that is also true of a widget on a page that is not in front.
    EXPECT_TRUE(group->isHidden());
    EXPECT_FALSE(ports->isEnabled());
}

TEST(Editions, PlotwiseAndPelworthSpeakTheirOwnWordingWhereTheirTablesHaveIt) {
    const struct {
        QStringList Arguments;
        const char* Starting;
        /// A text that the edition's table leaves to the program's.
        const char* Kept;
    } cases[] = {
        {{"Plotwise.exe"}, "Starting Brontal Plotwise", "about00020"},
        {{"Corvane45", "/AppSelvarinPelworth"}, "Starting Selvarin Pelworth 2", "about00020"},
        {{"Corvane45", "/AppUK"}, "Starting Corvane", "about00020"},
        {{"Corvane45"}, "Starting Corvane", "about00020"},
    };
    SetAppProfile(nullptr);
    // Taken with no edition installed, this is the program's own text, against which each
    // edition's answer is compared below.
    const QString programs = Translate(cases[0].Kept, "");
    for (const auto& edition : cases) {
        SetAppProfile(CreateAppProfile(edition.Arguments));
        // The question mark would come back for a key found in no table, so a missing text cannot
        // pass for a right one.
        EXPECT_EQ(Translate("F0606010", "?"), edition.Starting) << edition.Arguments.join(' ').toStdString();
        EXPECT_EQ(Translate(edition.Kept, ""), programs) << edition.Arguments.join(' ').toStdString();
    }
    // Keys match whatever their case, in the edition's table as in the program's.
    SetAppProfile(CreateAppProfile({"Plotwise"}));
    EXPECT_EQ(Translate("f0606010", "?"), "Starting Brontal Plotwise");
    SetAppProfile(nullptr);
    // With the profile gone the program's wording is back, so the edition's table must not outlast
    // its profile.
    EXPECT_EQ(Translate("F0606010", "?"), "Starting Corvane");
}

TEST(Editions, PlotwiseNamesItselfWhereTheProgramNamesCorvane) {
    // Names of other products and of file formats, which keep their maker's name in every edition.
    const QStringList othersNames{"CVN3LIB00020",
                                  "ELEV01000",
                                  "EXPORT.CANNOTEXPORT",
                                  "EXPORT.CX3FILTER",
                                  "EXPORT.CX4FILTER",
                                  "F0100080",
                                  "F0100081",
                                  "F0100131",
                                  "F0300152",
                                  "F0306950",
                                  "FORMAT.CX4",
                                  "G04500",
                                  "G10210",
                                  "INS00210",
                                  "MAPIMPORT.LEGACYFILTER",
                                  "MAPIMPORT.LEGACYLIBRARY",
                                  "MAPIMPORT.LEGACYTITLE",
                                  "MAPIMPORT.OPENLEGACY",
                                  "MARROWBY_02210",
                                  "PLACES.CPIFILES",
                                  "PLACES.OPENHINT",
                                  "PLACES.POIFILES",
                                  "PPC00010",
                                  "PPC00020",
                                  "PPC00030",
                                  "PPC00070",
                                  "PREF01010",
                                  "PREF01020"};
    // Collects the keys whose text names Corvane from all the translation tables, so a text added
    // later is covered without a change here. The first cell of a line is the key and the second
    // the text looked at; lines with fewer than two cells are passed over.
    QStringList naming;
    for (const QString& table : FindFiles(":/translations", "*.tsv")) {
        for (const QString& line : QString::fromUtf8(ReadWholeFile(table)).split('\n')) {
            const QStringList cells = line.split('\t');
            if (cells.size() > 1 && cells[1].contains("Corvane") && !othersNames.contains(cells[0].toUpper()))
                naming << cells[0];
        }
    }
    // If the tables were not found the list would be empty and the loops below would pass without
    // testing anything.
    ASSERT_GT(naming.size(), 30);
    // Matches Corvane unless " Quen-Link" follows, so "Corvane Quen-Link" may stay while "Corvane
    // Route Files" is caught.
    const QRegularExpression ownName("Corvane(?! Quen-Link)");
    SetAppProfile(CreateAppProfile({"Plotwise"}));
    for (const Language language : {Language::English, Language::French, Language::Greek}) {
        SetLanguage(language);
        for (const QString& key : naming) {
            EXPECT_FALSE(Translate(key, "").contains(ownName)) << key.toStdString() << ' ' << int(language);
        }
    }
    SetLanguage(Language::English);
    // One key seen from both sides: the edition's wording while its profile is installed, and the
    // program's once it is gone.
    EXPECT_EQ(Translate("Formats.Routes", ""), "Plotwise Route Files");
    SetAppProfile(nullptr);
    EXPECT_EQ(Translate("Formats.Routes", ""), "Corvane Route Files");
}

TEST(Editions, APlainMessageBoxIsCaptionedWithTheEditionsTitle) {
    const std::pair<QStringList, QString> cases[] = {{{"Corvane45"}, "Corvane"},
                                                     {{"Plotwise"}, "Brontal Plotwise"},
                                                     {{"Corvane45", "/AppSelvarinPelworth"}, "Selvarin Pelworth 2"}};
    for (const auto& [arguments, title] : cases) {
        SetAppProfile(CreateAppProfile(arguments));
        // Stays empty if no message box comes up, which then fails the comparison with the title.
        QString caption;
        // Must be set before the box is shown, because ShowMessageBox does not return while the
        // box is open. The timer fires in the event loop of the box, notes the caption and closes
        // it, which lets the call return.
        QTimer::singleShot(0, [&caption] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                caption = box->windowTitle();
                box->reject();
            }
        });
        ShowMessageBox("No connection with the device", MessageKind::Plain);
        EXPECT_EQ(caption, title) << arguments.join(' ').toStdString();
    }
    SetAppProfile(nullptr);
}
