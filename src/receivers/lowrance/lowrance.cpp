/*
 * Exchanges waypoints, routes and trails with a Lowrance receiver, one request at a time. A
 * transfer begins with a check and a product request, then runs steps kept as functions, each
 * started by the reply that ends the one before. ProcessInput cuts the incoming bytes into NMEA
 * sentences and packets, HandlePacket lets through the awaited reply, and HandleReply sends the
 * next request or finishes. Table_ mirrors the waypoint slots of the receiver, to which its routes
 * refer by number. The end of a transfer clears the pending steps.
 */
#include "receivers/lowrance/lowrance.h"

#include <cmath>
#include <numbers>
#include <numeric>
#include <utility>

#include "core/geo/great_circle.h"
#include "core/time/local_time.h"
#include "core/translate.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/format.h"
#include "platform/stored_text.h"

namespace {

namespace Command {
constexpr std::uint16_t Check = 0x000D;
constexpr std::uint16_t Product = 0x030E;
constexpr std::uint16_t ReadWaypoint = 0x0303;
constexpr std::uint16_t WriteWaypoint = 0x0304;
constexpr std::uint16_t ReadRoute = 0x0305;
constexpr std::uint16_t WriteRoute = 0x0306;
constexpr std::uint16_t TrailOrigin = 0x0312;
constexpr std::uint16_t TrailPoints = 0x0313;
constexpr std::uint16_t WriteTrailOrigin = 0x0314;
constexpr std::uint16_t WriteTrailPoints = 0x0315;
}  // namespace Command

/// A reply carries the command of its request plus this.
constexpr std::uint16_t ReplyBit = 0x80;
constexpr std::uint8_t PacketStart = 0x55;
constexpr std::uint8_t PacketSecond = 0x81;
constexpr int HeaderSize = 8;
constexpr std::size_t NameSize = 13;
constexpr std::uint8_t SlotInUse = 255;
constexpr double Radius = 6356752.3142;
constexpr double MetresPerDegreeOfLongitude = 110946.25;
/// Mercator metres grow without bound towards the poles.
constexpr double MaxLatitude = 89.99;
/// Positions on the receiver are whole Mercator metres, up to a metre and a half on the ground away from what was
/// sent: nearer than that a library waypoint of the same name is the slot's own.
constexpr double SameSpotMetres = 1.5;
constexpr qsizetype MaxLine = 1024;
/// The point count of a route record is one byte.
constexpr int MaxRoutePoints = 255;

/// The bytes of a reply after its status byte, up to which it is too short to be read.
int MinimumReplySize(std::uint16_t reply) {
    switch (reply) {
        case Command::Product | ReplyBit: return 26;
        // Status 1, slot 2, use 1, icon 1, y and x 8, name 13 and time 4 make 30.
        case Command::ReadWaypoint | ReplyBit: return 30;
        // The fixed part: status 1, number 2, count 1 and name 13. TakeRoute checks the slot
        // numbers that follow against the count.
        case Command::ReadRoute | ReplyBit: return 17;
        case Command::TrailOrigin | ReplyBit: return 12;
        case Command::TrailPoints | ReplyBit: return 8;
        default: return 0;
    }
}

// The byte that brings the sum to a multiple of 256. The bytes 55 and 81 hex add up to D6, so it
// is 2A; for a sum that is such a multiple already it is 0.
std::uint8_t NegatedSum(QByteArrayView bytes) {
    unsigned sum = 0;
    for (const char byte : bytes) sum += static_cast<std::uint8_t>(byte);
    return static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
}

bool AddsUpToZero(QByteArrayView bytes) {
    return NegatedSum(bytes) == 0;
}

/// The same place in the receiver's whole metres.
bool IsSameSpot(const TLatLong& first, const TLatLong& second) {
    // Conversion cuts off the fraction, so a position that went to degrees and back can land a
    // metre beside the number it came from; hence the tolerance of 1.
    return std::abs(TLowrance::ToMercatorY(first.Latitude) - TLowrance::ToMercatorY(second.Latitude)) <= 1 &&
           std::abs(TLowrance::ToMercatorX(first.Longitude) - TLowrance::ToMercatorX(second.Longitude)) <= 1;
}

// The receiver counts seconds of local time from here.
TDateTime Epoch() {
    return ToDateTime(QDate(1992, 1, 1));
}

// A number as it stands in a request and, after the status byte, in the reply; HandlePacket
// compares the two.
QByteArray Key16(int value) {
    return ByteWriter().U16(static_cast<std::uint16_t>(value)).Data();
}

QByteArray Key8(int value) {
    return ByteWriter().U8(static_cast<std::uint8_t>(value)).Data();
}

// The name ends at the first zero byte; one that fills all 13 bytes has none.
QString ReadName(ByteReader& reader) {
    const QByteArray bytes = reader.Bytes(NameSize);
    const qsizetype end = bytes.indexOf('\0');
    return FromAnsi(end < 0 ? bytes : bytes.left(end));
}

// Exactly 13 bytes: a longer name is cut, a shorter one filled up with zeros. The fields after it
// in a record rely on that.
QByteArray NameBytes(const QString& name) {
    QByteArray bytes = ToAnsi(name).left(NameSize);
    bytes.append(static_cast<qsizetype>(NameSize) - bytes.size(), '\0');
    return bytes;
}

// A time of 1 or less counts as none and becomes 0, which SlotRecord later writes as 1 second. An
// icon of -1 becomes 0, one of 300 becomes 255.
TLowrance::TSlot SlotOf(const TCvnBaseWaypoint& waypoint) {
    return {waypoint.Name(), true, static_cast<std::uint8_t>(std::clamp(waypoint.IconIndex, 0, 255)),
            waypoint.Location(), waypoint.Time > 1 ? UtcToLocalTime(waypoint.Time) : 0};
}

}  // namespace

