/*
 * Keeps a receiver's memory in maps and lists and serves it over a binary packet protocol.
 * Arriving bytes gather in buffer_, from which whole packets are cut, checked and handed to Hear
 * by id. Hear first applies the line faults, then reads or writes the records and answers through
 * Reply, which can damage or double what it sends. The static helpers build and read records in
 * the same byte layout, so a test can fill the memory and judge what was written.
 */
#include "support/receivers/silva_brunton/simulated_brunton.h"

#include <QtEndian>

#include <cmath>

namespace {

char XorOf(QByteArrayView bytes) {
    char sum = 0;
    for (const char byte : bytes) sum ^= byte;
    return sum;
}

QByteArray U16(int value) {
    char raw[2];
    qToLittleEndian(static_cast<quint16>(value), raw);
    return {raw, 2};
}

int U16At(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// Gives three bytes: whole degrees, then thousandths of minutes, low byte first. 47.5 becomes 47
// and 30000. The sign is dropped here and has to travel in the hemisphere flags. Rounding can
// reach a full degree: 9.999999 gives 59999.94, rounded to 60000, which is carried to 10 and 0.
QByteArray Angle(double value) {
    const double magnitude = std::abs(value);
    int degrees = static_cast<int>(magnitude);
    int thousandths = static_cast<int>(std::lround((magnitude - degrees) * 60000));
    if (thousandths >= 60000) {
        ++degrees;
        thousandths -= 60000;
    }
    return QByteArray(1, static_cast<char>(degrees)) + U16(thousandths);
}

// Zero counts as north and east. North-east gives 0xE0, south-west 0x80.
char Hemispheres(double latitude, double longitude) {
    return static_cast<char>(0x80 | (latitude >= 0 ? 0x20 : 0) | (longitude >= 0 ? 0x40 : 0));
}

}  // namespace

TSimulatedBrunton::TSimulatedBrunton() {
    OnReceived = [this] {
        buffer_ += TakeReceived();
        while (!buffer_.isEmpty()) {
            if (static_cast<unsigned char>(buffer_[0]) != 0x81) {
                // The program's NMEA answer, "$PSILNPP".
                const qsizetype end = buffer_.indexOf('\n');
                // Text without its line end yet stays in the buffer until more bytes arrive.
                if (end < 0) return;
                buffer_.remove(0, end + 1);
                continue;
            }
            if (buffer_.size() < 4) return;
            const int length = static_cast<unsigned char>(buffer_[2]);
            // Four bytes of header, the data and one closing byte: a length of 2 makes a packet of
            // 7 bytes. An incomplete one waits in the buffer.
            if (buffer_.size() < length + 5) return;
            const QByteArray packet = buffer_.left(length + 5);
            buffer_.remove(0, length + 5);
            const QByteArray data = packet.mid(4, length);
            // Length XOR the fourth byte must give the id back: for id 60 and length 2 the fourth
            // byte is 62, and 62 XOR 2 is 60. The packet has already left the buffer, so a bad one
            // is counted and reading goes on behind it.
            if ((packet[3] ^ packet[2]) != packet[1] || packet[length + 4] != XorOf(data)) {
                ++Corrupt;
                continue;
            }
            Hear(static_cast<unsigned char>(packet[1]), data);
        }
    };
}

QByteArray TSimulatedBrunton::Packet(int id, const QByteArray& data) {
    QByteArray packet;
    packet += static_cast<char>(0x81);
    packet += static_cast<char>(id);
    packet += static_cast<char>(data.size());
    packet += static_cast<char>(data.size() ^ id);
    return packet + data + XorOf(data);
}

std::pair<QByteArray, QByteArray> TSimulatedBrunton::Waypoint(double latitude, double longitude, const QByteArray& name,
                                                              std::uint32_t seconds, std::int16_t halfMetres) {
    QByteArray head = Angle(latitude) + Angle(longitude) + Hemispheres(latitude, longitude);
    // A longer name is cut and a shorter one filled with zero bytes, so that the head is always 3
    // + 3 + 1 + 8 = 15 bytes.
    head += name.left(8).leftJustified(8, '\0');
    QByteArray tail(1, '\x07');
    char raw[4];
    qToLittleEndian(seconds, raw);
    tail += QByteArray(raw, 4);
    tail += U16(static_cast<quint16>(halfMetres));
    return {head, tail};
}

// Reads the head that Waypoint builds, with the flags at byte 6, so the record needs at least 7
// bytes. A track record has its flags at byte 4, before the angles, and cannot be read this way.
double TSimulatedBrunton::LatitudeOf(const QByteArray& record) {
    const double value = static_cast<unsigned char>(record[0]) + U16At(record, 1) / 60000.0;
    return record[6] & 0x20 ? value : -value;
}

double TSimulatedBrunton::LongitudeOf(const QByteArray& record) {
    const double value = static_cast<unsigned char>(record[3]) + U16At(record, 4) / 60000.0;
    return record[6] & 0x40 ? value : -value;
}

QByteArray TSimulatedBrunton::TrackRecord(double latitude, double longitude, std::uint8_t flags,
                                          std::int16_t halfMetres) {
    QByteArray record(4, '\0');
    record += static_cast<char>(flags | (latitude >= 0 ? 0x20 : 0) | (longitude >= 0 ? 0x40 : 0));
    record += Angle(latitude) + Angle(longitude) + U16(static_cast<quint16>(halfMetres)) + QByteArray(2, '\0');
    return record;
}

void TSimulatedBrunton::Reply(int id, const QByteArray& data) {
    QByteArray packet = Packet(id, data);
    // Only the closing byte is spoiled, so id and length still check out. With RepeatNext set too,
    // the spoiled packet goes out twice.
    if (std::exchange(CorruptNext, false)) packet[packet.size() - 1] = static_cast<char>(packet.back() ^ 0x55);
    Send(packet);
    if (std::exchange(RepeatNext, false)) Send(packet);
}

void TSimulatedBrunton::Hear(int id, const QByteArray& data) {
    // Tested before DeafTo, so a lost packet is not counted in Unheard.
    if (LoseNext > 0) {
        --LoseNext;
        return;
    }
    if (id == DeafTo) {
        ++Unheard;
        return;
    }
    switch (id) {
        // The second data byte chooses what is sent: '"' the waypoints, each as a 61 and a 91
        // packet, and '+' the track. The counts go out first and a 43 packet closes the transfer,
        // whatever the letter.
        case 43: {
            const char letter = data.size() > 1 ? data[1] : 0;
            QByteArray counts = U16(static_cast<int>(Waypoints.size())) + U16(0) +
                                U16(static_cast<int>(TrackRecords.size())) + QByteArray(3, '\0');
            Reply(93, counts);
            if (letter == '"') {
                for (const auto& [slot, record] : Waypoints) {
                    Reply(61, U16(slot + 28) + record.first);
                    Reply(91, U16(slot + 28) + record.second);
                }
            } else if (letter == '+') {
                for (const QByteArray& record : TrackRecords) Reply(94, record);
            }
            Reply(43, QByteArray("\x0C~", 2));
            break;
        }
        case 60: {
            const int address = U16At(data, 0);
            // Addresses 29 to 1027 are slots 1 to 999. An empty slot reads as zeros and is not
            // created, whereas reading an unknown route address adds a zeroed record to
            // RouteRecords.
            if (address >= 29 && address <= 1027) {
                const auto found = Waypoints.find(address - 28);
                Reply(61, U16(address) + (found == Waypoints.end() ? QByteArray(15, '\0') : found->second.first));
            } else {
                Reply(61, U16(address) + RouteRecords.try_emplace(address, QByteArray(16, '\0')).first->second);
            }
            break;
        }
        case 62:
        case 92: {
            const int address = U16At(data, 0);
            // The reply has the right address and length but other bytes. Nothing is stored or
            // noted in Written, so the write has to be made again to take effect.
            if (std::exchange(MisreadNext, false)) {
                Reply(id - 1, U16(address) + QByteArray(data.size() - 2, '\x11'));
                break;
            }
            Written << address;
            if (address >= 29 && address <= 1027) {
                // Id 62 writes the head and 92 the tail. The first of them creates the slot, with
                // the other half empty until it is written.
                auto& record = Waypoints[address - 28];
                (id == 62 ? record.first : record.second) = data.mid(2);
            } else {
                RouteRecords[address] = data.mid(2);
            }
            Reply(id - 1, data);
            break;
        }
    }
}
