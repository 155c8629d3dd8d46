/*
 * Exchanges fixes, waypoints, tracks and routes with a receiver whose link mixes NMEA sentences
 * and binary packets. ProcessInput splits the bytes, and HandlePacket checks each packet and hands
 * it to the handler for its id. A transfer runs in steps: a command starts a dump, the records
 * fill table_ or trackRecords_, and the end mark runs afterDump_. Single records are then read or
 * written through queue_, one at a time, and afterQueue_ runs when the last is answered. The end
 * of a transfer clears this state, so a step must use what it needs before finishing.
 */
#include "receivers/silva_brunton/brunton.h"

#include <cmath>

#include "core/geo/great_circle.h"
#include "core/text/nmea_fields.h"
#include "core/translate.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/byte_stream.h"
#include "platform/format.h"
#include "platform/stored_text.h"

namespace {

namespace Id {
constexpr std::uint8_t Altitude = 22;
constexpr std::uint8_t Position = 32;
constexpr std::uint8_t Vector = 33;
constexpr std::uint8_t Time = 36;
constexpr std::uint8_t Command = 43;
// CheckReply relies on a request and its reply having neighbouring ids: 60 and 62 are both
// answered by 61, and 92 by 91.
constexpr std::uint8_t ReadRecord = 60;
constexpr std::uint8_t Record = 61;
constexpr std::uint8_t WriteRecord = 62;
constexpr std::uint8_t RecordTail = 91;
constexpr std::uint8_t WriteRecordTail = 92;
constexpr std::uint8_t Counts = 93;
constexpr std::uint8_t TrackPoint = 94;
}  // namespace Id

constexpr std::uint8_t PacketStart = 0x81;
// Room for the longest packet that ProcessInput completes: 4 bytes of head, 249 of data and 1 of
// checksum.
constexpr qsizetype MaxBuffer = 254;
constexpr char DumpWaypoints = '"';
constexpr char DumpTrack = '+';
constexpr char EndOfDump = '~';
constexpr int FirstSlotAddress = 29;
constexpr int LastSlotAddress = 1027;
// Slot 1 is at address 29 and slot 999 at 1027. Slot 0 has no address here, so the searches
// through table_ start at 1.
constexpr int SlotOffset = 28;
constexpr std::uint8_t UserWaypoint = 7;
constexpr std::size_t NameSize = 8;
constexpr std::size_t TrackRecordSize = 15;
constexpr std::size_t MaxTrackRecords = 1'000'000;
/// Three seconds without any sign of a dump give its command again.
constexpr int CommandTicks = 6;
constexpr int SlotsPerBlock = 8;
constexpr int Blocks = 13;
// The raw value that stands for an unknown altitude; MakeRecord keeps real altitudes away from it.
constexpr std::int16_t NoAltitude = -32768;

namespace Flag {
constexpr std::uint8_t Always = 0x80;
constexpr std::uint8_t North = 0x20;
constexpr std::uint8_t East = 0x40;
}  // namespace Flag

// Record times count seconds from this day, and the year in the live time report counts from the
// same year.
TDateTime Epoch() {
    return ToDateTime(QDate(1992, 1, 1));
}

// Low byte first: 0x34 0x12 reads as 0x1234. The casts keep bytes from 0x80 up from turning
// negative. Callers check the length beforehand.
std::uint16_t U16At(const QByteArray& bytes, qsizetype at) {
    return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8;
}

std::uint16_t U16At(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// A negative value goes out as two's complement: -2 becomes 0xFE 0xFF.
void PutU16(std::uint8_t* bytes, int value) {
    bytes[0] = static_cast<std::uint8_t>(value);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

/// Whole degrees and thousandths of a minute.
void PutAngle(std::uint8_t* bytes, double value) {
    // The sign is dropped here and travels in the flag byte instead. 12.5 degrees gives 12 and
    // 30000.
    const double magnitude = std::min(std::abs(value), 180.0);
    int degrees = static_cast<int>(std::floor(magnitude));
    long thousandths = std::lround((magnitude - degrees) * 60000);
    // Rounding can fill up the minutes: 9.999999 degrees gives 9 and 60000, which has to become 10
    // and 0.
    if (thousandths >= 60000) {
        ++degrees;
        thousandths -= 60000;
    }
    bytes[0] = static_cast<std::uint8_t>(degrees);
    PutU16(bytes + 1, static_cast<int>(thousandths));
}

QByteArray Address(int address) {
    return ByteWriter().U16(static_cast<std::uint16_t>(address)).Data();
}

/// The altitude of a waypoint or track record, which counts half metres.
double AltitudeOf(std::int16_t halfMetres) {
    return halfMetres == NoAltitude ? UnknownAltitude : halfMetres / 2.0;
}

std::uint8_t Xor(QByteArrayView bytes) {
    std::uint8_t sum = 0;
    for (const char byte : bytes) sum ^= static_cast<std::uint8_t>(byte);
    return sum;
}

/// The command that asks for a dump of the records that `letter` names.
QByteArray CommandPacket(char letter) {
    // The letter is the second data byte, the same place where HandlePacket looks for the end
    // mark.
    return TBrunton::BuildPacket(Id::Command, QByteArray("\x0C", 1) + letter);
}

}  // namespace

TBrunton::TBrunton(TLibraries libraries) : libraries_(libraries) {
    // The sentences on the link know nothing of what the reports told: what a sentence does not tell stays.
    Nmea().OnChange = [this](FixChanges changes) {
        TGpsFix fix = Nmea().Fix();
        const TGpsFix& told = Fix();
        if (!(changes & FixChange::Vector)) {
            fix.Speed = told.Speed;
            fix.Course = told.Course;
        }
        if (!(changes & FixChange::Altitude)) fix.Altitude = told.Altitude;
        if (!(changes & FixChange::Time)) fix.Time = told.Time;
        PublishFix(fix, changes);
    };
    Capabilities = AllTransfers;
    Capabilities.CanUploadTracks = false;
    timer_.Start(Tick);
    connect(&Transfer(), &TGpsTransfer::OnEnd, this, [this] {
        queue_.clear();
        // The steps are dropped too, so that a late reply cannot continue a transfer that has
        // ended. They may be running at this moment, which is why the callers move a step out of
        // its member before calling it.
        afterQueue_ = afterDump_ = {};
        collecting_ = dumpForTransfer_ = routeDownload_ = false;
        commandCountdown_ = 0;
        waiting_.clear();
        trackRecords_.clear();
    });
}

// Packets

QByteArray TBrunton::BuildPacket(std::uint8_t id, const QByteArray& data) {
    // The head has its own check byte, id xor length, and the data a second one. Id 43 with data
    // 0x0C 0x22 becomes 81 2B 02 29 0C 22 2E.
    QByteArray packet;
    packet += static_cast<char>(PacketStart);
    packet += static_cast<char>(id);
    packet += static_cast<char>(data.size());
    packet += static_cast<char>(data.size() ^ id);
    packet += data;
    packet += static_cast<char>(Xor(data));
    return packet;
}

void TBrunton::ProcessInput(const QByteArray& bytes) {
    for (const char byte : bytes) {
        // Between messages, bytes are skipped until one starts a sentence or a packet. This also
        // swallows the line feed after a carriage return.
        if (buffer_.isEmpty()) {
            if (byte == '$' || static_cast<std::uint8_t>(byte) == PacketStart) buffer_ += byte;
            continue;
        }
        // A message that outgrows the buffer is dropped along with the current byte, and the
        // search for a start begins again.
        if (buffer_.size() >= MaxBuffer) {
            buffer_.clear();
            continue;
        }
        // The first byte alone decides the kind, so a '$' or a line end within a packet is plain
        // data.
        if (buffer_[0] == '$') {
            if (byte != '\r' && byte != '\n') {
                buffer_ += byte;
                continue;
            }
            const QByteArray sentence = std::exchange(buffer_, {});
            NoteValidData();
            Nmea().ProcessSentence({sentence.constData(), static_cast<std::size_t>(sentence.size())});
            Send(CompleteSentence("$PSILNPP,"));
            continue;
        }
        buffer_ += byte;
        // The third byte is the length of the data; the fourth checks it.
        if (buffer_.size() > 4 && buffer_.size() >= static_cast<std::uint8_t>(buffer_[2]) + 5) {
            const QByteArray packet = std::exchange(buffer_, {});
            NoteValidData();
            HandlePacket(packet);
        }
    }
}

void TBrunton::HandlePacket(const QByteArray& packet) {
    const std::uint8_t id = packet[1];
    const int length = static_cast<std::uint8_t>(packet[2]);
    // ProcessInput has made sure that length + 5 bytes are present, so the checksum index below is
    // within the packet. A packet that fails either check is dropped without a word, and the timer
    // repeats the request.
    if (static_cast<std::uint8_t>(packet[3]) != (id ^ length)) return;
    const QByteArray data = packet.mid(4, length);
    if (static_cast<std::uint8_t>(packet[4 + length]) != Xor(data)) return;
    const bool transferring = Transfer().IsRunning();
    switch (id) {
        case Id::Altitude: HandleAltitude(data); break;
        case Id::Position: HandleFix(data); break;
        case Id::Vector: HandleVector(data); break;
        case Id::Time: HandleTime(data); break;
        case Id::Command:
            if (transferring && data.size() >= 2 && data[1] == EndOfDump) HandleEndOfDump();
            break;
        case Id::Record:
            if (transferring) HandleRecord(data);
            break;
        case Id::RecordTail:
            if (transferring) HandleRecordTail(data);
            break;
        case Id::Counts:
            if (transferring) HandleCounts(data);
            break;
        case Id::TrackPoint:
            if (transferring) HandleTrackRecord(data);
            break;
    }
    // Comes after the handlers: the last reply may start the next step, which needs the record
    // that this very packet brought.
    CheckReply(id, data);
}

void TBrunton::Queue(std::uint8_t id, const QByteArray& data) {
    queue_.push_back(BuildPacket(id, data));
    // Only the head of the queue is ever under way. The first packet goes out at once, and the
    // others wait for CheckReply to remove the one before.
    if (queue_.size() == 1) WriteHead();
}

void TBrunton::WriteHead() {
    Send(queue_.front());
    headCountdown_ = RepeatTicks;
}

void TBrunton::CheckReply(std::uint8_t id, const QByteArray& data) {
    if (queue_.empty()) return;
    const QByteArray& head = queue_.front();
    const std::uint8_t headId = head[1];
    // A packet that is no neighbour of the request, such as a live report, leaves the queue alone.
    if (id != headId + 1 && id + 1 != headId) return;
    // The reply must begin with the data sent. For a read that is the two address bytes, for a
    // write the address and the whole record.
    const QByteArray headData = head.mid(4, static_cast<std::uint8_t>(head[2]));
    if (!data.startsWith(headData)) {
        // The receiver took something else than was sent: send it again.
        WriteHead();
        return;
    }
    // The reference to the head is not valid after this.
    queue_.pop_front();
    // Before the next step, which may end the transfer.
    if (Transfer().IsRunning() && !collecting_ && Transfer().GetMaximum() > 0) {
        // With a maximum of 12 and 3 packets left the bar stands at 9. During a dump the record
        // handlers move it instead.
        Transfer().SetProgress(std::max(0, Transfer().GetMaximum() - static_cast<int>(queue_.size())));
    }
    if (!queue_.empty()) {
        WriteHead();
    } else if (afterQueue_) {
        // The step may queue packets and set a new afterQueue_, so the member is emptied before
        // the call and not after it.
        std::exchange(afterQueue_, {})();
    }
}

void TBrunton::SendCommand(char letter) {
    // HandleCounts and HandleEndOfDump look at this letter to tell a waypoint dump from a track
    // dump.
    lastCommand_ = letter;
    dumpStarted_ = false;
    commandCountdown_ = CommandTicks;
    Send(CommandPacket(letter));
}

// Two separate repeats: the head of the queue until its reply arrives, and the dump command until
// the first sign of a dump. WriteHead sets its own countdown again.
void TBrunton::TimerTick() {
    if (!Transfer().IsRunning()) return;
    if (!queue_.empty() && headCountdown_ > 0 && --headCountdown_ == 0) WriteHead();
    if (!dumpStarted_ && commandCountdown_ > 0 && --commandCountdown_ == 0) {
        Send(CommandPacket(lastCommand_));
        commandCountdown_ = CommandTicks;
    }
}

void TBrunton::Begin(const QString& statusText) {
    queue_.clear();
    Transfer().Begin(statusText);
    Transfer().HideCounter();
}

// Live reports: each tells some fields of the fix, and the others stay as the sentences on the same link told them.

void TBrunton::HandleFix(const QByteArray& data) {
    if (data.size() < 8) return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    const std::uint8_t flags = bytes[6];
    // Flags 0xE4 mean valid, north, east and differential; with 0x01 set as well there is no fix.
    const bool valid = (flags & 0x80) && !(flags & 0x01);
    TGpsFix fix = Fix();
    fix.Location = PositionOf(bytes, flags);
    fix.Valid = valid;
    fix.Differential = false;
    fix.Status = !valid ? GpsFixStatus::NoFix : (flags & 0x04) ? GpsFixStatus::Differential : GpsFixStatus::Fix;
    PublishFix(fix, FixChanges(FixChange::Position) | FixChange::Status);
}

void TBrunton::HandleAltitude(const QByteArray& data) {
    if (data.size() < 2) return;
    // The live report counts whole metres, unlike the records. Told anew even when it stays the same, so that it
    // counts as current.
    const auto metres = static_cast<std::int16_t>(U16At(data, 0));
    TGpsFix fix = Fix();
    fix.Altitude = metres == NoAltitude ? UnknownAltitude : metres;
    PublishFix(fix, FixChange::Altitude);
}

void TBrunton::HandleVector(const QByteArray& data) {
    if (data.size() < 4) return;
    const int speed = U16At(data, 0);
    const int course = U16At(data, 2);
    // 0xFFFF in either value drops the whole report, so the last speed and course stay.
    if (speed == 0xFFFF || course == 0xFFFF) return;
    TGpsFix fix = Fix();
    // The speed counts hundredths of a knot: 1000 is 10 knots, or 18.52 km/h. The course divides
    // the circle into 65536 parts, so 16384 is 90 degrees.
    fix.Speed = speed / 100.0 * 1.852;
    fix.Course = course * 360.0 / 65536;
    PublishFix(fix, FixChange::Vector);
}

void TBrunton::HandleTime(const QByteArray& data) {
    if (data.size() < 6) return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    // The bytes are hour, minute, second, day, month and years since 1992: 33 in the last is 2025.
    // An impossible date or time leaves the fix as it was.
    const QDate date(1992 + bytes[5], bytes[4], bytes[3]);
    const QTime time(bytes[0], bytes[1], bytes[2]);
    if (!date.isValid() || !time.isValid()) return;
    TGpsFix fix = Fix();
    fix.Time = ToDateTime(date, time);
    PublishFix(fix, FixChange::Time);
}

// Dumps

void TBrunton::RequestWaypointDump(TStep then) {
    // An empty table is the starting point, since a slot that the dump does not mention counts as
    // free. A caller that wants the table without new library waypoints sets dumpForTransfer_
    // first.
    table_ = {};
    collecting_ = true;
    afterDump_ = std::move(then);
    SendCommand(DumpWaypoints);
}

void TBrunton::HandleCounts(const QByteArray& data) {
    if (data.size() < 6) return;
    dumpStarted_ = true;
    if (lastCommand_ == DumpWaypoints) {
        // Each waiting waypoint takes two packets to write, and is counted along with the records
        // of the dump.
        Transfer().SetMaximum(2 * static_cast<int>(waiting_.size()) + U16At(data, 0));
    } else {
        Transfer().SetMaximum(U16At(data, 4));
    }
    Transfer().SetProgress(0);
}

void TBrunton::HandleRecord(const QByteArray& data) {
    if (data.size() < 2) return;
    const int address = U16At(data, 0);
    // A waypoint record comes in two packets. This one fills bytes 1 to 15 of the slot; the tail
    // brings 17 to 23.
    if (collecting_ && address >= FirstSlotAddress && address <= LastSlotAddress && data.size() >= 17) {
        dumpStarted_ = true;
        TRecord& record = table_[address - SlotOffset];
        std::copy_n(data.constData() + 2, 15, record.begin() + 1);
        lastRecordAddress_ = address;
        Transfer().SetProgress(Transfer().GetProgress() + 1);
        return;
    }
    if (!routeDownload_ || data.size() < 18) return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData()) + 2;
    for (int route = 0; route < Routes; ++route) {
        if (address == RouteHeaderAddress(route)) {
            const bool used = bytes[0] & 0x80;
            // Each position starts as 0xFFFF, which MakeRoutes skips, so a point that no block
            // fills in does not end up as a false slot. An unused route gets no points.
            routes_[route].assign(used ? std::min<int>(bytes[10], MaxRoutePoints) : 0, 0xFFFF);
            headersRead_[route] = true;
            return;
        }
        for (int block = 0; block < Blocks; ++block) {
            if (address != RouteBlockAddress(route, block)) continue;
            std::vector<std::uint16_t>& slotNumbers = routes_[route];
            for (int index = 0; index < SlotsPerBlock; ++index) {
                // Index 3 of block 2 is point 19. Numbers past the count from the header are
                // ignored, so the header has to be read before the blocks.
                const std::size_t position = block * SlotsPerBlock + index;
                if (position < slotNumbers.size()) slotNumbers[position] = U16At(bytes + 2 * index);
            }
            return;
        }
    }
}

void TBrunton::HandleRecordTail(const QByteArray& data) {
    if (!collecting_ || data.size() < 9) return;
    const int address = U16At(data, 0);
    // A tail counts only for the record just before it; otherwise two waypoints could be mixed in
    // one slot.
    if (address != lastRecordAddress_ || address < FirstSlotAddress || address > LastSlotAddress) return;
    TRecord& record = table_[address - SlotOffset];
    std::copy_n(data.constData() + 2, 7, record.begin() + 17);
    // The slot counts as taken only now that both halves are there.
    record[0] = 1;
    // Records of another type stay in the table, so that an upload does not write over them, but
    // they do not become library waypoints.
    if (record[17] != UserWaypoint || dumpForTransfer_) return;
    const QString name = NameOf(record);
    const TLatLong position = PositionOf(&record[1], record[7]);
    const auto found = libraries_.Waypoints.FindWaypointByNamePrefixNear(name, position, SameSpotMetres, false);
    TCvnWP& waypoint = found ? *found->Waypoint : libraries_.Waypoints.AddWaypoint(nullptr, name, position);
    waypoint.Altitude = AltitudeOf(static_cast<std::int16_t>(U16At(&record[22])));
    // Four bytes, low byte first, turned from seconds into days: 129600 is 1.5 days, noon on 2
    // January 1992.
    waypoint.Time =
        Epoch() + (record[18] | record[19] << 8 | record[20] << 16 | std::uint32_t(record[21]) << 24) / 86400.0;
    waypoint.Changed();
}

void TBrunton::HandleTrackRecord(const QByteArray& data) {
    if (static_cast<std::size_t>(data.size()) < TrackRecordSize || trackRecords_.size() >= MaxTrackRecords) return;
    dumpStarted_ = true;
    trackRecords_.push_back(data.left(TrackRecordSize));
    Transfer().SetProgress(Transfer().GetProgress() + 1);
}

void TBrunton::HandleEndOfDump() {
    commandCountdown_ = 0;
    dumpStarted_ = true;
    if (lastCommand_ == DumpTrack) {
        // The track is made before Finish, because the end of the transfer clears trackRecords_.
        MakeTrack();
        Transfer().Finish();
        return;
    }
    // A repeated end mark finds collecting_ false and does not run the next step twice.
    if (!collecting_) return;
    collecting_ = false;
    dumpForTransfer_ = false;
    if (afterDump_) std::exchange(afterDump_, {})();
}

void TBrunton::MakeTrack() {
    if (trackRecords_.empty()) return;
    TCvn3Track& track = libraries_.Tracks.NewTrackInSelectedFolder();
    std::vector<TCvnTrackPoint> points;
    for (const QByteArray& record : std::exchange(trackRecords_, {})) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(record.constData());
        const std::uint8_t flags = bytes[4];
        // Records with this bit set give no point. The first point kept starts a segment even if
        // its own flag does not say so.
        if (flags & 0x01) continue;
        TCvnTrackPoint point;
        if (points.empty() || (flags & 0x10)) point.Flags |= TCvnTrackPoint::SegmentStartFlag;
        if (flags & 0x08) point.Flags |= TCvnTrackPoint::DifferentialFlag;
        point.RecordSize = sizeof(TCvnTrackPoint);
        // In a track record 0x04 means that the altitude is unknown. Bytes 0 to 3 are the time, 4
        // the flags, 5 to 10 the position and 11 to 12 the altitude.
        point.Altitude = (flags & 0x04) ? static_cast<float>(UnknownAltitude)
                                        : static_cast<float>(static_cast<std::int16_t>(U16At(bytes + 11)) / 2.0);
        point.Location = PositionOf(bytes + 5, flags);
        const std::uint32_t seconds = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24;
        point.Time = Epoch() + seconds / 86400.0;
        points.push_back(point);
    }
    for (const TCvnTrackPoint& point : points) track.Add(point);
}

