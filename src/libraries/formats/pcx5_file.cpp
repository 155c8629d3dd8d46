/*
 * Turns the text of a PCX5 file into waypoints, routes and one track, and describes the format to
 * the program. Lines are handled in order by their first word: M, U, R and H lines set the datum,
 * the coordinate system, the current route and the segment start, and the W and T lines after them
 * are read by that state. The order of lines therefore decides what a position means and where a
 * waypoint goes. Positions are converted to WGS84 as they are read. A text whose last line breaks
 * off yields what came before it, with a notice.
 */
#include "libraries/formats/pcx5_file.h"

#include <QRegularExpression>

#include "core/translate.h"
#include "geodesy/datums/grid_datums.h"
#include "geodesy/projections/shared_grids.h"
#include "libraries/tracks/track.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/stored_text.h"

namespace {

enum class Coordinates { None, Degrees, DegreesMinutes, DegreesMinutesSeconds, BritishGrid, Utm };

// Marks a point without altitude in the file and also replaces a field that is not a number, so
// both end as UnknownAltitude.
constexpr double NoAltitude = -9999;
/// Date, time and altitude follow the position.
constexpr int StampFields = 3;

// Degrees and whole minutes have fixed digit counts, and the last part takes the rest of the text,
// decimals included. With two degree digits, "N5130.5" as degrees and minutes gives 51 + 30.5 / 60
// = 51.5083, and "S513030" with seconds gives -(51 + 30 / 60 + 30 / 3600) = -51.5083.
std::optional<double> ParseAngle(QStringView text, QStringView signs, int degreeDigits, Coordinates form) {
    // The first two of `signs` are positive.
    const qsizetype sign = text.isEmpty() ? -1 : signs.indexOf(text[0]);
    // The sign is optional: a text that opens with none of them keeps its first character and
    // counts as positive.
    if (sign >= 0) text = text.sliced(1);
    const int wholeParts = form == Coordinates::Degrees ? 0 : form == Coordinates::DegreesMinutes ? 1 : 2;
    double angle = 0;
    double divisor = 1;
    for (int part = 0; part <= wholeParts; ++part, divisor *= 60) {
        const qsizetype digits = part == wholeParts ? text.size() : part == 0 ? degreeDigits : 2;
        // The length must be tested first, since first() may not be asked for more characters than
        // the text has.
        const auto value = digits <= text.size() ? ParseDouble(text.first(digits)) : std::nullopt;
        if (!value) return std::nullopt;
        angle += *value / divisor;
        text = text.sliced(digits);
    }
    return sign >= 2 ? -angle : angle;
}

// Field 0, the grid letters or the zone, is left to the caller. A missing field reads as an empty
// text, not as an access past the end.
TDoublePoint ParseMetres(const QStringList& fields, const char* complaint) {
    const auto easting = ParseInt(fields.value(1));
    const auto northing = ParseInt(fields.value(2));
    if (!easting || !northing) throw EPcx5(complaint);
    return {double(*easting), double(*northing)};
}

// The first letter picks a square of 500 km and the second one of its 25 parts of 100 km. Both
// tables run eastwards and then northwards from the south-west corner. For "TQ", large is 1 and
// small is 5, so 500 000 is added to the easting and 100 000 to the northing.
TLatLong ParseOsGrid(const QStringList& fields, const TDatum& datum) {
    constexpr double Square = 100'000;
    constexpr int Side = 5;
    const QString letters = fields.value(0);
    const qsizetype large = letters.size() == 2 ? QStringView(u"STNOHJ").indexOf(letters[0]) : -1;
    const qsizetype small = large < 0 ? -1 : QStringView(u"VWXYZQRSTULMNOPFGHJKABCDE").indexOf(letters[1]);
    // A failure of either letter ends up in `small`, so this one test covers both.
    if (small < 0) throw EPcx5("UK Ordnance Survey - Invalid Grid");
    const TDoublePoint point = ParseMetres(fields, "UK Ordnance Survey - Invalid coordinates");
    TProjection grid = UkGridProjection();
    grid.SetDatum(datum);
    return grid.XYToWgs84(
        {point.X + Square * (large % 2 * Side + small % Side), point.Y + Square * (large / 2 * Side + small / Side)});
}

// The zone number is followed by a band letter, and letters before N lie south of the equator:
// "31U" is zone 31 north, "33H" zone 33 south.
TLatLong ParseUtm(const QStringList& fields, const TDatum& datum) {
    const QString text = fields.value(0);
    const auto zone = text.size() == 2 || text.size() == 3 ? ParseInt(text.chopped(1)) : std::nullopt;
    // back() is reached only when the size test has let a zone through, so the text is not empty
    // there.
    if (!zone || *zone < 1 || *zone > 60 || !text.back().isLetter()) throw EPcx5("UTM Zone Not Correct");
    const TProjUTM grid({.Zone = *zone, .South = text.back().toUpper() < 'N'}, &datum);
    return grid.XYToWgs84(ParseMetres(fields, "UTM - Invalid coordinates"));
}

/// "dd-mmm-yy" and "hh:nn:ss".
TDateTime ParseStamp(const QString& dateText, const QString& timeText) {
    static const QStringList Months = QString("JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC").split(' ');
    constexpr int FirstYear = 70;
    const QStringList parts = dateText.toUpper().split('-');
    int year = parts.value(2).toInt();
    // Two-digit years fall between 1970 and 2069: 70 becomes 1970 and 69 becomes 2069. Longer
    // years stay as they are.
    if (year < 100) year += year < FirstYear ? 2000 : 1900;
    // An unknown month is looked up as -1 and becomes month 0, which makes the date invalid.
    // parts[0] exists even for an empty text, because split() then returns one empty part.
    const QDate date(year, Months.indexOf(parts.value(1)) + 1, parts[0].toInt());
    const QTime time = QTime::fromString(timeText, "h:mm:ss");
    // A time that cannot be read gives the current moment, whatever the date says; a bad date
    // beside a good time gives today's UTC date.
    if (!time.isValid()) return NowUtc();
    return ToDateTime(date.isValid() ? date : ToQDateTime(NowUtc()).date(), time);
}

double ParseAltitude(const QString& text) {
    const double altitude = ParseDouble(text).value_or(NoAltitude);
    return altitude == NoAltitude ? UnknownAltitude : altitude;
}

/// Without the proximity, which has an exponent or decimals, and the symbol number that may end the line.
QString CommentOf(const QStringList& fields) {
    // "HOME BASE 0.00000e+00 18" becomes "HOME BASE". A decimal number without an exponent is
    // removed only when a whole number follows it, so the comment "ROUTE 1.5" stays whole.
    static const QRegularExpression Tail(R"((^| )[-+]?\d+\.\d+([eE][-+]?\d+( \S+)?| \d+)$)");
    return fields.join(' ').remove(Tail);
}

/// Whether the text ends in the middle of a line.
bool EndsInLine(const QString& text) {
    return !text.isEmpty() && !text.endsWith('\n') && !text.endsWith('\r');
}

// Holds the state of a single reading. Read moves the result out at the end, so each text needs an
// object of its own.
class TCvnPCX5 {
public:
    TExchangeData Read(const QString& text) {
        const QStringList lines = SplitLines(text);
        // The last line is recognised by its address, so an earlier line with the same text is not
        // taken for it.
        for (const QString& line : lines) {
            // A file cut short ends in a line that lacks its last fields; what that line would give is not the file's.
            if (&line == &lines.back() && EndsInLine(text) && IsCutShort(line)) return CutShort();
            ReadLine(line);
        }
        return std::move(data_);
    }

private:
    /// What was read before the cut, which the user is told of.
    TExchangeData CutShort() {
        const QString notice = Translate("Formats.LastLineCut",
                                         "The file is cut short: its last line is incomplete and was left out; what "
                                         "comes before it is imported.");
        if (data_.IsEmpty()) throw EPcx5(notice);
        data_.ReadError = notice;
        return std::move(data_);
    }

