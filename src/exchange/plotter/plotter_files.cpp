/*
 * Converts between the program's exchange records and three binary plotter formats: markers,
 * routes and tracks. The three format functions at the end bundle a reader, a writer and a test of
 * a file's first bytes for each kind. On export, questions about the file name and the selection
 * come first, then the whole file is built in memory and saved. On import, a bad header refuses
 * the file, while bad records are gathered as problems and the rest is kept. The fixed record
 * sizes tie each writer to its reader, so a field changed in one must be changed in the other.
 */
#include "exchange/plotter/plotter_files.h"

#include <QRegularExpression>

#include "core/translate.h"
#include "core/ui/message_box.h"
#include "geodesy/projections/trennik_mercator.h"
#include "libraries/routes/route.h"
#include "libraries/tracks/track.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/stored_text.h"

namespace {

// The values are stored in files as byte 2, where HeaderOf and HasKind look for them, so they must
// not be renumbered.
enum class FileKind : std::uint8_t { Route = 1, Markers = 2, Track = 5 };

// Stands for an unknown depth, and is also the ceiling: DepthValue turns a larger depth into it.
constexpr std::int32_t NoDepth = 65535;
// Shared by marker and route files: 28 bytes of fixed fields and counts, then the eight-byte name.
constexpr std::size_t MarkerHeaderSize = 36;
constexpr std::size_t MarkerSize = 48;
constexpr std::size_t TrackHeaderSize = 24;
constexpr std::size_t SegmentHeaderSize = 60;
constexpr std::size_t TrackPointSize = 28;
// Marks a track point without a time in the field that otherwise holds Unix seconds.
constexpr std::int32_t NoTime = -1;
// The point count is stored in 16 bits, so a longer track could not state its own length.
constexpr std::size_t MostTrackPoints = 65535;
/// "NNN" and a zero: no date or time.
constexpr std::int32_t None = 0x004E4E4E;
/// 1900-01-01.
constexpr TDateTime FirstDate = 1;

// Cuts to eight characters before the conversion and fits the bytes to eight after it, padding
// with zeros: "REEF" becomes four letters and four zeros. A full eight-character name has no
// closing zero, which ReadName8 allows for.
QByteArray Name8(const QString& name) {
    QByteArray bytes = ToAnsi(QStringView(name).left(PlotterNameLength));
    bytes.resize(PlotterNameLength, '\0');
    return bytes;
}

// Takes all eight bytes whatever the name's length, so that the reader stands at the next field,
// then keeps what precedes the first zero.
QString ReadName8(ByteReader& in) {
    const QByteArray bytes = in.Bytes(PlotterNameLength);
    return FromAnsi(bytes.left(bytes.indexOf('\0') < 0 ? PlotterNameLength : bytes.indexOf('\0')));
}

/// The place of the values that a file stores, which are round(metres) - 1: they are read less one.
std::optional<TLatLong> PlaceOfStored(std::int64_t storedX, std::int64_t storedY) {
    constexpr std::int64_t Least = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t Most = std::numeric_limits<std::int32_t>::max();
    // Worked out in 64 bits because the smallest 32-bit value less one would overflow. Here it
    // becomes -2147483649 and fails the range test below.
    const std::int64_t x = storedX - 1;
    const std::int64_t y = storedY - 1;
    TLatLong location;
    if (x < Least || y < Least || x > Most || y > Most ||
        !Trennik::TrennikMercatorToLatLon(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), location.Latitude,
                                          location.Longitude)) {
        return std::nullopt;
    }
    return location;
}

// Both coordinates are checked before either is written. A refusal ends the whole export, since
// the point count already in the header would no longer match if one point were left out.
void WritePosition(ByteWriter& out, const TLatLong& location) {
    double x = 0;
    double y = 0;
    const bool converted = Trennik::LatLonToTrennikMercator(x, y, location.Latitude, location.Longitude);
    const std::int64_t storedX = converted ? Round64(x) - 1 : 0;
    const std::int64_t storedY = converted ? Round64(y) - 1 : 0;
    // A place that the reader could not take back is refused here.
    if (!converted || !PlaceOfStored(storedX, storedY)) {
        throw EPlotter(Translate("Plotter.OutOfRange", "A position lies outside the range of the plotter's charts."));
    }
    out.I32(static_cast<std::int32_t>(storedX)).I32(static_cast<std::int32_t>(storedY));
}

