/*
 * Converts between the bytes of a USR file and the program's exchange records, in both directions.
 * Reading goes from bytes to `TLowranceData`, which stays close to the file, and from there
 * through `ToUsrContents` to records in UTC and metres. Writing goes from those records straight
 * to bytes in `WriteUsrFile`. A record's `FileIndex` leads back to what its file stored in
 * `TUsrStored`, so the lists there must keep the order of the file. `ReadUsr` and `WriteUsr` do
 * plain import and export without that memory, and `UsrFormat` hands them out together with the
 * exchange window.
 */
#include "exchange/usr/usr_file.h"

#include <QHash>

#include <limits>
#include <set>
#include <tuple>

#include "core/geo/great_circle.h"
#include "core/time/local_time.h"
#include "core/translate.h"
#include "exchange/ui/lowrance_window.h"
#include "libraries/tracks/track.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/stored_text.h"

namespace {

constexpr double EarthRadius = 6356752.3142;
// One degree of a circle of `EarthRadius`, 6356752.3142 * pi / 180. The two constants must change
// together, or longitudes no longer survive a round trip.
constexpr double MetresPerDegree = 110946.25761655909503;
/// 2000-01-01 00:00.
constexpr TDateTime TimeBase = 36526;
/// What other writers store for "no altitude" and "no depth", in feet.
constexpr std::int32_t NoAltitudeFeet = -32808;
constexpr float NoDepthFeetOfOthers = -99999.0f;
// Lists, route points, track points and waypoint numbers are all stored in 16 bits.
constexpr std::size_t MaxCount = std::numeric_limits<std::uint16_t>::max();
// The writer's own block length: 450 points go out as blocks of 200, 200 and 50. The reader takes
// blocks of other sizes too.
constexpr int TrackBlockSize = 200;
/// A record without its texts: three int32, uint32, int32, two bytes.
constexpr std::size_t SmallestWaypoint = 12 + 8 + 10;
/// Route points nearer than this are the waypoint of the same name.
constexpr double SamePlace = 0.1;

// Applied to names as they are read, not to comments and not on writing. "Bay 1/2" becomes "Bay
// 12", so two names that differ in the file can be equal afterwards.
QString StripReservedNameChars(QString name) {
    static const QString Reserved = R"(*/:;?\)";
    name.removeIf([](QChar c) { return Reserved.contains(c); });
    return name;
}

// Serves the waypoint list and the points of routes alike. The number that precedes a listed
// waypoint is not part of the record, so the caller reads it first. The reads follow the file's
// field order and must match `WriteUsrWaypoint`.
TLowranceWP_V3 ReadWaypointRecord(ByteReader& in, std::int32_t version) {
    TLowranceWP_V3 point;
    const std::int32_t y = in.I32();
    const std::int32_t x = in.I32();
    point.Latitude = LowranceYToLatitude(y);
    point.Longitude = LowranceXToLongitude(x);
    point.Altitude = in.I32();
    point.Name = StripReservedNameChars(in.Text32());
    point.Comment = in.Text32();
    const std::uint32_t seconds = in.U32();
    // Zero seconds means no time and stays 0 instead of becoming the base date. 86400 seconds give
    // 36527, one day after the base.
    point.Time = seconds == 0 ? 0 : TimeBase + seconds / SecondsPerDay;
    point.Symbol = in.I32();
    point.Flag = in.U8();
    in.Skip(1);
    // Before version 3 the four bytes are not there; reading them would shift every field that
    // follows.
    point.Depth = version >= 3 ? in.F32() : NoDepthFeet;
    return point;
}

// Checks before narrowing: 65535 passes, while 65536 would wrap to 0 and leave a file whose count
// denies its records.
std::uint16_t CheckedCount(std::size_t count, const char* what) {
    if (count > MaxCount) {
        throw EUsr(Translate("Usr.TooMany", "A Lowrance file holds at most 65535 %1.").arg(what));
    }
    return static_cast<std::uint16_t>(count);
}

bool NearlySame(const TLatLong& a, const TLatLong& b) {
    return GreatCircleDistanceBearing(a, b).Distance < SamePlace;
}

// The marker and everything below it count as unknown; 100 ft become 30.48 m.
double FeetToMetres(std::int32_t feet) {
    return feet <= NoAltitudeFeet ? UnknownAltitude : feet * MetresPerFootUsr;
}

double DepthToMetres(float feet) {
    // NaN needs the explicit test, since it would pass both comparisons. The margin of 1 makes
    // -99998 and everything below it "no depth". A result of 0 therefore stands for none as well
    // as for a stored 0; 20 ft become 6.096 m.
    if (!std::isfinite(feet) || feet == NoDepthFeet || feet <= NoDepthFeetOfOthers + 1) return 0;
    return feet * MetresPerFootUsr;
}

// Time 0 bypasses the zone conversion, which would turn "none" into a date. The icon number is
// padded to five digits: symbol 10012 gives "Lowrance\00013.bmp". `FileIndex` is left to the
// caller.
TCvnExchangeWaypoint ToExchange(const TLowranceWP_V3& point) {
    return {.Name = point.Name,
            .Comment = point.Comment,
            .Location = {point.Latitude, point.Longitude},
            .Altitude = FeetToMetres(point.Altitude),
            .Depth = DepthToMetres(point.Depth),
            .Time = point.Time == 0 ? 0 : LocalTimeToUtc(point.Time),
            .IconIndex = point.Symbol,
            .IconFile = QString("Lowrance\\%1.bmp").arg(point.Symbol - (FirstUsrSymbol - 1), 5, 10, QChar('0'))};
}

// The reverse of the time in `ReadWaypointRecord`. Rounding to the nearest second absorbs the
// error of day fractions: local 36527.5 is 1.5 days after the base and gives 129600.
std::uint32_t FileSeconds(TDateTime utc) {
    if (utc == 0) return 0;
    const TDateTime local = UtcToLocalTime(utc);
    // A time at or before the base has no unsigned value, so it is stored as 0, which reads back
    // as no time. The negated comparison catches NaN too.
    if (!(local > TimeBase)) return 0;
    return static_cast<std::uint32_t>(
        std::min<double>(std::llround((local - TimeBase) * SecondsPerDay), std::numeric_limits<std::uint32_t>::max()));
}

// Chooses a symbol for a waypoint without a stored one. An index from 10000 up is a symbol
// already; a smaller one counts only with an icon from the Lowrance folder, where 5 gives 10004.
// Other icons fall back to 10000.
std::int32_t Symbol(const TCvnExchangeWaypoint& waypoint) {
    if (waypoint.IconIndex >= FirstUsrSymbol) return waypoint.IconIndex;
    if (waypoint.IconFile.left(9).compare("Lowrance\\", Qt::CaseInsensitive) == 0 && waypoint.IconIndex >= 0) {
        return waypoint.IconIndex + FirstUsrSymbol - 1;
    }
    return FirstUsrSymbol;
}

/// What the file stored of the record at `fileIndex`; none for a record from elsewhere.
template <class Kept>
const Kept* StoredOf(const std::vector<Kept>& stored, int fileIndex) {
    // The pointer leads into `stored`, so it holds only while that list is unchanged. An empty
    // list gives null for any index.
    return fileIndex >= 0 && fileIndex < std::ssize(stored) ? &stored[fileIndex] : nullptr;
}

// Writes the fields in the order in which `ReadWaypointRecord` takes them. The stored symbol wins
// over the record's icon, so a change of icon on a record from the file does not reach it.
void WriteUsrWaypoint(ByteWriter& out, const TCvnExchangeWaypoint& waypoint, std::int32_t version,
                      const TUsrStored& stored) {
    const TUsrStoredWaypoint* kept = StoredOf(stored.Waypoints, waypoint.FileIndex);
    // Half the marker is the limit, so a value merely close to `UnknownAltitude` counts as unknown
    // too.
    const bool known = waypoint.Altitude > UnknownAltitude / 2;
    out.I32(LatitudeToLowranceY(waypoint.Location.Latitude))
        .I32(LongitudeToLowranceX(waypoint.Location.Longitude))
        .I32(known ? Round(waypoint.Altitude * FeetPerMetre) : NoAltitudeFeet)
        .Text32(waypoint.Name)
        .Text32(waypoint.Comment)
        .U32(FileSeconds(waypoint.Time))
        .I32(kept ? kept->Symbol : Symbol(waypoint))
        .U8(kept ? kept->Flag : 0)
        .U8(0);
    // `version` must be the one in the file's header, because the reader decides by it whether
    // these four bytes follow. In version 3 a waypoint without depth still needs them, as 0.
    if (version >= 3) out.F32(HasUsrDepth(waypoint) ? static_cast<float>(waypoint.Depth * FeetPerMetre) : 0.0f);
}

/// The waypoints of a list by their names, for route points to find theirs.
class TWaypointIndex {
public:
    // Keeps a reference to the list, which must outlive the index. A waypoint appended later is
    // found only after `Add`.
    explicit TWaypointIndex(const std::vector<TCvnExchangeWaypoint>& waypoints) : waypoints_(waypoints) {
        for (std::size_t index = 0; index < waypoints.size(); ++index) Add(index);
    }

