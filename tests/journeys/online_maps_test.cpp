/*
 * Runs the program against a local HTTPS server that hands out the links document and the tiles,
 * and follows the online maps through menus, library, settings, cache, printing and GPS. The
 * server and its address in the settings have to be in place before Start, since the links are
 * fetched from there. Answers to dialogs are queued on User before the command that raises them,
 * and User.Finished tells whether they were all used. Some cache tests change the cache file
 * directly while the program is closed.
 */
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include <csignal>

#include "core/commands.h"
#include "core/crypto/blowfish.h"
#include "core/geo/great_circle.h"
#include "core/ui/library_browser.h"
#include "geodesy/datums/grid_datums.h"
#include "gps/gps_receiver.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_panel.h"
#include "maplibrary/ui/library_window.h"
#include "mapview/map_view.h"
#include "online/maps/map_links.h"
#include "online/maps/marrowby_reader.h"
#include "online/maps/marrowby_settings.h"
#include "online/maps/tile_cache.h"
#include "online/maps/ui/marrowby_map.h"
#include "platform/byte_stream.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "support/app/journey.h"
#include "support/gps/nmea_receiver.h"
#include "support/online/https_server.h"
#include "support/vector/gmf_fixtures.h"

namespace {

// Gives a test a running program whose links for the US map have already arrived from the test's
// own server.
class OnlineMaps : public Journey {
protected:
    // Calls Start itself in place of the base SetUp, because the program must find the server's
    // address in its settings when it comes up.
    void SetUp() override {
        THttpsServer::TrustInThisProcess();
        ASSERT_TRUE(server.Start());
        server.Route("/links.xml", [this](const THttpRequest&) {
            // The pattern is filled in for each tile: %S2 becomes the scale and %Z1 the UTM zone,
            // so tiles round the home position are asked for under /us/50000/14/.
            return THttpReply{
                200, "application/xml",
                ("<marrowby><map code='US' name='USA Topo Map'><links><source pattern='" + server.BaseUrl() +
                 "/us/%S2/%Z1/%X1/%Y1.png' expires='2090-01-01'/></links></map>"
                 "</marrowby>")
                    .toUtf8()};
        });
        AppSettings("Marrowby").WriteString("Link_Document", server.BaseUrl() + "/links.xml");
        // The links live in a singleton that outlasts a test. Left over from an earlier one, they
        // would satisfy the wait below at once and point to a server that is gone.
        TMarrowbyLink::Instance().Clear();
        Start();
        ASSERT_TRUE(WaitUntil([] { return TMarrowbyLink::Instance().HasLinks("US"); }));
    }
    void TearDown() override {
        Journey::TearDown();
        TMarrowbyLink::Instance().Clear();
    }

    TCvnMap& View() { return App().Get<TCvnMap>(); }
    /// From the Maps menu, once its first view has loaded.
    TMarrowbyMap* OpenUsMap() {
        // Index 0 is the US map. The answer is queued first, as the dialog comes up while the
        // command runs.
        User.Accept("OnlineProductDialog",
                    [](QDialog& dialog) { Child<QComboBox>(dialog, "OnlineProductBox").setCurrentIndex(0); });
        Run("OnlineMaps");
        auto* map = View().HostAs<TMarrowbyMap>();
        // A function that returns a value cannot use ASSERT, so a failure here still returns,
        // perhaps with null. Callers have to check the pointer before they use it.
        EXPECT_TRUE(map && WaitUntil([&] { return !map->IsLoading(); }));
        Settle();
        return map;
    }

    /// A cache file with one field of its header changed, as another program's version would leave it.
    static QByteArray CacheOfAnotherKind(int field, qint32 value) {
        // The field argument is a byte offset into this header. The 3 sits at offset 8 and the 16
        // at offset 28, and these are the two that the tests overwrite.
        ByteWriter file;
        file.I32(0).U8(0).U8(0).U16(0).I32(3).I32(0).I32(0).I32(0).I32(40).I32(16).I32(0).I32(0).Fill(16);
        QByteArray bytes = file.Data() + QByteArray(4000, 'x');
        ByteWriter patch;
        patch.I32(value);
        // Four bytes take the place of four, so the length and the offsets after them stay the
        // same.
        return bytes.replace(field, 4, patch.Data());
    }

