/*
 * Turns delimited text into waypoints, a route or a track, as a layout of fields describes its
 * columns. ReadTextRecords hands each line that is not empty to ParseTextRecord, which walks
 * fields and columns side by side. DecodeField puts plain values straight into the record but only
 * collects the parts of a position, since these may stand in any order and in several notations.
 * PositionOf chooses among them once the line has been walked, and a line without a valid position
 * yields no record.
 */
#include "libraries/formats/text/text_reader.h"

#include "core/geo/lat_long_box.h"
#include "core/text/nmea_fields.h"
#include "geodesy/datums/datum.h"
#include "geodesy/text/grid_references.h"
#include "geodesy/text/national_grids.h"
#include "geodesy/text/utm_text.h"
#include "libraries/tracks/track.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/stored_text.h"

namespace {

constexpr int LastUtmZone = 60;

/// The columns of a line that may tell its position.
struct TPositionColumns {
    // Empty both when the layout has no such column and when its text is no number.
    std::optional<double> Latitude;
    std::optional<double> Longitude;
    std::optional<double> Easting;
    std::optional<double> Northing;
    QString Zone;
    /// The last grid of the layout.
    std::optional<DisplayGrid> Grid;
    QStringList GridColumns;
};

// How many columns a field takes up in the line: one for an ordinary field or a grid reference
// written as one text, two for easting and northing, three where a zone follows them.
// ParseTextRecord steps by this count, so a wrong one would shift the fields after it.
int ColumnCount(const TField& field) {
    if (field.Id != Field::Grid || field.Grid == DisplayGrid::Mgrs || field.Grid == DisplayGrid::Uk) return 1;
    return !field.IsUserGrid() && GridHasZones(field.Grid) ? 3 : 2;
}

// Easting and Northing must be set, as they are read unchecked. The zone text may be a number, a
// number with a row letter, or a lone polar row letter. "33T" gives zone 33 and row T, which is
// north; "33" gives the zone alone and keeps the layout's hemisphere.
std::optional<TLatLong> UtmPosition(const TPositionColumns& columns, const TTextLayout& layout) {
    TUtmPoint point{
        .Point = {*columns.Easting, *columns.Northing}, .Zone = layout.DefaultZone, .South = layout.DefaultSouth};
    const QString text = columns.Zone.trimmed().toUpper();
    const char row = text.isEmpty() ? 0 : text.back().toLatin1();
    const bool hasRow = row >= 'A' && row <= 'Z';
    const auto zone = ParseInt(hasRow ? text.chopped(1) : text);
    if (zone) point.Zone = *zone;
    if (hasRow && (zone || (text.size() == 1 && TUtmPoint{.Row = row}.IsPolar()))) {
        point.Row = row;
        // The letter is a latitude band and not a hemisphere: M and below lie south of the
        // equator, so "33S" is in the north.
        point.South = row < 'N';
    }
    // A default zone of 0 ends here when the line names no zone, and PositionOf can then still try
    // the latitude and longitude.
    if (!point.IsPolar() && (point.Zone < 1 || point.Zone > LastUtmZone)) return std::nullopt;
    return TUtmGrid(layout.Utm(), layout.Ups()).ToLatLong(point);
}

std::optional<TLatLong> GridPosition(DisplayGrid grid, const QStringList& columns, const TTextLayout& layout) {
    // Files give MGRS on WGS84, as the writer does, whatever datum the screen shows.
    if (grid == DisplayGrid::Mgrs) return MgrsToLatLong(columns.value(0), DefaultDatum());
    if (grid == DisplayGrid::Uk) return UkGridRefToLatLong(columns.value(0));
    const auto easting = ParseDouble(columns.value(0));
    const auto northing = ParseDouble(columns.value(1));
    if (!easting || !northing) return std::nullopt;
    if (grid == DisplayGrid::User)
        return layout.UserGrid ? layout.UserGrid->EastNorthToLatLon(*easting, *northing) : InvalidLatLong;
    if (grid == DisplayGrid::French) return FrenchGridToLatLong(columns.value(2).trimmed(), *easting, *northing);
    // For a grid without zones this is an optional that holds 0, so the test below asks whether a
    // zone was read and not whether it differs from zero.
    const auto zone = GridHasZones(grid) ? ParseInt(columns.value(2)) : 0;
    return zone ? GridToLatLong(grid, *easting, *northing, *zone) : InvalidLatLong;
}

// Tries UTM, then latitude and longitude, then the grid; with latLongFirst a complete latitude and
// longitude goes before UTM. A UTM position that cannot be worked out falls through to the next
// notation, but an exception from a conversion ends the search.
std::optional<TLatLong> PositionOf(const TPositionColumns& columns, const TTextLayout& layout, bool latLongFirst) try {
    const bool hasLatLong = columns.Latitude && columns.Longitude;
    if (!(latLongFirst && hasLatLong)) {
        if (const auto utm = columns.Easting && columns.Northing ? UtmPosition(columns, layout) : std::nullopt)
            return utm;
    }
    if (hasLatLong) {
        const TLatLong position = NormalizeLongitude({*columns.Latitude, *columns.Longitude});
        // An invalid latitude or longitude settles the matter: the grid columns are not tried
        // after it.
        return IsValidLatLong(position) ? layout.Datum.ToWGS84(position) : InvalidLatLong;
    }
    return columns.Grid ? GridPosition(*columns.Grid, columns.GridColumns, layout) : std::nullopt;
} catch (const ECorvane&) {
    return std::nullopt;
}

/// An icon file as written; the program's own export leaves out the extension of its bitmaps.
QString IconFileOf(const QString& text) {
    // "Flag" becomes "Flag.bmp", while "Flag.png" and an empty text stay as they are.
    return text.isEmpty() || !ExtensionOf(text).isEmpty() ? text : ChangeExtension(text, ".bmp");
}

double ParseAltitude(const QString& text, double metresPerUnit) {
    const double value = ParseDouble(text).value_or(UnknownAltitude);
    // The unknown marker must be tested before the scaling, or the product could pass for a real
    // altitude.
    return IsKnownValue(value) ? value * metresPerUnit : UnknownAltitude;
}

void DecodeField(Field id, const QString& text, TCvnExchangeWaypoint& record, TPositionColumns& position) {
    switch (id) {
        case Field::Name: record.Name = text; break;
        case Field::Comment: record.Comment = text; break;
        case Field::Description: record.Description = text; break;
        case Field::Icon: record.IconFile = IconFileOf(text); break;
        case Field::Altitude: record.Altitude = ParseAltitude(text, 1); break;
        case Field::AltitudeInFeet: record.Altitude = ParseAltitude(text, MetresPerFoot); break;
        // The date is the whole part of the time and the time of day its fraction. Each case
        // replaces its own part and keeps the other, so the two columns may come in either order:
        // day 45000 and 0.25 make 45000.25 both ways.
        case Field::UtcDate: record.Time = ParseNmeaDate(text) + (record.Time - std::floor(record.Time)); break;
        case Field::UtcTime: record.Time = std::floor(record.Time) + ParseNmeaTime(text); break;
        case Field::Latitude: position.Latitude = ParseDouble(text); break;
        case Field::Longitude: position.Longitude = ParseDouble(text); break;
        case Field::UtmEasting: position.Easting = ParseDouble(text); break;
        case Field::UtmNorthing: position.Northing = ParseDouble(text); break;
        case Field::UtmZone: position.Zone = text; break;
        default: break;
    }
}

}  // namespace