TLowrance::TLowrance(TLibraries libraries) : libraries_(libraries) {
    Capabilities = AllTransfers;
    timer_.Start(Tick);
    // However the transfer ends, nothing of it may run on: with no awaited command, a late reply
    // is ignored and the timer repeats nothing.
    connect(&Transfer(), &TGpsTransfer::OnEnd, this, [this] {
        awaited_.reset();
        afterInitialisation_ = afterTable_ = afterSlots_ = {};
        slotsToWrite_.clear();
        trailPackets_.clear();
        downloadTrack_.reset();
    });
}

// The packet layer

QByteArray TLowrance::BuildPacket(std::uint16_t command, const QByteArray& data) {
    ByteWriter header;
    header.U8(PacketStart).U8(PacketSecond).U16(command).U16(static_cast<std::uint16_t>(data.size())).U8(0);
    QByteArray packet = header.Data();
    // The header has a check byte of its own, so that the receiving side can trust the length
    // before the data is there. For Check without data the first seven bytes add up to E3 hex, and
    // the eighth is 1D. Data, if any, is followed by a second check byte.
    packet += static_cast<char>(NegatedSum(packet));
    if (!data.isEmpty()) packet += data + static_cast<char>(NegatedSum(data));
    return packet;
}

// The bytes may come in pieces of any size; buffer_ keeps an unfinished sentence or packet between
// calls. Its first byte tells which of the two it is, and bytes that can start neither are
// dropped.
void TLowrance::ProcessInput(const QByteArray& bytes) {
    for (const char byte : bytes) {
        if (buffer_.isEmpty()) {
            if (static_cast<std::uint8_t>(byte) == PacketStart || byte == '$') buffer_ += byte;
            continue;
        }
        if (buffer_[0] == '$') {
            if (byte == '\r' || byte == '\n') {
                Nmea().ProcessSentence({buffer_.constData(), static_cast<std::size_t>(buffer_.size())});
                buffer_.clear();
            } else if (buffer_.size() >= MaxLine) {
                // A line without an end is given up at 1024 bytes, so that the buffer cannot grow
                // without bound.
                buffer_.clear();
            } else {
                buffer_ += byte;
            }
            continue;
        }
        buffer_ += byte;
        if (buffer_.size() < HeaderSize) continue;
        if (buffer_.size() == HeaderSize && !AddsUpToZero(buffer_)) {
            // Noise that began with 'U': the NMEA that follows must not wait behind it.
            buffer_.clear();
            continue;
        }
        // Low byte first. Without data the packet is complete at 8 bytes; with 2 data bytes it is
        // complete at 11, the check byte included.
        const int length = static_cast<std::uint8_t>(buffer_[4]) | static_cast<std::uint8_t>(buffer_[5]) << 8;
        if (length == 0 || buffer_.size() == HeaderSize + length + 1) {
            // The buffer is emptied before the packet is handled, so the next byte starts afresh.
            const QByteArray packet = std::exchange(buffer_, {});
            HandlePacket(packet);
        }
    }
}