// Gives nothing for a place that cannot be converted, and the callers then drop that record
// without reporting a problem. Both values are read into variables first because C++ does not fix
// the order in which arguments are evaluated.
std::optional<TLatLong> ReadPosition(ByteReader& in) {
    const std::int32_t x = in.I32();
    const std::int32_t y = in.I32();
    return PlaceOfStored(x, y);
}

// Packs the year within its century into the low byte, then month and day: 15 March 2024 is 24, 3
// and 15, or 0x000F0318. None cannot be mistaken for a date, as its bytes would mean day 78 of
// month 78.
std::int32_t PackedDate(TDateTime time) {
    if (time <= FirstDate) return None;
    const QDate date = ToQDateTime(time).date();
    return (date.year() % 100) | date.month() << 8 | date.day() << 16;
}

// Seconds lie in the low byte, then minutes and hours; fractions of a second are dropped. The
// limit is 0 and not FirstDate, so a value such as 0.5, a time of day without a date, still stores
// its time while PackedDate gives None.
std::int32_t PackedTime(TDateTime time) {
    if (time <= 0) return None;
    const QTime clock = ToQDateTime(time).time();
    return clock.second() | clock.minute() << 8 | clock.hour() << 16;
}

/// Throws EBadData for a date or time that does not exist.
TDateTime Unpacked(std::int32_t date, std::int32_t time) {
    // Date and time are added independently, so either may be absent. With both absent the result
    // is 0, which PackedDate and PackedTime turn back into None.
    TDateTime value = 0;
    if (date != None) {
        const QDate day(2000 + (date & 0xFF), (date >> 8) & 0xFF, (date >> 16) & 0xFF);
        if (!day.isValid()) throw EBadData("Invalid date");
        value += ToDateTime(day);
    }
    if (time != None) {
        const QTime clock(time >> 16 & 0xFF, time >> 8 & 0xFF, time & 0xFF);
        if (!clock.isValid()) throw EBadData("Invalid time");
        // A time is a fraction of a day: 12:00 is 43,200,000 milliseconds, 43,200 seconds, and so
        // 0.5.
        value += clock.msecsSinceStartOfDay() / 1000.0 / SecondsPerDay;
    }
    return value;
}

/// A record that could not be read: the file's own words for it, its index and why.
void Report(QStringList* problems, const char* record, std::int32_t index, const EBadData& error) {
    // The index counts from zero. A caller that passes no list gets the readable records without
    // hearing of the others.
    if (problems) *problems << QString(record) + QString::number(index) + ": " + error.Message();
}

/// The problems of a file that was read all the same, in one box for the user of a library window.
void Show(const QStringList& problems, const TReadRequest& request) {
    if (!problems.isEmpty() && request.Owner) ShowErrorBox(problems.join('\n'));
}

// Puts the record count at byte 8 and the name at byte 28, where ReadMarkers and ReadRoute look
// for them. The name must already be exactly eight bytes, or every record after it would be
// shifted.
void WriteHeader(ByteWriter& out, FileKind kind, std::int32_t count, const QByteArray& name) {
    out.U16(9).U8(static_cast<std::uint8_t>(kind)).U8(1).U16(12).U16(10).I32(count).U16(0);
    out.U8(kind == FileKind::Route ? 1 : 0).U8(0).U16(0).U16(0).U32(0).U32(0).Bytes(name);
}

// These twelve bytes bring a marker or route point from 36 to the 48 of MarkerSize.
void WritePointTail(ByteWriter& out) {
    out.U16(65535).U16(0).U16(65535).U16(65535).U16(65535).U16(65535);
}

// Tests just the kind byte, which is less than HasKind asks for. The reader it returns still
// stands at byte 0, so the callers' first skips count from the start of the file.
ByteReader HeaderOf(const QByteArray& bytes, FileKind kind, const char* complaint) {
    ByteReader in(bytes);
    if (bytes.size() < 4 || static_cast<std::uint8_t>(bytes[2]) != static_cast<std::uint8_t>(kind)) {
        throw EPlotter(complaint);
    }
    return in;
}

// Without an owner there is nobody to ask, and the answer counts as yes.
bool Confirmed(QWidget* owner, const QString& question) {
    return !owner || Confirm(question);
}