// Records

TBrunton::TRecord TBrunton::MakeRecord(const TCvnBaseWaypoint& waypoint) {
    // Byte 0 is a mark of this program's own, set for a taken slot, and is never sent. Then come
    // the position in 1 to 6, flags in 7, name in 8 to 15, type in 17, time in 18 to 21 and
    // altitude in 22 to 23. Byte 16 stays zero.
    TRecord record{};
    record[0] = 1;
    const TLatLong& position = waypoint.Location();
    PutAngle(&record[1], position.Latitude);
    PutAngle(&record[4], position.Longitude);
    record[7] = Flag::Always | (position.Latitude >= 0 ? Flag::North : 0) | (position.Longitude >= 0 ? Flag::East : 0);
    const QByteArray name = ToAnsi(waypoint.Name()).left(NameSize);
    std::copy(name.begin(), name.end(), record.begin() + 8);
    record[17] = UserWaypoint;
    const double seconds = std::round((waypoint.Time - Epoch()) * 86400);
    // A time before 1992 becomes 0 instead of wrapping round to a late date.
    const auto time = static_cast<std::uint32_t>(std::clamp(seconds, 0.0, 4294967295.0));
    for (int index = 0; index < 4; ++index) record[18 + index] = static_cast<std::uint8_t>(time >> (8 * index));
    // The clamp stops at -32767, so that no real altitude turns into NoAltitude. 20000 m would be
    // 40000 half metres and goes out as 32767.
    const int halfMetres = waypoint.Altitude >= -1000000
                               ? static_cast<int>(std::clamp(std::round(waypoint.Altitude * 2), -32767.0, 32767.0))
                               : NoAltitude;
    PutU16(&record[22], halfMetres);
    return record;
}

