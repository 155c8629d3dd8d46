/*
 * Writes waypoints, lines and polygons as a shapefile with its index and attribute table. Tracks
 * and routes are first turned into lists of points with their longest leg. Each export then adds
 * one shape and one table record per item, in step, because the two are matched by their position
 * in the files. Nothing reaches the disk until the end, when the three files are saved as one
 * batch.
 */
#include "libraries/formats/shapes/shape_writer.h"

#include <QDateTime>
#include <QLocale>

#include "core/geo/great_circle.h"
#include "core/geo/lat_long_box.h"
#include "core/translate.h"
#include "libraries/formats/shapes/dbf_table.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/paths.h"

namespace {

enum class ShapeType { Point = 1, Line = 3, Polygon = 5 };

constexpr int AttributeWidth = 32;
constexpr int HeaderSize = 100;
constexpr int FileCode = 9994;
constexpr int FileVersion = 1000;
/// Lengths and offsets count words.
constexpr int WordSize = 2;

void WriteBox(ByteWriter& out, const TLatLongBox& box) {
    out.F64(box.West).F64(box.South).F64(box.East).F64(box.North);
}

/// Of a part without points: written as minimum X and Y 1.7e308, maximum X and Y -1.7e308.
constexpr TLatLongBox NoPointsBox{.North = -1.7e308, .West = 1.7e308, .South = 1.7e308, .East = -1.7e308};

// Starts from the first point, since a box that began at zero would take in 0, 0 as well.
TLatLongBox BoxOf(const TLatLongArray& points) {
    if (points.empty()) return NoPointsBox;
    TLatLongBox box = LatLongBoxOfPoint(points.front());
    for (const TLatLong& point : points) ExtendLatLongBox(box, point);
    return box;
}

}  // namespace

QStringList ShapeCompanions(const QString& path) {
    QStringList companions;
    // Save relies on this order: the index first, then the table.
    for (const char* extension : {".shx", ".dbf"})
        companions << FindCompanion(path, extension).value_or(ChangeExtension(path, extension));
    return companions;
}

namespace {

// Collects records and index entries side by side. The headers are made only in Save, because they
// hold the total length and the box around all shapes.
class TShapeWriter {
public:
    explicit TShapeWriter(ShapeType type) : type_(type) {}

    void Add(const TLatLongArray& points) {
        const TLatLongBox box = BoxOf(points);
        // The box of an empty part holds markers, not coordinates, and must stay out of the total.
        if (!points.empty()) box_ = box_ ? UnionLatLongBoxes(*box_, box) : box;
        ByteWriter content;
        content.I32(static_cast<int>(type_));
        if (type_ != ShapeType::Point) {
            WriteBox(content, box);
            // One part, the number of its points, and the index of the part's first point.
            content.I32(1).I32(points.size()).I32(0);
        }
        for (const TLatLong& point : points) content.F64(point.Longitude).F64(point.Latitude);
        // Must come before the record is appended, while the size of records_ is still this
        // record's offset. The first lies at 100 / 2 = 50 words; a point record takes 8 + 20
        // bytes, so the second lies at 64.
        index_.I32((HeaderSize + records_.Size()) / WordSize).I32(content.Size() / WordSize);
        // The length leaves out the eight bytes of number and length themselves.
        records_.I32(++count_).I32(content.Size() / WordSize).Bytes(content.Data());
    }

    void Save(const QString& path, const TCvnDBF& table) const {
        if (!HasExtension(path, ".shp")) throw EShapeExport(Translate("F0308500", "Invalid Shape file"));
        if (count_ == 0) throw EShapeExport(Translate("Formats.NoPoints", "There are no points to export."));
        // A set with the new geometry beside an old index or table would be read as one without a word.
        const QStringList companions = ShapeCompanions(path);
        // The inner lambda keeps its own copy of the bytes, so it does not depend on the
        // temporaries it was made from.
        const auto bytes = [](const QByteArray& contents) {
            return [contents](QIODevice& file) { file.write(contents); };
        };
        TSaveBatch batch;
        batch.Save(path, bytes(WithHeader(records_)));
        batch.Save(companions[0], bytes(WithHeader(index_)));
        batch.Save(companions[1], bytes(table.FileBytes()));
        batch.Commit();
    }

private:
    // The file length counts the header too. The fields before the fill take 28 + 8 + 32 = 68
    // bytes, and the fill brings them to 100.
    QByteArray WithHeader(const ByteWriter& body) const {
        ByteWriter big(ByteOrder::Big);
        big.I32(FileCode).Fill(20).I32((HeaderSize + body.Size()) / WordSize);
        ByteWriter out;
        WriteBox(out.Bytes(big.Data()).I32(FileVersion).I32(static_cast<int>(type_)), box_.value_or(NoPointsBox));
        return out.Fill(HeaderSize - out.Size()).Bytes(body.Data()).Data();
    }

