/*
 * Resamples a source picture onto a grid of latitude and longitude, or onto the plane of a
 * projection. A target block is filled by interpolating between the source positions of its
 * corners when that comes close enough to the exact positions; otherwise it is split and each part
 * is tried again. The functions at the end choose the box and the picture's size, make a target
 * with a white or brightest-colour background, work out the corners of the first block and start
 * the recursion. Whether the source has a palette decides between an indexed target and a 32-bit
 * one, and so how blocks are filled.
 */
#include "mapview/export/area_resample.h"

#include "core/geo/angles.h"
#include "core/geo/great_circle.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "geodesy/projections/projection.h"
#include "geodesy/projections/zones.h"
#include "mapview/export/area_export.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "platform/numbers.h"
#include "raster/base_map.h"
#include "raster/resample.h"

namespace {

/// Source pixels that the interpolation may be off.
constexpr double Tolerance = 0.5;
// Fraction bits of the fixed-point source positions in FillPaletted. A rounded step is off by at
// most 1/32768 pixel, so 1000 columns add up to about 0.03 pixel.
constexpr int FixedShift = 14;
constexpr double FixedOne = 1 << FixedShift;

double Mean(double a, double b) {
    return (a + b) / 2;
}

TDoublePoint Mean(const TDoublePoint& a, const TDoublePoint& b) {
    return {Mean(a.X, b.X), Mean(a.Y, b.Y)};
}

TDoublePoint Lerp(const TDoublePoint& a, const TDoublePoint& b, double t) {
    return {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
}

// Keeps references to the source and the target, so both must outlive it. Blocks have exclusive
// ends X1 and Y1, while Left, Right, Top and Bottom are the positions of the first and last column
// and row themselves.
class TResampler {
public:
    TResampler(const TResampleSource& source, QImage& target, const TProjection* projection)
        : source_(source), target_(target), projection_(projection), image_({}, source.ImageSize()) {}

    void Resample(const TResampleBlock& block) {
        if (IsLinear(block)) {
            // Palette indices cannot be averaged, so an indexed target takes the nearest source
            // pixel, and other targets get the smoothed fill.
            target_.format() == QImage::Format_Indexed8 ? FillPaletted(block) : FillTrueColour(block);
            return;
        }
        // The halves share no pixel: columns 0 to 5 split at 2 into 0-1 and 2-4. A block one pixel
        // wide or high is split only the other way, since its midpoint equals its start and would
        // give an empty part.
        const int xm = (block.X0 + block.X1) / 2;
        const int ym = (block.Y0 + block.Y1) / 2;
        if (block.Y1 - block.Y0 == 1) {
            Resample(Part(block, block.X0, xm, block.Y0, block.Y1));
            Resample(Part(block, xm, block.X1, block.Y0, block.Y1));
        } else if (block.X1 - block.X0 == 1) {
            Resample(Part(block, block.X0, block.X1, block.Y0, ym));
            Resample(Part(block, block.X0, block.X1, ym, block.Y1));
        } else {
            Resample(Part(block, block.X0, xm, block.Y0, ym));
            Resample(Part(block, xm, block.X1, block.Y0, ym));
            Resample(Part(block, block.X0, xm, ym, block.Y1));
            Resample(Part(block, xm, block.X1, ym, block.Y1));
        }
    }

private:
    // Without a projection the row is a latitude and the column a longitude; with one they are Y
    // and X in its plane.
    TDoublePoint SourceOf(double row, double column) const {
        const TLatLong position = projection_ ? projection_->XYToLatLon({column, row}) : TLatLong{row, column};
        return source_.ToPixel(position);
    }

    bool Near(const TDoublePoint& exact, const TDoublePoint& guess) const {
        return std::abs(exact.X - guess.X) <= Tolerance && std::abs(exact.Y - guess.Y) <= Tolerance;
    }

    // Compares exact and interpolated positions at the middles of the four edges and at the
    // centre. A position that is NaN fails every comparison, so such a block is split further.
    bool IsLinear(const TResampleBlock& b) const {
        const qint64 width = b.X1 - b.X0;
        const qint64 height = b.Y1 - b.Y0;
        // A single pixel needs no interpolation. Accepting it before any other test is what ends
        // the recursion.
        if (width == 1 && height == 1) return true;
        // Bounds the bitmaps that one fill needs, however linear the block is.
        if (width * height > LargestResampleBlock) return false;
        const double middle = Mean(b.Left, b.Right);
        const double halfway = Mean(b.Top, b.Bottom);
        return Near(SourceOf(b.Top, middle), Mean(b.TL, b.TR)) && Near(SourceOf(b.Bottom, middle), Mean(b.BL, b.BR)) &&
               Near(SourceOf(halfway, b.Left), Mean(b.TL, b.BL)) &&
               Near(SourceOf(halfway, b.Right), Mean(b.TR, b.BR)) &&
               Near(SourceOf(halfway, middle), Mean(Mean(b.TL, b.TR), Mean(b.BL, b.BR)));
    }

    /// Columns and rows of the parent, with the corners that the parent shares kept as they are.
    TResampleBlock Part(const TResampleBlock& parent, int x0, int x1, int y0, int y1) const {
        // Divides by the number of steps between columns, one less than their count. With columns
        // 0 to 5, Left 10 and Right 14, column 2 lies at 10 + 4 * 2 / 4 = 12.
        const auto column = [&](int c) {
            const int span = parent.X1 - parent.X0 - 1;
            return span == 0 ? parent.Left : parent.Left + (parent.Right - parent.Left) * (c - parent.X0) / span;
        };
        const auto row = [&](int r) {
            const int span = parent.Y1 - parent.Y0 - 1;
            return span == 0 ? parent.Top : parent.Top + (parent.Bottom - parent.Top) * (r - parent.Y0) / span;
        };
        TResampleBlock part{x0, y0, x1, y1};
        part.Left = column(x0);
        part.Right = column(x1 - 1);
        part.Top = row(y0);
        part.Bottom = row(y1 - 1);
        // New corners are computed exactly and not interpolated from the parent, so errors do not
        // build up from split to split. Reusing the shared ones saves conversions.
        const auto corner = [&](int x, int y, double top, double left) {
            if (x == parent.X0 && y == parent.Y0) return parent.TL;
            if (x == parent.X1 - 1 && y == parent.Y0) return parent.TR;
            if (x == parent.X0 && y == parent.Y1 - 1) return parent.BL;
            if (x == parent.X1 - 1 && y == parent.Y1 - 1) return parent.BR;
            return SourceOf(top, left);
        };
        part.TL = corner(x0, y0, part.Top, part.Left);
        part.TR = corner(x1 - 1, y0, part.Top, part.Right);
        part.BL = corner(x0, y1 - 1, part.Bottom, part.Left);
        part.BR = corner(x1 - 1, y1 - 1, part.Bottom, part.Right);
        return part;
    }

    /// Covers the source pixels of all four corners, cut to the image.
    QRect SourceRect(const TResampleBlock& b) const {
        // Interpolated positions never leave the bounding box of the corners, so this box holds
        // every source pixel that a fill reads.
        const auto [minX, maxX] = std::minmax({b.TL.X, b.TR.X, b.BL.X, b.BR.X});
        const auto [minY, maxY] = std::minmax({b.TL.Y, b.TR.Y, b.BL.Y, b.BR.Y});
        constexpr double Far = 1e9;
        // Written as a negation so that NaN is refused too. Larger values would not fit the int
        // coordinates of the rectangle; the empty result makes the fills leave the block as it is.
        if (!(std::abs(minX) < Far && std::abs(maxX) < Far && std::abs(minY) < Far && std::abs(maxY) < Far)) return {};
        // The corners of this QRect are inclusive. For X from 10.3 to 20.7 it runs from Round(9.8)
        // = 10 to Round(20.7) = 21, which takes in pixel 20, the last one read.
        const QRect rect(QPoint(Round(minX - 0.5), Round(minY - 0.5)), QPoint(Round(maxX), Round(maxY)));
        return rect & image_;
    }

    // Walks each row in fixed point from its left to its right end. Target pixels that fall
    // outside the drawn part keep the background.
    void FillPaletted(const TResampleBlock& b) {
        const QRect rect = SourceRect(b);
        if (rect.isEmpty()) return;
        const QImage drawn = source_.Draw(rect);
        const int width = b.X1 - b.X0;
        const int height = b.Y1 - b.Y0;
        for (int y = b.Y0; y < b.Y1; ++y) {
            const double t = height == 1 ? 0 : double(y - b.Y0) / (height - 1);
            const TDoublePoint start = Lerp(b.TL, b.BL, t);
            const TDoublePoint end = Lerp(b.TR, b.BR, t);
            // A row from 0 to 3 over five columns has a step of 0.75, or 12288; its third column
            // stands at 24576, which shifts down to source pixel 1.
            const qint64 stepX = width == 1 ? 0 : std::llround((end.X - start.X) / (width - 1) * FixedOne);
            const qint64 stepY = width == 1 ? 0 : std::llround((end.Y - start.Y) / (width - 1) * FixedOne);
            qint64 x = std::llround((start.X - rect.left()) * FixedOne);
            qint64 yy = std::llround((start.Y - rect.top()) * FixedOne);
            uchar* row = target_.scanLine(y);
            for (int c = b.X0; c < b.X1; ++c, x += stepX, yy += stepY) {
                // The shift rounds down, so -0.25 becomes -1 and is rejected below; a division
                // would give 0 and repeat the edge pixel.
                const qint64 sx = x >> FixedShift;
                const qint64 sy = yy >> FixedShift;
                if (sx >= 0 && sy >= 0 && sx < drawn.width() && sy < drawn.height()) {
                    // Copies the index itself, so the drawn picture must use the same palette as
                    // the target, at one byte a pixel.
                    row[c] = drawn.constScanLine(int(sy))[sx];
                }
            }
        }
    }

    /// Twice as fine each way, then averaged down.
    void FillTrueColour(const TResampleBlock& b) {
        const QRect rect = SourceRect(b);
        if (rect.isEmpty()) return;
        const QImage drawn = source_.Draw(rect).convertToFormat(QImage::Format_RGB32);
        const int width = b.X1 - b.X0;
        const int height = b.Y1 - b.Y0;
        QImage fine(2 * width, 2 * height, QImage::Format_RGB32);
        if (fine.isNull()) throw std::bad_alloc();
        fine.fill(Qt::white);
        for (int r = 0; r < fine.height(); ++r) {
            const double t = fine.height() == 1 ? 0 : double(r) / (fine.height() - 1);
            const TDoublePoint start = Lerp(b.TL, b.BL, t);
            const TDoublePoint end = Lerp(b.TR, b.BR, t);
            auto* row = reinterpret_cast<QRgb*>(fine.scanLine(r));
            for (int c = 0; c < fine.width(); ++c) {
                const TDoublePoint at = Lerp(start, end, fine.width() == 1 ? 0 : double(c) / (fine.width() - 1));
                // Rounds down before the cast, which alone would pull positions just left of the
                // image onto its first column.
                const int sx = int(std::floor(at.X)) - rect.left();
                const int sy = int(std::floor(at.Y)) - rect.top();
                if (sx >= 0 && sy >= 0 && sx < drawn.width() && sy < drawn.height()) {
                    row[c] = reinterpret_cast<const QRgb*>(drawn.constScanLine(sy))[sx];
                } else {
                    // Takes part in the averaging, so pixels on the image's edge blend towards
                    // white.
                    row[c] = Unwritten;
                }
            }
        }
        const QImage reduced =
            ResampleBitmap(fine, {width, height}, DarkEmphasis::On).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            // Replaces the whole block, also where it lies beside the image. The target must have
            // four bytes a pixel, as the reduced picture has after its conversion.
            std::memcpy(target_.scanLine(b.Y0 + y) + b.X0 * 4, reduced.constScanLine(y), width * 4);
        }
    }

    static constexpr QRgb Unwritten = 0xFFFFFFFF;

    const TResampleSource& source_;
    QImage& target_;
    const TProjection* projection_;
    QRect image_;
};

// Half the cross product of two sides; the absolute value makes the order of the corners
// irrelevant.
double TriangleArea(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& c) {
    return std::abs((b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y)) / 2;
}

QImage NewTarget(QSize size, const QList<QRgb>& palette) {
    QImage target;
    // Multiplied in 64 bits, as the product of two int sizes can overflow. A refused size and a
    // failed allocation both leave the image null and end in the same error.
    if (qint64{size.width()} * size.height() <= 400'000'000) {
        target = QImage(size, palette.isEmpty() ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    }
    if (target.isNull()) {
        throw ECorvane(Translate("G00815", "Selected map area too large. Please, select smaller area."));
    }
    if (palette.isEmpty()) {
        target.fill(Qt::white);
    } else {
        target.setColorTable(palette);
        const auto brightness = [](QRgb colour) { return qRed(colour) + qGreen(colour) + qBlue(colour); };
        // An indexed image is filled with an index, not a colour. For black, red and white the
        // sums are 0, 255 and 765, so index 2 becomes the background.
        target.fill(static_cast<uint>(std::ranges::max_element(palette, {}, brightness) - palette.begin()));
    }
    return target;
}

TLatLonBox BoxOf(const TResampleSource& source, const QRectF& pixels) {
    // Starts inside out, so that the first corner replaces all four sides.
    TLatLonBox box{-90, 180, 90, -180};
    for (const QPointF corner : {pixels.topLeft(), pixels.topRight(), pixels.bottomLeft(), pixels.bottomRight()}) {
        const TLatLong position = source.ToLatLon({corner.x(), corner.y()});
        box.North = std::max(box.North, position.Latitude);
        box.South = std::min(box.South, position.Latitude);
        box.West = std::min(box.West, position.Longitude);
        box.East = std::max(box.East, position.Longitude);
    }
    // A box without width or height would lead to a division by zero when the picture's size is
    // derived from it.
    if (!(box.North > box.South && box.East > box.West)) {
        throw ECorvane(Translate("Export.NoArea", "The selected area has no extent."));
    }
    return box;
}

/// The box is the picture's outer edge, so that the centres of its pixels lie inside the source.
QImage Resampled(const TResampleSource& source, const TLatLonBox& box, QSize size) {
    const THourglass hourglass;
    // A very narrow box can round to a width or height of 0, which becomes one pixel here.
    QImage target = NewTarget(size.expandedTo({1, 1}), source.Palette());
    // Moves from the outer edge to pixel centres: a box from 10 to 11 degrees north over 100 rows
    // has its first row at 10.995. With a single row, Top and Bottom coincide.
    const double halfRow = (box.North - box.South) / target.height() / 2;
    const double halfColumn = (box.East - box.West) / target.width() / 2;
    TResampleBlock block{0, 0, target.width(), target.height()};
    block.Top = box.North - halfRow;
    block.Left = box.West + halfColumn;
    block.Bottom = box.South + halfRow;
    block.Right = box.East - halfColumn;
    block.TL = source.ToPixel({block.Top, block.Left});
    block.TR = source.ToPixel({block.Top, block.Right});
    block.BL = source.ToPixel({block.Bottom, block.Left});
    block.BR = source.ToPixel({block.Bottom, block.Right});
    try {
        ResampleArea(source, target, block);
    } catch (const std::bad_alloc&) {
        throw ECorvane(Translate("G00815", "Selected map area too large. Please, select smaller area."));
    }
    return target;
}

}  // namespace

QSize TRasterResampleSource::ImageSize() const {
    return reader_.ImageSize();
}

TDoublePoint TRasterResampleSource::ToPixel(const TLatLong& position) const {
    return reader_.LatLonToPixel(position);
}

TLatLong TRasterResampleSource::ToLatLon(const TDoublePoint& pixel) const {
    return reader_.PixelToLatLon(pixel);
}

QImage TRasterResampleSource::Draw(const QRect& rect) const {
    return reader_.Draw(rect);
}

QList<QRgb> TRasterResampleSource::Palette() const {
    return reader_.Palette();
}

// The caller sets the block's corner positions to match its Left, Top, Right and Bottom, which are
// in the plane of `projection`, or in degrees without one. An empty block is ignored, as it has no
// pixel for the splitting to end at.
void ResampleArea(const TResampleSource& source, QImage& target, const TResampleBlock& block,
                  const TProjection* projection) {
    if (block.X1 <= block.X0 || block.Y1 <= block.Y0) return;
    TResampler(source, target, projection).Resample(block);
}

QImage BuildLatLonBitmap(const TResampleSource& source, const QRectF& pixels, TLatLonBox& box) {
    box = BoxOf(source, pixels);
    return LatLonBitmapOf(source, box);
}

// Picks the size that keeps about as many pixels as the source has in the box, with the
// proportions that the box has on the ground at its middle latitude. One degree square at 60 north
// has an aspect of 0.5; over 20000 source pixels that gives a height of 200 and a width of 100.
// The box must have an extent both ways.
QImage LatLonBitmapOf(const TResampleSource& source, const TLatLonBox& box) {
    const double aspect =
        std::cos(DegToRad(Mean(box.North, box.South))) * (box.East - box.West) / (box.North - box.South);
    const TDoublePoint nw = source.ToPixel({box.North, box.West});
    const TDoublePoint ne = source.ToPixel({box.North, box.East});
    const TDoublePoint sw = source.ToPixel({box.South, box.West});
    const TDoublePoint se = source.ToPixel({box.South, box.East});
    // Two triangles along one diagonal measure the box in the source even where it lies turned or
    // skewed there.
    const double area = TriangleArea(nw, ne, se) + TriangleArea(nw, se, sw);
    const int height = Round(std::sqrt(area / aspect));
    const int width = Round(aspect * height);
    return Resampled(source, box, {width, height});
}

QImage LatLonBitmapOf(const TResampleSource& source, const TLatLonBox& box, QSize size) {
    return Resampled(source, box, size);
}

// Returns a null image, with `box` unchanged, when there is no raster map or the window shows
// nothing of it. A selection beside the image throws from ExportRect.
QImage RenderSelectionToBitmap(const TCvnMap& view, TLatLonBox& box) {
    const auto* map = view.HostAs<TMapScrollBox>();
    if (!map) return {};
    QRect pixels = ExportRect(view, true);
    // Without a selection ExportRect gives the whole image, which is cut here to what the window
    // shows. The corners are inclusive, hence the -1: a window from 0 to 100 takes pixels 0 to 99.
    if (!view.HasSelection()) {
        const QRectF window = view.Projection().DeviceToPlane().mapRect(QRectF(view.rect()));
        pixels = QRect(QPoint(Round(window.left()), Round(window.top())),
                       QPoint(Round(window.right()) - 1, Round(window.bottom()) - 1)) &
                 pixels;
    }
    if (pixels.isEmpty()) return {};
    const THourglass hourglass;
    // As a QRectF, pixels 0 to 99 span 0 to 100, so the box reaches the outer edges of the last
    // pixels and not their near sides.
    return BuildLatLonBitmap(TRasterResampleSource(map->Reader()), QRectF(pixels), box);
}
