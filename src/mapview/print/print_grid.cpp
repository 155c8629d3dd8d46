/*
 * Lays a grid over a printed page and labels it. The constructor works out the lines, Paint draws
 * them, and PrintGridLabels is a separate call for the labels. Those come from Labels, which tests
 * the pieces of each line against the edges from LabelledEdges by way of LabelAt. Labels are
 * placed in the device coordinates of the projection given to the constructor, so the painter and
 * `room` must use the same ones.
 */
#include "mapview/print/print_grid.h"

#include "core/geo/angles.h"
#include "core/translate.h"
#include "geodesy/text/grid_references.h"
#include "mapview/paint/map_painting.h"
#include "mapview/print/print_page.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

/// A line that meets an edge at this many degrees or fewer gets no label there.
constexpr double ShallowAngle = 30;
/// Screen pixels.
constexpr double LineWidth = 0.75;
constexpr double LabelGap = 3;
constexpr QColor LabelBackground(255, 255, 255, 220);
constexpr int UkSquareSize = 100'000;
constexpr int MetresPerKilometreSquare = 1000;

// The spacing goes from metres of paper to screen pixels: at 300 dots per inch and a symbol scale
// of 3, an inch of paper counts as 100.
TGridRequest RequestFor(const TMapProjection& onPage, const TPrintGridOptions& options) {
    const double screenDpi = onPage.Dpi() / onPage.SymbolScale();
    return {.Grid = options.Grid,
            .Interval = options.Interval,
            .MinSpacing = options.MinSpacing / PaperMetresPerInch * screenDpi};
}

QPointF DirectionOf(const QLineF& line) {
    return (line.p2() - line.p1()) / line.length();
}

bool IsFlat(const QLineF& line) {
    return std::abs(line.dy()) < std::abs(line.dx());
}

}  // namespace

TPrintGrid::TPrintGrid(const TMapProjection& onPage, const TPrintGridOptions& options)
    : TMapLayer(TLayerOrder::Grid), onPage_(onPage), grid_(options.Grid), lines_(onPage, RequestFor(onPage, options)) {
    // TMapPrinter::AskForGrid catches this and goes on without a grid.
    if (lines_.Lines().empty()) throw ECorvane(Translate("G00820", "Grid Disabled"));
}

void TPrintGrid::Paint(QPainter& painter, const TMapProjection& projection) {
    painter.setPen(MapPen(projection, Qt::black, LineWidth));
    lines_.Paint(painter, projection);
}

std::vector<TPrintGrid::TEdge> TPrintGrid::LabelledEdges() const {
    const QRectF& frame = onPage_.Viewport();
    std::vector<TEdge> edges{{{frame.topLeft(), frame.bottomLeft()}, true},
                             {{frame.bottomLeft(), frame.bottomRight()}, true}};
    for (const QPolygonF& outline : onPage_.Plane()->Border().toSubpathPolygons(onPage_.PlaneToDevice())) {
        for (qsizetype i = 1; i < outline.size(); ++i) {
            const QLineF side(outline[i - 1], outline[i]);
            // Y grows downwards, so a flat side counts when wholly in the lower half of the frame,
            // and a steep one when wholly in the left half. In a frame from 0 to 1000, a steep
            // side from x = 480 to 520 gets no labels.
            const bool labelled = IsFlat(side) ? std::min(side.y1(), side.y2()) > frame.center().y()
                                               : std::max(side.x1(), side.x2()) < frame.center().x();
            if (labelled) edges.push_back({side, false});
        }
    }
    return edges;
}

std::vector<TGridLabel> TPrintGrid::Labels() const {
    const std::vector<TEdge> edges = LabelledEdges();
    std::vector<TGridLabel> labels;
    for (const TGridLine& line : lines_.Lines()) {
        QPolygonF points = onPage_.ToDevice(line.Points);
        // Parallels and meridians end on the edge itself, and rounding must not decide whether they reach it.
        const qsizetype last = points.size() - 1;
        // Each end moves outwards by one screen pixel. This needs a line of at least two points.
        points[0] -= DirectionOf({points[0], points[1]}) * onPage_.SymbolScale();
        points[last] += DirectionOf({points[last - 1], points[last]}) * onPage_.SymbolScale();
        for (qsizetype i = 1; i <= last; ++i) {
            for (const TEdge& edge : edges) {
                if (auto label = LabelAt(line, {points[i - 1], points[i]}, edge)) labels.push_back(*std::move(label));
            }
        }
    }
    return labels;
}