TLatLong TBrunton::PositionOf(const std::uint8_t* bytes, std::uint8_t flags) {
    // The reverse of PutAngle: 12 and 30000 give 12.5, and a cleared north or east flag makes the
    // value negative. Live fixes, waypoints and track records share this layout.
    const double latitude = bytes[0] + U16At(bytes + 1) / 60000.0;
    const double longitude = bytes[3] + U16At(bytes + 4) / 60000.0;
    return {(flags & Flag::North) ? latitude : -latitude, (flags & Flag::East) ? longitude : -longitude};
}

QString TBrunton::NameOf(const TRecord& record) {
    const auto* first = reinterpret_cast<const char*>(&record[8]);
    // A name of eight characters fills its field without a closing zero, so the length is bounded
    // here.
    return FromAnsi(QByteArrayView(first, static_cast<qsizetype>(strnlen(first, NameSize))));
}

void TBrunton::WriteRecord(int slot) {
    const TRecord& record = table_[slot];
    const int address = slot + SlotOffset;
    // Two packets per slot, matching the halves that HandleRecord and HandleRecordTail take in.
    Queue(Id::WriteRecord, Address(address) + QByteArray(reinterpret_cast<const char*>(&record[1]), 15));
    Queue(Id::WriteRecordTail, Address(address) + QByteArray(reinterpret_cast<const char*>(&record[17]), 7));
}

