#pragma once

#include <deque>

#include "platform/clock.h"
#include "support/pty_peer.h"

/// What a Garmin receiver holds and answers, as its packet layouts describe it: D108 waypoints, D202 routes with
/// links, D310 track headers (D311 when it announces them) and D301 track points, D800 PVT records. Its link frames the
/// packets.
class TSimulatedGarminUnit {
public:
    virtual ~TSimulatedGarminUnit() = default;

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

    std::vector<TWaypoint> Waypoints;
    std::vector<TRoute> Routes;
    std::vector<TTrack> Tracks;

    /// It takes no more waypoints than this, and refuses further ones.
    std::size_t Capacity = 1000;
    std::uint16_t ProductId = 1000;
    /// Its protocol array. Without one it is an older receiver, product 13 of the table: D100 waypoints, D200
    /// route headers without links, D300 track points without headers.
    std::vector<std::pair<char, std::uint16_t>> Protocols{{'P', 0},   {'L', 1},   {'A', 10},  {'A', 100}, {'D', 108},
                                                          {'A', 201}, {'D', 202}, {'D', 108}, {'D', 210}, {'A', 301},
                                                          {'D', 310}, {'D', 301}, {'A', 800}, {'D', 800}};
    /// Whether it was asked for PVT records.
    bool PvtOn = false;
    /// Every application packet that arrived, by packet id.
    std::vector<std::pair<int, QByteArray>> Heard;

    /// Twelve records of PRN, signal in hundredths of dB-Hz, elevation, azimuth, status (1 in view, 2 differential,
    /// 4 used); those not given are not in view.
    struct TSatelliteRecord {
        int Prn, Signal, Elevation, Azimuth, Status;
    };
    void SendSatellites(const std::vector<TSatelliteRecord>& satellites);
    /// A D800 record.
    void SendPvt(double latitude, double longitude, int fixType, float east, float north, float altitude = 10);
    /// What the unit sends when asked for a kind, or when its user sends it from the unit's own menu.
    void SendWaypoints();
    void SendRoutes();
    void SendTracks();

protected:
    /// Handles an application packet. Gives false for a waypoint that does not fit.
    bool TakePacket(int id, const QByteArray& data);
    /// In turn, each after the last was delivered.
    virtual void Queue(int id, const QByteArray& data) = 0;
    /// At once.
    virtual void Write(int id, const QByteArray& data) = 0;
    /// Gives up what is still to be sent.
    virtual void ClearQueue() = 0;

private:
    bool Announces(char tag, int number) const;
    bool IsLegacy() const { return Protocols.empty(); }

    std::optional<TRoute> route_;
    std::optional<TTrack> track_;
};

/// The receiver on a pseudo-terminal: DLE frames, each packet acknowledged, an unacknowledged packet repeated after
/// a second of the program's clock.
class TSimulatedGarmin : public TPtyPeer, public TSimulatedGarminUnit {
public:
    TSimulatedGarmin();

    // How it misbehaves.

    /// The next packets that it sends are lost on the line.
    int LoseNext = 0;
    /// The next packets that it sends arrive with a wrong checksum.
    int CorruptNext = 0;
    /// The next packets that it sends arrive twice, as when the acknowledgement was lost.
    int RepeatNext = 0;
    /// In NMEA mode: it hears no packets at all.
    bool Deaf = false;

protected:
    void Queue(int id, const QByteArray& data) override;
    void Write(int id, const QByteArray& data) override { Frame(id, data, false); }
    void ClearQueue() override { queue_.clear(); }

private:
    void Hear();
    void Take(int id, const QByteArray& data);
    void SendHead();
    void Frame(int id, const QByteArray& data, bool corrupt);

    std::deque<std::pair<int, QByteArray>> queue_;
    QByteArray frame_;
    bool pendingDle_ = false;
    TClockTimer repeat_{[this] { SendHead(); }};
};
