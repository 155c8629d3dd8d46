#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

#include "platform/date_time.h"

// What the program knows of a Pocket PC's maps, waypoints, routes and tracks, and the files in which the handheld
// hands them over. Positions are degrees, altitudes metres, speeds km/h.

struct TCEMapRec {
    QString FileName;
    quint32 Size = 0;
    /// "MM" for the main memory, "X" and the card's number for a memory card.
    QString Location;
    QString Folder;
};

struct TCEWaypoint {
    std::int32_t Status = 0;
    std::int16_t UseCount = 0;
    double Latitude = 0;
    double Longitude = 0;
    double Altitude = 0;
    /// Seconds from the handheld's epoch; 0: no time.
    quint32 TimeStamp = 0;
    /// Whole metres.
    std::int32_t Proximity = 0;
    std::int32_t Attr1 = 0;
    std::int32_t Attr2 = 0;
    std::int16_t Attr3 = 0;
    std::int16_t Attr4 = 0;
    QString Name;
    QString Comment;
    QString Description;
    QString Text4;
    /// A picture or sound in the handheld's media folder.
    QString MediaFile;
};

struct TCERoute {
    /// 1: deleted on the handheld.
    std::uint8_t Status = 0;
    QString Name;
    /// As the handheld keeps it.
    double Length = 0;
    int PointCount = 0;
    std::vector<QString> PointNames;
};

struct TCETrackPoint {
    std::int32_t Index = 0;
    std::uint8_t SegmentStart = 0;
    std::uint8_t Extra = 0;
    double Speed = 0;
    double Course = 0;
    double Altitude = 0;
    double Latitude = 0;
    double Longitude = 0;
    TDateTime Time = 0;
};

struct TCETrack {
    QString Name;
    std::uint8_t Flag = 0;
    std::vector<TCETrackPoint> Points;
};

/// Of a track file: 68-byte records, the first a header.
inline constexpr int TrackRecordSize = 68;
QByteArray WriteTrackFile(const TCETrack& track);
/// A trailing partial record is left; a point whose time does not read has none.
TCETrack ReadTrackFile(const QByteArray& bytes);

/// The waypoints of a "WPoints.wff" dump; none when its type is not that of waypoints.
std::vector<TCEWaypoint> ReadWaypointDump(const QByteArray& bytes);
/// The route of one "*.rff" dump, named `name`; only the name when the file is not a route.
TCERoute ReadRouteDump(const QByteArray& bytes, const QString& name);

/// Seconds of the handheld's clock: from 1990 up to OS version 4, from 30 December 1899 after it. A time before the
/// epoch, or past what 32 bits hold, gives 0.
quint32 DeviceSecondsOf(TDateTime time, quint32 osMajorVersion);
TDateTime DateTimeOfDeviceSeconds(quint32 seconds, quint32 osMajorVersion);
