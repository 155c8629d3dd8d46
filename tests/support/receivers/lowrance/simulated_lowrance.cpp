/*
 * Plays a Lowrance receiver that answers requests from tables the test can fill and inspect. The
 * constructor's handler collects bytes and cuts them into packets, Hear checks and counts each one
 * and carries out its command, and Reply sends the answer with any fault the test has set. Reading
 * a trail takes two steps that share trailCursor_: 0x0312 rewinds it, and each 0x0313 reads on
 * from there.
 */
#include "support/receivers/lowrance/simulated_lowrance.h"

#include <QtEndian>

#include <cmath>
#include <numbers>

namespace {

// Y and Latitude undo each other only while both use this same value.
constexpr double Radius = 6356752.3142;

// The negative of the byte sum, so that bytes followed by their checksum add up to 0 modulo 256.
// Hear relies on this when it runs the same function over both.
unsigned char Checksum(QByteArrayView bytes) {
    unsigned sum = 0;
    for (const char byte : bytes) sum += static_cast<unsigned char>(byte);
    return static_cast<unsigned char>(-static_cast<int>(sum));
}

template <class T>
void Put(QByteArray& bytes, T value) {
    char raw[sizeof(T)];
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof(T));
}

// Does not check the length: the caller must know that the whole field is there.
template <class T>
T Get(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<T>(bytes.constData() + at);
}

}  // namespace

TSimulatedLowrance::TSimulatedLowrance(int waypoints, int routes, int trails)
    : Slots(waypoints), Routes(routes), Trails(trails), trailCursor_(trails) {
    OnReceived = [this] {
        buffer_ += TakeReceived();
        while (buffer_.size() >= 8) {
            const int length = Get<quint16>(buffer_, 4);
            // The length leaves out the checksum after the data, and without data there is no such
            // checksum. Length 2 makes a packet of 11 bytes, length 0 one of 8.
            const qsizetype size = 8 + (length > 0 ? length + 1 : 0);
            if (buffer_.size() < size) return;
            const QByteArray packet = buffer_.left(size);
            buffer_.remove(0, size);
            // The echo goes out before the answer, and also for packets that Hear then drops.
            if (Echoes) Send(packet);
            Hear(packet);
        }
    };
}

// The Mercator formula, cut to whole metres: 0 at the equator, about 5602673 at 45 degrees. The
// latitude must lie strictly between the poles, where the cosine would reach 0.
std::int32_t TSimulatedLowrance::Y(double latitude) {
    const double phi = latitude * std::numbers::pi / 180;
    return static_cast<std::int32_t>(std::log((1 + std::sin(phi)) / std::cos(phi)) * Radius);
}

std::int32_t TSimulatedLowrance::X(double longitude) {
    // Cut towards zero, so 10 degrees gives 1109462 and comes back through Longitude slightly
    // below 10.
    return static_cast<std::int32_t>(longitude * 110946.25);
}

double TSimulatedLowrance::Latitude(std::int32_t y) {
    return (2 * std::atan(std::exp(y / Radius)) - std::numbers::pi / 2) * 180 / std::numbers::pi;
}

double TSimulatedLowrance::Longitude(std::int32_t x) {
    return x / 110946.25;
}

QByteArray TSimulatedLowrance::Packet(int command, const QByteArray& data) {
    QByteArray packet("\x55\x81", 2);
    Put<quint16>(packet, static_cast<quint16>(command));
    Put<quint16>(packet, static_cast<quint16>(data.size()));
    packet += '\0';
    // Computed over the seven bytes before it. Command 0x000D without data becomes 55 81 0D 00 00
    // 00 00 1D.
    packet += static_cast<char>(Checksum(packet));
    if (!data.isEmpty()) packet += data + static_cast<char>(Checksum(data));
    return packet;
}

void TSimulatedLowrance::Reply(int command, const QByteArray& fields) {
    // An answer carries its command with bit 0x80 set, so 0x0303 is answered by 0x0383. The
    // leading zero means that its data is never empty.
    QByteArray packet = Packet(command | 0x80, '\0' + fields);
    // Flips a bit in the last data byte and leaves the checksum as it was. Both flags hold for one
    // answer only; with both set, the corrupt packet is sent twice.
    if (std::exchange(CorruptNext, false))
        packet[packet.size() - 2] = static_cast<char>(packet[packet.size() - 2] ^ 0x10);
    Send(packet);
    if (std::exchange(RepeatNext, false)) Send(packet);
}

// The record is 29 bytes, in the layout that command 0x0304 reads back: name at 12, seconds at 25.
// A name is cut or zero-filled to 13 bytes.
QByteArray TSimulatedLowrance::SlotRecord(int slot) const {
    const TSlot& entry = Slots[slot];
    QByteArray record;
    Put<quint16>(record, static_cast<quint16>(slot));
    record += static_cast<char>(entry.Used ? 1 : 0);
    record += static_cast<char>(entry.Icon);
    Put<qint32>(record, entry.Y);
    Put<qint32>(record, entry.X);
    record += entry.Name.leftJustified(13, '\0', true);
    Put<quint32>(record, entry.Seconds);
    return record;
}

