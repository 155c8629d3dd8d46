#include <chrono>

#include "fuzz/fuzz_target.h"
#include "libraries/libraries.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/clock.h"
#include "receivers/garmin/garmin_records.h"
#include "receivers/garmin/garmin_usb.h"
#include "receivers/packet_transport.h"

using namespace std::chrono_literals;

namespace {

/// A receiver that is always there and takes whatever is written.
class TOpenTransport : public TPacketTransport {
public:
    bool Open() override { return true; }
    void Close() override {}
    bool IsOpen() const override { return true; }
    QString FindDevice() const override { return "usb:001:002"; }
    QString DevicePath() const override { return FindDevice(); }
    bool Write(const QByteArray&) override { return true; }
};

}  // namespace

// What a Garmin receiver on USB hands over, in the transfers of its reads: the first byte says what the user asked for
// (nothing, waypoints, routes, tracks) and how long the reads are. The clock moves on between reads.
CVN_FUZZ_TARGET(garmin_usb) {
    if (data.isEmpty()) return;
    TManualClock clock;
    TWaypointLibrary waypoints;
    TRouteLibrary routes{waypoints};
    TTrackLibrary tracks;
    auto owned = std::make_unique<TOpenTransport>();
    TOpenTransport& transport = *owned;
    TGarminUSB driver({waypoints, routes, tracks}, std::move(owned));
    driver.Open();
    const int choice = std::uint8_t(data[0]);
    FuzzRefusable([&] {
        switch (choice % 4) {
            case 1: driver.DownloadWaypoints(); break;
            case 2: driver.DownloadRoutes(); break;
            case 3: driver.DownloadTracks(); break;
            default: break;
        }
    });
    const qsizetype piece = 1 + choice / 4 * 8;
    for (qsizetype at = 1; at < data.size(); at += piece) {
        FuzzRefusable([&] { emit transport.OnReceived(data.mid(at, piece)); });
        clock.Advance(100ms);
    }
    clock.Advance(30s);
    const TGpsFix& fix = driver.Fix();
    FuzzExpect(!fix.Valid || IsValidLatLong(fix.Location), "a valid fix has a position on the earth");
    driver.Close();
}

CVN_FUZZ_SEEDS(garmin_usb) {
    // Session started, the product (id 100, version 3.10) and its protocols, then two waypoints and the end.
    constexpr int Transport = 0, Application = 20;
    const QByteArray packets =
        TGarminUSB::UsbPacket(Transport, 6, QByteArray("\x01\x00\x00\x00", 4)) +
        TGarminUSB::UsbPacket(Application, GarminId::ProductData, QByteArray("\x64\x00\x36\x01GPS 12\0", 11)) +
        TGarminUSB::UsbPacket(Application, GarminId::ProtocolArray,
                              QByteArray("A\x0A\x00"
                                         "A\x64\x00"
                                         "D\x6C\x00",
                                         9)) +
        TGarminUSB::UsbPacket(Application, GarminId::Records, QByteArray("\x02\x00", 2)) +
        TGarminUSB::UsbPacket(Application, GarminId::Waypoint, QByteArray(48, '\x01') + "HOME\0Jetty\0") +
        TGarminUSB::UsbPacket(Application, GarminId::Waypoint, QByteArray(48, '\x02') + "BUOY\0Red\0") +
        TGarminUSB::UsbPacket(Application, GarminId::TransferComplete, QByteArray("\x07\x00", 2));
    QByteArrayList seeds;
    for (const char choice : {'\x00', '\x01', '\x06', '\x0B', '\x41'}) seeds << choice + packets;
    return seeds;
}