void TLowrance::HandlePacket(const QByteArray& packet) {
    // What was just sent can come back as an echo; it is no reply.
    if (packet == lastWritten_) return;
    const QByteArrayView data = QByteArrayView(packet).sliced(HeaderSize);
    if (!data.isEmpty() && !AddsUpToZero(data)) return;
    const std::uint16_t command = static_cast<std::uint8_t>(packet[2]) | static_cast<std::uint8_t>(packet[3]) << 8;
    // Only the reply to the request in hand counts; a late or repeated one changes nothing.
    if (!awaited_ || command != (*awaited_ | ReplyBit) || !Transfer().IsRunning()) return;
    // The check byte goes, the status byte stays in front. The key is therefore compared from byte
    // 1, and an empty key fits every reply.
    const QByteArray body = data.isEmpty() ? QByteArray() : data.chopped(1).toByteArray();
    if (body.size() < MinimumReplySize(command) || body.mid(1, awaitedKey_.size()) != awaitedKey_) return;
    // Must come before the handling: HandleReply mostly sends the next request, whose awaited
    // command would otherwise be wiped out.
    awaited_.reset();
    try {
        HandleReply(command, ByteReader(body));
    } catch (const ECorvane& error) {
        Fail(error.Message());
    }
}

// The caller sets awaitedKey_ first: the number that the reply must repeat, or empty when none is
// to be checked. The packet is kept for TimerTick to repeat and for HandlePacket to know its echo.
void TLowrance::Request(std::uint16_t command, const QByteArray& data) {
    const QByteArray packet = BuildPacket(command, data);
    awaited_ = command;
    repeat_.Start();
    lastWritten_ = packet;
    Send(packet);
}

// While a question to the user is up, no command is awaited, so nothing is repeated and the wait
// does not count as silence.
void TLowrance::TimerTick() {
    if (!awaited_ || !Transfer().IsRunning()) return;
    switch (repeat_.Tick()) {
        case TRepeatCounter::Step::Wait: break;
        case TRepeatCounter::Step::Repeat: Send(lastWritten_); break;
        case TRepeatCounter::Step::GiveUp: Fail(Translate("Lowrance.NoAnswer", "The GPS does not answer.")); break;
    }
}

void TLowrance::Fail(const QString& reason) {
    Transfer().Fail(reason);
}

void TLowrance::HandleReply(std::uint16_t command, ByteReader reply) {
    // The status byte is passed over; the methods below start at the first field after it.
    reply.Skip(1);
    switch (command & ~ReplyBit) {
        case Command::Check:
            awaitedKey_.clear();
            Request(Command::Product);
            break;
        case Command::Product: TakeProduct(reply); break;
        case Command::ReadWaypoint: TakeSlot(reply); break;
        case Command::WriteWaypoint:
            // The reply confirms the slot at nextSlot_. After the last one the step that
            // WriteSlots was given runs.
            if (++nextSlot_ < slotsToWrite_.size()) {
                Transfer().SetProgress(static_cast<int>(nextSlot_));
                Request(Command::WriteWaypoint, SlotRecord(slotsToWrite_[nextSlot_]));
            } else if (afterSlots_) {
                std::exchange(afterSlots_, {})();
            }
            break;
        case Command::ReadRoute: TakeRoute(reply); break;
        case Command::WriteRoute: Transfer().Finish(); break;
        case Command::TrailOrigin: TakeTrailOrigin(reply); break;
        case Command::TrailPoints: TakeTrailPoints(reply); break;
        // The reply to the origin releases the first packet of steps, and the reply to each packet
        // the next one.
        case Command::WriteTrailOrigin:
        case Command::WriteTrailPoints: WriteNextTrailPacket(); break;
    }
}

// Initialisation

void TLowrance::Begin(TStep afterInitialisation) {
    Transfer().Begin(Translate("Receivers.Initialize", "Initialize GPS"));
    afterInitialisation_ = std::move(afterInitialisation);
    awaitedKey_.clear();
    Request(Command::Check);
}

