/*
 * Carries waypoints, routes and tracks between the libraries and the receiver, and turns its live
 * position and satellite packets into fixes. The public upload and download methods go through
 * BeginTransfer, which only notes what is wanted and opens the exchange; StartPendingTransfer
 * sends the request or the data once formats_ tells which record types the receiver uses. Incoming
 * packets pass through HandlePacket, which drops leftovers and repeats before it hands them to the
 * decoder of their kind. However a transfer ends, EndTransfer files what has arrived and resets
 * the shared state, above all pending_, by which the handlers decide what they accept.
 */
#include "receivers/garmin/garmin_driver.h"

#include <QFileInfo>

#include <cmath>

#include "core/geo/great_circle.h"
#include "core/profile/icon_files.h"
#include "core/profile/program_folders.h"
#include "core/text/nmea_fields.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "geodesy/almanac/magnetic_model.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/byte_stream.h"
#include "platform/format.h"
#include "platform/stored_text.h"
#include "receivers/common/text_link.h"

using enum TGarminFormat;
using TPackets = std::vector<std::pair<int, QByteArray>>;

namespace {

/// 1989-12-31 as a date-time.
constexpr TDateTime GarminEpoch = 32873;
constexpr double RadiansToDegrees = 57.29577951308232;
constexpr double KmPerHourToKnots = 0.5399568034557235;
/// Metres within which a route point of the receiver is the library's waypoint of its name.
constexpr double SameWaypointDistance = 0.1;
/// Once the receiver has told its capabilities, a transfer fails after this long without a packet from it.
constexpr std::chrono::seconds SilenceLimit{15};

QByteArray U16Data(std::uint16_t value) {
    return ByteWriter().U16(value).Data();
}

QString TrimmedText(const QByteArray& bytes) {
    return FromAnsi(bytes).trimmed();
}

// The packets that advance the progress and are checked for repeats. A route link is among them
// although HandleDataPacket ignores its content, so that it still counts as a received record.
bool IsDataPacket(int id) {
    return id == GarminId::Waypoint || id == GarminId::RouteHeader || id == GarminId::RouteWaypoint ||
           id == GarminId::RouteLink || id == GarminId::TrackHeader || id == GarminId::TrackPoint;
}

}  // namespace

TGarminDriver::TGarminDriver(const TLibraries& libraries) : libraries_(libraries) {
    Capabilities = AllTransfers;
    connect(&Transfer(), &TGpsTransfer::OnEnd, this, [this] { EndTransfer(); });
}

// A track or route that is still being received has an open BeginUpdate. Closing it here keeps the
// library object from staying in its update after the driver is gone.
TGarminDriver::~TGarminDriver() {
    SetTrackInProgress(nullptr);
    SetRouteInProgress(nullptr);
}

int TGarminDriver::GetSatellitesUsed() const {
    return static_cast<int>(std::ranges::count_if(satellites_, &TSatellite::Used));
}

// Starting transfers

void TGarminDriver::BeginTransfer(Pending pending) {
    // Closes and discards what an earlier transfer, or an unasked transmission without its end
    // packet, has left, so that nothing of it mixes with the new records.
    SetTrackInProgress(nullptr);
    SetRouteInProgress(nullptr);
    pendingWaypoints_.clear();
    lastData_ = {};
    packetsToSend_ = 0;
    pending_ = pending;
    // While this is false, HandlePacket ignores records that are still under way from before, and
    // CapabilitiesKnown may start the transfer once.
    transferStarted_ = false;
    Transfer().Begin(Translate("G09910", "Initialize GPS"));
    watchdog_.Start(std::chrono::seconds(1));
    // Must come last: the answers that it brings are judged by pending_, transferStarted_ and the
    // running transfer, all of which are set above.
    BeginExchange();
}

void TGarminDriver::DownloadWaypoints() {
    if (IsLinkUp()) BeginTransfer(Pending::WaypointDownload);
}

void TGarminDriver::DownloadRoutes() {
    if (IsLinkUp()) BeginTransfer(Pending::RouteDownload);
}

void TGarminDriver::DownloadTracks() {
    if (IsLinkUp()) BeginTransfer(Pending::TrackDownload);
}

void TGarminDriver::UploadWaypoints(const TWaypointSelection& waypoints) {
    if (!IsLinkUp() || waypoints.empty()) return;
    uploadWaypoints_.clear();
    // Copies, because the packets are built only when the receiver's formats are known, and the
    // library may have changed by then.
    for (const TCvnBaseWaypoint* waypoint : waypoints) uploadWaypoints_.emplace_back(*waypoint);
    BeginTransfer(Pending::WaypointUpload);
}