void TBrunton::WriteNewWaypoints(TStep then) {
    notFitted_ = 0;
    int slot = 1;
    for (const TRecord& waiting : std::exchange(waiting_, {})) {
        // A waypoint already on the receiver is not written again. The comparison leaves out the
        // mark in byte 0 and the unused byte 16. Since written records join the table, a duplicate
        // within the selection is found here too.
        const bool present = std::ranges::any_of(table_, [&](const TRecord& stored) {
            return stored[0] && std::equal(waiting.begin() + 1, waiting.begin() + 16, stored.begin() + 1) &&
                   std::equal(waiting.begin() + 17, waiting.end(), stored.begin() + 17);
        });
        if (present) continue;
        while (slot < Slots && table_[slot][0]) ++slot;
        // With the table full the loop still goes on, because a later waypoint may already be
        // present and then does not count as left out.
        if (slot >= Slots) {
            ++notFitted_;
            continue;
        }
        table_[slot] = waiting;
        WriteRecord(slot);
    }
    Transfer().SetMaximum(static_cast<int>(queue_.size()));
    Transfer().SetProgress(0);
    afterQueue_ = std::move(then);
    // With nothing to write no reply will come to start the step, so it runs directly.
    if (queue_.empty()) std::exchange(afterQueue_, {})();
}

