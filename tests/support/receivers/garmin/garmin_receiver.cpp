/*
 * Plays a Garmin unit in two layers. The unit turns its waypoints, routes and tracks into packets
 * and back, and hands packets out through Queue, Write and ClearQueue, which the link implements.
 * On the serial line, Hear rebuilds frames byte by byte, Take sorts acknowledgements from
 * application packets, and TakePacket acts on the latter. Answers wait in queue_ with only the
 * head on the line: an acknowledgement moves the queue on, a NAK or the timer sends the head
 * again. Incoming routes and tracks stay in route_ and track_ until packet 12 ends the transfer.
 */
#include "support/receivers/garmin/garmin_receiver.h"

#include <cmath>
#include <cstring>

using namespace std::chrono_literals;

namespace {

constexpr char Dle = 0x10;
constexpr char Etx = 0x03;
// Half a circle is 2^31 units, so 90 degrees becomes 1073741824.
constexpr double SemicirclesPerDegree = 2147483648.0 / 180;

// Writes the value in the host's byte order and at the size of its type, so the argument's type
// sets the width of the field. That is why callers cast, and why an F suffix on a literal matters.
template <class T>
void Append(QByteArray& bytes, T value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// A field that runs past the end reads as zero, so short packets need no check by the caller. The
// copy goes through memcpy because fields lie at unaligned offsets, such as the latitude at 6 in
// D100.
template <class T>
T At(const QByteArray& bytes, int offset) {
    T value{};
    if (offset + static_cast<int>(sizeof(T)) <= bytes.size())
        std::memcpy(&value, bytes.constData() + offset, sizeof(T));
    return value;
}

void AppendPosition(QByteArray& bytes, double latitude, double longitude) {
    Append(bytes, static_cast<std::int32_t>(std::lround(latitude * SemicirclesPerDegree)));
    Append(bytes, static_cast<std::int32_t>(std::lround(longitude * SemicirclesPerDegree)));
}

QByteArray U16(std::uint16_t value) {
    QByteArray bytes;
    Append(bytes, value);
    return bytes;
}

// Without a zero byte the text runs to the end of the record; an offset past the end gives an
// empty text.
QByteArray ZeroEnded(const QByteArray& bytes, int offset) {
    const QByteArray rest = bytes.mid(offset);
    return rest.left(rest.indexOf('\0') < 0 ? rest.size() : rest.indexOf('\0'));
}

/// The D108 record, 48 bytes and then identifier, comment, facility, city, address and cross road.
QByteArray D108(const TSimulatedGarminUnit::TWaypoint& waypoint) {
    QByteArray record;
    record += '\0';
    record += '\xFF';
    record += '\0';
    record += '\x60';
    Append(record, static_cast<std::uint16_t>(waypoint.Symbol));
    // These bytes bring the position to offset 24 and, with the three floats and four blanks after
    // it, the name to offset 48, where FromD108 looks for them.
    record += QByteArray(18, '\0');
    AppendPosition(record, waypoint.Latitude, waypoint.Longitude);
    Append(record, 1.0e25F);
    Append(record, 1.0e25F);
    Append(record, 1.0e25F);
    record += "    ";
    // The last four zeros are the ends of four empty texts: facility, city, address and cross
    // road.
    return record + waypoint.Name + '\0' + waypoint.Comment + '\0' + QByteArray(4, '\0');
}

// The comment has no fixed place: it starts after the name's closing zero. With the name HOME that
// is 48 + 4 + 1 = 53.
TSimulatedGarminUnit::TWaypoint FromD108(const QByteArray& record) {
    const QByteArray name = ZeroEnded(record, 48);
    return {.Name = name,
            .Comment = ZeroEnded(record, 48 + name.size() + 1),
            .Latitude = At<std::int32_t>(record, 24) / SemicirclesPerDegree,
            .Longitude = At<std::int32_t>(record, 28) / SemicirclesPerDegree,
            .Symbol = At<std::uint16_t>(record, 4)};
}

/// The D100 record: identifier of 6 characters, position, time, comment of 40 characters, both blank-padded.
QByteArray D100(const TSimulatedGarminUnit::TWaypoint& waypoint) {
    // Cut first, then padded, since leftJustified alone leaves a longer name as it is and would
    // shift every later field. The position is thus at 6, the time at 14 and the comment at 18, 58
    // bytes in all.
    QByteArray record = waypoint.Name.left(6).leftJustified(6, ' ');
    AppendPosition(record, waypoint.Latitude, waypoint.Longitude);
    Append(record, std::uint32_t{0});
    return record + waypoint.Comment.left(40).leftJustified(40, ' ');
}

TSimulatedGarminUnit::TWaypoint FromD100(const QByteArray& record) {
    return {.Name = record.left(6).trimmed(),
            .Comment = record.mid(18, 40).trimmed(),
            .Latitude = At<std::int32_t>(record, 6) / SemicirclesPerDegree,
            .Longitude = At<std::int32_t>(record, 10) / SemicirclesPerDegree};
}

}  // namespace

TSimulatedGarmin::TSimulatedGarmin() {
    OnReceived = [this] { Hear(); };
}

// frame_ holds the frame as read so far, with doubled DLEs already made single, and it survives
// between calls, so a frame may arrive in any number of pieces. A frame that fails its checks is
// dropped without an answer, and the sender has to repeat it.
void TSimulatedGarmin::Hear() {
    const QByteArray bytes = TakeReceived();
    if (Deaf) return;
    for (const char byte : bytes) {
        // Between frames, bytes other than a DLE are skipped.
        if (frame_.isEmpty()) {
            if (byte == Dle) frame_ += byte;
            continue;
        }
        // The id is taken as it comes: Frame does not double it either.
        if (frame_.size() == 1) {
            frame_ += byte;
            continue;
        }
        // Size, data and checksum have each DLE doubled; DLE ETX closes the frame.
        const int size = frame_.size() >= 3 ? static_cast<std::uint8_t>(frame_[2]) : 0;
        // The undoubled part is DLE, id, size, data and checksum, size + 4 bytes. The first DLE of
        // a pair is only remembered and the byte after it is stored, so 10 10 on the line adds a
        // single 10 to the frame.
        if (frame_.size() < 3 || frame_.size() < size + 4) {
            if (byte == Dle && !pendingDle_) {
                pendingDle_ = true;
                continue;
            }
            pendingDle_ = false;
            frame_ += byte;
            continue;
        }
        frame_ += byte;
        if (frame_.size() < size + 6) continue;
        // Emptied before the checks, so that the next byte starts a new frame whether this one is
        // good or not.
        const QByteArray frame = std::exchange(frame_, {});
        std::uint8_t sum = 0;
        // The checksum makes id, size, data and checksum add up to 0 modulo 256. For 06 02 0A 00
        // EE the sum is 0x100, which leaves 0.
        for (int at = 1; at < size + 4; ++at) sum += static_cast<std::uint8_t>(frame[at]);
        if (sum != 0 || frame[size + 4] != Dle || frame[size + 5] != Etx) continue;
        Take(static_cast<std::uint8_t>(frame[1]), frame.mid(3, size));
    }
}

void TSimulatedGarmin::Take(int id, const QByteArray& data) {
    if (id == 6) {
        // Only an acknowledgement that names the id of the head moves the queue on. One for
        // another id, or one that comes when nothing waits, changes nothing.
        if (!data.isEmpty() && !queue_.empty() && static_cast<std::uint8_t>(data[0]) == queue_.front().first) {
            queue_.pop_front();
            // Stopped here because the queue may now be empty; if it is not, SendHead starts the
            // timer anew.
            repeat_.Stop();
            if (!queue_.empty()) SendHead();
        }
        return;
    }
    if (id == 21) return SendHead();
    // TakePacket may queue an answer, and on an empty queue its first packet goes out at once,
    // ahead of the acknowledgement written below.
    const bool taken = TakePacket(id, data);
    Write(taken ? 6 : 21, QByteArray(1, static_cast<char>(id)) + '\0');
}

bool TSimulatedGarminUnit::TakePacket(int id, const QByteArray& data) {
    // Recorded before the capacity check, so refused waypoints are in the list too.
    Heard.emplace_back(id, data);
    if (id == 35 && Waypoints.size() >= Capacity) return false;
    switch (id) {
        case 254: {
            // A new session: what was left of the last one is given up.
            ClearQueue();
            QByteArray product = U16(ProductId) + U16(310) + "Simulated receiver";
            product += '\0';
            Queue(255, product);
            // An older unit sends its product data and no protocol array.
            if (IsLegacy()) return true;
            QByteArray array;
            // Three bytes an entry: the tag, then the number in 16 bits. A100 becomes 41 64 00.
            for (const auto& [tag, number] : Protocols) {
                array += tag;
                array += U16(number);
            }
            Queue(253, array);
            return true;
        }
        case 10: {
            // Data too short for a command reads as 0, which matches none below; unknown commands
            // are still acknowledged.
            const int command = At<std::uint16_t>(data, 0);
            if (command == 7) SendWaypoints();
            if (command == 4) SendRoutes();
            if (command == 6) SendTracks();
            if (command == 49) PvtOn = true;
            if (command == 50) PvtOn = false;
            return true;
        }
        case 35: {
            TWaypoint waypoint = IsLegacy() ? FromD100(data) : FromD108(data);
            // A waypoint of the same name is replaced, and the new one goes to the end of the
            // list.
            std::erase_if(Waypoints, [&](const TWaypoint& old) { return old.Name == waypoint.Name; });
            Waypoints.push_back(waypoint);
            return true;
        }
        case 29:
            // D201: the route number, then a comment of 20 characters; D202: the identifier.
            // D200: the route number alone.
            route_ = TRoute{.Name = IsLegacy()            ? "ROUTE " + QByteArray::number(At<std::uint8_t>(data, 0))
                                    : Announces('D', 201) ? data.mid(1, 20).trimmed()
                                                          : ZeroEnded(data, 0)};
            return true;
        case 30:
            // A point without a route header before it is accepted and dropped. The links between
            // points, packet 98, end in the default case.
            if (route_) route_->Points.push_back(IsLegacy() ? FromD100(data) : FromD108(data));
            return true;
        // Colour at 1 and name from 2 are the D310 layout. A two-byte D311 index gives an empty
        // name, and colour 0 for indexes below 256.
        case 99: track_ = TTrack{.Name = ZeroEnded(data, 2), .Colour = At<std::uint8_t>(data, 1)}; return true;
        case 34:
            // A300 has no track headers.
            if (IsLegacy() && !track_) track_ = TTrack{.Name = "ACTIVE LOG"};
            if (track_) {
                // The new-segment flag is at 20 in D301 and at 12 in the 13-byte D300. A D300
                // record has no room for a float at 12, so its altitude reads as 0.
                track_->Points.push_back({.Latitude = At<std::int32_t>(data, 0) / SemicirclesPerDegree,
                                          .Longitude = At<std::int32_t>(data, 4) / SemicirclesPerDegree,
                                          .Time = At<std::uint32_t>(data, 8),
                                          .Altitude = At<float>(data, 12),
                                          .NewSegment = At<std::uint8_t>(data, IsLegacy() ? 12 : 20) != 0});
            }
            return true;
        case 12:
            // The end of a transfer moves what was collected into the lists. The exchange empties
            // the optional, so a further packet 12 adds nothing twice.
            if (route_) Routes.push_back(*std::exchange(route_, std::nullopt));
            if (track_) Tracks.push_back(*std::exchange(track_, std::nullopt));
            return true;
        default: return true;
    }
}

bool TSimulatedGarminUnit::Announces(char tag, int number) const {
    return std::ranges::find(Protocols, std::pair{tag, static_cast<std::uint16_t>(number)}) != Protocols.end();
}

void TSimulatedGarminUnit::SendWaypoints() {
    // The announced count covers the records only, not this packet or the closing one. The closing
    // packet 12 names the command that asks for this kind, here 7.
    Queue(27, U16(static_cast<std::uint16_t>(Waypoints.size())));
    for (const TWaypoint& waypoint : Waypoints) Queue(35, IsLegacy() ? D100(waypoint) : D108(waypoint));
    Queue(12, U16(7));
}

void TSimulatedGarminUnit::SendRoutes() {
    std::size_t count = 0;
    // With links, a route of n points takes a header, n points and n - 1 links, which is 2n: 3
    // points make 6 packets. Without links it is the header and the points, 4 packets.
    for (const TRoute& route : Routes) count += IsLegacy() ? 1 + route.Points.size() : 2 * route.Points.size();
    Queue(27, U16(static_cast<std::uint16_t>(count)));
    for (const TRoute& route : Routes) {
        if (IsLegacy()) {
            Queue(29, QByteArray(1, '\1'));
            for (const TWaypoint& point : route.Points) Queue(30, D100(point));
            continue;
        }
        Queue(29, Announces('D', 201) ? QByteArray(1, '\3') + route.Name.leftJustified(20, ' ') : route.Name + '\0');
        for (std::size_t index = 0; index < route.Points.size(); ++index) {
            // A link goes between two points, so none comes before the first.
            if (index > 0) Queue(98, QByteArray(8, '\0') + QByteArray(8, '\xFF') + QByteArray(1, '\0'));
            Queue(30, D108(route.Points[index]));
        }
    }
    Queue(12, U16(4));
}

void TSimulatedGarminUnit::SendTracks() {
    std::size_t count = 0;
    // Every track adds a header to the count, except on an older unit, which sends points alone.
    for (const TTrack& track : Tracks) count += (IsLegacy() ? 0 : 1) + track.Points.size();
    Queue(27, U16(static_cast<std::uint16_t>(count)));
    for (std::size_t index = 0; index < Tracks.size(); ++index) {
        const TTrack& track = Tracks[index];
        // A D311 header is the track's index alone.
        if (Announces('D', 311)) {
            Queue(99, U16(static_cast<std::uint16_t>(index)));
        } else if (!IsLegacy()) {
            Queue(99, QByteArray(1, '\1') + static_cast<char>(track.Colour) + track.Name + '\0');
        }
        for (const TPoint& point : track.Points) {
            // A D301 record is 21 bytes: position, time, altitude, one more float and the flag at
            // 20, where TakePacket reads it.
            QByteArray record;
            AppendPosition(record, point.Latitude, point.Longitude);
            Append(record, point.Time);
            if (IsLegacy()) {
                // D300: position, time, new-track flag.
                Queue(34, record + static_cast<char>(point.NewSegment ? 1 : 0));
                continue;
            }
            Append(record, point.Altitude);
            Append(record, 1.0e25F);
            record += static_cast<char>(point.NewSegment ? 1 : 0);
            Queue(34, record);
        }
    }
    Queue(12, U16(6));
}

void TSimulatedGarminUnit::SendSatellites(const std::vector<TSatelliteRecord>& satellites) {
    QByteArray records;
    // The packet is always 12 records of 7 bytes, 84 in all: missing satellites are filled with
    // zeros, those past the twelfth are left out.
    for (std::size_t index = 0; index < 12; ++index) {
        const TSatelliteRecord satellite = index < satellites.size() ? satellites[index] : TSatelliteRecord{};
        records += static_cast<char>(satellite.Prn);
        Append(records, static_cast<std::int16_t>(satellite.Signal));
        records += static_cast<char>(satellite.Elevation);
        Append(records, static_cast<std::uint16_t>(satellite.Azimuth));
        records += static_cast<char>(satellite.Status);
    }
    // Write bypasses the queue, so this packet is not repeated when it goes unacknowledged, and
    // the line faults do not touch it.
    Write(114, records);
}

void TSimulatedGarminUnit::SendPvt(double latitude, double longitude, int fixType, float east, float north,
                                   float altitude) {
    QByteArray record;
    Append(record, altitude);
    record += QByteArray(12, '\0');
    Append(record, static_cast<std::uint16_t>(fixType));
    Append(record, 43200.0);
    // Degrees become radians here, so 45 is sent as about 0.785. The fields are packed without
    // gaps: latitude starts at 26, and the record is 64 bytes.
    Append(record, latitude / 57.29577951308232);
    Append(record, longitude / 57.29577951308232);
    Append(record, east);
    Append(record, north);
    Append(record, 0.0F);
    Append(record, -47.0F);
    Append(record, static_cast<std::uint16_t>(18));
    Append(record, static_cast<std::int32_t>(12565));
    Write(51, record);
}

void TSimulatedGarmin::Queue(int id, const QByteArray& data) {
    queue_.emplace_back(id, data);
    // A size of 1 means that nothing was on the line. Otherwise Take sends this packet once those
    // before it are acknowledged.
    if (queue_.size() == 1) SendHead();
}

void TSimulatedGarmin::SendHead() {
    // A NAK may come when nothing is waiting.
    if (queue_.empty()) return;
    const auto [id, data] = queue_.front();
    // Started before the faults are applied, so that a lost packet is tried again. Each try uses
    // up a fault: with LoseNext at 2 the same packet gets through on the third try, two seconds
    // after the first.
    repeat_.StartOnce(1s);
    if (LoseNext > 0) {
        --LoseNext;
        return;
    }
    const bool corrupt = CorruptNext > 0;
    if (corrupt) --CorruptNext;
    Frame(id, data, corrupt);
    // A corrupted packet is not doubled, so RepeatNext is kept for the next good one.
    if (RepeatNext > 0 && !corrupt) {
        --RepeatNext;
        Frame(id, data, false);
    }
}

// The size has one byte, so data may be at most 255 bytes long. The acknowledgement of packet 10
// goes out as 10 06 02 0A 00 EE 10 03 in hexadecimal.
void TSimulatedGarmin::Frame(int id, const QByteArray& data, bool corrupt) {
    QByteArray body = QByteArray(1, static_cast<char>(data.size())) + data;
    std::uint8_t sum = static_cast<std::uint8_t>(id);
    for (const char byte : body) sum += static_cast<std::uint8_t>(byte);
    body += static_cast<char>(static_cast<std::uint8_t>(0x100 - sum) + (corrupt ? 1 : 0));
    QByteArray frame(1, Dle);
    frame += static_cast<char>(id);
    // Doubling comes after the checksum is computed, which therefore counts each DLE once, as Hear
    // does.
    for (const char byte : body) {
        frame += byte;
        if (byte == Dle) frame += Dle;
    }
    Send(frame + Dle + Etx);
}
