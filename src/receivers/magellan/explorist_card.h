#pragma once

#include <QHash>
#include <QSet>

#include <map>
#include <optional>
#include <vector>

#include "gps/devices/card_devices.h"
#include "gps/devices/device.h"
#include "platform/volumes.h"

// The eXplorist keeps its data as files on its card, or in its own memory when it is mounted as a drive. Below the
// data folder, which is the volume's root or its sub-folder "Magellan", lie the folders "Waypoints", "Routes" and
// "Tracks" (in whatever case). Each file holds the "$PMGN" sentences that the receiver speaks on its port, one a line
// with its checksum, in Windows-1252:
//
// - Waypoints/NAME.upt: "$PMGNWPL" lines; the file is a group of waypoints, named NAME.
// - Routes/NAME.rte: the route NAME, its points as "$PMGNWPL" lines and then "$PMGNRTE" lines that name them in order.
// - Tracks/NAME.log: the track NAME as "$PMGNTRK" lines, each with its UTC date (ddmmyy) after the name field.

/// A volume is a card of the eXplorist when its data folder holds one of the three folders.
std::vector<TDetectedCard> DetectExploristCards(const std::vector<TVolume>& volumes);

class TExploristCard : public TCvnDevice {
public:
    /// `root` is the data folder, as `DetectExploristCards` gives it.
    explicit TExploristCard(const QString& root);

    /// Files that are not whole sentences are passed over line by line. Throws when a folder cannot be read.
    void ReadDevice() override;
    /// Writes one file for each group, route and track, and then removes the files of the last read that no longer
    /// hold anything; files that came onto the card since stay. A group's file keeps the lines that it had where they
    /// still stand: a waypoint that did not change as it came, one that changed anew in its place, and each line that
    /// gave no waypoint as it came; one in which nothing changed is not written at all, nor is the file of a route or
    /// a track that did not change. A route keeps the number that the card gave it, and a new one takes the lowest
    /// that no other route holds. A route or track file of which the last read passed over a line, a group's file with
    /// such a line that goes, or a file that came since and is to be written over, is first copied to its name with
    /// ".old" added. A name that differs only in case from a file of the last read is written to that file, which on
    /// the card it is.
    void WriteDevice() override;

    /// A line of a waypoint file as it came; for one that gave a waypoint, its name and the sentence that would be
    /// written for it.
    struct TWaypointLine {
        QByteArray Text;
        QString Name;
        QByteArray Written;
    };
    struct TWaypointFile {
        QString Path;
        std::vector<TWaypointLine> Lines;
    };

    /// Of a route file: the route's number on the card, and each point as a waypoint sentence, whole and with its
    /// name and place alone.
    struct TRouteFile {
        std::optional<int> Number;
        std::vector<QByteArray> Points;
        std::vector<QByteArray> Places;
    };

private:
    /// The files of which the last read left a line out.
    QSet<QString> passedOver_;
    /// The waypoint files of the last read, by their groups.
    std::map<QString, TWaypointFile> waypointFiles_;
    /// Of each track file of the last read, what would be written for the track that it gave.
    std::map<QString, QByteArray> trackTexts_;
    /// The route files of the last read or write, by their paths.
    std::map<QString, TRouteFile> routeFiles_;
    /// The files of the last read or write, by their paths with case folded.
    QMultiHash<QString, QString> foundFiles_;
};
