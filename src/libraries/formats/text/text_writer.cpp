/*
 * Turns waypoints, routes and tracks into comma-separated text or into a table for printing. The
 * ForEachRow overloads bring each kind of data into the common form of TRow and pass the rows one
 * by one to a callback. TFieldTexts then makes the text of each field of the layout, through
 * Written for files and Printed for paper. The two differ on purpose: a file has fixed units and
 * number formats that can be read back, while a printout follows the user's settings and leaves
 * cells blank where a value means nothing.
 */
#include "libraries/formats/text/text_writer.h"

#include <QDateTime>
#include <QLocale>

#include "core/text/encodings.h"
#include "core/time/local_time.h"
#include "core/units/measurement_text.h"
#include "geodesy/text/bearing_text.h"
#include "geodesy/text/grid_references.h"
#include "geodesy/text/location_text.h"
#include "geodesy/text/national_grids.h"
#include "geodesy/text/utm_text.h"
#include "libraries/routes/route.h"
#include "libraries/tracks/track.h"
#include "libraries/waypoints/waypoint.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

constexpr double KmhPerMetrePerSecond = 3.6;
constexpr int GaussKrugerDecimals = 2;

/// A waypoint, or a point of a route or track.
struct TRow {
    // Null for a track point, whose text fields therefore come out empty.
    const TCvnBaseWaypoint* Waypoint = nullptr;
    TLatLong Location;
    double Altitude = UnknownAltitude;
    TDateTime Time = 0;
    double Speed = 0;
    double Course = 0;
    double Leg = 0;
    double Total = 0;
    // Starts again at each segment, unlike Total.
    double SegmentTotal = 0;
    double ToGo = 0;
    // Counts from 1 within a route or track; 0 before its first point.
    int Number = 0;
    bool HasLeg = false;
    bool IsLast = false;

    bool HasLegTime() const { return HasLeg && Speed > 0; }
    // Metres over km/h, times 3.6, gives seconds: 500 m at 18 km/h is 500 / 18 * 3.6 = 100 s. Ask
    // HasLegTime first, as this divides by the speed.
    double LegSeconds() const { return Leg / Speed * KmhPerMetrePerSecond; }
};

using TRowTaker = std::function<void(const TRow&)>;

// Moves the running values on to the next point. For a start, a leg of 100, a new start and a leg
// of 50, Total runs 0, 100, 100, 150 and SegmentTotal 0, 100, 0, 50.
void Advance(TRow& row, bool hasLeg, double leg) {
    ++row.Number;
    row.HasLeg = hasLeg;
    row.Leg = leg;
    if (hasLeg) row.Total += leg;
    row.SegmentTotal = hasLeg ? row.SegmentTotal + leg : 0;
}

void ForEachRow(const TCvnRoute& route, const TRowTaker& take) {
    // One row serves the whole route, as its number and totals build up from point to point; a
    // callback that wants to keep a row must copy it.
    for (TRow row; const TCvnRoutePoint& point : route.Points()) {
        // The number is read before Advance raises it, so it is 0 at the first point, which no leg
        // leads to.
        Advance(row, row.Number > 0, point.LegDistance());
        row.Waypoint = point.Waypoint();
        row.Location = point.Location();
        row.Speed = point.Speed;
        row.Course = point.Course();
        // Rounding in the running sum could take the difference slightly below zero at the last
        // point.
        row.ToGo = std::max(0.0, route.TotalLength() - row.Total);
        row.IsLast = row.Number == route.Count();
        take(row);
    }
}

void ForEachRow(const TCvn3Track& track, const TRowTaker& take) {
    for (TRow row; const TCvnTrackPoint& point : track.Points()) {
        // Before Advance the row number is the index, from 0, of the point at hand, which is what
        // IsSegmentStart is asked about here.
        Advance(row, !track.IsSegmentStart(row.Number), point.LegDistance);
        row.Location = point.Location;
        row.Altitude = point.Altitude;
        row.Time = point.Time;
        row.Speed = point.Speed;
        row.Course = point.Course;
        take(row);
    }
}

void ForEachRow(const TDataSelection& selection, const TRowTaker& take) {
    for (const TCvnWP* waypoint : selection.Waypoints)
        take({waypoint, waypoint->Location(), waypoint->Altitude, waypoint->Time});
    // Each route and track starts with a row of its own, so numbers and totals do not run on from
    // one to the next.
    for (const TCvnRoute* route : selection.Routes) ForEachRow(*route, take);
    for (const TCvn3Track* track : selection.Tracks) ForEachRow(*track, take);
}

