#pragma once

#include "receivers/common/paced_link.h"

/// MLR receivers: waypoints and routes as "$GPWPL" and "$GPRTE", sent one every 500 ms, and taken while the waiting
/// window of a download is open, after the user has started the sending on the receiver.
class TMLR : public TPacedSentenceDriver {
    Q_OBJECT
public:
    static constexpr int Model = 6;
    /// Where received routes go: a folder that the route library saves.
    static constexpr const char* RouteFolder = "\\Routes\\Furuno";

    explicit TMLR(TLibraries libraries);

    void DownloadWaypoints() override;
    void DownloadRoutes() override;
    void UploadWaypoints(const TWaypointSelection& waypoints) override;
    void UploadRoute(const QString& name, const TCvnBaseRoute& route) override;

    static QByteArray FormatWaypoint(const TCvnBaseWaypoint& waypoint);
    /// Throws EBadData for fewer than 6 fields or an unreadable position.
    static TReceivedWaypoint ParseWaypoint(const QList<QByteArray>& fields);
    /// Upper case, padded and cut to 6 characters.
    static QString CleanName(const QString& name);
    static QString CleanComment(const QString& comment);

private:
    enum class Mode { None, Waypoints, Routes };

    void HandleLine(const QByteArray& line) override;
    void TransferEnded() override;
    void StartDownload(Mode mode);
    TCvnWP& AddLibraryWaypoint(TReceivedWaypoint& received);

    Mode mode_ = Mode::None;
    /// Hidden while the download lasts, so that the map is not redrawn for each one.
    std::vector<std::weak_ptr<TCvnWP>> hidden_;
};