    /// Opens the map over a cache file that cannot be started anew: the map shows what it downloads, the user is told
    /// that the cache is left as it is, and it is.
    void ExpectTheCacheLeftAsItIs(const QByteArray& cache, const QString& picture) {
        const QString path = MarrowbyCacheFolder() + "/Marrowby.cache";
        SaveFile(path, cache);
        // Taken before the map opens. Compared again at the end, it shows up a copy set aside or a
        // new file that the comparison of the contents would miss.
        const QStringList files = QDir(MarrowbyCacheFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        User.Accept("OnlineProductDialog",
                    [](QDialog& dialog) { Child<QComboBox>(dialog, "OnlineProductBox").setCurrentIndex(0); });
        User.Handle("MessageBox", [&](QDialog& box) {
            Screenshot(box, picture + "_notice");
            EXPECT_THAT(static_cast<QMessageBox&>(box).text().toStdString(),
                        testing::HasSubstr("could not be started anew, and was left as it is"));
            box.accept();
        });
        Run("OnlineMaps");
        auto* map = View().HostAs<TMarrowbyMap>();
        // The notice and the tiles may come in either order, so the wait covers both.
        ASSERT_TRUE(map && WaitUntil([&] { return !map->IsLoading() && User.Finished(); }));
        Settle();
        Screenshot(Window(), picture);
        // The links document accounts for one request, so the count has to go beyond 1 to show
        // that more was fetched.
        EXPECT_GT(server.RequestCount(), 1) << "the map still shows what it downloads";
        EXPECT_EQ(ReadWholeFile(path), cache) << "nothing destroyed, and no tile stored in it";
        EXPECT_EQ(QDir(MarrowbyCacheFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), files);
    }

    // As a member it is still there while TearDown closes the program.
    THttpsServer server;
};

TEST_F(OnlineMaps, TheLibraryListsTheOnlineMapsFromTheStartAndAgainAfterEachLoad) {
    auto& library = App().Get<TMapLibrary>();
    const QStringList entries = {"USA Topo Map", "Canada Topo Map", "Swedish Topo Maps", "German Topo Map"};
    const auto listed = [&] {
        return std::ranges::all_of(entries, [&](const QString& name) {
            return library.FindMapByPath("\\Corvane Quen-Link Maps\\" + name + "\\" + name) != nullptr;
        });
    };
    EXPECT_TRUE(listed());
    // The user removes one; the next load of the library brings it back.
    library.RemoveItem(library.FindMapByPath(R"(\Corvane Quen-Link Maps\German Topo Map\German Topo Map)"));
    EXPECT_FALSE(listed());
    // The library is saved without the entry first. Otherwise the reload could read the entry back
    // from the old file, and the test would not show that it is made again.
    library.SaveLibrary();
    library.ReloadLibrary();
    EXPECT_TRUE(listed());
}

TEST_F(OnlineMaps, TheSettingsHelpOpensTheGuideAtTheOnlineMaps) {
    bool shown = false;
    User.Handle("MarrowbySetupDialog", [&](QDialog& dialog) {
        Screenshot(dialog, "online_map_settings");
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help)->click();
        Settle();
        auto* guide = dialog.findChild<QDialog*>("Guide");
        // Without a guide the flag stays false and the test fails at its end, but the settings
        // dialog is still closed below, so the command can return.
        if (guide) {
            Screenshot(*guide, "online_map_settings_help");
            auto& text = Child<QTextBrowser>(*guide, "GuideText");
            const QTextCursor heading = text.document()->find("Online maps");
            // Finding the heading in the document is not enough, as it may be scrolled out of
            // sight. The cursor's rectangle is in viewport coordinates, so its centre lies inside
            // only when the heading is on screen.
            shown = !heading.isNull() && text.viewport()->rect().contains(text.cursorRect(heading).center());
        }
        dialog.reject();
    });
    Run("OnlineMapSettings");
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(shown);
}

TEST_F(OnlineMaps, APastedCacheSizeBeyondTheRangeIsBroughtIntoIt) {
    User.Accept("MarrowbySetupDialog", [](QDialog& dialog) {
        auto& edit = Child<QLineEdit>(dialog, "CacheSizeEdit");
        edit.setFocus();
        edit.selectAll();
        QGuiApplication::clipboard()->setText("99999");
        // A real paste goes through the field's checks on input. Calling setText would pass by a
        // validator.
        QTest::keySequence(&edit, QKeySequence::Paste);
        Settle();
        Screenshot(dialog, "online_map_settings_pasted_size");
        EXPECT_EQ(edit.text(), "999");
        EXPECT_EQ(Child<QSlider>(dialog, "CacheTrackBar").value(), 99);
    });
    Run("OnlineMapSettings");
    EXPECT_TRUE(User.Finished());
    const qint64 stored = AppSettings("Marrowby").ReadString("Cache_Size").toLongLong();
    // The slider counts in steps of 10 MB: 999 in the field puts it at 99, so 990 MB are stored,
    // which is 1,038,090,240 bytes.
    EXPECT_EQ(stored, qint64{99} * 10 * 1'048'576) << "within the dialog's 200 to 2000 MB";
}

/// Finds the limit of the open cache through what it trims, which is all that is over 90 % of the limit. Its file is
/// lengthened with a hole to 90 % of the expected limit before the limit comes: taking it then trims nothing.
/// Lengthened past that by all that it held, it trims every tile but the newest.
class TCacheLimitProbe {
public:
    // Needs an open cache, and must be made before the new limit arrives. For an expected 300 MB
    // the file is lengthened to 270 MB.
    explicit TCacheLimitProbe(qint64 expected) : edge_(Round64(0.9 * double(expected))) {
        // Two tiles of its own, so that a trim has something to give up.
        static int next = 0;
        for (int i = 0; i < 2; ++i) {
            // X runs on from one probe to the next, so the first adds tiles 0 and 1 and the second
            // 2 and 3, and neither replaces a tile of the other.
            const TTileAddress address{.Product = 9, .Zoom = 1, .X = next++};
            EXPECT_TRUE(SharedTileCache()->AddTile(address, FarFutureDay, QByteArray(1000, 't')));
        }
        // Measured after the two tiles are in and before the hole is made, since Expect puts the
        // file back to this length.
        held_ = SharedTileCache()->FileSize();
        count_ = SharedTileCache()->Count();
        Resize(edge_);
    }
    /// Once the limit has come.
    void Expect(const char* when) const {
        ASSERT_NE(SharedTileCache(), nullptr) << when;
        // A lower limit would have trimmed already when it was taken: 290 MB allows 261 MB, and
        // the file stands at 270 MB.
        EXPECT_EQ(SharedTileCache()->Count(), count_) << when << ": the limit is below the one expected";
        // To get back to the edge, a trim has to give up more than all that the file held before
        // the hole. With a higher limit it could stop sooner, and more than one tile would be
        // left.
        Resize(edge_ + held_ + 1);
        SharedTileCache()->Trim();
        EXPECT_EQ(SharedTileCache()->Count(), 1) << when << ": the limit is above the one expected";
        // Takes the hole away again, so that a later probe measures real contents.
        Resize(held_);
    }

private:
    static constexpr int FarFutureDay = 80000;
    // Changes the file by its path while the cache has it open, then checks that the cache sees
    // the new length. The probe depends on that, as a trim goes by the file's size.
    static void Resize(qint64 size) {
        EXPECT_TRUE(QFile::resize(MarrowbyCacheFolder() + "/Marrowby.cache", size));
        EXPECT_EQ(SharedTileCache()->FileSize(), size);
    }

