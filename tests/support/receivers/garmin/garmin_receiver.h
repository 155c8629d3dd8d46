#pragma once

#include <deque>

#include "platform/clock.h"
#include "support/pty_peer.h"

/// A Garmin receiver on a pseudo-terminal, as its packet layouts describe it: DLE frames, an acknowledgement for
/// each packet, D108 waypoints, D202 routes with links, D310 track headers and D301 track points, D800 PVT records.
/// It repeats an unacknowledged packet after a second of the program's clock.
class TSimulatedGarmin : public TPtyPeer {
public:
    struct TWaypoint {
        QByteArray Name;
        QByteArray Comment;
        double Latitude = 0;
        double Longitude = 0;
        int Symbol = 0;
    };
    struct TRoute {
        QByteArray Name;
        std::vector<TWaypoint> Points;
    };
    struct TPoint {
        double Latitude = 0;
        double Longitude = 0;
        /// Seconds since 1989-12-31.
        std::uint32_t Time = 0;
        float Altitude = 0;
        bool NewSegment = false;
    };
    struct TTrack {
        QByteArray Name;
        std::uint8_t Colour = 0;
        std::vector<TPoint> Points;
    };

    TSimulatedGarmin();

    std::vector<TWaypoint> Waypoints;
    std::vector<TRoute> Routes;
    std::vector<TTrack> Tracks;

    // How it misbehaves.

    /// The next packets that it sends are lost on the line.
    int LoseNext = 0;
    /// The next packets that it sends arrive with a wrong checksum.
    int CorruptNext = 0;
    /// The next packets that it sends arrive twice, as when the acknowledgement was lost.
    int RepeatNext = 0;
    /// It takes no more waypoints than this, and refuses further ones.
    std::size_t Capacity = 1000;
    /// In NMEA mode: it hears no packets at all.
    bool Deaf = false;
    /// Announces its protocols; without, it is a product that the table knows.
    bool SendsProtocolArray = true;
    std::uint16_t ProductId = 1000;

    /// Whether it was asked for PVT records.
    bool PvtOn = false;
    /// Everything that arrived in frames, by packet id.
    std::vector<std::pair<int, QByteArray>> Heard;

    /// A D800 record.
    void SendPvt(double latitude, double longitude, int fixType, float east, float north, float altitude = 10);

private:
    void Hear();
    void Take(int id, const QByteArray& data);
    void Queue(int id, const QByteArray& data);
    void SendHead();
    void Write(int id, const QByteArray& data, bool corrupt = false);
    void SendWaypoints();
    void SendRoutes();
    void SendTracks();

    std::deque<std::pair<int, QByteArray>> queue_;
    QByteArray frame_;
    bool pendingDle_ = false;
    TClockTimer repeat_{[this] { SendHead(); }};
    std::optional<TRoute> route_;
    std::optional<TTrack> track_;
};
