#pragma once

#include "core/objects/track_point.h"
#include "gps/drivers/gps_driver.h"
#include "platform/byte_stream.h"
#include "platform/clock.h"
#include "receivers/common/repeat_counter.h"
#include "receivers/common/text_link.h"

class TCvn3Track;

/// Lowrance receivers: a binary request and reply protocol beside the NMEA output, over which the driver reads and
/// writes the receiver's waypoint table, its routes and its plot trails. A request that is not answered goes out
/// again; one that is never answered ends the transfer with an error.
class TLowrance : public TCvnGPS {
    Q_OBJECT
public:
    static constexpr int Model = 3;
    static constexpr auto Tick = std::chrono::milliseconds(500);
    /// Two seconds without an answer repeat a request; five repetitions give the receiver up.
    static constexpr TRepeatPolicy Repeats{.TicksPerTry = 4, .Tries = 5};
    /// Steps of a plot trail in one packet.
    static constexpr int StepsPerPacket = 40;

    /// One receiver waypoint slot.
    struct TSlot {
        QString Name;
        bool Used = false;
        std::uint8_t Icon = 0;
        TLatLong Location;
        /// Local time, as the receiver keeps it.
        TDateTime Time = 0;
    };

    explicit TLowrance(TLibraries libraries);

    /// Whether uploaded waypoints replace those on the receiver; nothing when the user cancels. Until a window
    /// replaces it, it merges.
    std::function<std::optional<bool>()> AskReplace = [] { return std::optional(false); };

    /// NMEA sentences go to the fix; packets that begin with 0x55 and whose header adds up to zero are replies.
    void ProcessInput(const QByteArray& bytes) override;
    // Each transfer first asks for the product and the receiver's counts, then works on one of its three stores:
    // the waypoint table, the numbered routes, whose points are slots of that table, and the plot trails.

    /// Reads the waypoint table, slot by slot.
    void DownloadWaypoints() override;
    /// Writes the waypoints into free slots, after reading the table or, when the user replaces, over all of it.
    void UploadWaypoints(const TWaypointSelection& waypoints) override;
    /// Reads the table, then each route by number.
    void DownloadRoutes() override;
    /// Asks for the route's number; each point takes the slot at its spot or a free one, then the route is written.
    void UploadRoute(const QString& name, const TCvnBaseRoute& route) override;
    /// Asks for the trail's number, then reads its origin and its steps.
    void DownloadTracks() override;
    /// Asks for the trail's number, then writes its origin and its steps, `StepsPerPacket` a packet.
    void UploadTrack(const QString& name, const TCvnBaseTrack& track) override;

    /// The packet of a command: header, its checksum, and the data with theirs.
    static QByteArray BuildPacket(std::uint16_t command, const QByteArray& data);
    /// Lowrance Mercator metres.
    static std::int32_t ToMercatorY(double latitude);
    static std::int32_t ToMercatorX(double longitude);
    static double FromMercatorY(std::int32_t y);
    static double FromMercatorX(std::int32_t x);
    static QString ProductName(int number);

private:
    using TStep = std::function<void()>;

    void Begin(TStep afterInitialisation);
    void Request(std::uint16_t command, const QByteArray& data = {});
    void TimerTick();
    void HandlePacket(const QByteArray& packet);
    void HandleReply(std::uint16_t command, ByteReader reply);
    void Fail(const QString& reason);
    /// Keeps `then` in `after` for the end of `count` steps and shows their progress. With none, runs `then` at once
    /// and gives false.
    bool BeginSteps(TStep& after, TStep then, std::size_t count);

    void TakeProduct(ByteReader& reply);
    void ReadTable(TStep then);
    void RequestSlot(int slot);
    void TakeSlot(ByteReader& reply);
    void AddTableToLibrary();
    void ReadRoute(int number);
    void TakeRoute(ByteReader& reply);
    void ChooseTrail(const QString& label, const std::function<void(int)>& then);
    void TakeTrailOrigin(ByteReader& reply);
    void TakeTrailPoints(ByteReader& reply);
    void WriteSlots(std::vector<int> slotNumbers, TStep then);
    QByteArray SlotRecord(int slot) const;
    void FillSlot(int slot, const TCvnBaseWaypoint& waypoint);
    void WriteNextTrailPacket();

    TLibraries libraries_;

    // The receiver
    int productNumber_ = 0;
    int protocolVersion_ = 0;
    int routeCount_ = 0;
    int trailCount_ = 0;
    int iconCount_ = 0;
    std::vector<TSlot> table_;

    // The line
    QByteArray buffer_;
    QByteArray lastWritten_;
    /// The request waiting for its reply.
    std::optional<std::uint16_t> awaited_;
    /// What the awaited reply must begin with after its status byte: the slot, route or trail asked for.
    QByteArray awaitedKey_;
    TRepeatCounter repeat_{Repeats};

    // The transfer
    TStep afterInitialisation_;
    TStep afterTable_;
    std::vector<int> slotsToWrite_;
    std::size_t nextSlot_ = 0;
    TStep afterSlots_;
    int trail_ = 0;
    std::weak_ptr<TCvn3Track> downloadTrack_;
    std::int32_t runningY_ = 0;
    std::int32_t runningX_ = 0;
    /// Where the trail's last point lay, from which the next one's leg is reckoned.
    TLatLong previousPosition_;
    int trailPoints_ = 0;
    int trailReceived_ = 0;
    std::vector<QByteArray> trailPackets_;
    std::size_t nextTrailPacket_ = 0;

    TClockTimer timer_{[this] { TimerTick(); }};
};