/// Empty for a field that is no text of a waypoint.
QString WaypointText(Field id, const TCvnBaseWaypoint* waypoint) {
    if (!waypoint) return {};
    switch (id) {
        // Drops the extension, which the text reader restores as ".bmp" when it finds none.
        case Field::Icon: return ChangeExtension(waypoint->IconFile(), {});
        case Field::Name:
        case Field::LinkedWaypoint: return waypoint->Name();
        case Field::Comment: return waypoint->Comment();
        case Field::Description: return waypoint->Description;
        default: return {};
    }
}

QDateTime MomentOf(Field id, const TRow& row) {
    // A time of 1 or less is not shifted to local time. Printed leaves such times blank, while
    // Written writes them out.
    const bool isLocal = (id == Field::LocalDate || id == Field::LocalTime) && row.Time > 1;
    return ToQDateTime(isLocal ? UtcToLocalTime(row.Time) : row.Time);
}

// Gives two columns, the angle and a letter for true or magnetic north.
QString BearingColumns(const TRow& row) {
    if (!MagneticBearings.Get()) return FormatInvariant("%.1f,%s", row.Course, Translate("G00420", "T"));
    // fmod keeps the sign of its first operand, so 360 is added before it: a course of 5 with a
    // variation of 10 gives 355 and not -5.
    const double bearing = std::fmod(row.Course - VariationAt(row.Location, true) + 360, 360);
    return FormatInvariant("%.1f,%s", bearing, Translate("G00430", "M"));
}

/// Turns rows into the texts of a layout's fields.
class TFieldTexts {
public:
    // Keeps a reference to the layout, and the projections are built with the address of its
    // datum, so the layout must outlive this object. They are made once here instead of for each
    // row.
    explicit TFieldTexts(const TTextLayout& layout) : layout_(layout), utm_(layout.Utm()), ups_(layout.Ups()) {}

    // One field may fill several columns, such as two for Location and three for Utm; the commas
    // between them are already in the text.
    QString Written(const TField& field, const TRow& row) const {
        switch (field.Id) {
            case Field::Location: return LatLongColumns(layout_.Datum.FromWGS84(row.Location));
            case Field::Utm: return UtmColumns(row.Location);
            case Field::Grid: return GridColumns(field.Grid, row.Location);
            case Field::Altitude: return FormatInvariant("%.1f", row.Altitude);
            case Field::LocalDate:
            case Field::UtcDate: return MomentOf(field.Id, row).toString("yyyyMMdd");
            case Field::LocalTime:
            case Field::UtcTime: return MomentOf(field.Id, row).toString("HHmmss");
            case Field::Speed:
            case Field::PlannedSpeed: return FormatInvariant("%.1f", row.Speed);
            case Field::Heading:
            case Field::Bearing: return BearingColumns(row);
            case Field::LegDistance: return FormatInvariant("%.1f", row.Leg);
            case Field::TotalDistance: return FormatInvariant("%.1f", row.Total);
            case Field::DistanceToGo: return FormatInvariant("%.1f", row.ToGo);
            case Field::LegTime: return row.HasLegTime() ? FormatInvariant("%.0f", row.LegSeconds()) : QString();
            case Field::Number: return QString::number(row.Number);
            // Nothing is quoted, so a comma or a line break within a text would shift the columns
            // or split the record.
            default: return FlattenLineBreaks(WaypointText(field.Id, row.Waypoint)).replace(',', ' ');
        }
    }

    QString Printed(const TField& field, const TRow& row) const {
        const auto when = [](bool shown, const QString& text) { return shown ? text : QString(); };
        switch (field.Id) {
            case Field::Location: return FormatLocationWithDatum(row.Location, &layout_.Datum);
            case Field::Utm: return FormatUtmWith(row.Location, utm_, ups_);
            case Field::Altitude: return FormatDepth(row.Altitude);
            case Field::LocalDate:
            case Field::UtcDate:
                return when(row.Time > 1, QLocale().toString(MomentOf(field.Id, row).date(), QLocale::ShortFormat));
            case Field::LocalTime:
            case Field::UtcTime: return when(row.Time > 1, LongTimeText(MomentOf(field.Id, row).time()));
            case Field::Speed: return FormatSpeed(row.Speed);
            case Field::PlannedSpeed: return when(row.Speed > 0, FormatSpeed(row.Speed));
            case Field::Heading: return FormatBearing(row.Location, row.Course, true);
            // The first point of a route or segment has no leg, and so no bearing to print. A
            // heading belongs to the point itself and is printed regardless.
            case Field::Bearing: return when(row.HasLeg, FormatBearing(row.Location, row.Course, true));
            case Field::LegDistance: return when(row.HasLeg, FormatDistanceFine(row.Leg));
            case Field::TotalDistance: return when(row.HasLeg, FormatDistanceFine(row.SegmentTotal));
            case Field::DistanceToGo: return when(!row.IsLast, FormatDistanceFine(row.ToGo));
            // The duration is passed in days: 100 s becomes 100 / 86400.
            case Field::LegTime: return row.HasLegTime() ? FormatDuration(row.LegSeconds() / SecondsPerDay) : QString();
            default:
                return field.Id == Field::Number ? QString::number(row.Number) : WaypointText(field.Id, row.Waypoint);
        }
    }

private:
    static QString LatLongColumns(const TLatLong& location) {
        // The seventh decimal of a degree is about a centimetre of latitude.
        return FormatInvariant("%.7f,%.7f", location.Latitude, location.Longitude);
    }