    // Case folding makes "Buoy" and "BUOY" one name. Positions are kept in list order, which is
    // what makes `Find` return the first match.
    void Add(std::size_t index) { byName_[waypoints_[index].Name.toCaseFolded()].push_back(index); }

    /// The first of that name; with a place, the first of that name there.
    const TCvnExchangeWaypoint* Find(const QString& name, const TLatLong& location) const {
        const auto found = byName_.constFind(name.toCaseFolded());
        if (found == byName_.cend()) return nullptr;
        for (const std::size_t index : *found) {
            const TCvnExchangeWaypoint& waypoint = waypoints_[index];
            // An invalid location matches any place, so a point known only by name takes the first
            // waypoint of that name.
            if (location == InvalidLatLong || NearlySame(waypoint.Location, location)) return &waypoint;
        }
        return nullptr;
    }

private:
    const std::vector<TCvnExchangeWaypoint>& waypoints_;
    // Holds positions, not pointers, because appending to the list may move its elements.
    QHash<QString, std::vector<std::size_t>> byName_;
};

/// The waypoint of the same name at the point's place; else the point itself, so that no point moves.
TCvnExchangeWaypoint RoutePointRecord(const TWaypointIndex& index, const TCvnExchangeRoutePoint& point) {
    // The copy brings the waypoint's `FileIndex` along, so the point is written with that
    // waypoint's stored symbol and flag.
    if (const TCvnExchangeWaypoint* waypoint = index.Find(point.Name, point.Location)) return *waypoint;
    // Details that came with the point are kept, but its name and place in the route take
    // precedence over those of the attached waypoint.
    TCvnExchangeWaypoint own = point.Waypoint.value_or(TCvnExchangeWaypoint{});
    own.Name = point.Name;
    own.Location = point.Location;
    return own;
}

// Points go out as full waypoint records without a number in front, unlike those of the waypoint
// list. The count comes before the flag, as the reader expects.
void WriteUsrRoute(ByteWriter& out, const TWaypointIndex& index, const TCvnExchangeRoute& route, std::int32_t version,
                   const TUsrStored& stored) {
    const std::uint8_t* flag = StoredOf(stored.RouteFlags, route.FileIndex);
    out.Text32(route.Name).U16(CheckedCount(route.Points.size(), "route points")).U8(flag ? *flag : 0);
    for (const TCvnExchangeRoutePoint& point : route.Points) {
        WriteUsrWaypoint(out, RoutePointRecord(index, point), version, stored);
    }
}

// A track from elsewhere gets flag 255 and its point count twice. For one from the file the second
// count is written back as stored, even if the number of points has changed.
void WriteUsrTrack(ByteWriter& out, const TCvnExchangeTrack& track, const TUsrStored& stored) {
    const std::uint16_t count = CheckedCount(track.Points.size(), "track points");
    const TUsrStoredTrack* kept = StoredOf(stored.Tracks, track.FileIndex);
    out.Text32(track.Name).U8(kept ? kept->Flag : 255).U16(count).U16(kept ? kept->SecondCount : count);
    // Each block begins with its own length, and the last may be shorter. An empty track has a
    // header and no block.
    for (std::size_t start = 0; start < track.Points.size(); start += TrackBlockSize) {
        const std::size_t end = std::min(track.Points.size(), start + TrackBlockSize);
        out.U16(static_cast<std::uint16_t>(end - start));
        for (std::size_t index = start; index < end; ++index) {
            const TCvnExchangeTrackPoint& point = track.Points[index];
            // The byte after the position is 0 where a line starts and 255 where it goes on. The
            // first point gets 0 even if it is not marked as a segment start.
            out.I32(LatitudeToLowranceY(point.Location.Latitude))
                .I32(LongitudeToLowranceX(point.Location.Longitude))
                .U8(index == 0 || point.StartsSegment() ? 0 : 255);
        }
    }
}

/// The number of each waypoint: the one its file gave it, else the lowest that no other waypoint holds. There are
/// fewer waypoints than numbers.
std::vector<std::uint16_t> WaypointNumbers(const std::vector<TCvnExchangeWaypoint>& waypoints,
                                           const TUsrStored& stored) {
    std::vector<std::optional<std::uint16_t>> numbers;
    // One slot for each 16-bit value, 65536 in all, so at most 65535 waypoints always leave a free
    // one. `WriteUsrFile` checks the count before it calls this.
    std::vector<bool> taken(MaxCount + 1);
    // Stored numbers are claimed in a pass of their own; otherwise a new waypoint early in the
    // list could take the number of a later one.
    for (const TCvnExchangeWaypoint& waypoint : waypoints) {
        const TUsrStoredWaypoint* kept = StoredOf(stored.Waypoints, waypoint.FileIndex);
        std::optional<std::uint16_t> number = kept ? kept->Number : std::nullopt;
        // Of two waypoints with the same stored number the first keeps it. Stored numbers 0, none,
        // 0, 2 end as 0, 1, 3, 2.
        if (number && taken[*number]) number.reset();
        if (number) taken[*number] = true;
        numbers.push_back(number);
    }
    std::vector<std::uint16_t> given;
    std::size_t free = 0;
    for (const std::optional<std::uint16_t>& number : numbers) {
        if (!number) {
            while (taken[free]) ++free;
            taken[free] = true;
        }
        given.push_back(number.value_or(static_cast<std::uint16_t>(free)));
    }
    return given;
}

/// A route whose point has no waypoint of its name and place brings one.
void AddRouteWaypoints(TUsrContents& contents) {
    TWaypointIndex index(contents.Waypoints);
    for (const TCvnExchangeRoute& route : contents.Routes) {
        for (const TCvnExchangeRoutePoint& point : route.Points) {
            // A point without a position cannot become a waypoint and is passed over. Since added
            // waypoints are indexed at once, a point shared by two routes is added once.
            if (point.Location == InvalidLatLong || index.Find(point.Name, point.Location)) continue;
            contents.Waypoints.push_back(RoutePointRecord(index, point));
            // Must follow the `push_back`, as `Add` reads the name from the list.
            index.Add(contents.Waypoints.size() - 1);
        }
    }
}

// Compares positions exactly, which works because equal stored integers convert to equal doubles.
std::tuple<QString, double, double> PlaceKey(const TLowranceWP_V3& point) {
    return {point.Name.toCaseFolded(), point.Latitude, point.Longitude};
}

TExchangeData ReadUsr(const TReadRequest& request) {
    TLowranceData file;
    file.LoadFromFile(request.Path);
    TUsrContents contents = ToUsrContents(file);
    TExchangeData data{.Routes = std::move(contents.Routes), .Tracks = std::move(contents.Tracks)};
    // The library's icons are not the plotter's.
    for (TCvnExchangeWaypoint& waypoint : contents.Waypoints) {
        // Without an icon of its own, such a waypoint gets symbol 10000 if it is exported again
        // unchanged.
        waypoint.IconIndex = -1;
        waypoint.IconFile.clear();
        data.Waypoints.push_back(std::move(waypoint));
    }
    for (auto& track : data.Tracks) track.Folder = "USR Import";
    return data;
}

void WriteUsr(const TWriteRequest& request) {
    TExchangeData records = request.Selection.Records();
    // `Stored` stays empty here, so a `FileIndex` left from another file finds nothing and the
    // defaults apply.
    TUsrContents contents{std::move(records.Waypoints), std::move(records.Routes), std::move(records.Tracks), {}};
    AddRouteWaypoints(contents);
    // The bytes are complete before `SaveFile` is called, so a list that is too long throws before
    // the target is touched.
    SaveFile(request.Path, WriteUsrFile(contents));
}

}  // namespace

