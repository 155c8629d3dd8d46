/*
 * Draws track lines and markers by writing precomputed brush images straight into a picture's
 * pixels. The TStampSheet constructor sizes and clears the picture; each drawing call then builds
 * a TBrush for its shape, size and colour, and stamps it along the segments or at the points.
 * Points are clipped or tested against the brush's area first, because Stamp relies on it.
 */
#include "mapview/tracks/stamp_sheet.h"

#include "mapview/paint/map_painting.h"
#include "platform/numbers.h"

namespace {

/// A brush is prepared for this many places across a pixel, and as many down it.
constexpr int Phases = 4;
constexpr double WidestBrush = 128;

enum class TShape { Disc, Square };

// Holds a bare pointer into the sheet, which must not be replaced or resized while the brush
// lives. Rows are found from the width alone, which works because 32 bit images have no padding
// between lines.
class TBrush {
public:
    TBrush(QImage& sheet, TShape shape, double size, const QColor& color)
        : pixels_(reinterpret_cast<QRgb*>(sheet.bits())),
          width_(sheet.width()),
          height_(sheet.height()),
          side_(Ceil(std::min(size, WidestBrush)) + 1),
          area_(QRectF(sheet.rect()).adjusted(-side_, -side_, side_, side_)) {
        for (int phase = 0; phase < Phases * Phases; ++phase) {
            // Each phase stands for the middle of its quarter pixel, 0.125, 0.375, 0.625 or 0.875,
            // so a stamp is at most an eighth of a pixel off along each axis.
            const QPointF shift = (QPointF(phase % Phases, phase / Phases) + QPointF(0.5, 0.5)) / Phases;
            for (int pixel = 0; pixel < side_ * side_; ++pixel) {
                const QPointF offset =
                    QPointF(pixel % side_, pixel / side_) + QPointF(1, 1) * (1 - side_ / 2.0) - shift;
                const double distance = shape == TShape::Disc ? std::hypot(offset.x(), offset.y())
                                                              : std::max(std::abs(offset.x()), std::abs(offset.y()));
                // The edge fades over one pixel: for size 3, cover is 1 at distance 1, 0.5 at 1.5
                // and 0 at 2.
                const double cover = std::clamp(size / 2 + 0.5 - distance, 0.0, 1.0);
                stamps_.push_back(
                    qPremultiply(qRgba(color.red(), color.green(), color.blue(), Round(cover * color.alpha()))));
            }
        }
    }

    /// The points from which the brush reaches the sheet, and a few more.
    const QRectF& Area() const { return area_; }
    bool Reaches(const QPointF& point) const {
        return point.x() >= area_.left() && point.x() <= area_.right() && point.y() >= area_.top() &&
               point.y() <= area_.bottom();
    }

    /// `centre` lies in `Area`. A pixel is replaced when the brush covers at least as much of it, so that stamps which
    /// overlap do not thicken the edge.
    void Stamp(const QPointF& centre) {
        // The bias keeps the numbers positive, where conversion rounds down.
        const int bias = 2 * side_;
        // For side 4 the bias is 8 and this is 6.5. A centre at x = 10 gives (10 + 6.5) * 4 = 66,
        // hence left = 16 - 8 = 8 and phase 2.
        const double toCorner = bias + 0.5 - side_ / 2.0;
        const auto x = static_cast<unsigned>((centre.x() + toCorner) * Phases);
        const auto y = static_cast<unsigned>((centre.y() + toCorner) * Phases);
        const int left = static_cast<int>(x / Phases) - bias;
        const int top = static_cast<int>(y / Phases) - bias;
        const int side = side_;
        const int width = width_;
        const QRgb* stamp = stamps_.data() + (y % Phases * Phases + x % Phases) * side * side;
        // Cuts off what hangs over the sheet: with left at -2, the first two columns are skipped.
        const int firstColumn = std::max(-left, 0);
        const int endColumn = std::min(side, width - left);
        for (int row = std::max(-top, 0), endRow = std::min(side, height_ - top); row < endRow; ++row) {
            QRgb* line = pixels_ + qsizetype{top + row} * width;
            for (int column = firstColumn; column < endColumn; ++column) {
                const QRgb ink = stamp[row * side + column];
                const QRgb old = line[left + column];
                // Alpha is the top byte, so with the colour bits filled the comparison depends on
                // alpha alone, and equal alpha lets the new ink win.
                line[left + column] = (ink | RGB_MASK) >= old ? ink : old;
            }
        }
    }

private:
    QRgb* pixels_;
    int width_;
    int height_;
    int side_;
    QRectF area_;
    std::vector<QRgb> stamps_;
};

}  // namespace

TStampSheet::TStampSheet(QImage& sheet, const QRectF& viewport, double pixelRatio)
    : sheet_(sheet), corner_(viewport.topLeft()), pixelRatio_(pixelRatio) {
    const QSize size = (viewport.size() * pixelRatio).toSize();
    if (sheet.size() != size) sheet = QImage(size, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(pixelRatio);
    sheet.fill(0);
}

void TStampSheet::DrawLines(std::span<const TTrackVertex> vertices, const QColor& color, double width) {
    TBrush brush(sheet_, TShape::Disc, width * pixelRatio_, color);
    // Wider brushes can step further: at 16 pixels the stamps lie about 4 apart. Along an axis,
    // this square root keeps the dips in the edge near a quarter of a pixel at such widths.
    const double stampsPerPixel = 1 / std::max(1.0, std::sqrt(width * pixelRatio_));
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        if (!vertices[i].Joined) continue;
        QLineF line(ToPixel(vertices[i - 1].Point), ToPixel(vertices[i].Point));
        // The area is convex, so when both ends are inside, every stamp between them is too.
        if (!brush.Reaches(line.p1()) || !brush.Reaches(line.p2())) {
            const auto piece = ClipSegment(line, brush.Area());
            if (!piece) continue;
            line = *piece;
        }
        // The extra one keeps steps from exceeding the intended spacing and avoids dividing by
        // zero for a segment of no length.
        const int stamps = static_cast<int>(std::max(std::abs(line.dx()), std::abs(line.dy())) * stampsPerPixel) + 1;
        const QPointF step = (line.p2() - line.p1()) * (1.0 / stamps);
        // A joined start was already stamped as the end of the segment before.
        for (int stamp = vertices[i - 1].Joined ? 1 : 0; stamp <= stamps; ++stamp)
            brush.Stamp(line.p1() + step * stamp);
    }
}

void TStampSheet::DrawMarkers(std::span<const TTrackVertex> vertices, const QColor& color, double side) {
    TBrush brush(sheet_, TShape::Square, side * pixelRatio_, color);
    for (const TTrackVertex& vertex : vertices) {
        const QPointF centre = ToPixel(vertex.Point);
        // Unmarked vertices only carry the line and get no marker.
        if (vertex.Index != TTrackVertex::Unmarked && brush.Reaches(centre)) brush.Stamp(centre);
    }
}
