#pragma once

#include <QPointer>

#include "gps/drivers/gps_driver.h"
#include "libraries/libraries.h"
#include "platform/clock.h"
#include "receivers/garmin/garmin_records.h"

class TCvn3Track;
class TCvnRoute;
class TCvnWP;

/// What the Garmin drivers share above their links: the receiver's identity and capabilities, the transfers of
/// waypoints, routes and tracks with the libraries, and the live fix of PVT records. A link frames the packets and
/// tells when its packets have gone out.
class TGarminDriver : public TCvnGPS {
    Q_OBJECT
public:
    explicit TGarminDriver(const TLibraries& libraries);
    ~TGarminDriver() override;

    void DownloadWaypoints() override;
    void DownloadRoutes() override;
    void DownloadTracks() override;
    void UploadWaypoints(const TWaypointSelection& waypoints) override;
    void UploadRoute(const QString& name, const TCvnBaseRoute& route) override;
    void UploadTrack(const QString& name, const TCvnBaseTrack& track) override;
    std::vector<TSatellite> GetSatellites() const override { return satellites_; }
    int GetSatellitesUsed() const override;

    const TGarminCapabilities& Formats() const { return formats_; }

protected:
    enum class Pending {
        None,
        TrackUpload,
        RouteUpload,
        WaypointUpload,
        TrackDownload,
        RouteDownload,
        WaypointDownload,
        ProtocolTest
    };

    /// Sends one application packet now or after those before it. Gives false when the link refused it.
    virtual bool SendPacket(int id, const QByteArray& data) = 0;
    /// Begins the exchange of a transfer. The link calls `CapabilitiesKnown` once the receiver has told them.
    virtual void BeginExchange() = 0;
    /// The largest data of one packet.
    virtual qsizetype MaxPacketData() const = 0;
    /// Whether the receiver's PVT records are wanted, as against its NMEA sentences.
    virtual bool WantsPvt() const = 0;
    /// After a transfer ended, however it did.
    virtual void TransferEnded() {}
    /// The receiver reported the end of a transfer, or took all of an upload.
    virtual void TransferCompleted() {}

    /// Downloaded waypoints show their symbol numbers in place of their icons.
    bool debugIcons_ = false;
    /// Whether a transfer can begin; tells the user why not.
    virtual bool IsLinkUp() { return CheckConnection(); }
    /// A packet that `SendPacket` took has reached the receiver.
    virtual bool DeliversAtOnce() const { return false; }
    /// The link is still sending a packet that the receiver has not acknowledged.
    virtual bool AwaitsAcknowledgement() const { return false; }
    /// The bytes of a D311 track header and the value that ends a D303 track point, which differ by link.
    virtual QByteArray D311Header() const { return QByteArray(4, '\0'); }
    virtual std::uint32_t D303Tail() const { return 0; }
    /// Whether PVT records are asked for whenever the receiver tells its course limits, whatever the setting.
    virtual bool StartsPvtWithCourseLimits() const { return false; }
    /// Whether PVT records are stopped after discovery when the setting does not want them.
    virtual bool StopsUnwantedPvt() const { return true; }
    /// Whether a route point that is a library waypoint already gets the receiver's picture of that waypoint's own
    /// symbol, in place of the icon the user chose.
    virtual bool GivesReusedRouteWaypointsTheirSymbolIcon() const { return false; }
    /// Whether a track of D311 headers, which carry no name, is named by the local time of its first point.
    virtual bool NamesTracksByTime() const { return false; }

    /// Routes an application packet that the link has checked and acknowledged.
    void HandlePacket(int id, const QByteArray& data);
    /// A packet that `HandlePacket` could not read ends the transfer, and what came before it stays; without a
    /// transfer the user is told.
    void ReportUnreadablePacket(const ECorvane& error);
    /// Starts the pending transfer once.
    void CapabilitiesKnown();
    /// The link tells how many of its packets wait for delivery; at 0 an upload is done.
    void PacketsRemaining(int count);
    bool SendCommand(std::uint16_t command);
    bool TestingProtocol() const { return pending_ == Pending::ProtocolTest; }
    void BeginTransfer(Pending pending);
    void ForgetCapabilities();

private:
    void HandleProductData(const QByteArray& data);
    void HandleProtocolArray(const QByteArray& data);
    void HandleRecords(const QByteArray& data);
    /// The records of a download.
    void HandleDataPacket(int id, const QByteArray& data);
    void HandleWaypoint(const QByteArray& data);
    void HandleRouteHeader(const QByteArray& data);
    void HandleRouteWaypoint(const QByteArray& data);
    void HandleTrackHeader(const QByteArray& data);
    void HandleTrackPoint(const QByteArray& data);
    void HandleTransferComplete(const QByteArray& data);
    /// Puts the waypoints that have come so far into the library.
    void AddPendingWaypoints();
    void HandlePvt(const QByteArray& data);
    void HandleSatellites(const QByteArray& data);
    void AfterDiscovery();

    void StartPendingTransfer();
    std::vector<std::pair<int, QByteArray>> WaypointPackets() const;
    std::optional<std::vector<std::pair<int, QByteArray>>> RoutePackets();
    std::optional<std::vector<std::pair<int, QByteArray>>> TrackPackets() const;
    void SendAll(const std::vector<std::pair<int, QByteArray>>& packets);

    TGarminWaypoint NewRecord() const;
    TCvnWP* AddToLibrary(const TGarminWaypoint& record);
    /// The receiver's picture of the symbol, where there is one.
    void SetSymbolIcon(TCvnWP& waypoint, int symbol) const;
    void SetTrackInProgress(TCvn3Track* track);
    void SetRouteInProgress(TCvnRoute* route);
    void EndTransfer();
    void WatchTransfer();
    /// Whether records of that download are taken now: during it, or when no transfer runs.
    bool Takes(Pending download) const;

    TLibraries libraries_;
    TGarminCapabilities formats_;
    Pending pending_ = Pending::None;
    bool transferStarted_ = false;
    /// Copies, so that the user may change the library while they go up.
    std::vector<TCvnBaseWaypoint> uploadWaypoints_;
    std::unique_ptr<TCvnBaseRoute> uploadRoute_;
    std::unique_ptr<TCvnBaseTrack> uploadTrack_;
    QString uploadName_;
    int packetsToSend_ = 0;
    std::vector<TGarminWaypoint> pendingWaypoints_;
    QPointer<TCvnRoute> routeInProgress_;
    QPointer<TCvn3Track> trackInProgress_;
    /// Of the last data packet, so that a repeated one is taken once.
    std::pair<int, QByteArray> lastData_;
    /// Records of the transfer that could not be read, and why the first could not.
    int unreadRecords_ = 0;
    QString firstUnread_;
    std::vector<TSatellite> satellites_;
    TLatLong vectorReference_;
    /// Ends a transfer whose receiver has fallen silent.
    TClockTimer watchdog_{[this] { WatchTransfer(); }};
};