    /// What the columns heading of the waypoints says follows their description.
    enum class WaypointTail { Unknown, Proximity, ProximityAndSymbol };

    /// Whether the line holds fewer fields than its record has, by the lines above it.
    bool IsCutShort(const QString& line) const {
        const QString type = line.section(' ', 0, 0);
        const QStringList fields = line.mid(type.size()).split(' ', Qt::SkipEmptyParts);
        if (type == "R") return fields.isEmpty();
        // With angles a track point has at least 2 + 3 fields, on a grid 3 + 3.
        if (type == "T") return fields.size() < PositionFields() + StampFields;
        if (type != "W") return false;
        if (fields.size() < 1 + PositionFields() + StampFields) return true;
        // Without a waypoint heading nothing tells whether a proximity or symbol should follow, so
        // the line is accepted.
        if (waypointTail_ == WaypointTail::Unknown) return false;
        // The proximity has an exponent or decimals; the symbol is a whole number.
        static const QRegularExpression Tail(R"( [-+]?\d+\.\d+([eE][-+]?\d+)?( \d+)?$)");
        // Group 2 is the symbol number. A line that ends in "0.00000e+00" is complete under a
        // heading with PROXIMITY alone but cut short under one with SYMBOL.
        const QRegularExpressionMatch tail = Tail.match(' ' + fields.join(' '));
        return !tail.hasMatch() || (waypointTail_ == WaypointTail::ProximityAndSymbol && !tail.hasCaptured(2));
    }