void TGarminDriver::UploadRoute(const QString& name, const TCvnBaseRoute& route) {
    if (!IsLinkUp()) return;
    // The copy keeps the points' links; each ends when another window deletes its waypoint meanwhile.
    uploadRoute_ = std::make_unique<TCvnBaseRoute>();
    uploadRoute_->Assign(route);
    uploadName_ = name;
    BeginTransfer(Pending::RouteUpload);
}

void TGarminDriver::UploadTrack(const QString& name, const TCvnBaseTrack& track) {
    if (!IsLinkUp()) return;
    uploadTrack_ = std::make_unique<TCvnBaseTrack>();
    // Points, style and name are copied for the same reason as in the waypoint upload:
    // TrackPackets reads them only after the receiver has answered.
    uploadTrack_->SetPoints({track.Points().begin(), track.Points().end()});
    uploadTrack_->SetStyle(track.Style());
    uploadTrack_->Name = track.Name;
    uploadName_ = name;
    BeginTransfer(Pending::TrackUpload);
}

bool TGarminDriver::SendCommand(std::uint16_t command) {
    return SendPacket(GarminId::Command, U16Data(command));
}

// With formats_ empty, CapabilitiesKnown starts nothing until the receiver has described itself
// again.
void TGarminDriver::ForgetCapabilities() {
    formats_.Clear();
}

// Reached after the product data and again after the protocol array. Whichever first leaves
// formats_ filled starts the transfer, and transferStarted_ stops the second call from sending
// everything twice. If the product table has nothing for the receiver, the protocol array decides.
void TGarminDriver::CapabilitiesKnown() {
    if (transferStarted_ || formats_.IsEmpty()) return;
    transferStarted_ = true;
    NoteValidData();
    if (Transfer().IsRunning()) StartPendingTransfer();
}

// A download sends a single command here, and everything after it is driven by the packets that
// HandlePacket receives. An upload builds its packets now, because their layout depends on
// formats_. The protocol test is over as soon as this point is reached.
void TGarminDriver::StartPendingTransfer() {
    switch (pending_) {
        case Pending::None: return;
        case Pending::ProtocolTest: return Transfer().Finish();
        case Pending::TrackDownload: SendCommand(GarminCommand::TransferTracks); return;
        case Pending::RouteDownload: SendCommand(GarminCommand::TransferRoutes); return;
        case Pending::WaypointDownload: SendCommand(GarminCommand::TransferWaypoints); return;
        case Pending::WaypointUpload: return SendAll(WaypointPackets());
        case Pending::RouteUpload:
            // No packets means that the transfer has already ended or that the user cancelled at
            // the route number, so there is no failure to report, unlike with tracks below.
            if (auto packets = RoutePackets()) SendAll(*packets);
            return;
        case Pending::TrackUpload:
            if (auto packets = TrackPackets()) {
                SendAll(*packets);
            } else {
                Transfer().Fail(Translate("G09900", "Track Upload not supported by GPS"));
            }
            return;
    }
}

void TGarminDriver::SendAll(const TPackets& packets) {
    if (!Transfer().IsRunning()) return;
    // Set before the first packet is sent, because PacketsRemaining ignores its calls while this
    // is zero.
    packetsToSend_ = static_cast<int>(packets.size());
    // The bar counts what follows the records packet, which only tells the receiver how many will come.
    Transfer().SetMaximum(packetsToSend_ - 1);
    Transfer().SetProgress(0);
    Transfer().SetStatusText(Translate("Garmin.Sending", "Sending to the GPS"));
    // A link that writes at once holds the window until the last packet is out.
    const THourglass hourglass;
    for (const auto& [id, data] : packets) {
        // The transfer may end between two packets, for instance by a cancel; the rest must then
        // stay unsent.
        if (!Transfer().IsRunning()) return;
        if (!SendPacket(id, data)) {
            Transfer().Fail(Translate("Garmin.WriteFailed", "The data could not be written to the GPS."));
            return;
        }
    }
    // Here nothing is left waiting once the loop is over, so the upload is completed on the spot.
    // On other links it stays running until PacketsRemaining is told that none are left.
    if (DeliversAtOnce()) {
        PacketsRemaining(0);
        TransferCompleted();
    }
}

// Ten waypoints make 12 packets with the records and end packets, and a maximum of 11. With 5
// still waiting the progress is 12 - 5 - 1 = 6, and with none it is 11. The clamp covers the
// moment when all 12 still wait, which would give -1.
void TGarminDriver::PacketsRemaining(int count) {
    const bool uploading =
        pending_ == Pending::WaypointUpload || pending_ == Pending::RouteUpload || pending_ == Pending::TrackUpload;
    // A download sends packets too. Without this test, its command leaving the queue would finish
    // it before the first record came.
    if (!uploading || packetsToSend_ == 0 || !Transfer().IsRunning()) return;
    Transfer().SetProgress(std::clamp(packetsToSend_ - count - 1, 0, packetsToSend_ - 1));
    if (count == 0) Transfer().Finish();
}

