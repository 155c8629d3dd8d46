#pragma once

#include "gps/drivers/gps_driver.h"
#include "receivers/common/text_link.h"

/// Marine units that send and take waypoints and routes as "$GPWPL" and "$GPRTE". A download collects what the user
/// makes the unit send, and adds it to the libraries when the waiting window closes; an upload writes all at once.
class TStandardHorizon : public TCvnGPS {
    Q_OBJECT
public:
    static constexpr int Model = 15;
    /// The longest text of route names behind the route sentence's head.
    static constexpr int RouteTextLength = 60;

    explicit TStandardHorizon(TLibraries libraries);

    void ProcessInput(const QByteArray& bytes) override;
    void DownloadWaypoints() override { Download(); }
    void DownloadRoutes() override { Download(); }
    void UploadWaypoints(const TWaypointSelection& waypoints) override;
    void UploadRoute(const QString& name, const TCvnBaseRoute& route) override;

    /// Of this download.
    int ReceivedWaypointCount() const { return static_cast<int>(std::ranges::count(fresh_, true)); }
    int ReceivedRouteCount() const { return completeRoutes_; }

private:
    struct TRoute {
        QString Name;
        /// Indices into the received waypoints.
        std::vector<int> Points;
        int Total = -1;
        int Last = 0;
        bool Complete = false;
    };

    void Download();
    void HandleLine(const QByteArray& line);
    void HandleWaypoint(const QList<QByteArray>& fields);
    void HandleRoute(const QList<QByteArray>& fields);
    void ShowCounts();
    void ImportReceived();
    bool RouteExists(const TRoute& route) const;
    int FindWaypoint(const QString& name) const;

    TLibraries libraries_;
    TLineSplitter splitter_;
    /// Every waypoint the unit has sent, so that a route names those of an earlier download too; `fresh_` marks those
    /// of this one, which alone go to the library.
    std::vector<TReceivedWaypoint> waypoints_;
    std::vector<bool> fresh_;
    std::vector<TRoute> routes_;
    int completeRoutes_ = 0;
    /// The waiting window is open; what it collected goes to the libraries when it closes.
    bool downloading_ = false;
};