    void NoteHeading(const QStringList& fields) {
        // Headings without IDNT, such as those of tracks, leave the waypoint layout as it was.
        if (!fields.contains("IDNT")) return;
        waypointTail_ = fields.contains("SYMBOL")      ? WaypointTail::ProximityAndSymbol
                        : fields.contains("PROXIMITY") ? WaypointTail::Proximity
                                                       : WaypointTail::Unknown;
    }

    void ReadLine(const QString& line) {
        // The check stops once data_ holds something. A tab counts as a control character too.
        if (data_.IsEmpty() && std::ranges::any_of(line, [](QChar c) { return c < ' '; }))
            throw EPcx5("Invalid PCX5 file.");
        const QString type = line.section(' ', 0, 0);
        const QString rest = line.mid(type.size()).trimmed();
        const QStringList fields = rest.split(' ', Qt::SkipEmptyParts);
        if (type == "M") SetDatumLine(rest);
        if (type == "U") SetCoordinateSystemLine(rest);
        // Opens the route that the waypoint lines after it belong to: "R 01 HOME" gives the name
        // "R01".
        if (type == "R") data_.Routes.push_back({.Name = 'R' + fields.value(0)});
        // Until a U line has set the coordinate system, points cannot be interpreted and are
        // passed over.
        if (type == "W" && coordinates_ != Coordinates::None) ParseWaypointLine(fields);
        if (type == "T" && coordinates_ != Coordinates::None) ParseTrackPointLine(fields);
        // A heading between track points parts two tracks, which no leg joins.
        if (type == "H") startsSegment_ = true;
        if (type == "H") NoteHeading(fields);
    }

    // Holds for the points that follow. Without an M line the datum is the default one, the same
    // that a WGS 84 line sets.
    void SetDatumLine(const QString& rest) {
        const bool british = rest.contains("G Ord Srvy Grt Britn");
        if (!british && !rest.contains("G WGS 84")) throw EPcx5(rest + " Datum Not Supported");
        datum_ = british ? CreateOsgb36Datum() : TDatum();
    }

    void SetCoordinateSystemLine(const QString& rest) {
        // The first match wins, so the longer names must stand first: "LAT LON DMS" also contains
        // "LAT LON DM" and "LAT LON ".
        static constexpr std::pair<const char*, Coordinates> Systems[] = {
            {"BRITISH GRID", Coordinates::BritishGrid},
            {"LAT LON DMS", Coordinates::DegreesMinutesSeconds},
            {"LAT LON DM", Coordinates::DegreesMinutes},
            {"LAT LON ", Coordinates::Degrees},
            {"UTM UPS", Coordinates::Utm}};
        const auto* found =
            std::ranges::find_if(Systems, [&](const auto& system) { return rest.simplified().contains(system.first); });
        if (found == std::end(Systems)) throw EPcx5(rest + " Coordinate System Not Supported");
        coordinates_ = found->second;
    }

    bool IsGrid() const { return coordinates_ == Coordinates::BritishGrid || coordinates_ == Coordinates::Utm; }
    int PositionFields() const { return IsGrid() ? 3 : 2; }

    // With unsigned degrees, "PEAK 12 51.5 0.2 12-MAR-98" is first tried at 12 and 51.5; the 0.2
    // behind them is an angle too, so that try is refused and the next one finds 51.5 and 0.2.
    std::optional<TLatLong> ParsePosition(const QStringList& fields) const {
        if (IsGrid()) return coordinates_ == Coordinates::Utm ? ParseUtm(fields, datum_) : ParseOsGrid(fields, datum_);
        const auto latitude = ParseAngle(fields.value(0), u"N+S-", 2, coordinates_);
        const auto longitude = ParseAngle(fields.value(1), u"E+W-", 3, coordinates_);
        // A number that ends a name is no latitude: the date must come next.
        if (!latitude || !longitude || ParseAngle(fields.value(2), u"E+W-", 3, coordinates_)) return std::nullopt;
        return datum_.ToWGS84({*latitude, *longitude});
    }