// Uploads

TPackets TGarminDriver::WaypointPackets() const {
    // The announced number covers the waypoints alone, neither this packet nor the closing one.
    TPackets packets{{GarminId::Records, U16Data(static_cast<std::uint16_t>(uploadWaypoints_.size()))}};
    for (const TCvnBaseWaypoint& waypoint : uploadWaypoints_) {
        packets.emplace_back(GarminId::Waypoint,
                             EncodeGarminWaypointToFit(waypoint, formats_.Waypoints, MaxPacketData()));
    }
    packets.emplace_back(GarminId::TransferComplete, U16Data(GarminCommand::TransferWaypoints));
    return packets;
}

std::optional<TPackets> TGarminDriver::RoutePackets() {
    const TGarminFormatSet& set = formats_.Routes;
    int number = 0;
    // Only these two headers begin with a route number, so the user is asked for it only then. It
    // has to fit one byte, hence 0 to 255.
    if (set.Has(GF_D200) || set.Has(GF_D201)) {
        const std::optional<int> chosen = AskRouteNumber({.Caption = {}, .Number = 0, .Min = 0, .Max = 255});
        // The receiver's silence or a pulled cable may have ended the transfer while the user chose, and with it went
        // the route's copy; nothing more goes to the receiver then.
        if (!Transfer().IsRunning() || !uploadRoute_) return std::nullopt;
        if (!chosen) {
            Transfer().Cancel();
            return std::nullopt;
        }
        number = *chosen;
    }
    // Each point goes up as a library waypoint: its own, the one where it stands, or a new hidden "R" one, so that no
    // point goes up nameless and two of one name do not become one on the receiver. Linked only now, a route that the
    // user cancelled at its number leaves the library as it was.
    const std::vector<TCvnWP*> linked = RouteWaypoints(*uploadRoute_, libraries_.Waypoints);
    for (int index = 0; index < uploadRoute_->Count(); ++index)
        uploadRoute_->GetPoint(index).SetWaypoint(linked[index]);
    const int count = uploadRoute_->Count();
    const bool links = set.Has(GF_A201);
    // Announces the packets between this one and the end packet. With links these are the header,
    // a packet for each point and a link between neighbours: three points give 1 + 3 + 2 = 6,
    // which is twice the count. Without links they give 1 + 3 = 4.
    TPackets packets{{GarminId::Records, U16Data(static_cast<std::uint16_t>(links ? 2 * count : count + 1))}};
    const QString name = (uploadName_.isEmpty() ? uploadRoute_->Name : uploadName_).toUpper();
    QByteArray header;
    // The first format that matches decides, in the same order as in HandleRouteHeader: the number
    // alone, the number and a name padded with blanks to 20 bytes, or a name that ends at a zero
    // byte.
    if (set.Has(GF_D200)) {
        header = QByteArray(1, static_cast<char>(number));
    } else if (set.Has(GF_D201)) {
        header = QByteArray(1, static_cast<char>(number)) + ToAnsi(name).left(20).leftJustified(20, ' ');
    } else if (set.Has(GF_D202)) {
        // One byte less than a packet holds, which leaves room for the zero byte that ends the
        // name.
        header = ToAnsi(name).left(MaxPacketData() - 1) + '\0';
    }
    packets.emplace_back(GarminId::RouteHeader, header);
    for (int index = 0; index < count; ++index) {
        const TCvnRoutePoint& point = uploadRoute_->GetPoint(index);
        // A copy for each point, so that the position can be replaced by that of the route point
        // below without moving the library's waypoint.
        TCvnBaseWaypoint waypoint;
        if (point.Waypoint()) {
            waypoint = *point.Waypoint();
        } else {
            waypoint.SetName(point.DisplayName());
        }
        waypoint.SetLocation(point.Location());
        // A link joins two neighbouring points, so it goes before every point but the first. This
        // is what the doubled count above relies on.
        if (links && index > 0) {
            packets.emplace_back(GarminId::RouteLink,
                                 QByteArray(8, '\0') + QByteArray(8, '\xFF') + QByteArray(1, '\0'));
        }
        packets.emplace_back(GarminId::RouteWaypoint, EncodeGarminWaypointToFit(waypoint, set, MaxPacketData()));
    }
    packets.emplace_back(GarminId::TransferComplete, U16Data(GarminCommand::TransferWaypoints));
    return packets;
}