// Transfers

void TBrunton::DownloadWaypoints() {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    // Stays false if the download is broken off, and DownloadRoutes then refuses to start.
    lastWaypointDownloadDone_ = false;
    Begin(Translate("Receivers.Initialize", "Initialize GPS"));
    RequestWaypointDump([this] {
        lastWaypointDownloadDone_ = true;
        Transfer().Finish();
    });
}

void TBrunton::DownloadTracks() {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    Begin(Translate("Receivers.Initialize", "Initialize GPS"));
    trackRecords_.clear();
    // No step is needed here: HandleEndOfDump makes the track and finishes the transfer itself.
    SendCommand(DumpTrack);
}

void TBrunton::DownloadRoutes() {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    if (!lastWaypointDownloadDone_) {
        emit OnMessage(Translate("Brunton.WaypointsFirst",
                                 "Routes cannot be downloaded until the waypoints have been downloaded."),
                       MessageKind::Error);
        return;
    }
    Begin(Translate("Receivers.Initialize", "Initialize GPS"));
    // Lets HandleRecord take route headers and blocks, which it ignores otherwise.
    routeDownload_ = true;
    for (auto& route : routes_) route.clear();
    headersRead_ = {};
    // The table is read anew, so that the routes name the slots as they are now.
    dumpForTransfer_ = true;
    RequestWaypointDump([this] { RequestRouteHeaders(); });
}