std::vector<TPlotterMarker> CappedMarkers(const TWriteRequest& request) {
    // A marker chosen from a list is numbered by its place there.
    const TDataSelection selection = request.Remaining();
    const std::vector<int>& places = selection.ListPositions;
    std::vector<TPlotterMarker> markers;
    for (TCvnExchangeWaypoint& waypoint : selection.Records().Waypoints) {
        const std::size_t count = markers.size();
        // `count` is taken before the push, so it is the index of the marker being added. Where
        // the list of places is shorter, that index stands in: places 4 and 7 with three waypoints
        // give 4, 7 and 2.
        markers.push_back(
            {std::move(waypoint), count < places.size() ? places[count] : static_cast<std::int32_t>(count)});
    }
    if (std::ssize(markers) > MostPlotterMarkers) {
        const QString question =
            Translate("G10350", "Only the first %1 Waypoints will be exported.").arg(MostPlotterMarkers) + "\n" +
            Translate("G10360", "Do you want to continue?");
        // The waypoints have already been taken into `markers`, so the answer affects just how
        // many are written. A refusal ends the export before a file is touched.
        if (!Confirmed(request.Owner, question)) throw ECancelled();
        markers.resize(MostPlotterMarkers);
    }
    return markers;
}

void CheckName(const TWriteRequest& request) {
    if (!TBrontalExchange::CheckPlotterFileName(request.Path, request.Owner)) throw ECancelled();
}

/// The first line of `list` once the questions are over, the name's and then `ofSeveral` when more than one is
/// selected; the export ends as cancelled when that line left the library while they were asked.
template <class Line>
Line& FirstLine(const TWriteRequest& request, std::vector<Line*> TDataSelection::*list, const QString& noneSelected,
                const std::function<void()>& ofSeveral = {}) {
    CheckName(request);
    if ((request.Selection.*list).empty()) throw EPlotter(noneSelected);
    if (ofSeveral && (request.Selection.*list).size() > 1) ofSeveral();
    // Taken after the questions and not before, because the library may have changed while they
    // were open. The list holds pointers, so the returned reference is to the line itself and
    // outlives this local selection.
    const TDataSelection left = request.Remaining();
    if ((left.*list).empty()) throw ECancelled();
    return *(left.*list).front();
}

// The size test comes first and stops the evaluation, so fewer than four bytes give false and are
// never read. `head` is the leading number the writers use: 9 for markers and routes, 6 for
// tracks.
bool HasKind(const QByteArray& start, FileKind kind, std::uint16_t head) {
    ByteReader in(start.left(4));
    return start.size() >= 4 && in.U16() == head && in.U8() == static_cast<std::uint8_t>(kind) && in.U8() == 1;
}

}  // namespace

QString TBrontalExchange::PlotterNameComplaints(const QString& path) {
    // Drops the last four characters as the extension: "AREA_1.MRK" leaves "AREA_1". The minimum
    // is needed because chopped() must not be asked to remove more characters than there are.
    const QString name = FileNameOf(path).chopped(std::min<qsizetype>(4, FileNameOf(path).size()));
    QStringList complaints;
    if (name.size() > PlotterNameLength) {
        complaints << Translate("G10300", "The Brontal plotter does not support file names of more than %1 characters.")
                          .arg(PlotterNameLength);
    }
    static const QRegularExpression Allowed("^[A-Za-z0-9_]*$");
    if (!Allowed.match(name).hasMatch()) {
        complaints << Translate(
            "G10320", "The Brontal plotter supports only the letters A to Z, the digits and '_' in file names.");
    }
    // Both complaints can apply at once: "My long route.RUT" leaves 13 characters, with spaces
    // among them. An empty result means that the name is acceptable.
    return complaints.join('\n');
}

bool TBrontalExchange::CheckPlotterFileName(const QString& path, QWidget* owner) {
    const QString complaints = PlotterNameComplaints(path);
    if (complaints.isEmpty()) return true;
    return Confirmed(owner, complaints + '\n' +
                                Translate("G10330",
                                          "However, you can rename the file at any time before using it in "
                                          "the plotter.\r\nWould you like to continue?"));
}