void TSimulatedLowrance::Hear(const QByteArray& packet) {
    // Header and data are checked separately. A bad packet gets no answer and is not counted in
    // Requests.
    if (Checksum(packet.left(8)) != 0 || (packet.size() > 8 && Checksum(packet.mid(8)) != 0)) {
        ++Corrupt;
        return;
    }
    const int command = Get<quint16>(packet, 2);
    const QByteArray data = packet.mid(8, packet.size() > 8 ? packet.size() - 9 : 0);
    // Counted before the loss below, so a test sees the repeats of a request that went unanswered.
    ++Requests[command];
    if (LoseNext > 0) {
        --LoseNext;
        return;
    }
    QByteArray fields;
    switch (command) {
        case 0x000D: Reply(command, {}); break;
        case 0x030E:
            Put<quint16>(fields, static_cast<quint16>(Product));
            Put<quint16>(fields, static_cast<quint16>(Version));
            fields += QByteArray(6, '\0');
            Put<quint16>(fields, static_cast<quint16>(Slots.size()));
            Put<quint16>(fields, 0);
            Put<quint16>(fields, static_cast<quint16>(Routes.size()));
            Put<quint16>(fields, 50);
            fields += static_cast<char>(Trails.size());
            fields += static_cast<char>(Icons);
            fields += QByteArray(5, '\0');
            Reply(command, fields);
            break;
        case 0x0303: Reply(command, SlotRecord(Get<quint16>(data, 0))); break;
        case 0x0304: {
            TSlot& slot = Slots.at(Get<quint16>(data, 0));
            slot.Used = data[2] != 0;
            slot.Icon = static_cast<std::uint8_t>(data[3]);
            slot.Y = Get<qint32>(data, 4);
            slot.X = Get<qint32>(data, 8);
            slot.Name = data.mid(12, 13);
            // A name that fills all 13 bytes has no closing zero.
            slot.Name.truncate(slot.Name.indexOf('\0') < 0 ? 13 : slot.Name.indexOf('\0'));
            slot.Seconds = Get<quint32>(data, 25);
            Reply(command, {});
            break;
        }
        case 0x0305: {
            const int number = Get<quint16>(data, 0);
            const TRoute& route = Routes.at(number);
            Put<quint16>(fields, static_cast<quint16>(number));
            fields += static_cast<char>(route.Slots.size());
            fields += route.Name.leftJustified(13, '\0', true);
            for (const std::uint16_t slot : route.Slots) Put<quint16>(fields, slot);
            Reply(command, fields);
            break;
        }
        case 0x0306: {
            TRoute& route = Routes.at(Get<quint16>(data, 0));
            const int count = static_cast<unsigned char>(data[2]);
            route.Name = data.mid(3, 13);
            route.Name.truncate(route.Name.indexOf('\0') < 0 ? 13 : route.Name.indexOf('\0'));
            route.Slots.clear();
            // The slot numbers follow the 13-byte name at 3, two bytes each: the first at 16, the
            // second at 18.
            for (int index = 0; index < count; ++index) route.Slots.push_back(Get<quint16>(data, 16 + 2 * index));
            Reply(command, {});
            break;
        }
        case 0x0312: {
            const int trail = static_cast<unsigned char>(data[0]);
            trailCursor_.at(trail) = 0;
            fields += static_cast<char>(trail);
            Put<qint32>(fields, Trails.at(trail).Y);
            Put<qint32>(fields, Trails.at(trail).X);
            Put<quint16>(fields, static_cast<quint16>(Trails.at(trail).Steps.size()));
            Reply(command, fields);
            break;
        }
        case 0x0313: {
            const int trail = static_cast<unsigned char>(data[0]);
            const int count = Get<quint16>(data, 1);
            PointRequests.push_back(count);
            fields += static_cast<char>(trail);
            Put<quint16>(fields, static_cast<quint16>(count));
            for (int index = 0; index < count; ++index) {
                // The cursor moves on with each point, so requests for 3 and then 2 points give
                // steps 0 to 2 and 3 to 4. Asking past the last step makes at() throw.
                const auto& [dy, dx] = Trails.at(trail).Steps.at(trailCursor_[trail]++);
                Put<qint16>(fields, dy);
                Put<qint16>(fields, dx);
            }
            Reply(command, fields);
            break;
        }
        case 0x0314: {
            const int trail = static_cast<unsigned char>(data[0]);
            // A new origin drops the old steps. The announced count is only recorded; the steps
            // come with 0x0315, which appends and may be sent several times.
            Trails.at(trail) = {Get<qint32>(data, 1), Get<qint32>(data, 5), {}};
            OriginsWritten.emplace_back(trail, Get<quint16>(data, 9));
            Reply(command, {});
            break;
        }
        case 0x0315: {
            const int trail = static_cast<unsigned char>(data[0]);
            const int count = Get<quint16>(data, 1);
            for (int index = 0; index < count; ++index) {
                // Each step takes four bytes after the three of trail and count, so the second is
                // read at 7 and 9.
                Trails.at(trail).Steps.emplace_back(Get<qint16>(data, 3 + 4 * index), Get<qint16>(data, 5 + 4 * index));
            }
            Reply(command, {});
            break;
        }
    }
}