void TBrunton::RequestRouteHeaders() {
    // The bar counts the records read: the ten headers, then the point blocks that they announce.
    Transfer().SetProgress(0);
    Transfer().SetMaximum(Routes);
    for (int route = 0; route < Routes; ++route) Queue(Id::ReadRecord, Address(RouteHeaderAddress(route)));
    afterQueue_ = [this] {
        for (int route = 0; route < Routes; ++route) {
            const int count = static_cast<int>(routes_[route].size());
            // 16 points need blocks 0 and 1, and 17 points also block 2. The test for a count
            // above zero matters because (0 - 1) / 8 is 0, which would ask for a block of an empty
            // route.
            for (int block = 0; count > 0 && block <= (count - 1) / SlotsPerBlock; ++block) {
                Queue(Id::ReadRecord, Address(RouteBlockAddress(route, block)));
            }
        }
        Transfer().SetMaximum(Routes + static_cast<int>(queue_.size()));
        afterQueue_ = [this] {
            MakeRoutes();
            Transfer().Finish();
        };
        if (queue_.empty()) std::exchange(afterQueue_, {})();
    };
}

void TBrunton::MakeRoutes() {
    TWaypointLibrary& waypoints = libraries_.Waypoints;
    for (const std::vector<std::uint16_t>& slotNumbers : routes_) {
        std::vector<TCvnWP*> points;
        for (const std::uint16_t slot : slotNumbers) {
            // Numbers beyond the table and free slots are left out, and the route closes up over
            // the gap.
            if (slot >= Slots || !table_[slot][0]) continue;
            const TRecord& record = table_[slot];
            const TLatLong position = PositionOf(&record[1], record[7]);
            // Only a waypoint at the slot's own place stands for it.
            const auto nearest = waypoints.FindNearestWaypoint(position);
            TCvnWP* waypoint = nearest && nearest->Distance <= SameSpotMetres ? nearest->Waypoint : nullptr;
            if (!waypoint) {
                waypoint = &waypoints.AddWaypoint(nullptr, NameOf(record), position,
                                                  AltitudeOf(static_cast<std::int16_t>(U16At(&record[22]))));
            }
            points.push_back(waypoint);
        }
        if (points.empty()) continue;
        AddRouteWaypoints(libraries_.Routes.NewRouteInSelectedFolder(), points);
    }
}

