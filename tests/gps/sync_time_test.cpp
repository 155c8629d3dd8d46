/*
 * Accepting the dialog before the receiver has reported a time shows a message and sets nothing;
 * afterwards the reported time is moved on by the clock time that has passed since it arrived.
 */
#include "gps/ui/sync_time_dialog.h"
#include "support/dialog_script.h"
#include "support/gps/nmea_receiver.h"
#include "support/test_support.h"

TEST(SyncTime, SetsTheClockOnlyFromAReceivedTimeBroughtUpToDate) {
    TManualClock clock;
    TSimulatedNmeaReceiver device;
    TCvnCommPool pool;
    TGpsReceiver receiver(pool);
    device.ConnectTo(receiver);
    TSyncTimeDlg dialog(nullptr, receiver);
    QDateTime set;
    dialog.SetSystemTime = [&](TDateTime utc) { set = ToQDateTime(utc); };

    TDialogScript user;
    user.Message("has not told the time");
    dialog.accept();
    EXPECT_FALSE(set.isValid());

    device.Play(Sentence("$GPRMC,101500,A,5230.000,N,00520.000,E,5.0,90.0,150325,,"));
    // 10:15:00 received plus 2.5 s of waiting must give 10:15:02.500.
    clock.Advance(std::chrono::milliseconds(2500));
    dialog.accept();
    EXPECT_EQ(set, QDateTime({2025, 3, 15}, {10, 15, 2, 500}, Qt::UTC));
}
