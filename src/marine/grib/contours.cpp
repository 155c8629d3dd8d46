#include "marine/grib/contours.h"

#include <cmath>

#include "mapview/paint/map_painting.h"
#include "platform/numbers.h"

namespace {

constexpr double MaxLevels = 10'000;
/// Noise at a fine interval would otherwise fill the memory.
constexpr std::size_t MaxPieces = 4'000'000;

struct TVertex {
    QPointF Point;
    double Value;
};

/// A vertex that lies on the level counts as above it, so that neighbours agree and no piece comes twice.
void TraceTriangle(const std::array<const TVertex*, 3>& vertices, double level, std::vector<QLineF>& pieces) {
    std::array<QPointF, 2> ends;
    int found = 0;
    for (int side = 0; side < 3; ++side) {
        const TVertex& from = *vertices[side];
        const TVertex& to = *vertices[(side + 1) % 3];
        if ((from.Value < level) == (to.Value < level)) continue;
        ends[found++] = from.Point + (to.Point - from.Point) * ((level - from.Value) / (to.Value - from.Value));
    }
    if (found == 2 && ends[0] != ends[1]) pieces.emplace_back(ends[0], ends[1]);
}

void TraceCell(const TGribGrid& grid, int row, int column, const std::vector<double>& levels,
               std::vector<QLineF>& pieces) {
    const auto vertex = [&grid](int atRow, int atColumn) {
        return TVertex{{grid.Shape.Longitude(atColumn), grid.Shape.Latitude(atRow)}, grid.GetCell(atRow, atColumn)};
    };
    const std::array corners{vertex(row, column), vertex(row, column + 1), vertex(row + 1, column + 1),
                             vertex(row + 1, column)};
    const TVertex centre{(corners[0].Point + corners[2].Point) / 2,
                         (corners[0].Value + corners[1].Value + corners[2].Value + corners[3].Value) / 4};
    if (std::isnan(centre.Value)) return;
    const auto [lowest, highest] = std::ranges::minmax(corners, {}, &TVertex::Value);
    for (auto level = std::ranges::upper_bound(levels, lowest.Value); level != levels.end() && *level <= highest.Value;
         ++level) {
        for (int side = 0; side < 4; ++side) {
            TraceTriangle({&corners[side], &centre, &corners[(side + 1) % 4]}, *level, pieces);
        }
    }
}

}  // namespace

std::vector<double> ContourLevels(double least, double greatest, double interval) {
    const double first = std::trunc(least + interval);
    const double count = std::ceil((greatest - first) / interval);
    if (!(interval > 0) || !std::isfinite(count) || count > MaxLevels) return {};
    std::vector<double> levels{first};
    for (int step = 1; step < count; ++step) levels.push_back(first + step * interval);
    return levels;
}

std::vector<QLineF> TraceContours(const TGribGrid& grid, double interval) {
    const auto range = grid.Range();
    if (!range || !grid.Shape.HasArea()) return {};
    const std::vector<double> levels = ContourLevels(range->first, range->second, interval);
    std::vector<QLineF> pieces;
    for (int row = 0; row + 1 < grid.Shape.Rows; ++row) {
        for (int column = 0; column < grid.Shape.Columns; ++column) TraceCell(grid, row, column, levels, pieces);
        if (pieces.size() > MaxPieces) return {};
    }
    return pieces;
}

void DrawContours(QPainter& painter, const TMapProjection& projection, const std::vector<QLineF>& contours) {
    std::vector<QLineF> lines;
    if (projection.Plane()->IsGeographic()) {
        // Each piece is drawn whole on every turn of the globe that the view shows: taken end by end onto the plane's
        // own turn, a piece that crosses the plane's edge would stretch across the world.
        const QRectF view = projection.DeviceToPlane().mapRect(projection.Viewport());
        const QTransform& toDevice = projection.PlaneToDevice();
        for (const QLineF& piece : contours) {
            const double west = std::min(piece.x1(), piece.x2());
            const double east = std::max(piece.x1(), piece.x2());
            const int first = static_cast<int>(std::ceil((view.left() - east) / 360));
            const int last = static_cast<int>(std::floor((view.right() - west) / 360));
            for (int turn = first; turn <= last; ++turn) {
                if (const auto part = ClipSegment(piece.translated(360.0 * turn, 0), view))
                    lines.push_back(toDevice.map(*part));
            }
        }
        painter.drawLines(lines.data(), static_cast<int>(lines.size()));
        return;
    }
    // Pieces are cut before they are converted, since a chart's calibration means nothing far from its sheet.
    const TLatLongBox box = projection.VisibleBox();
    // A box across 180 degrees is taken with its East one turn on, and pieces west of Greenwich go there too.
    const bool crossing = box.West > box.East;
    const QRectF visible(QPointF(box.West, box.South), QPointF(box.East + (crossing ? 360 : 0), box.North));
    const auto add = [&](const QLineF& piece) {
        const auto part = ClipSegment(piece, visible);
        if (!part) return;
        const auto from = projection.ToDevice({part->y1(), part->x1()});
        const auto to = projection.ToDevice({part->y2(), part->x2()});
        if (from && to) lines.emplace_back(*from, *to);
    };
    for (const QLineF& piece : contours) {
        add(piece);
        if (std::max(piece.x1(), piece.x2()) > 180) add(piece.translated(-360, 0));
        if (crossing && std::min(piece.x1(), piece.x2()) < 0) add(piece.translated(360, 0));
    }
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}