    void ParseWaypointLine(const QStringList& fields) {
        // A name may hold blanks, so it ends where a position begins.
        for (qsizetype start = 1; start + PositionFields() + StampFields <= fields.size(); ++start) {
            // One field beyond the position goes along, so that ParsePosition can see what follows
            // the longitude.
            const auto position = ParsePosition(fields.mid(start, PositionFields() + 1));
            if (!position) continue;
            // The loop's bound guarantees that date, time and altitude exist here, so they can be
            // indexed directly.
            const QStringList rest = fields.mid(start + PositionFields());
            return Store({.Name = fields.first(start).join(' '),
                          .Comment = CommentOf(rest.mid(StampFields)),
                          .Location = *position,
                          .Altitude = ParseAltitude(rest[2]),
                          .Time = ParseStamp(rest[0], rest[1]),
                          .Locked = true});
        }
        // No run of fields reads as a position: the report names what was left out.
        if (data_.Routes.empty()) {
            data_.ImpossibleWaypoints << fields.value(0);
        } else {
            ++data_.ImpossiblePoints;
        }
    }

    // Waypoints before the first R line stand alone; later ones go to the latest route.
    void Store(TCvnExchangeWaypoint waypoint) {
        if (data_.Routes.empty()) return data_.Waypoints.push_back(std::move(waypoint));
        TCvnExchangeRoute& route = data_.Routes.back();
        // The folder must be set before the route point takes its copy of the waypoint.
        waypoint.Folder = R"(\Waypoints\)" + route.Name;
        route.Points.push_back({.Name = waypoint.Name, .Location = waypoint.Location, .Waypoint = waypoint});
    }

    void ParseTrackPointLine(const QStringList& fields) {
        const auto position = ParsePosition(fields);
        // A track point has no name to search past, so a line without a position refuses the whole
        // text.
        if (!position) throw EPcx5("Invalid PCX5 file.");
        const QStringList rest = fields.mid(PositionFields());
        // The exchange gives the flag to this point and clears it, so the following points
        // continue the segment until the next H line.
        TCvnTrackPoint point = TrackPointAt(*position, std::exchange(startsSegment_, false));
        point.Time = ParseStamp(rest.value(0), rest.value(1));
        point.Altitude = static_cast<float>(ParseAltitude(rest.value(2)));
        // Creates the single track at its first point and changes nothing afterwards; a text
        // without track points gets no track.
        data_.Tracks.resize(1);
        data_.Tracks[0].Points.push_back(point);
    }

    TExchangeData data_;
    TDatum datum_;
    Coordinates coordinates_ = Coordinates::None;
    bool startsSegment_ = true;
    WaypointTail waypointTail_ = WaypointTail::Unknown;
};

TExchangeData ReadWanted(const TReadRequest& request) {
    TExchangeData data = ReadPcx5(DecodeTextFile(ReadWholeFile(request.Path)));
    if (!request.Wanted.testFlag(DataKind::Waypoints)) {
        data.Waypoints.clear();
        data.ImpossibleWaypoints.clear();
    }
    if (!request.Wanted.testFlag(DataKind::Routes)) data.Routes.clear();
    if (!request.Wanted.testFlag(DataKind::Tracks)) data.Tracks.clear();
    // Must follow the clearing, so that waypoints and routes in the file do not count when only
    // tracks are asked for.
    if (request.Wanted == DataKind::Tracks && data.IsEmpty()) throw EPcx5("No points in PCX track file");
    return data;
}

bool IsPcx5(const QByteArray& start) {
    static const QRegularExpression SystemLine(R"((^|[\r\n])U +(LAT LON|BRITISH GRID|UTM UPS)|[\r\n]I +PCX5)");
    return !start.contains('\0') && QString::fromLatin1(start).contains(SystemLine);
}

}  // namespace

TExchangeData ReadPcx5(const QString& text) {
    return TCvnPCX5().Read(text);
}

TDataFormat Pcx5Format() {
    return {.Title = Translate("Formats.Pcx5", "PCX5 Files"),
            .Extensions = {".GRM", ".WPT", ".RTE", ".TRK"},
            .Holds = AllDataKinds,
            .Read = ReadWanted,
            .Recognises = IsPcx5};
}