std::optional<TPackets> TGarminDriver::TrackPackets() const {
    const TGarminFormatSet& set = formats_.Tracks;
    const bool headers = set.Has(GF_A301) || set.Has(GF_A302);
    if (!headers && !set.Has(GF_A300)) return std::nullopt;
    // Encodes an empty point as a trial: no bytes mean that the receiver's point format cannot be
    // written, and the upload is refused before anything is sent. A track without points does not
    // need the trial.
    if (uploadTrack_->Count() > 0 && EncodeGarminTrackPoint({}, set).isEmpty()) return std::nullopt;
    const int count = uploadTrack_->Count();
    // The track header counts as a record: 100 points are announced as 101 with a header and as
    // 100 without.
    TPackets packets{{GarminId::Records, U16Data(static_cast<std::uint16_t>(headers ? count + 1 : count))}};
    if (headers) {
        QByteArray header;
        if (set.Has(GF_D311)) {
            header = D311Header();
        } else {
            const QString name = uploadName_.isEmpty() ? uploadTrack_->Name : uploadName_;
            // One byte for shown or hidden, one for the colour, then the name and its closing zero
            // byte. HandleTrackHeader takes headers apart by the same layout.
            header += static_cast<char>(uploadTrack_->Hidden() ? 0 : 1);
            header += static_cast<char>(ColorToGarminColor(uploadTrack_->Style().LineColor));
            header += ToAnsi(name.left(50)) + '\0';
        }
        packets.emplace_back(GarminId::TrackHeader, header);
    }
    for (const TCvnTrackPoint& point : uploadTrack_->Points()) {
        packets.emplace_back(GarminId::TrackPoint, EncodeGarminTrackPoint(point, set, D303Tail()));
    }
    packets.emplace_back(GarminId::TransferComplete, U16Data(GarminCommand::TransferTracks));
    return packets;
}

// Received packets

void TGarminDriver::ReportUnreadablePacket(const ECorvane& error) {
    // A running transfer ends with the error as its reason. Otherwise there is nothing to end, and
    // the error is only shown.
    if (Transfer().IsRunning()) {
        Transfer().Fail(MessageOf(error));
    } else {
        emit OnMessage(MessageOf(error), MessageKind::Error);
    }
}

void TGarminDriver::HandlePacket(int id, const QByteArray& data) {
    NoteValidData();
    // Until a transfer has asked the receiver for anything, records and ends of transfers are those of one that
    // ended before, which the receiver may still be sending; they belong to no library and end nothing.
    const bool ofAnEndedTransfer = id == GarminId::Records || id == GarminId::TransferComplete || IsDataPacket(id);
    // Without a running transfer such packets pass, since the user may be sending them from the
    // receiver's own menu.
    if (ofAnEndedTransfer && Transfer().IsRunning() && !transferStarted_) return;
    // Each run of records begins anew: the same waypoint sent twice from the receiver's menu is no repeat.
    if (id == GarminId::Records) lastData_ = {};
    if (IsDataPacket(id)) {
        // A packet whose acknowledgement was lost comes again.
        if (lastData_.first == id && lastData_.second == data) return;
        lastData_ = {id, data};
        // Counted after the check for repeats but before decoding: a packet sent twice moves the
        // progress once, and a record that cannot be read still moves it, in step with the
        // announced number.
        if (Transfer().IsRunning()) Transfer().SetProgress(Transfer().GetProgress() + 1);
    }
    // Outside a transfer a data packet takes the default branch below instead, and an error in it
    // goes on to the caller.
    if (IsDataPacket(id) && Transfer().IsRunning()) {
        // A record that cannot be read is left out, and those after it still come in.
        try {
            return HandleDataPacket(id, data);
        } catch (const ECorvane& error) {
            // Only the number and the first message are kept. EndTransfer reports them together,
            // so that many bad records give one warning.
            ++unreadRecords_;
            if (firstUnread_.isEmpty()) firstUnread_ = MessageOf(error);
            return;
        }
    }
    switch (id) {
        case GarminId::ProductData: return HandleProductData(data);
        case GarminId::ProtocolArray: return HandleProtocolArray(data);
        case GarminId::Records: return HandleRecords(data);
        case GarminId::TransferComplete: return HandleTransferComplete(data);
        case GarminId::Pvt: return HandlePvt(data);
        case GarminId::Satellites: return HandleSatellites(data);
        case GarminId::CourseLimits:
            DecodeCourseLimits(data, {});
            if (WantsPvt() || StartsPvtWithCourseLimits()) SendCommand(GarminCommand::StartPvt);
            return;
        default: return HandleDataPacket(id, data);
    }
}