void TBrunton::UploadWaypoints(const TWaypointSelection& waypoints) {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    Begin(Translate("Receivers.Initialize", "Initialize GPS"));
    waiting_.clear();
    // The records are copies made now, so the transfer no longer depends on the library's
    // waypoints while the dump runs.
    for (const TCvnBaseWaypoint* waypoint : waypoints) waiting_.push_back(MakeRecord(*waypoint));
    // The table is read anew, so that no waypoint made on the receiver since is written over.
    dumpForTransfer_ = true;
    RequestWaypointDump([this] {
        WriteNewWaypoints([this] {
            if (notFitted_ == 0) {
                Transfer().Finish();
            } else {
                Transfer().Fail(
                    Format(Translate("Brunton.Full", "The GPS is full: %d of the waypoints did not fit."), notFitted_));
            }
        });
    });
}

void TBrunton::UploadRoute(const QString& /*name*/, const TCvnBaseRoute& route) {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    if (route.Count() > MaxRoutePoints) {
        emit OnMessage(
            Format(Translate("Brunton.LongRoute", "The GPS takes routes of at most %d points."), MaxRoutePoints),
            MessageKind::Error);
        return;
    }
    const auto chosen = AskNumberedRoute(route, libraries_.Waypoints, AskRouteNumber,
                                         {Translate("Brunton.RouteNumber", "Route Number"), 1, 1, Routes});
    if (!chosen) return;
    // The receiver's slots are known only after the dump and the writing, which empties waiting_,
    // so the positions are kept to find the points again.
    std::vector<TLatLong> positions;
    Begin(Translate("Receivers.Initialize", "Initialize GPS"));
    waiting_.clear();
    for (const TCvnBaseWaypoint& waypoint : chosen->Points) {
        waiting_.push_back(MakeRecord(waypoint));
        positions.push_back(waypoint.Location());
    }
    dumpForTransfer_ = true;
    // The user's route numbers start at 1, the record addresses at route 0.
    RequestWaypointDump([this, positions, routeIndex = chosen->Number - 1] {
        WriteNewWaypoints([this, positions, routeIndex] { UploadRouteRecords(routeIndex, positions); });
    });
}