// Inverse Mercator on a sphere. For y = 0 the exponential is 1, its arctangent pi/4, and twice
// that less pi/2 gives the equator. The result cannot pass the poles.
double LowranceYToLatitude(double y) {
    return RadToDeg(2 * std::atan(std::exp(y / EarthRadius)) - std::numbers::pi / 2);
}

double LowranceXToLongitude(double x) {
    return x / MetresPerDegree;
}

std::int32_t LatitudeToLowranceY(double latitude) {
    return Round(std::log(std::tan((DegToRad(latitude) + std::numbers::pi / 2) / 2)) * EarthRadius);
}

// Rounds to whole metres, so a position read back may differ slightly from the one written. One
// degree gives 110946.
std::int32_t LongitudeToLowranceX(double longitude) {
    return Round(DegToRad(longitude) * EarthRadius);
}

void TLowranceData::LoadFromFile(const QString& path) {
    Clear();
    try {
        ReadFromBytes(ReadWholeFile(path));
    } catch (const EBadData&) {
        // Drops what was read before the damage, so that no half-filled contents remain.
        // `ReadFromBytes` called directly leaves its `EBadData` to the caller.
        Clear();
        throw EUsr(path + ": " + Translate("Usr.Damaged", "The Lowrance file is damaged or cut short."));
    }
}