std::optional<TGridLabel> TPrintGrid::LabelAt(const TGridLine& line, const QLineF& piece, const TEdge& edge) const {
    QPointF anchor;
    if (piece.intersects(edge.Line, &anchor) != QLineF::BoundedIntersection) return {};
    QPointF direction = DirectionOf(piece);
    const double cosine = std::abs(QPointF::dotProduct(direction, DirectionOf(edge.Line)));
    // The cosine of 30 degrees is about 0.87, so a crossing at 20 degrees (0.94) is refused and
    // one at 45 (0.71) passes. The negated comparison also refuses NaN.
    if (!(cosine < std::cos(DegToRad(ShallowAngle)))) return {};
    // Into the map means upwards from a bottom edge and to the right from a left one.
    if (IsFlat(edge.Line) ? direction.y() > 0 : direction.x() < 0) direction = -direction;

    const QPointF inside = anchor + direction * onPage_.SymbolScale();
    const auto position = onPage_.ToLatLon(inside);
    if (!position || !lines_.System().IsInGridArea(*position)) return {};
    // The map may end short of the frame's edge, and a border side may run outside the frame;
    // neither place gets a label.
    if (edge.OfFrame ? !onPage_.IsOnMap(*position) : !onPage_.Viewport().contains(inside)) return {};
    return TGridLabel{LabelText(line, *position).trimmed(), anchor, direction};
}

QString TPrintGrid::LabelText(const TGridLine& line, const TLatLong& position) const {
    const TGridSystem& system = lines_.System();
    if (grid_ != DisplayGrid::Uk) {
        return line.ConstantX ? system.FormatEastingLabel(line.Value) : system.FormatNorthingLabel(line.Value);
    }
    // The line's own value replaces the computed coordinate, so that rounding near a multiple of
    // 100 km cannot name the neighbouring square. The other coordinate decides the letters too, so
    // they can differ along one line.
    TDoublePoint point = system.LatLonToGrid(position);
    (line.ConstantX ? point.X : point.Y) = line.Value;
    // A value of 405,500 leaves 5,500, written as "05 500".
    const int metres = Round(line.Value) % UkSquareSize;
    return UkGridSquareLetters(point) +
           Format(" %2.2d %3.3d", metres / MetresPerKilometreSquare, metres % MetresPerKilometreSquare);
}

void TPrintGrid::PrintGridLabels(QPainter& painter, const QRectF& room) const {
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double gap = LabelGap * onPage_.SymbolScale();
    std::vector<QPolygonF> taken;
    for (const auto& [text, anchor, direction] : Labels()) {
        // X runs from the anchor along the line into the map, so a box at negative x stands before
        // the line. On a bottom edge the text reads upwards.
        const QTransform alongLine(direction.x(), direction.y(), -direction.y(), direction.x(), anchor.x(), anchor.y());
        const QSizeF size = metrics.size(0, text);
        QRectF box(QPointF(-gap - size.width(), -size.height() / 2), size);
        if (!room.contains(alongLine.mapRect(box))) box.moveLeft(gap);
        const QPolygonF covered = alongLine.map(QPolygonF(box));
        // The first label to claim a place keeps it, and a later one that overlaps it is dropped,
        // not moved.
        if (std::ranges::any_of(taken, [&](const QPolygonF& other) { return other.intersects(covered); })) continue;
        taken.push_back(covered);

        const TPainterState state(painter);
        painter.setWorldTransform(alongLine, true);
        painter.fillRect(box, LabelBackground);
        painter.drawText(box, Qt::AlignCenter | Qt::TextDontClip, text);
    }
}
