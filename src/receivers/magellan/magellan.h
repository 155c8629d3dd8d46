#pragma once

#include "core/objects/track_point.h"
#include "gps/drivers/gps_driver.h"
#include "platform/clock.h"
#include "receivers/common/text_link.h"

class TCvn3Track;
class TCvnRoute;

/// Magellan receivers: live fixes as NMEA 0183, transfers as "$PMGN" sentences, each answered by the other side
/// with "$PMGNCSM" and its checksum. A sentence that is not answered goes out again every 2 s.
class TMagellan : public TCvnGPS {
    Q_OBJECT
public:
    static constexpr int Model = 4;
    static constexpr auto Tick = std::chrono::milliseconds(400);
    /// Ticks from a write to its repetition.
    static constexpr int Countdown = 5;

    explicit TMagellan(TLibraries libraries);

    /// Every line goes to the NMEA reader; a "$PMGN" sentence with a valid checksum is answered with "$PMGNCSM" and
    /// that checksum, and taken once however often it comes.
    void ProcessInput(const QByteArray& bytes) override;
    // Every transfer begins with "$PMGNCMD,VERSION" and "HANDON"; the receiver's version answer starts it.

    /// "$PMGNTRK" sentences, the first with the track's name, go up once the handshake is answered.
    void UploadTrack(const QString& name, const TCvnBaseTrack& track) override;
    /// Asks for the route's number; "$PMGNWPL" of its points, then "$PMGNRTE" with two point names a sentence.
    void UploadRoute(const QString& name, const TCvnBaseRoute& route) override;
    /// One "$PMGNWPL" a waypoint.
    void UploadWaypoints(const TWaypointSelection& waypoints) override;
    /// "$PMGNCMD,TRACK": the receiver sends its track log as "$PMGNTRK" sentences.
    void DownloadTracks() override;
    /// "$PMGNCMD,WAYPOINT" first, for the points, then "$PMGNCMD,ROUTE", whose sentences name them.
    void DownloadRoutes() override;
    /// "$PMGNCMD,WAYPOINT": each "$PMGNWPL" goes into the library.
    void DownloadWaypoints() override;

    // The sentence layouts, which tests check against the receiver's.
    static QByteArray FormatWaypoint(const TCvnBaseWaypoint& waypoint);
    static QByteArray FormatWaypoint(const TReceivedWaypoint& waypoint);
    static QByteArray FormatTrackPoint(const TCvnTrackPoint& point, const QString& name);
    /// Throws EBadData for fewer than 5 fields or an unreadable position.
    static TReceivedWaypoint ParseWaypoint(const QList<QByteArray>& fields);
    static TCvnTrackPoint ParseTrackPoint(const QList<QByteArray>& fields, QString& name);
    static QByteArray IconLetters(int icon);
    static int IconFromLetters(const QByteArray& letters);

private:
    enum class Pending {
        None,
        UploadTrack,
        UploadRoute,
        UploadWaypoints,
        DownloadTracks,
        DownloadRoutes,
        DownloadWaypoints
    };

    void Start(Pending pending);
    void EndTransfer();
    void HandleLine(const QByteArray& line);
    void HandleSentence(const QByteArray& sentence);
    void HandleVersion(const QList<QByteArray>& fields);
    void HandleRoute(const QList<QByteArray>& fields);
    /// Writes at once; checksum replies, the handshake and the head of the queue go this way.
    void Write(const QByteArray& sentence);
    void Queue(const QByteArray& sentence);
    void WriteHead();
    void AcknowledgeHead();
    void TimerTick();
    TCvnWP& AddLibraryWaypoint(const TReceivedWaypoint& received);
    void AddTrackPoint(const TCvnTrackPoint& point, const QString& name);

    TLibraries libraries_;
    TLineSplitter splitter_;
    TSentenceQueue queue_;
    QByteArray headChecksum_;
    int countdown_ = 0;
    Pending pending_ = Pending::None;
    bool versionPending_ = false;
    bool progressByAcks_ = false;
    bool endCloses_ = false;
    bool nmeaOff_ = false;
    /// The last transfer sentence taken, so that one repeated because its answer was lost is not taken twice.
    QByteArray lastTaken_;
    int receivedPoints_ = 0;

    TRouteSentences routeNames_;
    std::vector<TReceivedWaypoint> downloaded_;
    std::weak_ptr<TCvn3Track> downloadTrack_;

    /// Made when the upload is asked for, so that nothing depends on the caller's objects later; sent after the
    /// receiver has answered the handshake.
    std::vector<QByteArray> uploadSentences_;

    TClockTimer timer_{[this] { TimerTick(); }};
};

/// The eXplorist keeps its data in files on its card: every transfer opens the exchange with the card instead.
class TMagellanExplorist : public TMagellan {
    Q_OBJECT
public:
    static constexpr int Model = 11;
    enum class DataKind { Waypoints, Routes, Tracks };

    explicit TMagellanExplorist(TLibraries libraries);

    /// Opens the exchange of that kind with a card the user chooses. Until `app/` sets it, the user is told that no
    /// card can be found.
    std::function<void(DataKind)> OpenCardExchange;

    void ExchangeWaypointFile() override { SelectDeviceFiles(DataKind::Waypoints); }
    void ExchangeRouteFile() override { SelectDeviceFiles(DataKind::Routes); }
    void ExchangeTrackFile() override { SelectDeviceFiles(DataKind::Tracks); }
    void DownloadWaypoints() override { SelectDeviceFiles(DataKind::Waypoints); }
    void DownloadRoutes() override { SelectDeviceFiles(DataKind::Routes); }
    void DownloadTracks() override { SelectDeviceFiles(DataKind::Tracks); }
    void UploadWaypoints(const TWaypointSelection&) override { SelectDeviceFiles(DataKind::Waypoints); }
    void UploadRoute(const QString&, const TCvnBaseRoute&) override { SelectDeviceFiles(DataKind::Routes); }
    void UploadTrack(const QString&, const TCvnBaseTrack&) override { SelectDeviceFiles(DataKind::Tracks); }

private:
    void SelectDeviceFiles(DataKind kind);
};