std::int32_t TBrontalExchange::DepthValue(double altitude) {
    // Written as a negation so that NaN, which fails every comparison, is caught together with
    // heights above zero.
    if (!(altitude <= 0) || altitude <= UnknownAltitude / 2) return NoDepth;
    // Depth is stored as a positive number of tenths: -12.34 gives 123.4, rounded to 123, which
    // AltitudeOfDepth reads as -12.3. The greatest depth that can be stored is 6553.4, as 65534.
    const double tenths = std::round(-altitude * 10);
    return tenths >= NoDepth ? NoDepth : static_cast<std::int32_t>(tenths);
}

double TBrontalExchange::AltitudeOfDepth(std::int32_t value) {
    // A negative value comes from a field whose top bit is set, and is treated as unknown too.
    return value >= NoDepth || value < 0 ? UnknownAltitude : -value / 10.0;
}

QByteArray TBrontalExchange::MarkersFile(const std::vector<TPlotterMarker>& markers) {
    // CappedMarkers shortens the list before this on an export; the test here holds for callers
    // that pass a list of their own.
    if (std::ssize(markers) > MostPlotterMarkers) {
        throw EPlotter(Translate("G10350", "Only the first %1 Waypoints will be exported.").arg(MostPlotterMarkers));
    }
    ByteWriter out;
    // The length of 8 takes in the literal's closing zero, which fills the name field after seven
    // letters.
    WriteHeader(out, FileKind::Markers, static_cast<std::int32_t>(markers.size()), QByteArray("MARKERS", 8));
    for (const TPlotterMarker& marker : markers) {
        const TCvnExchangeWaypoint& waypoint = marker.Waypoint;
        WritePosition(out, waypoint.Location);
        out.I32(marker.Index).U8(0).U8(13).U8(0).U8(0);
        out.I32(PackedDate(waypoint.Time)).I32(PackedTime(waypoint.Time)).Bytes(Name8(waypoint.Name));
        out.I32(DepthValue(waypoint.Altitude));
        WritePointTail(out);
    }
    // From here to the end come 84 fixed bytes after the records. ReadMarkers stops after the
    // counted records and does not look at them.
    out.U16(20).U8(13).U8(0).Fill(9, ' ').U8(0).U16(0).U16(1).U16(0).U8(13).U8(0).U8(13).U8(0).U16(7).U16(7);
    for (int index = 0; index < 9; ++index) out.U32(32767);
    out.U16(0).U16(0);
    for (int index = 0; index < 4; ++index) out.I32(None);
    return out.Data();
}

QByteArray TBrontalExchange::RouteFile(const TCvnExchangeRoute& route) {
    ByteWriter out;
    WriteHeader(out, FileKind::Route, static_cast<std::int32_t>(route.Points.size()), Name8(route.Name));
    for (std::int32_t index = 0; const TCvnExchangeRoutePoint& point : route.Points) {
        WritePosition(out, point.Location);
        // The two None values lie where a marker has its date and time, which keeps the name at
        // byte 24 of the record, where ReadRoute expects it.
        out.I32(index++).U32(0).I32(None).I32(None).Bytes(Name8(point.Name)).I32(NoDepth);
        WritePointTail(out);
    }
    return out.Data();
}

QByteArray TBrontalExchange::TrackFile(const TCvnExchangeTrack& track) {
    // The segment header below repeats the first point's position, so there must be a first point.
    if (track.Points.empty()) {
        throw EPlotter(Translate("Plotter.EmptyTrack", "The track has no points, so no plotter file was written."));
    }
    if (track.Points.size() > MostTrackPoints) {
        throw EPlotter(Translate("Plotter.LongTrack", "A plotter track holds at most %1 points; this one has %2.")
                           .arg(MostTrackPoints)
                           .arg(track.Points.size()));
    }
    const auto count = static_cast<std::uint16_t>(track.Points.size());
    ByteWriter out;
    // The 1 at the end is the number of segments: the whole track goes into a single one.
    // ReadTrack reads it at byte 12.
    out.U16(6).U8(static_cast<std::uint8_t>(FileKind::Track)).U8(1).U16(7).U16(10).U16(15).U16(count).U16(1);
    out.U8(0).U8(0).Bytes(Name8(track.Name));
    WritePosition(out, track.Points.front().Location);
    // The count appears again here, at byte 8 of the segment header, and this is the copy
    // ReadTrack goes by. The fields up to the label complete the 60 bytes of SegmentHeaderSize.
    out.U16(count).U16(0).Fill(24).I32(-1).I32(-1).U8(0).U8(13).U16(0).I32(-1).Bytes("SEGMENT ");
    for (const TCvnExchangeTrackPoint& point : track.Points) {
        WritePosition(out, point.Location);
        // UTC as it is: the plotters count in UTC seconds.
        out.I32(point.HasTime() ? static_cast<std::int32_t>(Round64(ToUnixSeconds(point.Time))) : NoTime);
        out.I32(DepthValue(point.Altitude)).Fill(12);
    }
    out.U16(9).U8(12).U8(0).Fill(10, ' ').U16(0).Fill(4);
    for (int index = 0; index < 8; ++index) out.U16(255);
    out.U16(0).U16(0);
    return out.Data();
}