void TGarminDriver::HandleDataPacket(int id, const QByteArray& data) {
    switch (id) {
        case GarminId::Waypoint: return HandleWaypoint(data);
        case GarminId::RouteHeader: return HandleRouteHeader(data);
        case GarminId::RouteWaypoint: return HandleRouteWaypoint(data);
        case GarminId::TrackHeader: return HandleTrackHeader(data);
        case GarminId::TrackPoint: return HandleTrackPoint(data);
        // Route links end here: the points of a route are joined in the order in which they
        // arrive, so nothing is read from the packet between them.
        default: return;
    }
}

void TGarminDriver::HandleProductData(const QByteArray& data) {
    // Shorter data cannot hold the two numbers. It leaves formats_ as it was, and discovery goes
    // on below all the same.
    if (data.size() >= 4) {
        ByteReader in(data);
        const int productId = in.U16();
        const int version = in.I16();
        // The name ends at a zero byte; what a receiver sends after it (more texts) is not part of it.
        const QByteArray rest = data.mid(4);
        const QString description = FromAnsi(rest.left(rest.indexOf('\0') < 0 ? rest.size() : rest.indexOf('\0')));
        const QString text = Translate("G09950", "GPS ID:") + ' ' + QString::number(productId) + "\r\n" +
                             Translate("G09960", "Version:") + ' ' + QString::number(version) + "\r\n" +
                             Translate("G09970", "Name:") + ' ' + description;
        SetInfoText(text);
        emit OnRecLog(text);
        if (Transfer().IsRunning()) Transfer().SetStatusText(text);
        // Emptied first, so that no format of a receiver connected before stays behind. The
        // protocol array, when it comes, adds to what the product table gives.
        formats_.Clear();
        FillFromProductTable(productId, version, formats_);
    }
    AfterDiscovery();
}

void TGarminDriver::HandleProtocolArray(const QByteArray& data) {
    // A line a protocol, and the data types that follow one on a line of their own below it.
    emit OnRecLog("Protocols:\r\n");
    QString types;
    const auto flushTypes = [&] {
        if (!types.isEmpty()) emit OnRecLog(std::exchange(types, {}));
    };
    // Entries are three bytes: a letter and a number with its low byte first. 'D', 0x2C, 0x01 is
    // 0x012C = 300 and is logged as "D300". An incomplete entry at the end is ignored.
    for (qsizetype at = 0; at + 3 <= data.size(); at += 3) {
        const int number = static_cast<std::uint8_t>(data[at + 1]) | static_cast<std::uint8_t>(data[at + 2]) << 8;
        const QString entry = QString(QChar::fromLatin1(data[at])) + FormatInvariant("%3.3d", number);
        if (data[at] == 'D') {
            types += types.isEmpty() ? "    " + entry : ", " + entry;
            continue;
        }
        // Data types are held back until the next protocol, so that they stand on one line below
        // the protocol they belong to. The call after the loop writes those of the last one.
        flushTypes();
        emit OnRecLog(QStringView(u"ALP").contains(QChar::fromLatin1(data[at])) ? "  " + entry : "    " + entry);
    }
    flushTypes();
    AddProtocolArray(data, formats_);
    AfterDiscovery();
}

void TGarminDriver::AfterDiscovery() {
    // Sent before CapabilitiesKnown, so that position records are switched on or off ahead of the
    // first command of a waiting transfer.
    if (formats_.Pvt.Has(GF_D800) && (WantsPvt() || StopsUnwantedPvt()))
        SendCommand(WantsPvt() ? GarminCommand::StartPvt : GarminCommand::StopPvt);
    CapabilitiesKnown();
}

void TGarminDriver::HandleRecords(const QByteArray& data) {
    if (data.size() < 2 || !Transfer().IsRunning()) return;
    // The receiver's announced number becomes the full length of the bar, and HandlePacket then
    // advances it by one for each new record.
    Transfer().SetMaximum(ByteReader(data).U16());
    Transfer().SetProgress(0);
    Transfer().SetStatusText(Translate("Garmin.Receiving", "Receiving from the GPS"));
}

TGarminWaypoint TGarminDriver::NewRecord() const {
    // A record too short to carry a position leaves none, and so adds no waypoint at 0 N 0 E.
    TGarminWaypoint record{.Position = InvalidLatLong};
    record.Time = NowUtc();
    return record;
}

// Adds a waypoint without looking for one of the same name; HandleRouteWaypoint does that search
// before it calls here. Returns null, and adds nothing, for a record without a valid position.
TCvnWP* TGarminDriver::AddToLibrary(const TGarminWaypoint& record) {
    if (!IsValidLatLong(record.Position)) return nullptr;
    TCvnWP& waypoint = libraries_.Waypoints.AddWaypoint(nullptr, record.Name, record.Position, record.Altitude);
    waypoint.SetComment(record.Comment);
    waypoint.Time = record.Time;
    waypoint.SetProximity(record.Proximity);
    waypoint.IconIndex = record.Symbol;
    waypoint.DeviceDisplay = record.Display;
    waypoint.SetLocked(true);
    SetSymbolIcon(waypoint, record.Symbol);
    return &waypoint;
}

