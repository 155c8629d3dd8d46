#include <future>

#include "app/instance.h"
#include "core/text/nmea_fields.h"
#include "gps/gps_receiver.h"
#include "support/app/journey.h"

namespace {

/// What another program sends, from a thread of its own, as the running program goes on.
bool SendFromOutside(const QByteArray& text) {
    auto sent = std::async(std::launch::async, [text] { return TRequestChannel::Send(NmeaChannelName, 1, text); });
    EXPECT_TRUE(WaitUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return sent.get();
}

TEST_F(Journey, AnotherProgramHandsTheReceiverNmeaText) {
    auto& receiver = App().Get<TGpsReceiver>();
    ASSERT_FALSE(receiver.IsFixValid());
    ASSERT_TRUE(
        SendFromOutside(AppendNmeaChecksum(QByteArrayView("$GPRMC,120000,A,4530.000,N,07336.000,W,0.0,0.0,010120,,"))));
    ASSERT_TRUE(WaitUntil([&] { return receiver.IsFixValid(); }));
    EXPECT_NEAR(receiver.Fix().Location.Latitude, 45.5, 1e-9);
    EXPECT_NEAR(receiver.Fix().Location.Longitude, -73.6, 1e-9);

    // Beyond 255 characters nothing is taken: a sentence that starts there never arrives.
    const QByteArray later =
        AppendNmeaChecksum(QByteArrayView("$GPRMC,120001,A,1000.000,N,01000.000,E,0.0,0.0,010120,,"));
    ASSERT_TRUE(SendFromOutside(QByteArray(255, ' ') + later));
    Settle();
    EXPECT_NEAR(receiver.Fix().Location.Latitude, 45.5, 1e-9);
    // Nor does an empty message do any harm.
    EXPECT_TRUE(SendFromOutside({}));
}

}  // namespace
