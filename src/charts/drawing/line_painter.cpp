/*
 * Draws lines in solid or patterned styles, mostly as separate strokes cut to the view. SetStyle
 * has to come before Draw, which walks the segments, keeps count of the distance travelled and
 * strokes each visible piece or fills it with the pattern. Distances and patterns are in pixels of
 * the presentation, while the points are in device pixels.
 */
#include "charts/drawing/line_painter.h"

#include <map>

namespace {

constexpr double ClipMargin = 8;
/// Strokes are drawn in batches of this many, so that a long line of fine dashes needs no more room than a batch.
constexpr std::size_t StrokesABatch = 1 << 14;

/// One repeat of a line's pattern: x runs along the line and y to its right.
struct TPattern {
    double Period;
    /// The stretch from 0 that follows the line itself.
    double Dash;
    std::vector<QLineF> Marks;
};

const std::map<EncLinePattern, TPattern> Patterns{
    {EncLinePattern::Dashed, {11, 6.5, {}}},
    {EncLinePattern::Dotted, {4, 1.2, {}}},
    {EncLinePattern::Ticked, {15, 10, {{5, 0, 5, 4}}}},
    {EncLinePattern::Wavy,
     {10, 0, {{0, 0, 1.5, 2}, {1.5, 2, 3.5, 2}, {3.5, 2, 6.5, -2}, {6.5, -2, 8.5, -2}, {8.5, -2, 10, 0}}}},
    {EncLinePattern::Beaded, {16, 10, {{9, -1, 12, -1}, {9, 0, 12, 0}, {9, 1, 12, 1}}}},
};

}  // namespace

TEncLinePainter::TEncLinePainter(QPainter& painter, const TEncView& view, EncColourTable table)
    : painter_(painter),
      zoom_(view.Zoom),
      clip_(view.Rect + QMarginsF(ClipMargin, ClipMargin, ClipMargin, ClipMargin) * view.Zoom),
      table_(table) {}

void TEncLinePainter::SetStyle(const TEncLineStyle& style) {
    const QColor colour = EncColourOf(style.Colour, table_);
    const double width = style.Width * zoom_;
    style_ = style;
    // Compared with the pen that the painter really has, not with the last style, as others set
    // pens on it too.
    const QPen& present = painter_.pen();
    if (present.style() == Qt::SolidLine && present.color() == colour && present.widthF() == width) return;
    painter_.setPen(QPen(colour, width, Qt::SolidLine, width > 1 ? Qt::SquareCap : Qt::FlatCap));
}

void TEncLinePainter::Draw(std::span<const QPointF> points) {
    const bool solid = style_.Pattern == EncLinePattern::Solid;
    if (solid && painter_.pen().widthF() <= 1) return painter_.drawPolyline(points.data(), points.size());

    // Separate strokes draw many times faster than a wide or dashed path.
    strokes_.clear();
    // Grows by hidden segments too, so a pattern keeps its place on the line however the view cuts
    // it.
    double travelled = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const QLineF segment(points[i - 1], points[i]);
        const double length = segment.length() / zoom_;
        if (const auto inside = ShareInside(segment, clip_); inside && length > 0) {
            const QLineF piece(segment.pointAt(inside->first), segment.pointAt(inside->second));
            if (solid) {
                strokes_.push_back(piece);
            } else {
                AddPattern(piece, travelled + length * inside->first, travelled + length * inside->second);
            }
            if (strokes_.size() >= StrokesABatch) {
                painter_.drawLines(strokes_.data(), strokes_.size());
                strokes_.clear();
            }
        }
        travelled += length;
    }
    painter_.drawLines(strokes_.data(), strokes_.size());
}

void TEncLinePainter::AddPattern(const QLineF& piece, double from, double to) {
    if (!(to > from)) return;
    const TPattern& pattern = Patterns.at(style_.Pattern);
    // This is one presentation pixel along the line, in device pixels, so its length is the zoom
    // and the marks grow with it. As y runs downwards, turning it to (-y, x) points to the right
    // of the direction of travel.
    const QPointF along = (piece.p2() - piece.p1()) / (to - from);
    const auto at = [&](double distance, double aside) {
        return piece.p1() + along * (distance - from) + QPointF(-along.y(), along.x()) * aside;
    };
    // Starts at the repeat that holds `from`: at 25 with a period of 11 that is 22, and a dash of
    // 6.5 is drawn from 25 to 28.5.
    for (double start = std::floor(from / pattern.Period) * pattern.Period; start < to; start += pattern.Period) {
        const double dashFrom = std::max(start, from);
        const double dashTo = std::min(start + pattern.Dash, to);
        if (dashFrom < dashTo) strokes_.emplace_back(at(dashFrom, 0), at(dashTo, 0));
        for (const QLineF& mark : pattern.Marks) {
            // The piece in which a mark starts draws the whole of it, so one that crosses a joint
            // is not drawn twice.
            if (start + mark.x1() < from || start + mark.x1() >= to) continue;
            strokes_.emplace_back(at(start + mark.x1(), mark.y1()), at(start + mark.x2(), mark.y2()));
        }
    }
}