void TGarminDriver::SetSymbolIcon(TCvnWP& waypoint, int symbol) const {
    if (symbol >= 0 && debugIcons_) {
        waypoint.SetIconFile(SaveDebugBitmap(symbol));
    } else {
        SetReceiverSymbolIcon(waypoint, symbol);
    }
    // Needed after either branch, since both change the icon of a waypoint that the library
    // already holds.
    libraries_.Waypoints.NotifyItemChanged(&waypoint);
}

bool TGarminDriver::Takes(Pending download) const {
    // What the user sends from the receiver's own menu comes unasked, and is taken as a download of its kind.
    return pending_ == download || pending_ == Pending::None;
}

void TGarminDriver::HandleWaypoint(const QByteArray& data) {
    if (!Takes(Pending::WaypointDownload)) return;
    TGarminWaypoint record = NewRecord();
    DecodeGarminWaypoint(data, formats_.Waypoints, record);
    // Collected and not yet added: AddPendingWaypoints puts them all into the library in one
    // update. A record that fails to decode throws before this line and so leaves no half-filled
    // entry.
    pendingWaypoints_.push_back(std::move(record));
}

void TGarminDriver::HandleRouteHeader(const QByteArray& data) {
    if (!Takes(Pending::RouteDownload)) return;
    const TGarminFormatSet& set = formats_.Routes;
    if (!set.Has(GF_D200) && !set.Has(GF_D201) && !set.Has(GF_D202)) return;
    // D200 is the route's number alone, so the route gets the default name. D201 names it by its comment.
    QString name;
    if (!set.Has(GF_D200) && set.Has(GF_D201)) {
        // The first byte is the route number, and the 20 after it hold the name, whose padding is
        // trimmed.
        name = TrimmedText(data.mid(1, 20));
    } else if (!set.Has(GF_D200)) {
        name = TrimmedText(data.left(data.indexOf('\0') < 0 ? data.size() : data.indexOf('\0')));
    }
    SetRouteInProgress(&libraries_.Routes.NewRouteInSelectedFolder(name));
}

void TGarminDriver::HandleRouteWaypoint(const QByteArray& data) {
    if (!Takes(Pending::RouteDownload)) return;
    TGarminWaypoint record = NewRecord();
    DecodeGarminWaypoint(data, formats_.Routes, record);
    if (!IsValidLatLong(record.Position)) return;
    // A route point shares the waypoint that is already in the library, also when the route passes
    // it twice: the second time, the search finds the one that the first has added. That is why
    // these are added at once and not collected like downloaded waypoints.
    TCvnWP* waypoint = FindNamedWaypointNear(libraries_.Waypoints, record.Name, record.Position, SameWaypointDistance);
    if (!waypoint) {
        waypoint = AddToLibrary(record);
    } else if (GivesReusedRouteWaypointsTheirSymbolIcon()) {
        SetSymbolIcon(*waypoint, waypoint->IconIndex);
    }
    if (waypoint && routeInProgress_) routeInProgress_->AddWaypoint(*waypoint);
}

// The pointer is changed only through here, which keeps BeginUpdate and EndUpdate in pairs: the
// track before is closed when the next begins, and null closes the last one.
void TGarminDriver::SetTrackInProgress(TCvn3Track* track) {
    if (trackInProgress_) trackInProgress_->EndUpdate();
    trackInProgress_ = track;
    if (track) track->BeginUpdate();
}

// Pairs the updates of the route in the same way as SetTrackInProgress does for the track.
void TGarminDriver::SetRouteInProgress(TCvnRoute* route) {
    if (routeInProgress_) routeInProgress_->EndUpdate();
    routeInProgress_ = route;
    if (route) route->BeginUpdate();
}

void TGarminDriver::HandleTrackHeader(const QByteArray& data) {
    if (!Takes(Pending::TrackDownload) || data.size() <= 2) return;
    // Leaves out the two leading bytes and the closing zero byte: of a header of 10 bytes, 7 are
    // the name. D311 has no name to read, so such a track is created without one.
    const QString name = formats_.Tracks.Has(GF_D311) ? QString() : TrimmedText(data.mid(2, data.size() - 3));
    TCvn3Track& track = libraries_.Tracks.NewTrackInSelectedFolder(name);
    track.SetHidden(data[0] == 0);
    track.SetLineColor(ColorFromBgr(GarminColorToColor(static_cast<std::uint8_t>(data[1]))));
    SetTrackInProgress(&track);
}