void TLowrance::TakeProduct(ByteReader& reply) {
    productNumber_ = reply.U16();
    // The receiver counts from 0: a 0 here is version 1, whose trails ChooseTrail refuses.
    protocolVersion_ = reply.U16() + 1;
    reply.Skip(6);
    const int waypoints = reply.U16();
    reply.Skip(2);
    routeCount_ = reply.U16();
    reply.Skip(2);
    trailCount_ = reply.U8();
    iconCount_ = reply.U8();
    // Sets the number of slots, not their content: entries of an earlier transfer stay until
    // ReadTable or an upload overwrites them.
    table_.resize(waypoints);
    const QString text =
        "GPS ID: " + ProductName(productNumber_) + "\r\nProtocol: " + QString::number(protocolVersion_);
    SetInfoText(text);
    Transfer().SetStatusText(text);
    // The step is moved out before it runs, because it may end the transfer, and that clears the
    // member while the function would still be running from it.
    if (afterInitialisation_) std::exchange(afterInitialisation_, {})();
}

// Numbers start at 1, which is GlobalMap; 0 and numbers above 12 give Unknown.
QString TLowrance::ProductName(int number) {
    static const QStringList names{"GlobalMap",     "AirMap",         "AccuMap",       "GlobalNav 310",
                                   "Eagle View",    "Eagle Explorer", "GlobalNav 200", "Expidition II",
                                   "GlobalNav 212", "GlobalMap 12",   "Unknown",       "AccuMap 12"};
    return number >= 1 && number <= names.size() ? names[number - 1] : QString("Unknown");
}

// The waypoint table

bool TLowrance::BeginSteps(TStep& after, TStep then, std::size_t count) {
    after = std::move(then);
    if (count == 0) {
        std::exchange(after, {})();
        return false;
    }
    Transfer().SetMaximum(static_cast<int>(count));
    Transfer().SetProgress(0);
    return true;
}

// Reads all slots, one request each, and adds the used ones to the library before the given step
// runs. Uploads that need the table therefore bring in the waypoints of the receiver as well.
void TLowrance::ReadTable(TStep then) {
    if (BeginSteps(afterTable_, std::move(then), table_.size())) RequestSlot(0);
}

void TLowrance::RequestSlot(int slot) {
    awaitedKey_ = Key16(slot);
    Request(Command::ReadWaypoint, Key16(slot));
}

void TLowrance::TakeSlot(ByteReader& reply) {
    const int slot = reply.U16();
    // In range: HandlePacket let the reply through because it repeats the slot number that
    // RequestSlot asked for.
    TSlot& entry = table_.at(slot);
    entry.Used = reply.U8() != 0;
    entry.Icon = reply.U8();
    const std::int32_t y = reply.I32();
    const std::int32_t x = reply.I32();
    entry.Location = {FromMercatorY(y), FromMercatorX(x)};
    entry.Name = ReadName(reply);
    // Seconds to days: 86400 is the start of 2 January 1992, in local time.
    entry.Time = Epoch() + reply.U32() / 86400.0;
    Transfer().SetProgress(slot);
    if (slot + 1 < static_cast<int>(table_.size())) {
        RequestSlot(slot + 1);
        return;
    }
    // Happens after the last slot, so a read that breaks off adds nothing to the library.
    AddTableToLibrary();
    if (afterTable_) std::exchange(afterTable_, {})();
}

void TLowrance::AddTableToLibrary() {
    TWaypointLibrary& waypoints = libraries_.Waypoints;
    for (const TSlot& entry : table_) {
        // Without this check each further download would add the same waypoints again.
        if (!entry.Used || FindNamedWaypointNear(waypoints, entry.Name, entry.Location, SameSpotMetres)) continue;
        TCvnWP& waypoint =
            AddReceivedWaypoint(waypoints, {.Name = entry.Name, .Location = entry.Location, .Icon = entry.Icon});
        waypoint.SetComment({});
        waypoint.Time = LocalTimeToUtc(entry.Time);
        waypoint.Changed();
    }
}

// The fields have the order in which TakeSlot reads them.
QByteArray TLowrance::SlotRecord(int slot) const {
    const TSlot& entry = table_.at(slot);
    // Times are days in floating point, so a whole second can come out slightly below itself;
    // rounding keeps it from being cut to the one before.
    const double seconds = std::round((entry.Time - Epoch()) * 86400);
    ByteWriter record;
    record.U16(static_cast<std::uint16_t>(slot))
        .U8(entry.Used ? SlotInUse : 0)
        .U8(entry.Icon)
        .I32(ToMercatorY(entry.Location.Latitude))
        .I32(ToMercatorX(entry.Location.Longitude))
        .Bytes(NameBytes(entry.Name))
        .U32(seconds >= 1 && seconds <= UINT32_MAX ? static_cast<std::uint32_t>(seconds) : 1);
    return record.Data();
}