std::vector<TCvnExchangeWaypoint> TBrontalExchange::ReadMarkers(const QByteArray& bytes, QStringList* problems) {
    ByteReader in = HeaderOf(bytes, FileKind::Markers, "Error! The file is corrupted or not Brontal markers file.");
    std::int32_t count = 0;
    try {
        in.Skip(8);
        count = in.I32();
        in.Seek(MarkerHeaderSize);
    } catch (const EBadData& error) {
        throw EPlotter("Error on read MarkerPage header: " + error.Message());
    }
    std::vector<TCvnExchangeWaypoint> markers;
    // The count comes from the file and is not trusted for size: nothing is reserved for it, a
    // negative one reads no records, and one too large ends at the first record that is missing.
    for (std::int32_t index = 0; index < count; ++index) {
        try {
            // The whole record is taken out of `in` before its fields are read. An invalid date
            // therefore costs this one marker, and the next begins at the right byte.
            ByteReader record = in.Slice(MarkerSize);
            const auto location = ReadPosition(record);
            record.Skip(8);
            const std::int32_t date = record.I32();
            const std::int32_t time = record.I32();
            const QString name = ReadName8(record);
            const double altitude = AltitudeOfDepth(record.I32());
            const TDateTime when = Unpacked(date, time);
            if (location) markers.push_back({.Name = name, .Location = *location, .Altitude = altitude, .Time = when});
        } catch (const EBadData& error) {
            Report(problems, "Error on read Marker ", index, error);
            // Cut short: every later record is missing too.
            if (in.Remaining() < MarkerSize) break;
        }
    }
    return markers;
}

TCvnExchangeRoute TBrontalExchange::ReadRoute(const QByteArray& bytes, QStringList* problems) {
    ByteReader in = HeaderOf(bytes, FileKind::Route, "Error! The file is corrupted or not Brontal route file.");
    TCvnExchangeRoute route;
    std::int32_t count = 0;
    try {
        in.Skip(8);
        count = in.I32();
        // 36 less 8 is byte 28, where the name begins; reading it leaves the reader at the first
        // point.
        in.Seek(MarkerHeaderSize - PlotterNameLength);
        route.Name = ReadName8(in);
    } catch (const EBadData& error) {
        throw EPlotter("Error on read Route header: " + error.Message());
    }
    for (std::int32_t index = 0; index < count; ++index) {
        try {
            ByteReader record = in.Slice(MarkerSize);
            const auto location = ReadPosition(record);
            // Passes over the index, an unused field, the date and the time. The depth is left
            // unread as well, so route points come back with a name and a place.
            record.Skip(16);
            const QString name = ReadName8(record);
            if (location) route.Points.push_back({.Name = name, .Location = *location});
        } catch (const EBadData& error) {
            Report(problems, "Error on read Route Point ", index, error);
            if (in.Remaining() < MarkerSize) break;
        }
    }
    return route;
}