void TGarminDriver::HandleTrackPoint(const QByteArray& data) {
    if (!Takes(Pending::TrackDownload)) return;
    TCvnTrackPoint point;
    if (!DecodeGarminTrackPoint(data, formats_.Tracks, point)) return;
    // The small margin lets a position at a pole or at the 180th meridian pass despite rounding;
    // points farther out are dropped.
    if (std::abs(point.Location.Latitude) > 90.00001 || std::abs(point.Location.Longitude) > 180.00001) return;
    // A receiver that sends no track header still gets its points stored: the first one opens a
    // track without a name.
    if (!trackInProgress_) SetTrackInProgress(&libraries_.Tracks.NewTrackInSelectedFolder());
    // Tested before the point is added, so it can hold for the first point only. A first point at
    // 14:25:00 local time on 31 May 2024 gives "240531-142500". If that point has no time, the
    // track keeps its name.
    if (NamesTracksByTime() && trackInProgress_->Count() == 0 && formats_.Tracks.Has(GF_D311) && point.HasTime()) {
        libraries_.Tracks.RenameTrack(*trackInProgress_,
                                      ToQDateTime(point.Time).toLocalTime().toString("yyMMdd-HHmmss"));
    }
    trackInProgress_->Add(point);
}

void TGarminDriver::HandleTransferComplete(const QByteArray& data) {
    // Waypoints go in only when the packet names the waypoint transfer. They must be in before
    // Finish below, which brings the transfer to its end.
    if (data.size() >= 2 && ByteReader(data).U16() == GarminCommand::TransferWaypoints &&
        Takes(Pending::WaypointDownload)) {
        AddPendingWaypoints();
    }
    SetTrackInProgress(nullptr);
    SetRouteInProgress(nullptr);
    const bool downloading = pending_ == Pending::WaypointDownload || pending_ == Pending::RouteDownload ||
                             pending_ == Pending::TrackDownload;
    // An upload is finished by PacketsRemaining instead, and what came from the receiver's own
    // menu has no transfer to finish.
    if (downloading) Transfer().Finish();
    TransferCompleted();
}

void TGarminDriver::AddPendingWaypoints() {
    // Called at the receiver's end packet and again by EndTransfer. After a complete download the
    // second call finds the list empty and does nothing.
    if (pendingWaypoints_.empty()) return;
    const TTreeUpdate update(libraries_.Waypoints);
    for (const TGarminWaypoint& record : pendingWaypoints_) {
        try {
            AddToLibrary(record);
        } catch (const ECorvane&) {
            // The others still go in.
        }
    }
    pendingWaypoints_.clear();
}

// Started by BeginTransfer at an interval of one second; it stops itself when no transfer is
// running. Silence counts only after the capabilities are known, so the time the receiver takes to
// describe itself is not judged here.
void TGarminDriver::WatchTransfer() {
    if (!Transfer().IsRunning()) return watchdog_.Stop();
    // A packet that waits for its acknowledgement goes again until the user cancels.
    if (transferStarted_ && !AwaitsAcknowledgement() && TimeSinceLastSentence() > SilenceLimit) {
        Transfer().Fail(Translate("Garmin.Silent", "The GPS stopped answering. Check its cable and its power."));
    }
}

// The order matters: the open track and route are closed and the collected waypoints stored before
// the records left out are reported, and TransferEnded comes last, when the driver is idle again.
void TGarminDriver::EndTransfer() {
    watchdog_.Stop();
    SetTrackInProgress(nullptr);
    SetRouteInProgress(nullptr);
    // What arrived before a cancel, a pulled cable or the receiver's silence is kept, as the tracks and routes are.
    AddPendingWaypoints();
    if (unreadRecords_ > 0) {
        emit OnMessage(Format(Translate("Garmin.RecordsLeftOut",
                                        "%d of the records from the GPS could not be read and were left out:\n%s"),
                              unreadRecords_, firstUnread_),
                       MessageKind::Warning);
    }
    unreadRecords_ = 0;
    firstUnread_.clear();
    uploadWaypoints_.clear();
    uploadRoute_.reset();
    uploadTrack_.reset();
    // From here on, records that arrive are taken as sent from the receiver's own menu, see Takes.
    pending_ = Pending::None;
    packetsToSend_ = 0;
    TransferEnded();
}

// The live fix