void TLowrance::FillSlot(int slot, const TCvnBaseWaypoint& waypoint) {
    TSlot entry = SlotOf(waypoint);
    // With 28 icons on the receiver, 0 to 27 are kept and 28 becomes 0.
    if (entry.Icon >= iconCount_) entry.Icon = 0;
    table_.at(slot) = entry;
}

// With an empty list, as when every point of a route is on the receiver already, the step runs
// straight away.
void TLowrance::WriteSlots(std::vector<int> slotNumbers, TStep then) {
    slotsToWrite_ = std::move(slotNumbers);
    nextSlot_ = 0;
    if (!BeginSteps(afterSlots_, std::move(then), slotsToWrite_.size())) return;
    // After ReadTable the key still holds the last slot number, which the replies to writes need
    // not repeat.
    awaitedKey_.clear();
    Request(Command::WriteWaypoint, SlotRecord(slotsToWrite_.front()));
}

// Downloads

void TLowrance::DownloadWaypoints() {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    Begin([this] { ReadTable([this] { Transfer().Finish(); }); });
}

void TLowrance::DownloadRoutes() {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    Begin([this] {
        // The table comes first, since a route record gives its points as slot numbers.
        ReadTable([this] {
            if (routeCount_ == 0) {
                Transfer().Finish();
                return;
            }
            Transfer().SetMaximum(routeCount_);
            ReadRoute(0);
        });
    });
}

void TLowrance::ReadRoute(int number) {
    Transfer().SetProgress(number);
    awaitedKey_ = Key16(number);
    Request(Command::ReadRoute, Key16(number));
}

void TLowrance::TakeRoute(ByteReader& reply) {
    const int number = reply.U16();
    const int count = reply.U8();
    const QString name = ReadName(reply);
    // An empty route, or one with fewer slot numbers than its count says, is left out, and the
    // download goes on with the next.
    if (count > 0 && reply.Remaining() >= 2u * count) {
        TWaypointLibrary& waypoints = libraries_.Waypoints;
        std::vector<TCvnWP*> points;
        for (int index = 0; index < count; ++index) {
            const std::size_t slot = reply.U16();
            // A number outside the table or of an unused slot has no position to give; the route
            // goes on without that point.
            if (slot >= table_.size() || !table_[slot].Used) continue;
            const TSlot& entry = table_[slot];
            TCvnWP* waypoint = FindNamedWaypointNear(waypoints, entry.Name, entry.Location, SameSpotMetres);
            // Reading the table put the waypoint into the library, but it may have been deleted or
            // moved since.
            if (!waypoint) waypoint = &waypoints.AddWaypoint(nullptr, entry.Name, entry.Location);
            points.push_back(waypoint);
        }
        AddRouteWaypoints(libraries_.Routes.NewRouteInSelectedFolder(name), points);
    }
    if (number + 1 < routeCount_) {
        ReadRoute(number + 1);
    } else {
        Transfer().Finish();
    }
}

// Runs inside a transfer, so that it can fail or cancel it. The user counts trails from 1, the
// step and the receiver from 0: a choice of 3 calls it with 2. A single trail is taken without
// asking.
void TLowrance::ChooseTrail(const QString& label, const std::function<void(int)>& then) {
    const QString caption = Translate("Lowrance.TrackNumber", "Lowrance Track Number");
    if (trailCount_ == 0) {
        Fail(Translate("Lowrance.NoTrails", "The GPS has no plot trails."));
        return;
    }
    if (protocolVersion_ == 1) {
        Fail(Translate("Lowrance.OldTrails", "The plot trails of this GPS cannot be transferred."));
        return;
    }
    if (trailCount_ == 1) {
        then(0);
        return;
    }
    const auto chosen = AskRouteNumber({caption, 1, 1, trailCount_, label});
    // The line may have ended the transfer while the user chose; nothing more goes to the receiver then.
    if (!Transfer().IsRunning()) return;
    if (!chosen) {
        Transfer().Cancel();
        return;
    }
    then(*chosen - 1);
}

