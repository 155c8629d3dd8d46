/*
 * Runs the tracking frame against simulated units, first over a direct serial line, then by modem,
 * and last through the download dialog. Requests go out through a port to the simulated unit,
 * whose answers come back as fixes, progress and log lines that the tests collect. Two kinds of
 * time are at work: bytes need real turns of the event loop, while countdowns and time limits
 * follow a manual clock. The loops therefore alternate between waiting briefly and advancing the
 * clock, and doing only one of the two would stall a call.
 */
#include <QCoreApplication>

#include "gps/ports/comm.h"
#include "platform/component_library.h"
#include "receivers/asset_tracking/trovista.h"
#include "support/receivers/asset_tracking/simulated_unit.h"
#include "support/test_support.h"

using namespace std::chrono_literals;
using TFix = TSimulatedTrovista::TFix;

namespace {

QByteArray FixData(std::uint32_t latitude, std::uint32_t longitude, std::int16_t east, std::int16_t north,
                   std::uint32_t seconds) {
    QByteArray data(35, '\0');
    // Writes the low bytes of a value with the highest first: -100 in two bytes becomes FF 9C.
    const auto put = [&](int offset, std::uint32_t value, int size) {
        for (int index = 0; index < size; ++index)
            data[offset + index] = static_cast<char>(value >> (8 * (size - 1 - index)));
    };
    put(11, seconds, 4);
    put(15, static_cast<std::uint16_t>(east), 2);
    put(17, static_cast<std::uint16_t>(north), 2);
    put(21, latitude, 4);
    put(25, longitude, 4);
    data[34] = '\x04';
    return data;
}

TEST(TrovistaMessages, PositionFixes) {
    // Angles are fractions of a full circle of 2^32: 0x20000000 is an eighth, 45 degrees, and
    // 0xC0000000 is three quarters, 270, which is given as -90. The course follows from the two
    // speeds, so 100 to the south alone is 180 degrees, and 100 to the east, further down, is 90.
    // Time counts in seconds from the date expected here, so 86400 is the next day.
    auto fix = TTrkIOPdiFrame::DecodePositionFix(FixData(0x20000000, 0xC0000000, 0, -100, 0));
    EXPECT_DOUBLE_EQ(fix.Location.Latitude, 45);
    EXPECT_DOUBLE_EQ(fix.Location.Longitude, -90);
    EXPECT_EQ(ToQDateTime(fix.Time), QDateTime(QDate(1980, 1, 7), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(fix.Course, 180);
    EXPECT_DOUBLE_EQ(fix.Speed, 1.8);
    EXPECT_EQ(fix.Altitude, UnknownAltitude);
    fix = TTrkIOPdiFrame::DecodePositionFix(FixData(0, 0, 100, 0, 86400));
    EXPECT_EQ(fix.Course, 90);
    EXPECT_EQ(ToQDateTime(fix.Time).date(), QDate(1980, 1, 8));
    // Twenty bytes end before the latitude at offset 21, and a message that short must be refused,
    // not read beyond its end.
    EXPECT_THROW(TTrkIOPdiFrame::DecodePositionFix(QByteArray(20, '\0')), EBadData);
}

class Trovista : public testing::Test {
protected:
    Trovista() {
        AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
        Frame = std::make_unique<TTrkIOPdiFrame>();
        // Joins the frame and the port in both directions, as no modem takes part here.
        Frame->OnTx = [this](const QByteArray& bytes) { Port.WriteText(bytes); };
        QObject::connect(&Port, &TCvnComm::OnData, Frame.get(), &TTrkIOPdiFrame::ReceiveBytes);
        Frame->OnFix = [this](const TTrkIOFixInfo& fix) { Fixes.push_back(fix); };
        // The call is ended from here once the log is complete. An empty log reports 0 of 0, which
        // counts as complete too.
        Frame->OnProgress = [this](int maximum, int position) {
            Progress = {maximum, position};
            if (maximum == position) Frame->CancelCall();
        };
        Frame->ReadQueue = true;
        (void)WaitUntil([this] { return Port.IsOpen(); }, 2s);
    }

    /// Lets the line and the clock run until the call has ended.
    bool Download() {
        Frame->StartDownload({.Name = "Boat", .Identifier = 7});
        // A hundred turns are the limit, so a download that hangs makes the test fail after some
        // three seconds instead of blocking it. The wait ends early when the call does.
        for (int tick = 0; tick < 100 && Frame->IsCallActive(); ++tick) {
            (void)WaitUntil([this] { return !Frame->IsCallActive(); }, 30ms);
            Clock.Advance(TTrkIOPdiFrame::ReceiveTick);
        }
        return !Frame->IsCallActive();
    }

    TManualClock Clock;
    // Has to stand before the port, whose initialiser asks it for its name.
    TSimulatedTrovista Unit;
    TCvnComm Port{{Unit.PortName()}};
    std::unique_ptr<TTrkIOPdiFrame> Frame;
    std::vector<TTrkIOFixInfo> Fixes;
    std::pair<int, int> Progress{-1, -1};
};

TEST_F(Trovista, DownloadsTheLogWithAStatusAfterEveryThirdRecord) {
    for (int index = 0; index < 5; ++index) {
        Unit.Log.push_back(
            {.Latitude = 50 + index * 0.01, .Longitude = -1.5, .Altitude = 12.5, .Seconds = 1000u * index});
    }
    // One loss on the line must neither stop the download nor show up as a doubled request in the
    // list below.
    Unit.LoseNext = 1;
    ASSERT_TRUE(Download());
    ASSERT_EQ(Fixes.size(), 5u);
    EXPECT_NEAR(Fixes[4].Location.Latitude, 50.04, 1e-6);
    EXPECT_NEAR(Fixes[4].Location.Longitude, -1.5, 1e-6);
    EXPECT_DOUBLE_EQ(Fixes[4].Altitude, 12.5);
    EXPECT_EQ(Fixes[0].AssetName, "Boat");
    EXPECT_EQ(Progress, std::make_pair(5, 5));
    // The next record is asked for before the first fix brings the keep-alive.
    const std::vector<std::pair<int, int>> expected{{0x5B, 0x91}, {0x5B, 0x93}, {0x5B, 0x93}, {0x43, 0x84},
                                                    {0x5B, 0x93}, {0x5B, 0x91}, {0x5B, 0x93}, {0x5B, 0x93}};
    EXPECT_EQ(Unit.Requests, expected);
}

TEST_F(Trovista, AnEmptyLogIsDoneAtTheFirstStatus) {
    ASSERT_TRUE(Download());
    EXPECT_EQ(Progress, std::make_pair(0, 0));
    EXPECT_TRUE(Fixes.empty());
}

/// A frame as the unit sends it: 0x7E, length, sequence, acknowledged sequence, data, and the XOR of all but the first.
QByteArray UnitFrame(const QByteArray& message, std::uint8_t sequence) {
    // The length counts the data with its leading zero byte, but neither the numbers nor the sum.
    // The message 01 00 with sequence 4 becomes 7E 03 04 00 00 01 00 and the sum 03 ^ 04 ^ 01 =
    // 06.
    const QByteArray data = QByteArray(1, '\0') + message;
    QByteArray frame = QByteArray(1, '\x7E') + char(data.size()) + char(sequence) + char(0) + data;
    char sum = 0;
    for (qsizetype index = 1; index < frame.size(); ++index) sum ^= frame[index];
    return frame + sum;
}

TEST_F(Trovista, AMessageCutShortIsLoggedAndTheLinkGoesOn) {
    QStringList log;
    QObject::connect(Frame.get(), &TTrkIOPdiFrame::OnLog, Frame.get(), [&](const QString& line) { log << line; });
    // The test plays the unit itself from here on and hands frames straight to the link, with
    // sequence numbers that run on from 1 to 4.
    Frame->StartDownload({.Name = "Boat", .Identifier = 7});
    const QByteArray shortFix = TSimulatedTrovista::FixMessage({.Latitude = 51, .Longitude = 2}).left(20);
    const QByteArray fix = TSimulatedTrovista::FixMessage({.Latitude = 50, .Longitude = -1.5});
    // A fix cut short, and a whole one in the same read of the port.
    EXPECT_NO_THROW(Frame->ReceiveBytes(UnitFrame(shortFix, 1) + UnitFrame(fix, 2)));
    ASSERT_EQ(Fixes.size(), 1u) << "the rest of the read reaches the link";
    EXPECT_NEAR(Fixes[0].Location.Latitude, 50, 1e-6);
    EXPECT_EQ(log.filter("Short Position Fix").size(), 1) << log.join('\n').toStdString();

    // A record of the log cut short ends the reading of the log: the current fix is asked for next, behind the
    // keep-alive that the fix above brought.
    log.clear();
    // The explicit length of 4 is needed because the bytes contain a zero, which would otherwise
    // end the text.
    Frame->ReceiveBytes(UnitFrame(QByteArray("\x5B\x13\x01\x00", 4) + QByteArray(30, '\0'), 3));
    EXPECT_EQ(log.filter("Short Queue Record").size(), 1) << log.join('\n').toStdString();
    Frame->ReceiveBytes(UnitFrame(QByteArray("\x01\x00", 2), 4));
    EXPECT_EQ(log.filter(QRegularExpression("^Tx-: .* 41 90 ")).size(), 1) << log.join('\n').toStdString();
}

TEST_F(Trovista, ARecordCutShortEndsTheDownloadAndLeavesTheWholeLogOnTheUnit) {
    for (int index = 0; index < 3; ++index)
        Unit.Log.push_back({.Latitude = 50 + index * 0.01, .Longitude = -1.5, .Seconds = 1000u * index});
    Unit.RecordLength = 40;
    // Clearing is asked for, yet it must not happen here: reading stops at the damaged record, and
    // erasing would destroy records that nobody has read.
    Frame->ClearQueue = true;
    int cutShort = 0;
    Frame->OnDownloadCutShort = [&] { ++cutShort; };
    (void)Download();
    // In these pairs 5B 10 erases the log, 41 90 asks for the current fix and 44 00 ends the call.
    EXPECT_EQ(std::ranges::count(Unit.Requests, std::pair{0x5B, 0x10}), 0) << "the unread log was erased";
    EXPECT_EQ(std::ranges::count(Unit.Requests, std::pair{0x41, 0x90}), 1) << "the current fix is still read";
    EXPECT_EQ(std::ranges::count(Unit.Requests, std::pair{0x44, 0x00}), 1) << "and the call ended";
    EXPECT_EQ(cutShort, 1);
}

TEST_F(Trovista, TrackingNeedsAModem) {
    // The frame has a direct line but no modem port, and tracking works only by modem. The base
    // frame refuses even a download.
    EXPECT_THROW(Frame->StartTracking({}), ETrkIOError);
    TTrkIOBaseFrame base;
    EXPECT_THROW(base.StartDownload({}), ETrkIOError);
}

/// A unit called by modem. Time runs in steps of 300 ms, with the line's bytes delivered between them.
class ModemCall : public testing::Test {
protected:
    ModemCall() {
        AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
        Frame = std::make_unique<TTrkIOPdiFrame>();
        // The modem opens its own port, so the frame is not joined to a port by hand here.
        Frame->Modem().Settings.Port = Unit.PortName();
        Frame->Logging = true;
        Frame->OnFix = [this](const TTrkIOFixInfo& fix) { Fixes.push_back(fix); };
        Frame->OnProgress = [this](int maximum, int position) {
            if (maximum == position) Frame->CancelCall();
        };
        QObject::connect(Frame.get(), &TTrkIOBaseFrame::OnCallStateChange, [this] { ++CallStateChanges; });
        QObject::connect(Frame.get(), &TTrkIOBaseFrame::OnLog, [this](const QString& line) { LogLines << line; });
    }

    void RunFor(
        std::chrono::milliseconds span, const std::function<bool()>& until = [] { return false; }) {
        // The span is manual time and is rounded up to whole steps: 2500 ms makes nine steps, 2700
        // ms on the clock. Each step first gives the event loop 5 ms of real time, by waiting for
        // something that never comes true. One more turn after the last step delivers what that
        // step set off.
        for (auto passed = 0ms; passed < span && !until(); passed += 300ms) {
            (void)WaitUntil([] { return false; }, 5ms);
            Clock.Advance(300ms);
        }
        (void)WaitUntil([] { return false; }, 5ms);
    }
    bool LogHas(const QString& text) const {
        return std::ranges::any_of(LogLines, [&](const QString& line) { return line.contains(text); });
    }

    // The phone number holds a blank, a semicolon and letters that must not reach the modem, while
    // the comma of the prefix must.
    const TTrkIOAssetRecord Boat{.Name = "Boat", .Identifier = 7, .DialPrefix = "0,", .Phone = "123 45;ATH"};
    TManualClock Clock;
    TSimulatedModemUnit Unit;
    /// What the frame told its log, whether or not logging is on.
    QStringList LogLines;
    std::unique_ptr<TTrkIOPdiFrame> Frame;
    std::vector<TTrkIOFixInfo> Fixes;
    int CallStateChanges = 0;
};

TEST_F(ModemCall, DialsAfterTheCountdownReadsTheLogAndHangsUp) {
    Unit.Log = {{.Latitude = 50, .Longitude = -1}, {.Latitude = 50.01, .Longitude = -1.01}};
    Frame->ReadQueue = true;
    Frame->StartDownload(Boat);
    EXPECT_TRUE(Frame->IsCallActive());
    EXPECT_EQ(CallStateChanges, 1);
    // Must stay shorter than the countdown, or the modem is already dialling when its commands are
    // checked.
    RunFor(2500ms);
    EXPECT_TRUE(Unit.Commands.isEmpty()) << "nothing is dialled before the countdown has run out";
    EXPECT_TRUE(LogHas("COUNT : 1"));
    RunFor(10s, [&] { return !Frame->IsCallActive(); });
    ASSERT_GE(Unit.Commands.size(), 2);
    EXPECT_EQ(Unit.Commands[0], "ATZ");
    EXPECT_EQ(Unit.Commands[1], "ATDT0,12345") << "what is not a dial character is left out";
    EXPECT_TRUE(LogHas("DIAL : Boat"));
    EXPECT_TRUE(LogHas("TAPI : "));
    EXPECT_TRUE(LogHas("CONNECT 9600"));
    ASSERT_EQ(Fixes.size(), 2u);
    EXPECT_NEAR(Fixes[1].Location.Latitude, 50.01, 1e-6);
    EXPECT_FALSE(Frame->IsCallActive());
    // The frame reports its call as ended before the modem has hung up, so the modem gets time of
    // its own before its last command is checked.
    RunFor(5s, [&] { return !Frame->Modem().IsCallInProgress(); });
    EXPECT_FALSE(Frame->Modem().IsCallInProgress());
    EXPECT_EQ(Unit.Commands.back(), "ATH0");
    EXPECT_FALSE(Unit.Connected());
}

TEST_F(ModemCall, TrackingAsksForFixesUntilTheFarEndHangsUpFallsSilentOrTheCableIsPulled) {
    Unit.Current = {.Latitude = 47, .Longitude = 8};
    Frame->StartTracking(Boat);
    RunFor(8s, [&] { return Fixes.size() >= 3; });
    ASSERT_GE(Fixes.size(), 3u) << "each fix is followed by the next request";
    EXPECT_THROW(Frame->StartDownload(Boat), ETrkIOError) << "the modem is busy";
    Unit.HangUpFarEnd();
    RunFor(2s, [&] { return !Frame->IsCallActive(); });
    EXPECT_FALSE(Frame->IsCallActive());
    EXPECT_FALSE(Frame->Modem().IsCallInProgress());
    // One change for the start and one for the end: a line that drops must not be reported twice.
    EXPECT_EQ(CallStateChanges, 2);

    Fixes.clear();
    Frame->StartTracking(Boat);
    RunFor(8s, [&] { return !Fixes.empty(); });
    ASSERT_FALSE(Fixes.empty());
    // So many losses that nothing more gets through during this call.
    Unit.LoseNext = 1 << 20;
    // Stops ten seconds before the limit, to show that the call does not end too early; the 20
    // seconds that follow reach past it.
    RunFor(std::chrono::seconds(TTrkIOPdiFrame::InactivityLimit - 10));
    EXPECT_TRUE(Frame->IsCallActive()) << "the unit is called again while the limit lasts";
    RunFor(20s, [&] { return !Frame->IsCallActive(); });
    EXPECT_FALSE(Frame->IsCallActive()) << "five minutes without a fix end the call";
    EXPECT_EQ(Unit.Commands.back(), "ATH0");

    // The losses left over would otherwise silence the next call as well.
    Unit.LoseNext = 0;
    Fixes.clear();
    Frame->StartTracking(Boat);
    RunFor(8s, [&] { return !Fixes.empty(); });
    ASSERT_FALSE(Fixes.empty());
    Unit.Unplug();
    RunFor(3s, [&] { return !Frame->IsCallActive(); });
    EXPECT_FALSE(Frame->IsCallActive()) << "a pulled modem cable ends the call";
    EXPECT_FALSE(Frame->Modem().IsCallInProgress());
}

TEST_F(ModemCall, ACallThatFailsEndsWithTheModemsWord) {
    struct TCase {
        QByteArray Answer;
        bool Silent;
        QString Logged;
    };
    // The log is not emptied between the cases, so each must wait for a text that no earlier case
    // can have left there. The last case is a modem that says nothing, which ends only through a
    // time limit; the 70 seconds leave room for that.
    for (const TCase& test : {TCase{"BUSY", false, "BUSY"}, TCase{"NO CARRIER", false, "NO CARRIER"},
                              TCase{"NO DIALTONE", false, "NO DIALTONE"}, TCase{"", true, "does not answer"}}) {
        SCOPED_TRACE(test.Logged.toStdString());
        Unit.DialAnswer = test.Answer;
        Unit.Silent = test.Silent;
        Frame->StartTracking(Boat);
        RunFor(70s, [&] { return !Frame->IsCallActive(); });
        EXPECT_FALSE(Frame->IsCallActive());
        EXPECT_FALSE(Frame->Modem().IsCallInProgress());
        EXPECT_TRUE(LogHas(test.Logged));
        EXPECT_TRUE(Fixes.empty());
    }
    // Without a port the call is refused at once with an exception, and not through the log as in
    // the cases above.
    Frame->Modem().Settings.Port.clear();
    EXPECT_THROW(Frame->StartTracking(Boat), ETrkIOError) << "no modem";
}

TEST_F(ModemCall, ACancelledCountdownDialsNothing) {
    Frame->StartDownload(Boat);
    RunFor(1s);
    Frame->CancelCall();
    EXPECT_FALSE(Frame->IsCallActive());
    // Drops the counts from before the cancel, so that a COUNT found later can only come from a
    // countdown that went on.
    LogLines.clear();
    RunFor(5s);
    EXPECT_FALSE(LogHas("COUNT")) << "the countdown stops with the call";
    EXPECT_TRUE(Unit.Commands.isEmpty());
}

}  // namespace

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "receivers/asset_tracking/ui/download_dialog.h"
#include "support/dialog_script.h"

namespace {

TEST(VarnockDownload, AnEmptyLogReadToTheEndLeavesAnEmptyTrack) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    TManualClock clock;
    TSimulatedTrovista unit;
    TTrackLibrary tracks;
    TPdiDownloadDlg dialog(tracks, nullptr);
    TDialogScript user;
    // Execute does not return while the dialog is open, so what the user does is registered
    // beforehand and runs once the dialog is up.
    user.Handle("PdiDownloadDlg", [&](QDialog&) {
        Child<QComboBox>(dialog, "PortComboBox").setCurrentText(unit.PortName());
        Press(dialog, "DownloadButton");
        for (int tick = 0; tick < 60 && dialog.isVisible(); ++tick) {
            (void)WaitUntil([&] { return !dialog.isVisible(); }, 30ms);
            clock.Advance(TTrkIOPdiFrame::ReceiveTick);
        }
        // Without this a download that hangs would keep Execute waiting for ever; closed this way,
        // the dialog makes the check of its result fail.
        if (dialog.isVisible()) dialog.reject();
    });
    EXPECT_TRUE(dialog.Execute());
    ASSERT_EQ(tracks.AllItems().size(), 1u) << "the download ran to its end";
    EXPECT_EQ(tracks.AllItems().front()->Name, "Trovista");
    EXPECT_EQ(tracks.AllItems().front()->Count(), 0);
}

TEST(VarnockDownload, ReadsTheLogIntoTheTrack) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    TManualClock clock;
    TSimulatedTrovista unit;
    unit.Log = {{.Latitude = 50, .Longitude = -1, .Altitude = 3},
                {.Latitude = 50.01, .Longitude = -1.01, .Altitude = 4}};
    TTrackLibrary tracks;
    TPdiDownloadDlg dialog(tracks, nullptr);
    auto& ports = Child<QComboBox>(dialog, "PortComboBox");
    auto& download = Child<QPushButton>(dialog, "DownloadButton");
    // The first entry stands for no port, so there is nothing to download from until another one
    // is chosen.
    ports.setCurrentIndex(0);
    EXPECT_FALSE(download.isEnabled()) << "None";
    TDialogScript user;
    user.Handle("PdiDownloadDlg", [&](QDialog&) {
        ports.setCurrentText(unit.PortName());
        Press(dialog, "DownloadButton");
        // Its port opens on the next turn of the event loop.
        for (int tick = 0; tick < 60 && dialog.isVisible(); ++tick) {
            (void)WaitUntil([&] { return !dialog.isVisible(); }, 30ms);
            clock.Advance(TTrkIOPdiFrame::ReceiveTick);
        }
        if (dialog.isVisible()) dialog.reject();
    });
    EXPECT_TRUE(dialog.Execute());
    ASSERT_EQ(tracks.AllItems().size(), 1u);
    const TCvn3Track& track = *tracks.AllItems().front();
    EXPECT_EQ(track.Name, "Trovista");
    ASSERT_EQ(track.Count(), 2);
    EXPECT_NEAR(track.Points()[1].Location.Latitude, 50.01, 1e-6);
    EXPECT_FLOAT_EQ(track.Points()[1].Altitude, 4);
}

TEST(VarnockDownload, ADownloadCutShortByADamagedRecordSaysSoInItsStatus) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    TManualClock clock;
    TSimulatedTrovista unit;
    unit.Log = {{.Latitude = 50, .Longitude = -1}, {.Latitude = 50.01, .Longitude = -1.01}};
    // Records of this length are too short to be read, as in the test of the frame above.
    unit.RecordLength = 40;
    TTrackLibrary tracks;
    TPdiDownloadDlg dialog(tracks, nullptr);
    QString status;
    TDialogScript user;
    user.Handle("PdiDownloadDlg", [&](QDialog&) {
        Child<QComboBox>(dialog, "PortComboBox").setCurrentText(unit.PortName());
        Press(dialog, "DownloadButton");
        // Waits for the request that ends the call and not for the dialog to close, because after
        // a damaged record the dialog stays open to show its status.
        for (int tick = 0; tick < 60 && std::ranges::count(unit.Requests, std::pair{0x44, 0x00}) == 0; ++tick) {
            (void)WaitUntil([&] { return std::ranges::count(unit.Requests, std::pair{0x44, 0x00}) > 0; }, 30ms);
            clock.Advance(TTrkIOPdiFrame::ReceiveTick);
        }
        status = Child<QLabel>(dialog, "StatusLabel").text();
        dialog.reject();
    });
    (void)dialog.Execute();
    EXPECT_TRUE(user.Finished());
    EXPECT_TRUE(status.contains("cut short")) << status.toStdString();
}

