/*
 * Turns lines of comma-separated degrees into track points and back, and picks the positions out
 * of pasted text. Both ways in build their points through PointMadeNow, which stamps the current
 * UTC time because the lines carry none. The file reader takes plain numbers only, while the paste
 * path leaves each line to the general position parser and treats its exception as "no position".
 */
#include "libraries/formats/text/position_lines.h"

#include "core/translate.h"
#include "core/units/angle_parser.h"
#include "libraries/tracks/track.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/stored_text.h"

namespace {

TCvnTrackPoint PointMadeNow(const TLatLong& location, double altitude) {
    TCvnTrackPoint point = TrackPointAt(location);
    point.Altitude = static_cast<float>(altitude);
    point.Time = NowUtc();
    return point;
}

TExchangeData ImportLatLonFile(const TReadRequest& request) {
    TCvnExchangeTrack track;
    for (const QString& line : SplitLines(DecodeTextFile(ReadWholeFile(request.Path)))) {
        const QStringList values = line.split(',');
        const auto latitude = ParseDouble(values[0]);
        const auto longitude = ParseDouble(values.value(1));
        // The altitude is all the text after the second comma, so "1,2,3,4" hands "3,4" to the
        // parser. A line of two values gets UnknownAltitude; a third value that does not parse
        // drops the whole line.
        const auto altitude = values.size() > 2 ? ParseDouble(line.section(',', 2)) : UnknownAltitude;
        if (latitude && longitude && altitude) track.Points.push_back(PointMadeNow({*latitude, *longitude}, *altitude));
    }
    // Without a single point the result holds no track at all, rather than an empty one.
    return track.Points.empty() ? TExchangeData() : TExchangeData{.Tracks = {std::move(track)}};
}

void ExportLatLonFile(const TWriteRequest& request) {
    QByteArray text;
    // Only the first track is written, and at() throws if the selection has none.
    for (const TCvnTrackPoint& point : request.Selection.Tracks.at(0)->Points()) {
        text += FormatInvariant("%.7f, %.7f\r\n", point.Location.Latitude, point.Location.Longitude).toLatin1();
    }
    BackUpTrackFile(request.Path);
    SaveFile(request.Path, text);
}

}  // namespace

TDataFormat LatLonTextFormat() {
    return {.Title = Translate("Formats.LatLon", "Latitude / Longitude Text"),
            .Extensions = {".TK"},
            .Holds = DataKind::Tracks,
            .Read = ImportLatLonFile,
            .Write = ExportLatLonFile,
            .OneLinePerFile = true};
}

std::vector<TCvnTrackPoint> ParsePastedPoints(const QString& text) {
    std::vector<TCvnTrackPoint> points;
    for (const QString& line : SplitLines(text)) {
        if (line.trimmed().isEmpty()) continue;
        try {
            const TLatLong location = ParseLatLongPair(line.trimmed());
            if (IsValidLatLong(location)) points.push_back(PointMadeNow(location, 0));
        } catch (const ECorvane&) {
            // A heading or a note among the positions.
        }
    }
    return points;
}