void TLowrance::DownloadTracks() {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    Begin([this] {
        ChooseTrail(Translate("Lowrance.DownloadTrackNumber", "Download Track Number:"), [this](int trail) {
            trail_ = trail;
            awaitedKey_ = Key8(trail);
            Request(Command::TrailOrigin, Key8(trail));
        });
    });
}

void TLowrance::TakeTrailOrigin(ByteReader& reply) {
    reply.Skip(1);
    runningY_ = reply.I32();
    runningX_ = reply.I32();
    trailPoints_ = reply.U16();
    trailReceived_ = 0;
    TCvn3Track& track = libraries_.Tracks.NewTrackInSelectedFolder();
    // The track is not held by the download: when the user deletes it meanwhile, lock() in
    // TakeTrailPoints gives null.
    downloadTrack_ = libraries_.Tracks.Share(&track);
    TCvnTrackPoint origin;
    origin.RecordSize = sizeof(TCvnTrackPoint);
    origin.Altitude = UnknownAltitude;
    origin.Location = {FromMercatorY(runningY_), FromMercatorX(runningX_)};
    // The reply carries no times, so points get the time of their receipt.
    origin.Time = NowUtc();
    track.Add(origin);
    previousPosition_ = origin.Location;
    if (trailPoints_ == 0) {
        Transfer().Finish();
        return;
    }
    Transfer().SetMaximum(trailPoints_ / StepsPerPacket + 1);
    Transfer().SetProgress(0);
    // The key still holds the trail number from the origin request, and the replies with points
    // repeat it.
    Request(Command::TrailPoints, ByteWriter().U8(trail_).U16(std::min(trailPoints_, StepsPerPacket)).Data());
}

void TLowrance::TakeTrailPoints(ByteReader& reply) {
    reply.Skip(1);
    const int count = reply.U16();
    // Each step takes 4 bytes, two for y and two for x; the count is checked before the loop
    // relies on it.
    reply.CheckCount(count, 4);
    const auto track = downloadTrack_.lock();
    for (int index = 0; index < count; ++index) {
        // Each step is relative to the point before, so the sums run on from packet to packet in
        // whole metres. Adding up degrees instead would gather rounding errors.
        runningY_ += reply.I16();
        runningX_ += reply.I16();
        // For a deleted track the steps are still read, and the transfer runs to its normal end.
        if (!track) continue;
        TCvnTrackPoint point;
        point.RecordSize = sizeof(TCvnTrackPoint);
        point.Altitude = UnknownAltitude;
        point.Location = {FromMercatorY(runningY_), FromMercatorX(runningX_)};
        // The leg is the trail's own: the track may have lost points meanwhile, its first among them.
        const TGcResult leg =
            GreatCircleDistanceBearing(std::exchange(previousPosition_, point.Location), point.Location);
        point.LegDistance = static_cast<float>(leg.Distance);
        point.Course = static_cast<float>(leg.ForwardAzimuth);
        point.Time = NowUtc();
        track->Add(point);
    }
    trailReceived_ += count;
    Transfer().SetProgress(trailReceived_ / StepsPerPacket);
    if (count == 0 || trailReceived_ >= trailPoints_) {
        Transfer().Finish();
        return;
    }
    awaitedKey_ = Key8(trail_);
    Request(Command::TrailPoints,
            ByteWriter().U8(trail_).U16(std::min(trailPoints_ - trailReceived_, StepsPerPacket)).Data());
}

// Uploads

void TLowrance::UploadWaypoints(const TWaypointSelection& waypoints) {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    // Copied before the question: while it is up, another window may change or delete them.
    std::vector<TCvnBaseWaypoint> copies;
    copies.reserve(waypoints.size());
    for (const TCvnBaseWaypoint* waypoint : waypoints) copies.emplace_back(*waypoint);
    const auto replace = AskReplace();
    if (!replace) return;
    // The copies sit behind a shared pointer, so copying the step does not copy the waypoints.
    const auto fillAndWrite = [this, copies = std::make_shared<std::vector<TCvnBaseWaypoint>>(std::move(copies))] {
        std::size_t next = 0;
        // Free slots are filled from the lowest on, until the slots or the waypoints run out. With
        // 3 waypoints and 2 free slots, 2 are sent and 1 is left.
        for (std::size_t slot = 0; slot < table_.size() && next < copies->size(); ++slot) {
            if (!table_[slot].Used) FillSlot(static_cast<int>(slot), (*copies)[next++]);
        }
        const std::size_t left = copies->size() - next;
        // All slots are written, not just the new ones: in a replacement the unused ones must be
        // emptied on the receiver too. Waypoints that did not fit are reported after the others
        // have been written.
        std::vector<int> all(table_.size());
        std::iota(all.begin(), all.end(), 0);
        WriteSlots(std::move(all), [this, left] {
            if (left == 0) {
                Transfer().Finish();
            } else {
                Fail(Format(Translate("Lowrance.Full", "The GPS is full: %d of the waypoints did not fit."),
                            static_cast<int>(left)));
            }
        });
    };
    Begin([this, replace = *replace, fillAndWrite] {
        if (replace) {
            // The old waypoints are to go, so they are not read; the table has its size from the
            // product reply.
            for (TSlot& slot : table_) slot = {};
            fillAndWrite();
        } else {
            ReadTable(fillAndWrite);
        }
    });
}