TEST(VarnockDownload, APortThatIsNotThereIsNamedWhileItIsTriedAgain) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    TManualClock clock;
    TTrackLibrary tracks;
    TPdiDownloadDlg dialog(tracks, nullptr);
    // The dialog is never executed here: pressing the button and letting the events settle is
    // enough for the failed opening to reach the status.
    Child<QComboBox>(dialog, "PortComboBox").setCurrentText("/dev/ttyNoSuchPort9");
    Press(dialog, "DownloadButton");
    Settle();
    EXPECT_EQ(Child<QLabel>(dialog, "StatusLabel").text(), "/dev/ttyNoSuchPort9 is not attached.");
}

TEST(VarnockDownload, DialsTheUnitByModemWithTheModemChosenInTheDialog) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    TManualClock clock;
    TSimulatedModemUnit unit;
    unit.Log = {{.Latitude = 51, .Longitude = 2}, {.Latitude = 51.01, .Longitude = 2.01}};
    TTrackLibrary tracks;
    TPdiDownloadDlg dialog(tracks, nullptr);
    auto& download = Child<QPushButton>(dialog, "DownloadButton");
    // Takes the direct port away, so that the button can be enabled only by the modem. The phone
    // number alone is not enough for that.
    Child<QComboBox>(dialog, "PortComboBox").setCurrentIndex(0);
    Child<QGroupBox>(dialog, "ModemGroupBox").setChecked(true);
    Child<QLineEdit>(dialog, "PhoneEdit").setText("555 0199");
    EXPECT_FALSE(download.isEnabled()) << "no modem yet";
    TDialogScript user;
    // Has to be registered before the button is pressed, because the press opens the selection and
    // waits for its answer.
    user.Accept("ModemSelectDlg",
                [&](QDialog& select) { Child<QComboBox>(select, "ModemComboBox").setCurrentText(unit.PortName()); });
    Press(dialog, "ChangeModemButton");
    EXPECT_EQ(Child<QLabel>(dialog, "ModemLabel").text(), unit.PortName());
    EXPECT_TRUE(download.isEnabled());
    auto& clear = Child<QCheckBox>(dialog, "ClearCheckBox");
    user.Handle("PdiDownloadDlg", [&](QDialog&) {
        clear.setChecked(true);
        Screenshot(dialog, "varnock_by_modem");
        Press(dialog, "DownloadButton");
        // Starting the download must not untick the box, since the tick decides whether the unit's
        // log is erased.
        EXPECT_TRUE(clear.isChecked()) << "the user's tick stands";
        for (int tick = 0; tick < 100 && dialog.isVisible(); ++tick) {
            (void)WaitUntil([&] { return !dialog.isVisible(); }, 10ms);
            clock.Advance(TTrkIOPdiFrame::ReceiveTick);
        }
        if (dialog.isVisible()) dialog.reject();
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(user.Finished());
    // The blank in the phone number is left out when dialling.
    EXPECT_TRUE(unit.Commands.contains("ATDT5550199")) << unit.Commands.join(' ').toStdString();
    ASSERT_EQ(tracks.AllItems().size(), 1u);
    const TCvn3Track& track = *tracks.AllItems().front();
    ASSERT_EQ(track.Count(), 2);
    EXPECT_NEAR(track.Points()[1].Location.Latitude, 51.01, 1e-6);
}

/// A log that ends with the empty record rather than a last one leaves the dialog open after "Clear Data Log" has
/// erased it on the unit: Cancel then keeps the track, the only copy.
TEST(VarnockDownload, ALogClearedOnTheUnitStaysAsItsTrackWhenTheUserCancels) {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    TManualClock clock;
    TSimulatedModemUnit unit;
    unit.Log = {{.Latitude = 51, .Longitude = 2}, {.Latitude = 51.01, .Longitude = 2.01}};
    // Without the mark the end shows only when an empty record arrives. The dialog therefore does
    // not close by itself, which gives the user a chance to cancel after the erasing.
    unit.MarksLastRecord = false;
    TTrackLibrary tracks;
    TPdiDownloadDlg dialog(tracks, nullptr);
    TDialogScript user;
    ChooseModemCall(dialog, user, unit, "555 0199");
    QString status;
    // True once the erase request has reached the unit. From then on the dialog holds the only
    // copy of the log.
    const auto cleared = [&] { return std::ranges::count(unit.Requests, std::pair{0x5B, 0x10}) > 0; };
    user.Handle("PdiDownloadDlg", [&](QDialog&) {
        Child<QCheckBox>(dialog, "ClearCheckBox").setChecked(true);
        Press(dialog, "DownloadButton");
        for (int tick = 0; tick < 100 && !cleared(); ++tick) {
            (void)WaitUntil(cleared, 10ms);
            clock.Advance(TTrkIOPdiFrame::ReceiveTick);
        }
        // Read before the dialog is rejected, while it still shows the outcome of the download.
        status = Child<QLabel>(dialog, "StatusLabel").text();
        dialog.reject();
    });
    // Cancel still counts as a cancel for the caller, although the track stays in the library.
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(user.Finished());
    ASSERT_TRUE(cleared()) << "the unit was told to erase its log";
    ASSERT_EQ(tracks.AllItems().size(), 1u);
    EXPECT_EQ(tracks.AllItems().front()->Count(), 2);
    EXPECT_TRUE(status.contains("cleared")) << status.toStdString();
}

}  // namespace
