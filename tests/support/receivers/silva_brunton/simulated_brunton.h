#pragma once

#include <map>

#include "support/pty_peer.h"

/// A Silva or Brunton receiver on a pseudo-terminal. Its memory is records by address: waypoint slot s at s + 28
/// (15 bytes, and a tail of 7), route headers and point blocks of 16 bytes. Packets: 0x81, id, length, length XOR
/// id, data, XOR of the data.
class TSimulatedBrunton : public TPtyPeer {
public:
    TSimulatedBrunton();

    /// Slot (1 to 999) to its 15 bytes and its 7 bytes.
    std::map<int, std::pair<QByteArray, QByteArray>> Waypoints;
    /// Address to 16 bytes.
    std::map<int, QByteArray> RouteRecords;
    QList<QByteArray> TrackRecords;
    /// Addresses written, in order.
    QList<int> Written;
    int Corrupt = 0;

    // Faults of the line.
    int LoseNext = 0;
    /// Packets of this id go unheard, as by a receiver that lost its way; `Unheard` counts them.
    int DeafTo = -1;
    int Unheard = 0;
    bool CorruptNext = false;
    bool RepeatNext = false;
    /// Answers the next write with other bytes than it was given, as after a garbled write.
    bool MisreadNext = false;

    /// The receiver's record of a user waypoint: degrees and thousandths of minutes, hemisphere flags, the name in
    /// 8 bytes, the type, the time and the altitude in half metres.
    static std::pair<QByteArray, QByteArray> Waypoint(double latitude, double longitude, const QByteArray& name,
                                                      std::uint32_t seconds = 0, std::int16_t halfMetres = -32768);
    static double LatitudeOf(const QByteArray& record);
    static double LongitudeOf(const QByteArray& record);
    static QByteArray TrackRecord(double latitude, double longitude, std::uint8_t flags, std::int16_t halfMetres);
    static QByteArray Packet(int id, const QByteArray& data);

    /// Sends one packet of its own, such as a position report.
    void Report(int id, const QByteArray& data) { Send(Packet(id, data)); }

private:
    void Hear(int id, const QByteArray& data);
    void Reply(int id, const QByteArray& data);

    QByteArray buffer_;
};