void TLowranceData::ReadFromBytes(const QByteArray& bytes) {
    Clear();
    ByteReader in(bytes);
    Version = in.I32();
    // The second argument is the least an entry can take: 2 bytes of number and 30 of record with
    // both texts empty. The depth of version 3 is left out, so the minimum holds for every
    // version.
    const std::size_t waypoints = in.CheckCount(in.U16(), 2 + SmallestWaypoint);
    Waypoints.reserve(waypoints);
    for (std::size_t index = 0; index < waypoints; ++index) {
        const std::uint16_t number = in.U16();
        Waypoints.push_back(ReadWaypointRecord(in, Version));
        Waypoints.back().Number = number;
    }
    // Has to be taken before the routes add their points, as it separates waypoints with a stored
    // number from those without.
    ListedWaypoints = Waypoints.size();
    // Whole metres of the file give equal positions or ones far more than 1e-7 degree apart, so a route point is a
    // waypoint already exactly when its name and stored position are.
    std::set<std::tuple<QString, double, double>> places;
    for (const TLowranceWP_V3& point : Waypoints) places.insert(PlaceKey(point));
    const std::size_t routes = in.CheckCount(in.U16(), 4 + 2 + 1);
    for (std::size_t index = 0; index < routes; ++index) {
        TLowranceRoute route;
        route.Name = StripReservedNameChars(in.Text32());
        const std::size_t points = in.CheckCount(in.U16(), SmallestWaypoint);
        route.Flag = in.U8();
        route.Points.reserve(points);
        for (std::size_t point = 0; point < points; ++point) route.Points.push_back(ReadWaypointRecord(in, Version));
        for (const TLowranceWP_V3& point : route.Points) {
            // `insert` reports whether the key is new, so a point that several routes use is
            // appended once. Its number stays 0.
            if (places.insert(PlaceKey(point)).second) Waypoints.push_back(point);
        }
        Routes.push_back(std::move(route));
    }
    const std::size_t icons = in.CheckCount(in.U16(), sizeof(TLowranceIcon));
    // A braced list is evaluated from left to right, which keeps the three reads in file order.
    for (std::size_t index = 0; index < icons; ++index) Icons.push_back({in.I32(), in.I32(), in.I32()});
    const std::size_t tracks = in.CheckCount(in.U16(), 4 + 1 + 4);
    for (std::size_t index = 0; index < tracks; ++index) {
        TLowranceTrack track;
        track.Name = StripReservedNameChars(in.Text32());
        track.Flag = in.U8();
        // A point takes 9 bytes: two int32 and the flag. The flag of the track and this count come
        // before the second count, which plays no part in reading the points.
        const std::size_t count = in.CheckCount(in.U16(), 9);
        track.SecondCount = in.U16();
        track.Points.reserve(count);
        // Blocks of any size, empty ones too, make up the declared count; one that would pass it is damage. Each
        // block count takes two bytes, so empty blocks up to the end of the data end as a file cut short.
        while (track.Points.size() < count) {
            const std::size_t block = in.CheckCount(in.U16(), 9);
            if (track.Points.size() + block > count) throw EBadData("Invalid track block");
            for (std::size_t point = 0; point < block; ++point) {
                const std::int32_t y = in.I32();
                const std::int32_t x = in.I32();
                track.Points.push_back({LowranceYToLatitude(y), LowranceXToLongitude(x), in.U8() != 0});
            }
        }
        Tracks.push_back(std::move(track));
    }
}

