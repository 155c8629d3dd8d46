#pragma once

#include "platform/settings.h"
#include "receivers/common/paced_link.h"

/// Put in front of each waypoint name of an uploaded route.
inline const TSetting<QString> FurunoSkipCode{"Furuno", "SkipCode", " "};

/// Furuno receivers and plotters: waypoints and routes as "$PFEC" and "$GPRTE" sentences, sent one every 500 ms.
/// A download takes what the receiver sends until its end-of-transfer sentence.
class TFuruno : public TPacedSentenceDriver {
    Q_OBJECT
public:
    static constexpr int Model = 5;

    explicit TFuruno(TLibraries libraries);

    void UploadWaypoints(const TWaypointSelection& waypoints) override;
    void UploadRoute(const QString& name, const TCvnBaseRoute& route) override;

    static QByteArray FormatWaypoint(const TCvnBaseWaypoint& waypoint);
    /// Six characters, padded on the left.
    static QString CleanName(const QString& name);
    /// Upper case, '_' for what the receiver cannot show, at most 16 characters.
    static QString CleanComment(const QString& comment);

private:
    void HandleLine(const QByteArray& line) override;
    TCvnWP& TakeIn(TReceivedWaypoint& received);
};