    ShapeType type_;
    ByteWriter records_{ByteOrder::Big};
    ByteWriter index_{ByteOrder::Big};
    std::optional<TLatLongBox> box_;
    int count_ = 0;
};

// Sums twice the signed area under the edges, so the ring must be closed. The clockwise square
// (0,0), (0,1), (1,1), (1,0), (0,0) in longitude and latitude gives 2, hence false; fewer than two
// points give 0, also false.
bool IsCounterClockwise(const TLatLongArray& ring) {
    double sum = 0;
    for (std::size_t i = 1; i < ring.size(); ++i) {
        sum += (ring[i].Longitude - ring[i - 1].Longitude) * (ring[i].Latitude + ring[i - 1].Latitude);
    }
    return sum < 0;
}

QString TimeText(TDateTime time) {
    // Values up to 1 count as no time and leave the field empty.
    if (time <= 1) return {};
    const QDateTime moment = ToQDateTime(time);
    const QString date = QLocale().toString(moment.date(), QLocale::ShortFormat);
    return moment.time() == QTime(0, 0) ? date : date + ' ' + moment.time().toString();
}

}  // namespace

void TShapePolyline::AddPoint(const TLatLong& position, double leg) {
    // A repeated position is dropped, but its leg still counts below.
    if (Points.empty() || Points.back() != position) Points.push_back(position);
    LongestLeg = std::max(LongestLeg, leg);
}

std::vector<TShapePolyline> ShapePartsOf(const TExchangeData& data, TShapeSplit split) {
    std::vector<TShapePolyline> parts;
    for (const TCvnExchangeTrack& track : data.Tracks) {
        if (split.Rings && track.Points.empty()) parts.emplace_back();
        for (const TCvnTrackPoint& point : track.Points) {
            const bool first = &point == track.Points.data();
            // A track's first point opens a part even without a segment mark, so that back() is a
            // part of this track.
            if (first || (point.StartsSegment() && !split.JoinSegments)) parts.emplace_back();
            parts.back().AddPoint(point.Location, point.LegDistance);
        }
    }
    for (const TCvnExchangeRoute& route : data.Routes) {
        TShapePolyline part;
        for (const TCvnExchangeRoutePoint& point : route.Points) {
            // The last point kept equals the previous one even if that was dropped as a repeat, so
            // no leg is measured wrongly.
            part.AddPoint(point.Location,
                          part.Points.empty() ? 0 : SolveGeodesic(part.Points.back(), point.Location).Distance);
        }
        if (split.Rings || !part.Points.empty()) parts.push_back(std::move(part));
    }
    return parts;
}

void WriteShapePoints(const QString& path, const std::vector<TCvnExchangeWaypoint>& waypoints) {
    TShapeWriter shapes(ShapeType::Point);
    TCvnDBF table({"CAPTION", "HINT", "MEMO", "TIME"}, AttributeWidth);
    for (const TCvnExchangeWaypoint& waypoint : waypoints) {
        shapes.Add({waypoint.Location});
        table.AppendRecord({waypoint.Name, waypoint.Comment, waypoint.Description, TimeText(waypoint.Time)});
    }
    shapes.Save(path, table);
}

void WriteShapeLines(const QString& path, const std::vector<TShapePolyline>& parts) {
    TShapeWriter shapes(ShapeType::Line);
    TCvnDBF table({"LEGNUMBER", "LEGDIST_M"}, AttributeWidth);
    // Numbers run from 1, as the record numbers in the geometry do.
    for (int number = 0; const TShapePolyline& part : parts) {
        shapes.Add(part.Points);
        table.AppendRecord({QString::number(++number), FloatToText(part.LongestLeg)});
    }
    shapes.Save(path, table);
}

void WriteShapePolygons(const QString& path, std::vector<TShapePolyline> rings) {
    TShapeWriter shapes(ShapeType::Polygon);
    TCvnDBF table({}, AttributeWidth, {"XMIN", "XMAX", "YMIN", "YMAX"});
    for (TShapePolyline& ring : rings) {
        // Passes a copy of the first point, because AddPoint extends the list it comes from. A
        // ring that is closed already gains nothing.
        if (!ring.Points.empty()) ring.AddPoint(TLatLong(ring.Points.front()), 0);
        // Comes after closing, since the area needs the last edge.
        if (IsCounterClockwise(ring.Points)) std::ranges::reverse(ring.Points);
        shapes.Add(ring.Points);
        const TLatLongBox box = BoxOf(ring.Points);
        // The order follows the column names and differs from WriteBox. For an empty ring the
        // markers go in with an exponent, as "1.7e+308".
        table.AppendRecord({}, {box.West, box.East, box.South, box.North});
    }
    shapes.Save(path, table);
}