const TLowranceWP_V3& TLowranceData::GetWaypoint(int index) const {
    if (index < 0 || index >= std::ssize(Waypoints)) throw EUsr("Invalid index");
    return Waypoints[index];
}

TUsrContents ToUsrContents(const TLowranceData& file) {
    TUsrContents contents;
    contents.Icons = file.Icons;
    for (const TLowranceWP_V3& point : file.Waypoints) {
        // Taken before both lists grow, so it is the place of the waypoint in `Waypoints` and in
        // `Stored.Waypoints` alike.
        const std::size_t index = contents.Stored.Waypoints.size();
        contents.Waypoints.push_back(ToExchange(point));
        contents.Waypoints.back().FileIndex = static_cast<int>(index);
        // With two listed waypoints and one from a route, the third gets no number here, and
        // `WaypointNumbers` finds it one on writing.
        contents.Stored.Waypoints.push_back(
            {point.Symbol, point.Flag,
             index < file.ListedWaypoints ? std::optional(static_cast<std::uint16_t>(point.Number)) : std::nullopt});
    }
    for (const TLowranceRoute& route : file.Routes) {
        TCvnExchangeRoute& record = contents.Routes.emplace_back();
        record.Name = route.Name;
        record.FileIndex = static_cast<int>(contents.Stored.RouteFlags.size());
        contents.Stored.RouteFlags.push_back(route.Flag);
        for (const TLowranceWP_V3& point : route.Points) {
            // Only name and place are carried over. The other fields come back on writing from the
            // waypoint that matches them, which `ReadFromBytes` made sure exists.
            record.Points.push_back({.Name = point.Name, .Location = {point.Latitude, point.Longitude}});
        }
    }
    for (const TLowranceTrack& track : file.Tracks) {
        TCvnExchangeTrack& record = contents.Tracks.emplace_back();
        record.Name = track.Name;
        record.FileIndex = static_cast<int>(contents.Stored.Tracks.size());
        contents.Stored.Tracks.push_back({track.Flag, track.SecondCount});
        record.Points.reserve(track.Points.size());
        for (const TLowranceTrackPoint& point : track.Points) {
            // Whatever its flag says, the first point starts the line.
            record.Points.push_back(
                TrackPointAt({point.Latitude, point.Longitude}, record.Points.empty() || !point.Continues));
        }
    }
    return contents;
}