void TGarminDriver::HandlePvt(const QByteArray& data) {
    // The reads and skips below add up to exactly 64 bytes, so that none of them runs past the
    // end.
    if (data.size() < 64) return;
    ByteReader in(data);
    const float altitude = in.F32();
    in.Skip(12);
    const int fixType = in.U16();
    const double timeOfWeek = in.F64();
    const double latitude = in.F64() * RadiansToDegrees;
    const double longitude = in.F64() * RadiansToDegrees;
    const double east = in.F32();
    const double north = in.F32();
    in.Skip(4);
    const float meanSeaLevel = in.F32();
    const int leapSeconds = in.U16();
    const std::int32_t days = in.I32();
    // A record of a place that cannot be is garbled, as an NMEA sentence of one is, and tells nothing.
    if (fixType == 0 || !IsValidLatLong({latitude, longitude})) return;

    // A copy of the last fix. New values are compared with the old ones before they replace them,
    // and `changes` collects what differs for the listeners.
    TGpsFix fix = Fix();
    FixChanges changes = FixChange::Time;
    // Type 0 has already returned above and leaves the last fix untouched. Type 1 is published,
    // but as not valid.
    fix.Valid = fixType >= 2;
    if (fix.Valid != Fix().Valid) changes |= FixChange::Status;
    // Every position record tells the height anew, so that it stays current even while it does not change.
    changes |= FixChange::Altitude;
    // The record gives the height and an offset to sea level. A height of 150 with an offset of
    // -45 becomes an altitude of 105, and the geoid separation below is the offset with its sign
    // turned, 45.
    fix.Altitude = altitude + meanSeaLevel;
    const TLatLong position{latitude, longitude};
    if (position != Fix().Location) changes |= FixChange::Position;
    // The time of the last fix is that of every record with one, also of one that repeats the position.
    if (fix.Valid) changes |= FixChange::Heard;
    fix.Location = position;
    // The days lead to the start of the week, and the seconds count from there. With 7 days, 43218
    // seconds and 18 leap seconds it is 32873 + 7 + 43200 / 86400 = 32880.5, noon on 1990-01-07.
    fix.Time = GarminEpoch + days + (timeOfWeek - leapSeconds) / SecondsPerDay;
    // From metres per second to km/h: 3 east and 4 north are 5 m/s, which is 18 km/h.
    const double speed = std::hypot(east, north) * 3.6;
    double course = fix.Course;
    // When nearly standing still, the direction of so small a speed is mostly noise, so the last
    // course is kept. The reference moves only when the course is renewed; a slow drift therefore
    // adds up until it passes the limit.
    if (speed > 0.2 || GreatCircleDistanceBearing(vectorReference_, position).Distance > 2) {
        vectorReference_ = position;
        // East comes first, which gives the angle clockwise from north. Due west is -90 and
        // becomes 270.
        course = std::atan2(east, north) * RadiansToDegrees;
        if (course < 0) course += 360;
    }
    // fix still holds the speed and course of the last record here, so the comparison has to come
    // before the two assignments.
    if (speed != fix.Speed || course != fix.Course) changes |= FixChange::Vector;
    fix.Speed = speed;
    fix.Course = course;
    if (-meanSeaLevel != fix.GeoidSeparation) changes |= FixChange::Geoid;
    fix.GeoidSeparation = -meanSeaLevel;
    PublishFix(fix, changes);

    if (!IsValidLatLong(position)) return;
    const double variation = GetMagneticVariation(position);
    const QDateTime moment = ToQDateTime(fix.Time);
    // The fix is also given out as an NMEA sentence, with the speed in knots and the variation
    // without its sign: -3.2 is written as "3.2,W".
    const QString sentence = "$GPRMC," + FormatNmeaTime(fix.Time) + (fix.Valid ? ",A," : ",V,") +
                             FormatNmeaLatLong(position) + ',' + FormatInvariant("%.2f", speed * KmPerHourToKnots) +
                             ',' + FormatInvariant("%.1f", course) + ',' + moment.toString("ddMMyy") + ',' +
                             FormatInvariant("%.1f", std::abs(variation)) + (variation >= 0 ? ",E" : ",W");
    emit OnRecReceived(AppendNmeaChecksum(sentence).trimmed());
}

void TGarminDriver::HandleSatellites(const QByteArray& data) {
    constexpr int Records = 12;
    constexpr int RecordSize = 7;
    if (data.size() < Records * RecordSize) return;
    ByteReader in(data);
    satellites_.clear();
    for (int index = 0; index < Records; ++index) {
        const int prn = in.U8();
        const int signal = in.I16();
        const int elevation = in.U8();
        const int azimuth = in.U16();
        const int status = in.U8();
        // Skipped only after all seven bytes have been read, so that the next record starts at its
        // own first byte. Status 5 is listed and used, 1 is listed only, and 4 is left out.
        if (!(status & 1)) continue;
        satellites_.push_back({.Number = prn,
                               .Elevation = elevation,
                               .Azimuth = azimuth,
                               .Signal = signal >= 1 ? signal / 100 : 0,
                               .Used = (status & 4) != 0});
    }
    // The fix itself is unchanged; this only tells the listeners that the list, from which
    // GetSatellitesUsed counts, has been replaced.
    PublishFix(Fix(), FixChange::Satellites);
}
