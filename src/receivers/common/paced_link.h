#pragma once

#include "gps/drivers/gps_driver.h"
#include "platform/clock.h"
#include "receivers/common/text_link.h"

/// The base of the drivers that write NMEA-like sentences without an answer from the receiver: one sentence leaves
/// at once and one more at every tick, and an upload ends one tick after its last sentence. Received lines go to
/// `HandleLine`; a line that cannot be read is dropped.
class TPacedSentenceDriver : public TCvnGPS {
    Q_OBJECT
public:
    static constexpr auto Tick = std::chrono::milliseconds(500);

    explicit TPacedSentenceDriver(TLibraries libraries);

    void ProcessInput(const QByteArray& bytes) final;
    /// Take what the receiver sends until it or the user ends the transfer.
    void DownloadWaypoints() override;
    void DownloadRoutes() override;

protected:
    /// A complete line from its '$' on, without CR LF.
    virtual void HandleLine(const QByteArray& line) = 0;
    /// After the transfer has ended, however it ended.
    virtual void TransferEnded() {}

    /// The text of the sentence, which gets its checksum when it is written.
    void Queue(const QByteArray& sentence);
    /// Begins a transfer that ends with the written queue.
    void BeginUpload(const std::vector<QByteArray>& sentences);
    /// Begins a transfer that the receiver or the user ends.
    void BeginDownload(const QString& statusText);
    /// Takes what the receiver sends until it or the user ends the transfer. Routes are collected from nothing, and
    /// what was collected is forgotten when the transfer ends.
    void DownloadSentences(bool routes);

    /// The line without its checksum, cut at the commas; nothing when it carries a checksum that does not add up,
    /// as a line hit by noise does.
    static std::optional<QList<QByteArray>> CheckedFields(const QByteArray& line);

    /// Begins the upload of each waypoint as `format` writes it, with `closing` behind them when it is not empty.
    void UploadWaypointSentences(const TWaypointSelection& waypoints,
                                 const std::function<QByteArray(const TCvnBaseWaypoint&)>& format,
                                 const QByteArray& closing = {});

    /// Takes the received waypoint in place of one of the same name, ignoring case.
    TReceivedWaypoint& StoreReceived(TReceivedWaypoint waypoint);
    /// The library waypoints of the collected route names, each name standing for the received waypoints of that
    /// name: the one linked to it, else the nearest of the same name within 0.1 m, else what `take` makes of it.
    std::vector<TCvnWP*> ResolveRoute(const std::function<TCvnWP&(TReceivedWaypoint&)>& take);
    /// Makes the route of that name in `folderPath`, unless one of that name is there. Gives whether it did.
    bool MakeRouteInFolder(const QString& name, const QString& folderPath,
                           const std::function<TCvnWP&(TReceivedWaypoint&)>& take);

    TLibraries libraries_;
    std::vector<TReceivedWaypoint> received_;
    TRouteSentences routeNames_;

private:
    void TimerTick();
    void WriteHead();

    TLineSplitter splitter_;
    TSentenceQueue queue_;
    bool progressByQueue_ = false;
    bool routeDownload_ = false;
    TClockTimer timer_{[this] { TimerTick(); }};
};

/// The name of a received route, or nothing for a sentence that is not one. `minFields` and the letters that field
/// 3 may hold differ between the receivers.
struct TRouteSentenceHead {
    int Total = 0;
    int Number = 0;
    QString Name;
};
std::optional<TRouteSentenceHead> ReadRouteSentenceHead(const QList<QByteArray>& fields, qsizetype minFields,
                                                        QByteArrayView kinds);