// Converts to the file's feet and back, so a depth counts only if a reader would see one. A value
// that lands on a "none" marker or is not finite gives false.
bool HasUsrDepth(const TCvnExchangeWaypoint& waypoint) {
    return waypoint.Depth != 0 && DepthToMetres(static_cast<float>(waypoint.Depth * FeetPerMetre)) != 0;
}

QByteArray WriteUsrFile(const TUsrContents& contents) {
    // One waypoint with a depth puts the whole file in version 3, and each record then grows by
    // four bytes.
    const std::int32_t version = std::ranges::any_of(contents.Waypoints, HasUsrDepth) ? 3 : 2;
    ByteWriter out;
    out.I32(version).U16(CheckedCount(contents.Waypoints.size(), "waypoints"));
    const std::vector<std::uint16_t> numbers = WaypointNumbers(contents.Waypoints, contents.Stored);
    for (std::size_t index = 0; index < contents.Waypoints.size(); ++index) {
        out.U16(numbers[index]);
        WriteUsrWaypoint(out, contents.Waypoints[index], version, contents.Stored);
    }
    out.U16(CheckedCount(contents.Routes.size(), "routes"));
    // Built once for all routes; the waypoint list must not change while they are written.
    const TWaypointIndex index(contents.Waypoints);
    for (const TCvnExchangeRoute& route : contents.Routes) WriteUsrRoute(out, index, route, version, contents.Stored);
    out.U16(CheckedCount(contents.Icons.size(), "icons"));
    for (const TLowranceIcon& icon : contents.Icons) out.I32(icon[0]).I32(icon[1]).I32(icon[2]);
    out.U16(CheckedCount(contents.Tracks.size(), "tracks"));
    for (const TCvnExchangeTrack& track : contents.Tracks) WriteUsrTrack(out, track, contents.Stored);
    return out.Data();
}

TDataFormat UsrFormat() {
    TDataFormat format{Translate("Formats.Usr", "Lowrance (USR)"), {".USR"}, AllDataKinds, ReadUsr, WriteUsr};
    format.ImportExchange = ExchangeUsrFile;
    // The user moves into the file what it is to hold, also into one that does not exist yet.
    format.ExportExchange = ExchangeUsrFile;
    format.ExportAddsToFile = true;
    return format;
}
