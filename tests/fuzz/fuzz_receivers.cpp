/*
 * Runs a receiver driver against a line that delivers the input in pieces, with a clock moved by
 * hand. The first two bytes choose the driver, the request and the piece length; the driver is
 * opened, the request is made, and the remaining bytes are received piece by piece. What the
 * driver sends is dropped, so the input alone decides what it hears. After the last piece the
 * clock jumps ahead, and the fix is checked before the driver is closed.
 */
#include <chrono>

#include "fuzz/fuzz_target.h"
#include "gps/drivers/gps_driver.h"
#include "libraries/libraries.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/clock.h"
#include "receivers/furuno/furuno.h"
#include "receivers/garmin/garmin_serial.h"
#include "receivers/lowrance/lowrance.h"
#include "receivers/magellan/magellan.h"
#include "receivers/mlr/mlr.h"
#include "receivers/raymarine/raymarine.h"
#include "receivers/silva_brunton/brunton.h"
#include "receivers/standard_horizon/standard_horizon.h"

using namespace std::chrono_literals;

namespace {

using TMakeDriver = std::unique_ptr<TCvnGPS> (*)(const TLibraries&);

// Gives each driver type a plain function of the same signature, so that one table of pointers can
// hold them all.
template <class TDriver>
std::unique_ptr<TCvnGPS> Make(const TLibraries& libraries) {
    return std::make_unique<TDriver>(libraries);
}

// The position in this table is the driver's number in an input, taken modulo the table's size.
// Inserting or reordering entries makes existing inputs run another driver, and the Garmin seeds
// below rely on TGarmin being 0 and TGarBin being 1.
constexpr TMakeDriver Drivers[] = {Make<TGarmin>,   Make<TGarBin>,         Make<TMagellan>, Make<TMagellanExplorist>,
                                   Make<TLowrance>, Make<TBrunton>,        Make<TFuruno>,   Make<TMLR>,
                                   Make<TRayChart>, Make<TStandardHorizon>};

}  // namespace

// What a receiver sends down the line while its driver waits for a fix or a download: the first byte picks the driver,
// the second what the user asked for (nothing, waypoints, routes, tracks) and the length of the pieces in which the
// port delivers the rest. The clock moves on between pieces, so that retries and time-outs run too.
CVN_FUZZ_TARGET(receivers) {
    if (data.size() < 2) return;
    // The clock and the libraries are declared before the driver, so they are destroyed after it.
    TManualClock clock;
    TWaypointLibrary waypoints;
    TRouteLibrary routes{waypoints};
    TTrackLibrary tracks;
    const TLibraries libraries{waypoints, routes, tracks};
    const auto driver = Drivers[std::uint8_t(data[0]) % std::size(Drivers)](libraries);
    // Set before Open, so that it is in place for whatever the driver sends from then on.
    driver->OnTx = [](const QByteArray&) {};
    driver->Open();
    const int choice = std::uint8_t(data[1]);
    FuzzRefusable([&] {
        switch (choice % 4) {
            case 1: driver->DownloadWaypoints(); break;
            case 2: driver->DownloadRoutes(); break;
            case 3: driver->DownloadTracks(); break;
            default: break;
        }
    });
    // The request uses the remainder of the division by 4, the length its quotient. For 0x0B,
    // which is 11, the remainder 3 asks for tracks and the quotient 2 gives pieces of 3 bytes. The
    // result lies between 1 and 48, so the loop always advances.
    const qsizetype piece = 1 + choice / 4 % 48;
    for (qsizetype at = 2; at < data.size(); at += piece) {
        // Wrapped piece by piece: after a refusal the driver still gets the rest of the line.
        FuzzRefusable([&] { driver->Receive(data.mid(at, piece)); });
        clock.Advance(100ms);
    }
    // With no more data to come, this lets waits that are still running expire.
    clock.Advance(30s);
    const TGpsFix& fix = driver->Fix();
    FuzzExpect(!fix.Valid || IsValidLatLong(fix.Location), "a valid fix has a position on the earth");
    driver->Close();
}

CVN_FUZZ_SEEDS(receivers) {
    const QByteArray sentences =
        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
        "$PMGNWPL,4807.038,N,01131.000,E,0000545,M,HOME,Jetty,a*00\r\n"
        "$PMGNTRK,4807.038,N,01131.000,E,00545,M,123519.00,A,,230394*00\r\n";
    // A product record (id 100, version 3.10) and its protocols A010, A100, D108, then two waypoints announced.
    const QByteArray garmin = TGarmin::FramePacket(GarminId::Ack, QByteArray("\xFE\x00", 2)) +
                              TGarmin::FramePacket(GarminId::ProductData, QByteArray("\x64\x00\x36\x01GPS 12\0", 11)) +
                              TGarmin::FramePacket(GarminId::ProtocolArray, QByteArray("A\x0A\x00"
                                                                                       "A\x64\x00"
                                                                                       "D\x6C\x00",
                                                                                       9)) +
                              TGarmin::FramePacket(GarminId::Records, QByteArray("\x02\x00", 2)) +
                              TGarmin::FramePacket(GarminId::Waypoint, QByteArray(48, '\x01')) +
                              TGarmin::FramePacket(GarminId::TransferComplete, QByteArray("\x07\x00", 2));
    QByteArrayList seeds;
    for (char driver = 0; driver < char(std::size(Drivers)); ++driver) {
        // These ask in turn for nothing, waypoints, routes and tracks, in pieces of 1, 1, 2 and 3
        // bytes.
        for (const char request : {'\x00', '\x01', '\x06', '\x0B'}) {
            seeds << QByteArray(1, driver) + request + sentences;
        }
    }
    for (const char request : {'\x00', '\x01', '\x02', '\x03'}) {
        seeds << QByteArray("\x00", 1) + request + garmin << QByteArray("\x01", 1) + request + garmin;
    }
    return seeds;
}