    QString UtmColumns(const TLatLong& location) const {
        const TUtmPoint point = TUtmGrid(utm_, ups_).FromLatLong(location);
        // The projections carry the datum themselves and take the location as it is; only the zone
        // text needs it converted first.
        return FormatInvariant("%.2f,%.2f,%s", point.Point.X, point.Point.Y,
                               FormatUtmZone(layout_.Datum.FromWGS84(location)));
    }

    QString GridColumns(DisplayGrid grid, const TLatLong& location) const {
        if (grid == DisplayGrid::Mgrs) return FormatMgrs(location, DefaultDatum());
        if (grid == DisplayGrid::Uk) return FormatUkGridCsv(location);
        if (grid == DisplayGrid::User) return layout_.UserGrid ? layout_.UserGrid->FormatXYComma(location) : "n/a,n/a";
        return FormatGridCsv(grid, location, grid == DisplayGrid::GaussKruger ? GaussKrugerDecimals : 0);
    }

    const TTextLayout& layout_;
    TProjection utm_;
    TProjection ups_;
};

/// A latitude/longitude or UTM column before the first user-grid column asks for the datum line; the columns after a
/// user grid do not.
bool WantsDatumLine(const TTextLayout& layout) {
    for (const TField& field : layout.Fields) {
        if (field.Id == Field::Grid && field.IsUserGrid()) return false;
        if (field.Id == Field::Location || field.Id == Field::Utm) return true;
    }
    return false;
}

QString HeaderOf(const TTextLayout& layout) {
    QString header;
    if (WantsDatumLine(layout)) {
        header = Format(Translate("G02265", "# Latitude, Longitude and UTM coordinates are in %s datum\n#\n"),
                        layout.Datum.GetName());
    }
    header += Translate("G02270", "# Each record includes the following fields\n#\n");
    const QString gridName = layout.UserGrid ? layout.UserGrid->Name : QString();
    // The grid's name is passed twice, so a description can mention it in two places.
    for (const TField& field : layout.Fields) header += Format(field.Description, gridName, gridName) + '\n';
    // Carriage returns go first, so that a line end that is already CR LF does not become CR CR
    // LF.
    return header.remove('\r').replace('\n', "\r\n");
}

// The fields that WaypointText can fill; the print table aligns all others to the right. A new
// text field has to be added in both places.
bool IsText(Field id) {
    return id == Field::Icon || id == Field::Name || id == Field::Comment || id == Field::Description ||
           id == Field::LinkedWaypoint;
}

}  // namespace

QString FormatTextRecords(const TDataSelection& selection, const TTextLayout& layout) {
    const TFieldTexts texts(layout);
    QString file = layout.IncludeDescriptions ? HeaderOf(layout) : QString();
    ForEachRow(selection, [&](const TRow& row) {
        QStringList columns;
        for (const TField& field : layout.Fields) columns << texts.Written(field, row);
        // The comma is fixed: the layout's separator applies to reading only.
        file += columns.join(',') + "\r\n";
    });
    return file;
}

TCvnPrintTable BuildPrintTable(const QString& title, const TDataSelection& selection, const TTextLayout& layout) {
    const TFieldTexts texts(layout);
    TCvnPrintTable table{.Title = title};
    for (const TField& field : layout.Fields) {
        table.Headings << field.Title;
        table.RightAligned.push_back(!IsText(field.Id));
    }
    ForEachRow(selection, [&](const TRow& row) {
        // The reference holds only until the next row is added, so the cells are filled within
        // this call.
        QStringList& cells = table.Rows.emplace_back();
        for (const TField& field : layout.Fields) cells << texts.Printed(field, row);
    });
    return table;
}
