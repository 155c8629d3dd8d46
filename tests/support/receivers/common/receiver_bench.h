#pragma once

#include "gps/gps_receiver.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/clock.h"
#include "receivers/common/text_link.h"
#include "support/pty_peer.h"

/// A receiver driver of the program on one end of a pseudo-terminal, with libraries of its own and a stopped clock.
class TReceiverBench {
public:
    TManualClock Clock;
    TCvnCommPool Pool;
    TGpsReceiver Gps{Pool};
    TWaypointLibrary Waypoints;
    TRouteLibrary Routes{Waypoints};
    TTrackLibrary Tracks;
    TLibraries Libraries{Waypoints, Routes, Tracks};
    /// What the driver told the user.
    QStringList Messages;

    TReceiverBench();

    /// Makes the driver of `TDriver` the current one, on the port of `peer`.
    template <class TDriver>
    TDriver& Use(TPtyPeer& peer) {
        Gps.Models.Add({TDriver::Model, "Under test", [this] { return std::make_unique<TDriver>(Libraries); }});
        return static_cast<TDriver&>(Connect(TDriver::Model, peer));
    }

    TCvnGPS& Driver() const { return Gps.Driver(); }
    TGpsTransfer& Transfer() const { return Gps.Driver().Transfer(); }

    /// Starts the transfer and lets the clock run by `tick` until it ends, or `ticks` times.
    TransferState Run(const std::function<void(TCvnGPS&)>& start, std::chrono::milliseconds tick, int ticks = 60);
    /// Lets the clock and the line run, whether a transfer runs or not.
    void Pass(std::chrono::milliseconds tick, int ticks);

    std::vector<TCvnWP*> AllWaypoints() const { return Waypoints.AllItems(); }
    std::vector<TCvnRoute*> AllRoutes() const { return Routes.AllItems(); }
    std::vector<TCvn3Track*> AllTracks() const { return Tracks.AllItems(); }
    TCvnWP& AddWaypoint(const QString& name, const TLatLong& position, double altitude = UnknownAltitude);
    /// A route through new library waypoints of those names, 0.01 degrees apart to the north-east.
    TCvnRoute& AddRoute(const QString& name, const QStringList& points, const TLatLong& start = {50, 1});
    /// One point a minute, 0.001 degrees apart to the north, with altitudes 10, 11, 12...
    TCvn3Track& AddTrack(const QString& name, int points, const TLatLong& start = {45, -3});

private:
    TCvnGPS& Connect(int model, TPtyPeer& peer);
};

/// The XOR of a sentence's characters between '$' and '*', as the receivers compute it.
QByteArray ChecksumOf(QByteArrayView body);
/// The text with '*', its checksum and CR LF.
QByteArray Checked(const QByteArray& body);
/// Cuts text into lines at CR and LF, keeping an unfinished line for the next piece.
class TLineCollector {
public:
    QList<QByteArray> Feed(const QByteArray& bytes);

private:
    QByteArray partial_;
};