TCvnExchangeTrack TBrontalExchange::ReadTrack(const QByteArray& bytes, QStringList* problems) {
    ByteReader in = HeaderOf(bytes, FileKind::Track, "Error! The file is corrupted or not Brontal track file.");
    TCvnExchangeTrack track;
    std::uint16_t segments = 0;
    try {
        in.Skip(12);
        segments = in.U16();
        in.Skip(2);
        track.Name = ReadName8(in);
    } catch (const EBadData& error) {
        throw EPlotter("Error on read Track header: " + error.Message());
    }
    // Cut short, every later record is missing too: the first one missing is told, and the reading ends there.
    std::int32_t record = 0;
    for (std::uint16_t segment = 0; segment < segments; ++segment) {
        std::uint16_t count = 0;
        try {
            ByteReader header = in.Slice(SegmentHeaderSize);
            header.Skip(8);
            count = header.U16();
        } catch (const EBadData& error) {
            Report(problems, "Error on read Track Segment ", segment, error);
            return track;
        }
        for (std::uint16_t index = 0; index < count; ++index, ++record) {
            try {
                ByteReader point = in.Slice(TrackPointSize);
                const auto location = ReadPosition(point);
                const std::int32_t seconds = point.I32();
                const double altitude = AltitudeOfDepth(point.I32());
                if (!location) continue;
                TCvnExchangeTrackPoint& added =
                    track.Points.emplace_back(TrackPointAt(*location, track.Points.empty()));
                added.Altitude = static_cast<float>(altitude);
                added.Time = seconds == NoTime ? 0 : FromUnixSeconds(seconds);
            } catch (const EBadData& error) {
                Report(problems, "Error on read Track Point ", record, error);
                return track;
            }
        }
    }
    return track;
}

TDataFormat PlotterMarkersFormat() {
    return {Translate("Formats.PlotterMarkers", "Brontal Plotter Markers"),
            {".MRK"},
            DataKind::Waypoints,
            [](const TReadRequest& request) {
                QStringList problems;
                // A marker read again is not there twice.
                TExchangeData data{.Waypoints = TBrontalExchange::ReadMarkers(ReadWholeFile(request.Path), &problems),
                                   .OnClash = NameClash::AskUnlessSame};
                Show(problems, request);
                return data;
            },
            [](const TWriteRequest& request) {
                CheckName(request);
                // The file is built completely before SaveFile is called, so a cancelled question
                // or a refused position ends the export with nothing saved.
                SaveFile(request.Path, TBrontalExchange::MarkersFile(CappedMarkers(request)));
            },
            [](const QByteArray& start) { return HasKind(start, FileKind::Markers, 9); }};
}

TDataFormat PlotterRouteFormat() {
    // The plotters name route files .RUT; files named .RTE are still told from the program's own by their first bytes.
    return {Translate("Formats.PlotterRoute", "Brontal Plotter Route"),
            {".RUT", ".RTE"},
            DataKind::Routes,
            [](const TReadRequest& request) {
                QStringList problems;
                TExchangeData data{.Routes = {TBrontalExchange::ReadRoute(ReadWholeFile(request.Path), &problems)},
                                   .AskAboutSameLines = true};
                Show(problems, request);
                return data;
            },
            [](const TWriteRequest& request) {
                // No question is passed for several routes, so the first one is written without
                // asking.
                const TCvnRoute& route =
                    FirstLine(request, &TDataSelection::Routes, Translate("Plotter.NoRoute", "No route is selected."));
                SaveFile(request.Path, TBrontalExchange::RouteFile(ToExchangeRecord(route)));
            },
            [](const QByteArray& start) { return HasKind(start, FileKind::Route, 9); },
            true};
}

TDataFormat PlotterTrackFormat() {
    return {Translate("Formats.PlotterTrack", "Brontal Plotter Track"),
            {".TRK"},
            DataKind::Tracks,
            [](const TReadRequest& request) {
                QStringList problems;
                TExchangeData data{.Tracks = {TBrontalExchange::ReadTrack(ReadWholeFile(request.Path), &problems)},
                                   .AskAboutSameLines = true};
                // A track without a usable point is not handed on, but its problems are still
                // shown below.
                if (data.Tracks.front().Points.empty()) data.Tracks.clear();
                Show(problems, request);
                return data;
            },
            [](const TWriteRequest& request) {
                // A plotter track file holds one track: the first of several, when the user agrees.
                const TCvn3Track& track = FirstLine(
                    request, &TDataSelection::Tracks, Translate("Plotter.NoTrack", "No track is selected."), [] {
                        if (!Confirm(Translate("G05166",
                                               "Only the first listed or first selected track will be saved.\r\nThe "
                                               "Brontal plotter allows only one Track to be saved in a file.\r\nWould "
                                               "you like to continue?")))
                            throw ECancelled();
                    });
                SaveFile(request.Path, TBrontalExchange::TrackFile(ToExchangeRecord(track)));
            },
            [](const QByteArray& start) { return HasKind(start, FileKind::Track, 6); }};
}
