/*
 * Turns two kinds of log into at most one track. `ImportNmeaFile` lets a `TCvnNMEA` parser hold
 * the state and takes a point from it at each fix that `ReadNmeaFixes` tells, while
 * `ImportMagellanFile` reads each line by itself with `ParsePmgnTrkLine`. The two format
 * descriptions at the end pair each reader with a test on the first bytes of a file.
 */
#include "gps/nmea/log_formats.h"

#include <QRegularExpression>

#include "core/translate.h"
#include "gps/gps_settings.h"
#include "gps/nmea/nmea_parser.h"
#include "libraries/tracks/track.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

constexpr double DayMilliseconds = SecondsPerDay * 1000;
// Also the upper limit of a stored age, so a differential fix aged 300 s is stored as 255, the
// same as one without an age.
constexpr int NotDifferentialAge = 255;
constexpr const char* MagellanStart = "$PMGNTRK,";

// Without points there is no track at all, rather than an empty one.
TExchangeData OneTrack(std::vector<TCvnTrackPoint> points) {
    TExchangeData data;
    if (!points.empty()) data.Tracks.push_back({.Points = std::move(points)});
    return data;
}

// The parser's own defaults stand in for settings that were never stored, so a change of those
// defaults reaches such users too. The stored set is masked to the known sentences.
void SetUpForLogs(TCvnNMEA& parser) {
    const Settings key = AppSettings("GPS").Sub("NMEA");
    parser.LogFileMode = true;
    parser.Sentences = IntegerToSentenceSet(key.ReadInt("Sentences", SentenceSetToInteger(parser.Sentences)));
    parser.AnyTalker = key.ReadBool("AnyTalker", parser.AnyTalker);
    parser.SetChecksumRequired(key.ReadBool("Checksum", GpsEnforceChecksum.Get()));
}

// Reads the parser's present state, so it must run inside the callback, before the next sentence
// alters the fix.
TCvnTrackPoint PointOfFix(const TCvnNMEA& parser) {
    const TGpsFix& fix = parser.Fix();
    TCvnTrackPoint point = TrackPointAt(fix.Location);
    if (fix.Differential) point.Flags = TCvnTrackPoint::DifferentialFlag;
    const std::optional<double> age = fix.Differential ? parser.DifferentialAge() : std::nullopt;
    point.DifferentialAge = age ? std::clamp(Round(*age), 0, NotDifferentialAge) : NotDifferentialAge;
    // A depth takes the place of the altitude, as a negative height: 12.5 m deep gives -12.5. The
    // parser keeps its depth until the next depth sentence, so it also goes into points in
    // between.
    point.Altitude = static_cast<float>(parser.Depth() ? -*parser.Depth() : fix.Altitude);
    point.Speed = static_cast<float>(fix.Speed);
    point.Course = static_cast<float>(fix.Course);
    point.Time = fix.Time;
    return point;
}

TExchangeData ImportNmeaFile(const TReadRequest& request) {
    std::vector<TCvnTrackPoint> points;
    // True at first, so that the first point starts a segment.
    bool statusChanged = true;
    TCvnNMEA parser;
    SetUpForLogs(parser);
    bool heard = false;
    // Called for sentences of kinds that are not read as well, which is what tells a damaged log
    // from a sound one without a fix.
    parser.OnSentence = [&](std::string_view) { heard = true; };
    ReadNmeaFixes(parser, ReadWholeFile(request.Path), [&](LoggedFix kind, FixChanges changes) {
        // The changes include those heard while the fix was invalid. A loss of the fix between two
        // points therefore starts a new segment, and so does a switch between plain and
        // differential.
        statusChanged |= changes.testFlag(FixChange::Status);
        TCvnTrackPoint point = PointOfFix(parser);
        if (kind == LoggedFix::SameTime) {
            // The point is built anew from the fuller fix and would lose its segment mark. The
            // first fix told is `New`, so there is a last point here.
            point.SetStartsSegment(points.back().StartsSegment());
            points.back() = point;
        } else {
            point.SetStartsSegment(std::exchange(statusChanged, false));
            points.push_back(point);
        }
    });
    // Sentences that are too long, cut short or fail their checksum are passed over as noise; a log of nothing else
    // is damaged.
    if (!heard) {
        throw EBadData(Format(Translate("Nmea.NoSentence",
                                        "%s holds no NMEA sentence that can be read; it is damaged "
                                        "or no NMEA log, and was not imported."),
                              request.Path));
    }
    if (points.empty()) {
        throw EBadData(
            Format(Translate("Nmea.NoFix", "%s holds NMEA sentences but no position fix, and was not imported."),
                   request.Path));
    }
    return OneTrack(std::move(points));
}

TExchangeData ImportMagellanFile(const TReadRequest& request) {
    std::vector<TCvnTrackPoint> points;
    // A CR LF pair leaves an empty line between, which `ParsePmgnTrkLine` turns down like any
    // other line that is not its own.
    for (const QByteArray& line : ReadWholeFile(request.Path).replace('\r', '\n').split('\n')) {
        if (const auto point = ParsePmgnTrkLine(line.toStdString())) points.push_back(*point);
    }
    return OneTrack(std::move(points));
}

// The sentence must stand at the start of a line, with any two capitals as talker. Other kinds of
// sentence are not enough, since they give no position.
bool HasPositionSentence(const QByteArray& start) {
    static const QRegularExpression Sentence(R"((^|[\r\n])\$[A-Z]{2}(RMC|GGA|GLL),)");
    return QString::fromLatin1(start).contains(Sentence);
}

}  // namespace

std::optional<TCvnTrackPoint> ParsePmgnTrkLine(std::string_view line) {
    // Field numbers, where 0 is the sentence name; `Unit` is 6 and `Time` is 7.
    enum { Position = 1, Altitude = 5, Unit, Time, Date = 10 };
    // A line without a checksum fails here too, whatever the setting for NMEA logs says.
    if (!line.starts_with(MagellanStart) || !IsNmeaChecksumValid(line)) return std::nullopt;
    const TNmeaFields fields(line);
    const auto position = fields.Position(Position);
    if (!position) return std::nullopt;
    TCvnTrackPoint point = TrackPointAt(*position);
    // In feet when the unit is F: 1000 becomes 304.8 m. An unreadable altitude leaves the point as
    // `TrackPointAt` made it.
    if (const auto altitude = ParseDouble(fields[Altitude])) {
        point.Altitude = static_cast<float>(*altitude * (fields[Unit] == "F" ? MetresPerFoot : 1));
    }
    // Times count in days, so 12:00 adds 43,200,000 / 86,400,000 = 0.5 to the day. A date without
    // a time is not used.
    if (const auto time = fields.TimeOfDay(Time))
        point.Time = fields.Day(Date).value_or(Floor(NowUtc())) + *time / DayMilliseconds;
    return point;
}

TDataFormat NmeaLogFormat() {
    return {.Title = Translate("Formats.Nmea", "NMEA Logs"),
            .Extensions = {".NMEA", ".LOG"},
            .Holds = DataKind::Tracks,
            .Read = ImportNmeaFile,
            .Recognises = HasPositionSentence};
}

// Recognised only when the very first bytes are the sentence name, and it claims no file
// extension.
TDataFormat MagellanLogFormat() {
    return {.Title = Translate("Formats.Magellan", "Magellan Track Logs"),
            .Holds = DataKind::Tracks,
            .Read = ImportMagellanFile,
            .Recognises = [](const QByteArray& start) { return start.startsWith(MagellanStart); }};
}
