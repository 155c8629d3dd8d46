#pragma once

#include <array>

#include "core/objects/track_point.h"
#include "gps/drivers/gps_driver.h"
#include "platform/clock.h"
#include "receivers/common/text_link.h"

/// Silva and Brunton receivers: NMEA beside binary packets (0x81, id, length, length XOR id, data, XOR of the data)
/// that report the fix and read and write the receiver's numbered records: 999 waypoint slots, ten routes of at
/// most 104 points, and the track log.
class TBrunton : public TCvnGPS {
    Q_OBJECT
public:
    static constexpr int Model = 7;
    static constexpr auto Tick = std::chrono::milliseconds(500);
    /// A second without an answer repeats a request, for as long as the transfer runs: only the user gives a silent
    /// receiver up.
    static constexpr int RepeatTicks = 2;
    static constexpr int Slots = 1000;
    static constexpr int Routes = 10;
    static constexpr int MaxRoutePoints = 104;
    /// How far a slot may lie from the place it stands for.
    static constexpr double SameSpotMetres = 2.0;

    /// Bytes 1 to 23 are the receiver's record; byte 0 says that the slot is in use.
    using TRecord = std::array<std::uint8_t, 24>;

    explicit TBrunton(TLibraries libraries);

    /// Each NMEA sentence is answered with "$PSILNPP"; packets go to `HandlePacket`.
    void ProcessInput(const QByteArray& bytes) override;
    /// A dump of the 999 waypoint slots.
    void DownloadWaypoints() override;
    /// A dump of the track log.
    void DownloadTracks() override;
    /// Only after the waypoints were downloaded: a fresh waypoint dump, then the ten route headers and the point
    /// blocks that they announce.
    void DownloadRoutes() override;
    /// A fresh waypoint dump, so that nothing made on the receiver since is written over, then each record that the
    /// table lacks into a free slot.
    void UploadWaypoints(const TWaypointSelection& waypoints) override;
    /// Asks for the route's number (1 to 10); its points go up as waypoints do, then the route's header and blocks
    /// name the slot at each point's spot.
    void UploadRoute(const QString& name, const TCvnBaseRoute& route) override;

    static QByteArray BuildPacket(std::uint8_t id, const QByteArray& data);
    static TRecord MakeRecord(const TCvnBaseWaypoint& waypoint);
    static TLatLong PositionOf(const std::uint8_t* bytes, std::uint8_t flags);
    static QString NameOf(const TRecord& record);
    static int RouteHeaderAddress(int route) { return 10032 + 4 * route; }
    static int RouteBlockAddress(int route, int block) {
        return block < 3 ? 10033 + 4 * route + block : 11062 + 10 * route + block - 3;
    }

private:
    using TStep = std::function<void()>;

    void HandlePacket(const QByteArray& packet);
    void CheckReply(std::uint8_t id, const QByteArray& data);
    void Queue(std::uint8_t id, const QByteArray& data);
    void WriteHead();
    void SendCommand(char letter);
    void TimerTick();
    void Begin(const QString& statusText);

    void HandleFix(const QByteArray& data);
    void HandleAltitude(const QByteArray& data);
    void HandleVector(const QByteArray& data);
    void HandleTime(const QByteArray& data);
    void HandleCounts(const QByteArray& data);
    void HandleRecord(const QByteArray& data);
    void HandleRecordTail(const QByteArray& data);
    void HandleTrackRecord(const QByteArray& data);
    void HandleEndOfDump();

    void RequestWaypointDump(TStep then);
    void RequestRouteHeaders();
    void WriteRecord(int slot);
    /// Writes the waiting records into free slots; then `then` runs once the receiver has taken them.
    void WriteNewWaypoints(TStep then);
    void MakeTrack();
    void MakeRoutes();
    void UploadRouteRecords(int route, const std::vector<TLatLong>& points);

    TLibraries libraries_;
    QByteArray buffer_;

    std::array<TRecord, Slots> table_{};
    bool lastWaypointDownloadDone_ = false;
    int lastRecordAddress_ = -1;
    bool collecting_ = false;
    /// The dump serves an upload or a route download: its waypoints do not go to the library.
    bool dumpForTransfer_ = false;
    char lastCommand_ = 0;
    /// Ticks until the command of a dump that has not begun is given again; 0 while none waits.
    int commandCountdown_ = 0;
    bool dumpStarted_ = false;
    TStep afterDump_;

    std::vector<TRecord> waiting_;
    int notFitted_ = 0;

    bool routeDownload_ = false;
    std::array<std::vector<std::uint16_t>, Routes> routes_;
    std::array<bool, Routes> headersRead_{};

    std::vector<QByteArray> trackRecords_;

    /// Complete packets; the head is on the line.
    std::deque<QByteArray> queue_;
    /// Ticks until the head goes out again.
    int headCountdown_ = 0;
    TStep afterQueue_;

    TClockTimer timer_{[this] { TimerTick(); }};
};
