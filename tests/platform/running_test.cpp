/*
 * Checks the parts that deal with time, threads, other processes and loaded libraries: timers on a
 * manual clock, the worker, the single-instance lock and its request channel, opening documents
 * and addresses, and component libraries. Where work ends on another thread, WaitUntil holds the
 * test until a condition is true, and results are compared after that.
 */
#include <QFile>

#include <future>

#include "platform/clock.h"
#include "platform/component_library.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "platform/single_instance.h"
#include "platform/worker.h"
#include "support/test_support.h"

using namespace std::chrono_literals;

TEST(ManualClock, FiresEachTimerAtItsMoment) {
    TManualClock clock;
    const auto start = Ticks();
    std::vector<int> moments;
    // The moment is read inside the callback, so the clock must stand at each timer's due time
    // during the single Advance, not already at 1300.
    const auto note = [&] { moments.push_back((Ticks() - start).count()); };
    TClockTimer repeating(note);
    TClockTimer once(note);
    repeating.Start(400ms);
    once.StartOnce(500ms);
    clock.Advance(1300ms);
    // The repeating timer is due at 400, 800 and 1200 and the single one at 500; the next repeat,
    // at 1600, is past the end.
    EXPECT_THAT(moments, testing::ElementsAre(400, 500, 800, 1200));
    EXPECT_EQ(ToQDateTime(NowUtc()).time(), QTime(12, 0, 1, 300));
}

TEST(Worker, ReportsItsErrorAndDropsWhatAStoppedJobPosted) {
    QStringList heard;
    TWorker worker;
    const auto note = [&](const QString& text) { heard << text; };
    worker.Start([&](std::stop_token) { worker.Post([&] { note("stale"); }); }, note);
    // Starting a second job stops the first, so what the first posted must be dropped even if it
    // had already run.
    worker.Start([](std::stop_token) { throw ECorvane("failed"); }, note);
    ASSERT_TRUE(WaitUntil([&] { return !worker.IsRunning(); }));
    EXPECT_EQ(heard, QStringList{"failed"});
}

TEST(SingleInstance, ASecondStartFindsTheFirstAndHandsOver) {
    TInstanceLock first("test");
    ASSERT_TRUE(first.TryAcquire());
    EXPECT_FALSE(TInstanceLock("test").TryAcquire());
    // The lock alone does not receive requests: until a channel listens, Send reports failure.
    EXPECT_FALSE(TRequestChannel::Send("test", 5));

    TRequestChannel channel("test");
    ASSERT_TRUE(channel.Listen());
    QByteArray received;
    QObject::connect(&channel, &TRequestChannel::Received,
                     [&](int request, const QByteArray& data) { received = QByteArray::number(request) + data; });
    // A message this long cannot be counted on to arrive in one piece, so the receiver has to put
    // it together before it signals.
    const QByteArray lines(300'000, 'x');
    // Send runs on another thread because this one must stay free to receive; doing both here
    // could leave each side waiting for the other.
    auto sent = std::async(std::launch::async, [&] { return TRequestChannel::Send("test", 5, lines); });
    ASSERT_TRUE(WaitUntil([&] { return !received.isEmpty(); }));
    EXPECT_TRUE(sent.get());
    EXPECT_EQ(received, '5' + lines);
}

TEST(Launch, AScriptIsNoDocumentWhateverItIsCalled) {
    EXPECT_TRUE(IsPassiveDocument(WriteHomeFile("notes.txt", "Good holding in mud.\n")));
    EXPECT_FALSE(IsPassiveDocument(WriteHomeFile("run.sh", "echo\n")));
    // The name says picture, but the content starts with #!, so the name alone must not decide.
    EXPECT_FALSE(IsPassiveDocument(WriteHomeFile("photo.jpg", "#!/bin/sh\necho\n")));
    EXPECT_FALSE(IsPassiveDocument(WriteHomeFile("x.desktop", "[Desktop Entry]\nExec=true\n")));
    EXPECT_FALSE(OpenAddress(QUrl("file:///bin/sh")));
}

TEST(Launch, AnAddressIsOpenedOnlyWhenTheDesktopsOpenerFindsAProgramForIt) {
    const QString bin = HomePath("bin/");
    const QByteArray path = qgetenv("PATH");
    // Putting the test's folder first makes its own xdg-open the one that is found, while the
    // shell and other tools stay within reach.
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    // The desktop's opener ends with 3 when no program is set for the address, and with 0 when one took it.
    for (const auto& [status, opened] : {std::pair{"3", false}, std::pair{"0", true}}) {
        SaveFile(bin + "xdg-open", QByteArray("#!/bin/sh\nexit ") + status + "\n");
        // Without the right to execute, the script would be passed over in the search of PATH.
        QFile::setPermissions(bin + "xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(OpenAddress(QUrl("https://weather.example.org/")), opened) << status;
        EXPECT_EQ(OpenAddress(QUrl("mailto:query@weather.example?body=x")), opened) << status;
    }
    // The environment is shared by the whole process, so the old PATH is put back.
    qputenv("PATH", path);
}

TEST(ComponentLibrary, NamesWhatIsMissing) {
    EXPECT_THAT([] { TComponentLibrary("NoSuchEngine"); },
                testing::ThrowsMessage<EMissingComponent>(testing::HasSubstr("NoSuchEngine")));
    void (*function)() = nullptr;
    // The library z itself loads, so the error has to come from the entry and carry its name.
    EXPECT_THAT([&] { TComponentLibrary("z").Bind(function, "NoSuchEntry"); },
                testing::ThrowsMessage<EMissingComponent>(testing::HasSubstr("NoSuchEntry")));
}

TEST(ComponentLibrary, ALibraryThatIsThereButDoesNotLoadIsNamedWithTheSystemsReason) {
    const QString folder = HomePath("components/");
    // The file has the right name but holds plain text, so it is found and then refused by the
    // system's loader.
    SaveFile(folder + "libBrokenEngine.so", "not a library");
    AddComponentFolder(folder);
    try {
        TComponentLibrary library("BrokenEngine");
        ADD_FAILURE() << "loaded";
    } catch (const EComponentNotLoaded& error) {
        EXPECT_EQ(error.Path, folder + "libBrokenEngine.so");
        EXPECT_FALSE(error.Reason.isEmpty());
        EXPECT_TRUE(error.Message().startsWith(folder + "libBrokenEngine.so : Error loading library\n"));
    }
    // One that is not there at all is only missing.
    try {
        TComponentLibrary library("AbsentEngine");
        ADD_FAILURE() << "loaded";
    } catch (const EComponentNotLoaded&) {
        // An absent library must not raise the error for a broken one, which carries a path and a
        // reason.
        ADD_FAILURE() << "an absent library is not a broken one";
    } catch (const EMissingComponent& error) {
        EXPECT_TRUE(error.Message().contains("is not installed"));
    }
}