void TLowrance::UploadRoute(const QString& name, const TCvnBaseRoute& route) {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    if (route.Count() == 0) return;
    if (route.Count() > MaxRoutePoints) {
        emit OnMessage(
            Format(Translate("Lowrance.LongRoute", "The GPS takes routes of at most %d points."), MaxRoutePoints),
            MessageKind::Error);
        return;
    }
    const QString routeName = name;
    auto chosen = AskNumberedRoute(route, libraries_.Waypoints, AskRouteNumber,
                                   {Translate("Lowrance.RouteNumber", "Upload Route Number"), 1, 1, 20});
    if (!chosen) return;
    auto points = std::make_shared<const std::vector<TCvnBaseWaypoint>>(std::move(chosen->Points));
    Begin([this, points, routeName, number = chosen->Number] {
        // The receiver's table is read anew: waypoints may have been made on it since the last transfer.
        ReadTable([this, points, routeName, routeNumber = number - 1] {
            std::vector<int> slotNumbers;
            std::vector<int> toWrite;
            for (const TCvnBaseWaypoint& point : *points) {
                int found = -1;
                for (std::size_t slot = 0; slot < table_.size() && found < 0; ++slot) {
                    // A used slot at the same place serves whatever its name is, which saves slots
                    // and leaves the waypoint on the receiver as it was.
                    if (table_[slot].Used && IsSameSpot(table_[slot].Location, point.Location())) {
                        found = static_cast<int>(slot);
                    }
                }
                for (std::size_t slot = 1; slot < table_.size() && found < 0; ++slot) {
                    if (!table_[slot].Used) {
                        found = static_cast<int>(slot);
                        // Marks the slot as used at once. The next new point takes another one,
                        // and a later point at the same place finds this one: a route A, B, A with
                        // both new writes 2 slots and lists 3 numbers.
                        FillSlot(found, point);
                        toWrite.push_back(found);
                    }
                }
                if (found < 0) {
                    // Ends before anything is written, so the receiver keeps what it had.
                    Fail(Format(Translate("Lowrance.NoSlot",
                                          "The GPS has no free waypoint slot for %s. The route was not sent."),
                                point.Name()));
                    return;
                }
                slotNumbers.push_back(found);
            }
            // The slots go first, so that the route refers to waypoints that are already there.
            WriteSlots(toWrite, [this, slotNumbers, routeName, routeNumber] {
                ByteWriter record;
                record.U16(static_cast<std::uint16_t>(routeNumber))
                    .U8(static_cast<std::uint8_t>(slotNumbers.size()))
                    .Bytes(NameBytes(routeName));
                for (const int slot : slotNumbers) record.U16(static_cast<std::uint16_t>(slot));
                awaitedKey_.clear();
                Request(Command::WriteRoute, record.Data());
            });
        });
    });
}

