#pragma once

#include <map>

#include "support/pty_peer.h"

/// A Lowrance receiver on a pseudo-terminal: its waypoint table, routes and plot trails, read and written through
/// its binary packets (little-endian; header 55 81, command, length, 0, checksum; data and its checksum).
class TSimulatedLowrance : public TPtyPeer {
public:
    struct TSlot {
        bool Used = false;
        std::uint8_t Icon = 0;
        std::int32_t Y = 0;
        std::int32_t X = 0;
        QByteArray Name;
        std::uint32_t Seconds = 0;
    };
    struct TRoute {
        QByteArray Name;
        std::vector<std::uint16_t> Slots;
    };
    struct TTrail {
        std::int32_t Y = 0;
        std::int32_t X = 0;
        std::vector<std::pair<std::int16_t, std::int16_t>> Steps;
    };

    explicit TSimulatedLowrance(int waypoints = 10, int routes = 2, int trails = 1);

    int Product = 6;
    /// As the receiver reports it; the program counts one more.
    int Version = 1;
    int Icons = 40;
    std::vector<TSlot> Slots;
    std::vector<TRoute> Routes;
    std::vector<TTrail> Trails;
    /// The counts of the trail points asked for, in order.
    std::vector<int> PointRequests;
    /// The plot trail origins written: trail, then the point count the program announced.
    std::vector<std::pair<int, int>> OriginsWritten;
    /// How often each command came.
    std::map<int, int> Requests;
    int Corrupt = 0;

    // Faults of the line.
    int LoseNext = 0;
    bool CorruptNext = false;
    bool RepeatNext = false;
    /// Every packet comes back, as over a cable that echoes.
    bool Echoes = false;

    /// Lowrance Mercator metres, from the formulas of the receiver's makers.
    static std::int32_t Y(double latitude);
    static std::int32_t X(double longitude);
    static double Latitude(std::int32_t y);
    static double Longitude(std::int32_t x);
    static QByteArray Packet(int command, const QByteArray& data);

private:
    void Hear(const QByteArray& packet);
    void Reply(int command, const QByteArray& fields);
    QByteArray SlotRecord(int slot) const;

    QByteArray buffer_;
    std::vector<std::size_t> trailCursor_;
};