std::optional<TCvnExchangeWaypoint> ParseTextRecord(const QString& line, const TTextLayout& layout, bool latLongFirst) {
    const QStringList columns = line.split(layout.Separator);
    TCvnExchangeWaypoint record;
    TPositionColumns position;
    qsizetype next = 0;
    for (const TField& field : layout.Fields) {
        // A line may be shorter than the layout; the fields left over keep their defaults.
        if (next >= columns.size()) break;
        if (field.Id == Field::Grid) {
            position.Grid = field.Grid;
            // At the end of a short line this list has fewer entries than the grid needs.
            // GridPosition reads it with value(), which gives an empty text for a missing one.
            position.GridColumns = columns.mid(next, ColumnCount(field));
        }
        DecodeField(field.Id, columns[next], record, position);
        next += ColumnCount(field);
    }
    record.Location = NormalizeLongitude(PositionOf(position, layout, latLongFirst).value_or(InvalidLatLong));
    return IsValidLatLong(record.Location) ? std::optional(std::move(record)) : std::nullopt;
}

TExchangeData ReadTextRecords(const QString& text, const TTextLayout& layout, DataKind kind) {
    TExchangeData data;
    // Starts as true so that the first point opens a segment.
    bool afterGap = true;
    // The first line that is no comment may head the columns.
    bool headingPossible = true;
    for (const QString& line : SplitLines(text)) {
        if (line.isEmpty()) continue;
        // Parsed before the test for a comment, so a line that starts with '#' but has a valid
        // position still counts as a record.
        const auto record = ParseTextRecord(line, layout, kind == DataKind::Routes);
        // Takes the state left by the line before and stores whether this one failed. For point,
        // note, point the values are true, false, true, so the second point opens a new segment.
        // Empty lines were skipped above and part nothing.
        const bool startsSegment = std::exchange(afterGap, !record);
        const bool comment = line.startsWith('#');
        // The exchange runs only for lines that are no comment, so a heading may follow a block of
        // comments. A first line that holds a position also uses up the chance.
        const bool heading = !comment && std::exchange(headingPossible, false);
        if (!record) {
            // A line whose position does not read is left out; the report names it. Among track points such a line
            // parts two segments, and nothing of it was a point.
            if (comment || heading || kind == DataKind::Tracks) continue;
            if (kind == DataKind::Waypoints) {
                // The first column stands for the line in the report, whatever field the layout
                // puts there.
                data.ImpossibleWaypoints << line.section(layout.Separator, 0, 0).trimmed();
            } else {
                ++data.ImpossiblePoints;
            }
            continue;
        }
        if (kind == DataKind::Waypoints) {
            data.Waypoints.push_back(*record);
        } else if (kind == DataKind::Routes) {
            // Makes the one route at its first point and changes nothing at later ones, so a text
            // without positions gives no route.
            data.Routes.resize(1);
            data.Routes[0].Points.push_back({.Location = record->Location});
        } else {
            data.Tracks.resize(1);
            TCvnTrackPoint& point = data.Tracks[0].Points.emplace_back(TrackPointAt(record->Location, startsSegment));
            point.Altitude = static_cast<float>(record->Altitude);
            point.Time = record->Time;
        }
    }
    return data;
}