void TLowrance::UploadTrack(const QString& /*name*/, const TCvnBaseTrack& track) {
    if (!CheckConnection() || Transfer().IsRunning()) return;
    if (track.Count() < 2) return;
    std::vector<TLatLong> positions;
    // The positions are copied because the track may change while the transfer runs.
    for (const TCvnTrackPoint& point : track.Points()) positions.push_back(point.Location);
    Begin([this, positions = std::move(positions)] {
        ChooseTrail(Translate("Lowrance.UploadTrackNumber", "Upload to Track Number:"), [this, positions](int trail) {
            const std::int32_t originY = ToMercatorY(positions.front().Latitude);
            const std::int32_t originX = ToMercatorX(positions.front().Longitude);
            std::vector<std::pair<std::int16_t, std::int16_t>> steps;
            // Kept in 64 bits, as are the differences below, so that the products in the split
            // cannot overflow. Each step is taken between whole-metre positions, so cut-off
            // fractions do not add up along the track.
            std::int64_t y = originY;
            std::int64_t x = originX;
            for (std::size_t index = 1; index < positions.size(); ++index) {
                const std::int64_t dy = ToMercatorY(positions[index].Latitude) - y;
                const std::int64_t dx = ToMercatorX(positions[index].Longitude) - x;
                // A step that does not fit 16 bits is cut into equal ones that do, rather than wrapped.
                const std::int64_t parts =
                    std::max<std::int64_t>(1, (std::max(std::abs(dy), std::abs(dx)) + 32766) / 32767);
                for (std::int64_t part = 1; part <= parts; ++part) {
                    // The difference of two running shares, so that the parts add up exactly. For
                    // 70000 in 3 parts they are 23333, 23333 and 23334.
                    const std::int64_t stepY = dy * part / parts - dy * (part - 1) / parts;
                    const std::int64_t stepX = dx * part / parts - dx * (part - 1) / parts;
                    steps.emplace_back(static_cast<std::int16_t>(stepY), static_cast<std::int16_t>(stepX));
                }
                y += dy;
                x += dx;
            }
            // The origin record gives the number of steps in 16 bits. The limit is on steps after
            // the split, which can be more than the points of the track.
            if (steps.size() > UINT16_MAX) {
                Fail(Translate("Lowrance.LongTrail", "The track has too many points for the GPS."));
                return;
            }
            trailPackets_.clear();
            for (std::size_t first = 0; first < steps.size(); first += StepsPerPacket) {
                const std::size_t count = std::min<std::size_t>(StepsPerPacket, steps.size() - first);
                ByteWriter packet;
                packet.U8(static_cast<std::uint8_t>(trail)).U16(static_cast<std::uint16_t>(count));
                for (std::size_t index = first; index < first + count; ++index) {
                    packet.I16(steps[index].first).I16(steps[index].second);
                }
                trailPackets_.push_back(packet.Data());
            }
            nextTrailPacket_ = 0;
            Transfer().SetMaximum(static_cast<int>(trailPackets_.size()));
            Transfer().SetProgress(0);
            awaitedKey_.clear();
            // The origin goes first and announces the total number of steps; its reply starts
            // WriteNextTrailPacket on the packets made above.
            Request(Command::WriteTrailOrigin, ByteWriter()
                                                   .U8(static_cast<std::uint8_t>(trail))
                                                   .I32(originY)
                                                   .I32(originX)
                                                   .U16(static_cast<std::uint16_t>(steps.size()))
                                                   .Data());
        });
    });
}

void TLowrance::WriteNextTrailPacket() {
    if (nextTrailPacket_ >= trailPackets_.size()) {
        Transfer().Finish();
        return;
    }
    Transfer().SetProgress(static_cast<int>(nextTrailPacket_));
    awaitedKey_.clear();
    // The index can move on at once, since a repetition is sent from lastWritten_ and not from
    // this list.
    Request(Command::WriteTrailPoints, trailPackets_[nextTrailPacket_++]);
}

// Coordinates

std::int32_t TLowrance::ToMercatorY(double latitude) {
    const double phi = std::clamp(latitude, -MaxLatitude, MaxLatitude) * std::numbers::pi / 180;
    return static_cast<std::int32_t>(std::log((1 + std::sin(phi)) / std::cos(phi)) * Radius);
}

std::int32_t TLowrance::ToMercatorX(double longitude) {
    // One degree is 110946.25 metres and becomes 110946.
    return static_cast<std::int32_t>(std::clamp(longitude, -180.0, 180.0) * MetresPerDegreeOfLongitude);
}

// The inverse of ToMercatorY up to the lost fraction: for y = 0 the arc tangent of 1 is 45
// degrees, and twice that less 90 is 0.
double TLowrance::FromMercatorY(std::int32_t y) {
    return 2 * std::atan(std::exp(y / Radius)) * 180 / std::numbers::pi - 90;
}

double TLowrance::FromMercatorX(std::int32_t x) {
    // The division is in floating point: 110946 metres give about 0.999998 degrees, not 1.
    return x / MetresPerDegreeOfLongitude;
}