    // In bytes, 90 % of the expected limit: the size up to which nothing is trimmed.
    qint64 edge_;
    // Length of the file with its tiles, before the hole.
    qint64 held_ = 0;
    int count_ = 0;
};

TEST_F(OnlineMaps, TheCacheSizeOfTheSettingsReachesTheOpenCacheAtOnceAndWithTheNextProduct) {
    constexpr qint64 Megabyte = 1'048'576;
    ASSERT_NE(OpenUsMap(), nullptr);
    ASSERT_NE(SharedTileCache(), nullptr);
    const TCacheLimitProbe lowered(300 * Megabyte);
    User.Accept("MarrowbySetupDialog", [](QDialog& dialog) {
        // The slider's 30 steps of 10 MB are the 300 MB that the probe above was made for.
        Child<QSlider>(dialog, "CacheTrackBar").setValue(30);
        EXPECT_EQ(Child<QLineEdit>(dialog, "CacheSizeEdit").text(), "300");
    });
    Run("OnlineMapSettings");
    EXPECT_TRUE(User.Finished());
    ASSERT_EQ(LoadMarrowbySettings().CacheSize, 300 * Megabyte);
    lowered.Expect("lowered with the map open");

    // Stored while the US map stays open; the Canadian map that takes its place brings it to the cache.
    AppSettings("Marrowby").WriteString("Cache_Size", QString::number(250 * Megabyte));
    // Lengthens the file to 225 MB. The limit of 300 MB still in force trims from 270 MB on, so
    // nothing is lost before the new one arrives.
    const TCacheLimitProbe next(250 * Megabyte);
    User.Accept("OnlineProductDialog",
                [](QDialog& dialog) { Child<QComboBox>(dialog, "OnlineProductBox").setCurrentIndex(1); });
    // The stand-in service gives links for the US map only.
    User.Handle("MessageBox", [](QDialog& box) {
        EXPECT_THAT(static_cast<QMessageBox&>(box).text().toStdString(), testing::HasSubstr("No address"));
        box.accept();
    });
    Run("OnlineMaps");
    auto* map = View().HostAs<TMarrowbyMap>();
    ASSERT_TRUE(map && WaitUntil([&] { return !map->IsLoading(); }));
    // The second entry of the product box has product number 2.
    EXPECT_EQ(map->Product(), 2);
    next.Expect("with the next product");
}

TEST_F(OnlineMaps, ACacheOfAnotherVersionThatCannotBeDeletedIsLeftAsItIs) {
    SetCacheFileRemoval([](const QString&) { return false; });
    // The replaced removal is shared by the whole process, so the guard puts the plain one back
    // even when a check ends the test early.
    const auto plainRemoval = qScopeGuard([] { SetCacheFileRemoval({}); });
    ExpectTheCacheLeftAsItIs(CacheOfAnotherKind(8, 2), "online_cache_not_deleted");
}

TEST_F(OnlineMaps, ACacheOfAnotherLayoutThatCannotBeSetAsideIsLeftAsItIs) {
    // Holds the time still, so that the name worked out here is the one that the program arrives
    // at later.
    TManualClock clock;
    // The dated name that it would be set aside under is taken.
    const QDateTime now = ToQDateTime(NowLocal());
    // The name is the day number, with 1 January of the year 1 as day 1, followed by the
    // milliseconds since midnight. Noon on 1 January 2000 would give 730120 and 43200000.
    const QString aside = QString::number(now.date().toJulianDay() - QDate(1, 1, 1).toJulianDay() + 1) +
                          QString::number(now.time().msecsSinceStartOfDay()) + "Marrowby.cache";
    // The name is taken by a folder with something in it, which a file cannot replace by being
    // renamed and which a plain delete does not remove.
    ASSERT_TRUE(QDir().mkpath(MarrowbyCacheFolder() + "/" + aside + "/kept"));
    ExpectTheCacheLeftAsItIs(CacheOfAnotherKind(28, 32), "online_cache_not_set_aside");
}

TEST_F(OnlineMaps, TheUserOpensTheUsMapFromTheMapsMenuAndPansIt) {
    TMarrowbyMap* map = OpenUsMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(View().GetMapFileName(), "MARROWBY:US");
    EXPECT_GT(server.RequestCount(), 1);
    EXPECT_TRUE(server.Requests().back().Target.startsWith("/us/50000/14/")) << "round the home position in Kansas";
    Screenshot(Window(), "online_us_map");

    View().Pan(TPanDirection::East, TPanStep::Page);
    // Lets the pan take effect and the loading begin. A wait straight after the pan could find
    // IsLoading still false from before. The second Settle lets the loaded tiles be painted.
    Settle();
    ASSERT_TRUE(WaitUntil([&] { return !map->IsLoading(); }));
    Settle();
    const QImage panned = Screenshot(Window(), "online_us_map_panned");
    // A point 20 pixels inside the right edge of the view, in window coordinates. The picture is
    // in device pixels, so at a ratio of 2 the point (400, 300) is read at (800, 600).
    const QPoint right = View().mapTo(&Window(), QPoint(View().width() - 20, View().height() / 2));
    EXPECT_NE(panned.pixel(right * panned.devicePixelRatio()), qRgb(255, 255, 255)) << "the new side is drawn";

    // Over the edge of UTM zones 14 and 15 the rubber sheet joins the tiles of both.
    View().SetVectorScale(25000);
    // The zones meet at 96° W: the centre lies just inside zone 14, and the point probed below, at
    // 95.99° W, in zone 15.
    View().CenterOn({40.0, -96.01});
    Settle();
    ASSERT_TRUE(WaitUntil([&] { return !map->IsLoading(); }));
    Settle();
    const QImage edge = Screenshot(Window(), "online_us_zone_edge");
    const auto beyond = View().LatLonToScreen({40.0, -95.99});
    ASSERT_TRUE(beyond);
    EXPECT_NE(edge.pixel(View().mapTo(&Window(), beyond->toPoint()) * edge.devicePixelRatio()), qRgb(255, 255, 255));
    EXPECT_TRUE(std::ranges::any_of(server.Requests(),
                                    [](const THttpRequest& r) { return r.Target.startsWith("/us/25000/15/"); }));

    Run("OnlineOffline");
    EXPECT_TRUE(map->IsOffline());
    Run("OnlineOffline");
    EXPECT_FALSE(map->IsOffline());
}

/// Opens the online map cache in CVN_CACHE_FOLDER, as the program does at its start, and is killed halfway through
/// the compaction.
TEST(OnlineCacheChild, DISABLED_IsKilledHalfwayThroughTheCompaction) {
    // Disabled so that an ordinary run passes it over. The next test starts this same program
    // again with a filter that picks it.
    TMarrowbyCache cache(qint64{2000} << 20);
    cache.Open(qEnvironmentVariable("CVN_CACHE_FOLDER"), [](int done, int of) {
        // With 10 steps to do it strikes at the fifth. SIGKILL cannot be caught, so no destructor
        // gets to finish or tidy the file.
        if (2 * done >= of) raise(SIGKILL);
    });
}

TEST_F(OnlineMaps, TilesCachedAtHomeAreShownOfflineAfterTheCompactionAtAStartWasKilled) {
    // Cuts the map out of a picture of the window, in device pixels, because the bars round it may
    // differ between working online and offline.
    const auto viewOf = [this](const QImage& window) {
        return window.copy(QRect(View().mapTo(&Window(), QPoint()) * window.devicePixelRatio(),
                                 View().size() * window.devicePixelRatio()));
    };
    // At home the skipper looks at the coast once, and the tiles go into the cache.
    ASSERT_TRUE(OpenUsMap());
    const QImage atHome = viewOf(Screenshot(Window(), "online_cache_at_home"));
    ASSERT_GT(server.RequestCount(), 1);
    Quit();

    // The close left tiles marked deleted, so the next start compacts the file; that start is killed halfway.
    const QString folder = MarrowbyCacheFolder();
    {
        // Offset 32 falls in a field that is zero in the header of CacheOfAnotherKind, and a 1
        // there calls for the compaction. The block ends before the child starts, so that the file
        // is closed and the byte written.
        QFile cache(folder + "/Marrowby.cache");
        ASSERT_TRUE(cache.open(QIODevice::ReadWrite) && cache.seek(32) && cache.putChar(1));
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CVN_CACHE_FOLDER", folder);
    environment.insert("TMPDIR", HomePath());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=OnlineCacheChild.*"});
    ASSERT_TRUE(child.waitForFinished(60'000));
    // A process ended by a signal counts as a crash. A normal exit would mean that the compaction
    // never got to its half, and the rest of the test would prove nothing.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

    // At sea: no network, and the map set to work from its cache.
    server.Stop();
    server.ClearRequests();
    Settings::Reload();
    // Has to be stored before Start, because the last map is opened again during it and must find
    // the offline mode set.
    AppSettings("Marrowby").WriteBool("Cache_Only", true);
    Start();
    auto* map = View().HostAs<TMarrowbyMap>();
    ASSERT_NE(map, nullptr) << "the last map opens again at the start";
    ASSERT_TRUE(WaitUntil([&] { return !map->IsLoading(); }));
    Settle();
    EXPECT_TRUE(map->IsOffline());
    EXPECT_TRUE(User.Finished()) << "no word of a cache started anew";
    const QImage atSea = viewOf(Screenshot(Window(), "online_cache_offline_after_kill"));
    const auto& status = Child<QLabel>(Window(), "OnlineMapStatus");
    EXPECT_FALSE(status.isVisible()) << "every tile came from the cache, yet: " << status.text().toStdString();
    EXPECT_EQ(server.RequestCount(), 0);
    // The loop below reads both pictures at the same points, so they must be of one size.
    ASSERT_EQ(atSea.size(), atHome.size());
    qint64 same = 0;
    for (int y = 0; y < atSea.height(); ++y) {
        for (int x = 0; x < atSea.width(); ++x) same += atSea.pixel(x, y) == atHome.pixel(x, y);
    }
    // A view of 1000 by 600 pixels has to agree in more than 570,000 of them.
    EXPECT_GT(same, qint64(atSea.width()) * atSea.height() * 95 / 100) << "the same tiles as at home";
}

TEST_F(OnlineMaps, TheCleaningOfTheCacheAtAStartShowsHowFarItHasCome) {
    ASSERT_TRUE(OpenUsMap());
    Quit();
    {
        QFile cache(MarrowbyCacheFolder() + "/Marrowby.cache");
        ASSERT_TRUE(cache.open(QIODevice::ReadWrite) && cache.seek(32) && cache.putChar(1));
    }
    // The pass runs before the event loop turns again: only a window that paints itself is seen while it works.
    struct TPaintWatch : QObject {
        QStringList Shown;
        bool eventFilter(QObject* object, QEvent* event) override {
            auto* widget = qobject_cast<QWidget*>(object);
            // A filter on the application also sees the events of objects that are not widgets,
            // for which the cast gives null. The names pick out the label of the progress window.
            if (event->type() == QEvent::Paint && widget && widget->objectName() == "InfoLabel" &&
                widget->window()->objectName() == "CacheProgress") {
                Shown << static_cast<QLabel*>(widget)->text();
            }
            // The event goes on to the widget, so watching does not keep the label from being
            // painted.
            return false;
        }
    } watch;
    // Must be in place before Start, as the compaction and its window come and go within that
    // call.
    qApp->installEventFilter(&watch);
    Start();
    qApp->removeEventFilter(&watch);
    ASSERT_NE(View().HostAs<TMarrowbyMap>(), nullptr);
    ASSERT_GE(watch.Shown.size(), 2) << "the window is painted as the pass goes on";
    EXPECT_NE(watch.Shown.front(), watch.Shown.back()) << "and shows the count moving";
}

TEST_F(OnlineMaps, InTheOfflineModeOpeningTheMapAsksWhetherToGoOnline) {
    AppSettings("Marrowby").WriteBool("Cache_Only", true);
    auto& library = App().Get<TMapLibrary>();
    auto& form = App().Get<TCvnLibForm>();
    // Each plays the user's answer to the question once the map is chosen.
    const auto fromLibrary = [&](const std::function<void()>& answer) {
        TCvnMapInfo* us = library.FindMapByPath(R"(\Corvane Quen-Link Maps\USA Topo Map\USA Topo Map)");
        ASSERT_NE(us, nullptr);
        Run("MapLibrary");
        // The answer is queued just before the entry is activated, which is what brings up the
        // question.
        answer();
        emit form.Panel().Browser().ItemActivated(us);
    };
    const auto fromMenu = [&](const std::function<void()>& answer) {
        User.Accept("OnlineProductDialog",
                    [](QDialog& dialog) { Child<QComboBox>(dialog, "OnlineProductBox").setCurrentIndex(0); });
        // Both dialogs come up within the one command, so the answer to the question is queued
        // after that to the product dialog, in the order in which they appear.
        answer();
        Run("OnlineMaps");
    };
    struct TCase {
        const char* How;
        std::function<void(const std::function<void()>&)> Open;
        QMessageBox::StandardButton Answer;
        bool Offline;
    };
    // The order of the cases matters. Answering No leaves the offline mode stored, so the second
    // case is asked as well. Answering Yes stores the online mode, after which the question would
    // have no reason to come.
    for (const TCase& c : {TCase{"from the library, staying offline", fromLibrary, QMessageBox::No, true},
                           TCase{"from the menu, going online", fromMenu, QMessageBox::Yes, false}}) {
        View().OpenFile("WORLDMAP:");
        // The link remembers across maps that the offline mode was confirmed. Without this the
        // second case would not be asked.
        TMarrowbyLink::Instance().SetOfflineConfirmed(false);
        server.ClearRequests();
        c.Open([&] {
            User.Handle("MessageBox", [&](QDialog& box) {
                EXPECT_THAT(static_cast<QMessageBox&>(box).text().toStdString(), testing::HasSubstr("Off Line Mode"));
                // The code of the button becomes the result of the dialog, as the user's choice
                // would.
                box.done(c.Answer);
            });
        });
        auto* map = View().HostAs<TMarrowbyMap>();
        ASSERT_NE(map, nullptr) << c.How;
        ASSERT_TRUE(WaitUntil([&] { return !map->IsLoading(); })) << c.How;
        Settle();
        EXPECT_TRUE(User.Finished()) << c.How;
        EXPECT_EQ(map->IsOffline(), c.Offline) << c.How;
        // No request at all may go out when the user stays offline, and at least one must when
        // not. The count was cleared at the top of the loop, so the case before does not add to
        // it.
        EXPECT_EQ(server.RequestCount() > 0, !c.Offline) << c.How;
        EXPECT_EQ(LoadMarrowbySettings().Offline, c.Offline) << c.How;
    }
}

TEST_F(OnlineMaps, APrintedUsMapHasTheGridOfScannedMapsAndTheZoneWarning) {
    TMarrowbyMap* map = OpenUsMap();
    ASSERT_NE(map, nullptr);

    Run("GridLines");
    const QString pdf = HomePath("online.pdf");
    User.Accept("CvnPrintDlg",
                [](QDialog& dialog) {
                    auto& printers = Child<QComboBox>(dialog, "PrinterComboBox");
                    printers.setCurrentIndex(printers.count() - 1);
                    // Setting the index from code does not emit activated, which Qt keeps for a
                    // choice by the user, so it is sent by hand.
                    emit printers.activated(printers.currentIndex());
                })
        .Accept("GridSpacingDlg")
        .File(pdf);
    Run("Print");
    EXPECT_TRUE(User.Finished());
    // The dash makes the tool write the text to its standard output, which is then searched.
    const QString text = RunTool("pdftotext", {pdf, "-"});
    EXPECT_TRUE(text.contains("Map crosses UTM zone")) << text.toStdString();
    EXPECT_TRUE(text.contains("Grid:")) << text.toStdString();
    // The top-left corner names the online maps, not the product.
    EXPECT_TRUE(text.contains("MARROWBY:") && !text.contains("MARROWBY:US")) << text.toStdString();
    EXPECT_TRUE(RunTool("pdfinfo", {pdf}).contains("Corvane - Corvane Quen-Link Maps"));
}

TEST_F(OnlineMaps, TheOnlineMapOpensFromTheLibraryWhereTheUserLeftIt) {
    auto& library = App().Get<TMapLibrary>();
    const auto openFromLibrary = [&] {
        auto& entry = *library.FindMapByPath(R"(\Corvane Quen-Link Maps\USA Topo Map\USA Topo Map)");
        emit App().Get<TCvnLibForm>().Panel().MapActivated(entry);
        ASSERT_TRUE(View().HostAs<TMarrowbyMap>());
        ASSERT_TRUE(WaitUntil([&] { return !View().HostAs<TMarrowbyMap>()->IsLoading(); }));
        Settle();
    };
    openFromLibrary();
    const TLatLong denver{39.74, -104.99};
    View().SetVectorScale(25000);
    View().CenterOn(denver);
    Settle();
    // Read back from the view, so the comparison holds whatever scale it settled on after 25000
    // was asked for.
    const int scale = View().GetVectorScale();
    // Another map takes the place of the online one, so the second opening has to bring the
    // position and scale back by itself.
    Run("WorldMap");
    ASSERT_FALSE(View().HostAs<TMarrowbyMap>());

    openFromLibrary();
    Screenshot(Window(), "online_map_back_where_left");
    EXPECT_EQ(View().GetVectorScale(), scale);
    const auto point = View().LatLonToScreen(denver);
    ASSERT_TRUE(point);
    // The distance is that in x and y together, so 4 leaves a pixel or two each way for rounding.
    EXPECT_LE((*point - View().Projection().Viewport().center()).manhattanLength(), 4);
}

TEST_F(OnlineMaps, WhereNoMapCoversTheBoatTheOnlineMapIsOfferedOnce) {
    TManualClock clock;
    TSimulatedNmeaReceiver device;
    device.ConnectTo(App().Get<TGpsReceiver>());
    const TLatLong denver{39.74, -104.99};
    User.Accept("MarrowbyAvailableDialog", [](QDialog& dialog) {
        EXPECT_THAT(Child<QLabel>(dialog, "MapsAvailableLabel").text().toStdString(),
                    testing::HasSubstr("USA Topo Map"));
    });
    // The first fix brings the offer, as no other map in the library covers the place.
    device.Report(denver);
    ASSERT_TRUE(WaitUntil([&] { return User.Finished(); }));
    auto* map = View().HostAs<TMarrowbyMap>();
    ASSERT_NE(map, nullptr);
    const auto point = View().LatLonToScreen(denver);
    ASSERT_TRUE(point);
    EXPECT_LE((*point - View().Projection().Viewport().center()).manhattanLength(), 2) << "opened at the boat";

    View().OpenFile("WORLDMAP:");
    // A second fix close to the first would raise the offer again if it were not limited to one.
    // No answer is queued for it here.
    device.Report({39.75, -104.98});
    Settle();
    EXPECT_FALSE(View().HostAs<TMarrowbyMap>()) << "offered once a run";
}

TEST_F(OnlineMaps, TheOfferWaitsForAWindowThatWorksOnTheMapShown) {
    using namespace std::chrono_literals;
    REQUIRE_SAMPLES();
    UseVmiDoubles();
    TManualClock clock;
    TSimulatedNmeaReceiver device;
    device.ConnectTo(App().Get<TGpsReceiver>());
    User.Files({WriteGmfMap("streets.gmf")});
    Run("AddGmfMaps");
    const QString chart = SamplePath("bsb/SanDiego_2.KAP");
    View().OpenFile(chart);
    User.Accept("SelectOverlayDialog", [](QDialog& dialog) {
        Child<QTreeWidget>(dialog, "OverlayList").topLevelItem(0)->setCheckState(0, Qt::Checked);
    });
    Run("VectorOverlays");
    // The online map would take the chart's place, and the overlay whose layers are shown would go with it.
    User.Accept("MapLayersWindow", [&](QDialog& dialog) {
        // The fix arrives while the layers window is open, as this handler runs before the window
        // is closed.
        device.Report({39.74, -104.99});
        EXPECT_TRUE(WaitUntil([&] { return App().Get<TGpsReceiver>().IsFixValid(); }));
        Settle();
        // The clock moves only by hand, so whatever waits on it gets its second here and has the
        // chance to show itself too early.
        clock.Advance(1s);
        Settle();
        EXPECT_EQ(View().GetMapFileName(), chart) << "no offer, and no other map, while the window is up";
        Child<QCheckBox>(dialog, "AutoUpdate").setChecked(true);
        Child<QCheckBox>(dialog, "GreyScaleMap").toggle();
    });
    User.Accept("MarrowbyAvailableDialog");
    Run("MapLayers");
    // The layers window has been answered, so what is still outstanding is the offer.
    EXPECT_FALSE(User.Finished());
    Settle();
    clock.Advance(1s);
    ASSERT_TRUE(WaitUntil([&] { return User.Finished(); }));
    EXPECT_NE(View().HostAs<TMarrowbyMap>(), nullptr) << "the offer comes once the window is closed";
    Screenshot(Window(), "online_map_after_layers");
}

}  // namespace

TEST_F(OnlineMaps, TheUsMapTellsWgs84AndItsPixelSizeAndZoomInStopsAtItsFinestLevel) {
    User.Accept("OnlineProductDialog",
                [](QDialog& dialog) { Child<QComboBox>(dialog, "OnlineProductBox").setCurrentIndex(0); });
    Run("OnlineMaps");
    auto* map = View().HostAs<TMarrowbyMap>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Child<QLabel>(Window(), "DatumStatusPane").text(), Wgs84Datum().GetName());

    Run("MapInformation");
    const QString info = Child<QPlainTextEdit>(Window(), "InfoMemo").toPlainText();
    EXPECT_TRUE(QRegularExpression("Pixel Res: +[0-9]+\\.[0-9]{2} m/pixel").match(info).hasMatch())
        << info.toStdString();

    TCommand& zoomIn = *App().Commands.Find("ZoomIn");
    // The bound of 20 ends the loop even if the command never becomes disabled, and the next line
    // then reports it.
    for (int step = 0; step < 20 && zoomIn.isEnabled(); ++step) Run("ZoomIn");
    EXPECT_FALSE(zoomIn.isEnabled()) << "at the finest level there is nothing more to show";
    EXPECT_EQ(qRound(map->GetScale()), 12500);
    Run("ZoomOut");
    EXPECT_TRUE(zoomIn.isEnabled());
}

TEST_F(OnlineMaps, TheTilesOfAMapThatTheServiceEnciphersAreShownDeciphered) {
    const QString key = "Kansas-2090";
    // Serves the same tile pictures as before, but enciphered. The chain starts afresh with each
    // reply, so a tile can be deciphered by itself, whatever was fetched before it.
    server.Route("/sealed/", [key](const THttpRequest& request) {
        TBlowfishVector chain{};
        return THttpReply{200, "application/octet-stream",
                          BlowfishEncrypt(THttpsServer::TilePicture(request.Target), key.toUtf8(), true, chain)};
    });
    // Answers on the same path as the document of SetUp, now with a key for the map and the mark
    // that its tiles are encrypted. The key has to be the one used by the route above.
    server.Route("/links.xml", [this, key](const THttpRequest&) {
        return THttpReply{200, "application/xml",
                          ("<marrowby><map code='US' name='USA Topo Map' key='" + key + "'><links><source pattern='" +
                           server.BaseUrl() +
                           "/sealed/%S2/%Z1/%X1/%Y1.png' encrypted='1' expires='2090-01-01'/>"
                           "</links></map></marrowby>")
                              .toUtf8()};
    });
    // The links from SetUp would satisfy HasLinks at once. With them gone, the wait below ends
    // when the new document has been read.
    TMarrowbyLink::Instance().Clear();
    Restart();
    ASSERT_TRUE(WaitUntil([] { return TMarrowbyLink::Instance().HasLinks("US"); }));

    TMarrowbyMap* map = OpenUsMap();
    ASSERT_NE(map, nullptr);
    ASSERT_GT(server.RequestCount(), 1);
    EXPECT_TRUE(server.Requests().back().Target.startsWith("/sealed/50000/14/"));
    const QImage shown = Screenshot(Window(), "online_us_map_enciphered");
    const QPoint middle = View().mapTo(&Window(), QPoint(View().width() / 2, View().height() / 2));
    // Bytes that were not deciphered would not decode as a picture, and the middle of the view
    // would stay white.
    EXPECT_NE(shown.pixel(middle * shown.devicePixelRatio()), qRgb(255, 255, 255)) << "the tiles are drawn";
}

// The online map goes with a boat that turns up far from its view, in Europe say, and shows it there.
TEST_F(OnlineMaps, TheUsMapFollowsABoatFarFromItsViewAndShowsItThere) {
    TMarrowbyMap* map = OpenUsMap();
    ASSERT_NE(map, nullptr);
    TManualClock clock;
    TSimulatedNmeaReceiver device;
    device.ConnectTo(App().Get<TGpsReceiver>());
    // Lies in UTM zone 31, which runs from 0° to 6° E, hence the zone in the requests checked at
    // the end.
    const TLatLong paris{48.85, 2.35};
    for (const TLatLong& boat : {paris, GreatCircleDestination(paris, 100, 90)}) {
        clock.Advance(std::chrono::seconds(4));
        device.Report(boat, 11, 90);
        // Lets the fix move the view and start the loading before the wait looks at IsLoading.
        Settle();
        ASSERT_TRUE(WaitUntil([&] { return !map->IsLoading(); }));
        Settle();
    }
    const QImage shown = Screenshot(Window(), "online_us_map_boat_in_paris").convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(View().GetMapFileName(), "MARROWBY:US");
    // In window coordinates. QRect's right and bottom are the last pixels inside it, so the loops
    // include them.
    const QRect area = QRect(View().mapTo(&Window(), QPoint(0, 0)), View().size());
    int boatPixels = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            boatPixels += shown.pixel(QPoint(x, y) * shown.devicePixelRatio()) == qRgb(225, 45, 35);
    // Counts pixels of exactly the boat's red inside the map. The threshold keeps a few that
    // happen to match from passing for a boat.
    EXPECT_GT(boatPixels, 30) << "the boat is drawn";
    EXPECT_TRUE(std::ranges::any_of(server.Requests(), [](const THttpRequest& r) {
        return r.Target.startsWith("/us/50000/31/");
    })) << "the tiles of the boat's UTM zone";
}