void TBrunton::UploadRouteRecords(int route, const std::vector<TLatLong>& points) {
    std::vector<std::uint16_t> slotNumbers;
    int missing = 0;
    for (const TLatLong& point : points) {
        int best = -1;
        // The nearest taken slot within this distance stands for the point, whatever its name, so
        // a waypoint that did not fit can still be covered by another at the same spot.
        double bestDistance = SameSpotMetres;
        for (int slot = 1; slot < Slots; ++slot) {
            if (!table_[slot][0]) continue;
            const double distance =
                GreatCircleDistanceBearing(PositionOf(&table_[slot][1], table_[slot][7]), point).Distance;
            if (distance <= bestDistance) {
                best = slot;
                bestDistance = distance;
            }
        }
        if (best < 0) ++missing;
        // The 0 for a missing point only holds its place; the check below ends the transfer before
        // it could be sent.
        slotNumbers.push_back(static_cast<std::uint16_t>(std::max(best, 0)));
    }
    if (missing > 0) {
        Transfer().Fail(Format(Translate("Brunton.RouteNotSent",
                                         "%d points of the route have no waypoint on the GPS. The route was not sent."),
                               missing));
        return;
    }
    std::array<std::uint8_t, 16> header{};
    // The same bytes that HandleRecord reads back: 0x80 for a route in use, and the number of
    // points in byte 10.
    header[0] = 0x80;
    header[10] = static_cast<std::uint8_t>(slotNumbers.size());
    Queue(Id::WriteRecord,
          Address(RouteHeaderAddress(route)) + QByteArray(reinterpret_cast<const char*>(header.data()), 16));
    // Blocks 0 to (points - 1) div 8, truncated: an empty route still writes its first block, all zero, over what
    // the receiver held there.
    const std::size_t blocks = std::max<std::size_t>((slotNumbers.size() + SlotsPerBlock - 1) / SlotsPerBlock, 1);
    for (std::size_t block = 0; block < blocks; ++block) {
        ByteWriter bytes;
        bytes.U16(static_cast<std::uint16_t>(RouteBlockAddress(route, static_cast<int>(block))));
        for (std::size_t index = 0; index < SlotsPerBlock; ++index) {
            const std::size_t position = block * SlotsPerBlock + index;
            // Positions after the last point are zero: with 10 points, block 1 holds two slot
            // numbers and six zeros.
            bytes.U16(position < slotNumbers.size() ? slotNumbers[position] : 0);
        }
        Queue(Id::WriteRecord, bytes.Data());
    }
    Transfer().SetMaximum(static_cast<int>(queue_.size()));
    // The header and at least one block are queued by now, so a reply is sure to be awaited and
    // the queue itself leads to the finish.
    afterQueue_ = [this] { Transfer().Finish(); };
}
