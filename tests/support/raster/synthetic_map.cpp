/*
 * Computes a chart's pixels on demand from the chart's description. Opening calibrates a record
 * from the corner locations and uses it to turn the marks' locations into pixel squares; decoding
 * then paints the chequerboard and those squares into each requested block. ColourAt works from
 * the same squares and the same index rule, so a test can compare it with decoded pixels. The
 * format object puts such maps behind a file extension for as long as it lives.
 */
#include "support/raster/synthetic_map.h"

#include <thread>

#include "geodesy/projections/projection.h"
#include "raster/raster_readers.h"

namespace {

const QList<QRgb> Colours{TSyntheticChart::LightColour, TSyntheticChart::DarkColour, TSyntheticChart::MarkColour};
constexpr int MarkIndex = 2;

int SquareIndex(int x, int y) {
    // Squares alternate both ways: pixel (250, 100) is in column 2, row 1, and 3 % 2 = 1 gives the
    // dark colour.
    return (x / TSyntheticChart::SquareSize + y / TSyntheticChart::SquareSize) % 2;
}

void Fill(QImage& image, const QRect& part, int index) {
    for (int y = part.top(); y <= part.bottom(); ++y) {
        if (image.format() == QImage::Format_Indexed8) {
            std::memset(image.scanLine(y) + part.left(), index, part.width());
        } else {
            std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)) + part.left(), part.width(), Colours[index]);
        }
    }
}

}  // namespace

TCvnMapInfo TSyntheticChart::Record(const QString& fileName) const {
    const auto [width, height] = Size;
    TCvnMapInfo record;
    record.Name = "Synthetic chart";
    record.FileName = fileName;
    record.Scale = 50000;
    record.Datum = Datum;
    // A chart from 179 to -179 has its west edge at the greater longitude.
    record.CrossesDateLine = NorthWest.Longitude > SouthEast.Longitude;
    record.SetProjection(TProjMercator());
    record.RefPoints = {{NorthWest.Latitude, NorthWest.Longitude, 0, 0},
                        {NorthWest.Latitude, SouthEast.Longitude, width, 0},
                        {SouthEast.Latitude, SouthEast.Longitude, width, height},
                        {SouthEast.Latitude, NorthWest.Longitude, 0, height}};
    record.BorderPolygon = record.RefPoints;
    if (!Border.isEmpty()) {
        // These are the outer edges; QRect::right() and bottom() would each be one pixel less.
        const int right = Border.left() + Border.width(), bottom = Border.top() + Border.height();
        record.BorderPolygon = {{0, 0, Border.left(), Border.top()},
                                {0, 0, right, Border.top()},
                                {0, 0, right, bottom},
                                {0, 0, Border.left(), bottom}};
    }
    record.CalibrateFromRefPoints();
    record.ComputeResolution();
    return record;
}

QRgb TSyntheticMap::ColourAt(int x, int y) const {
    const bool onMark = std::ranges::any_of(marks_, [&](const QRect& mark) { return mark.contains(x, y); });
    return Colours[onMark ? MarkIndex : SquareIndex(x, y)];
}

TRasterLayout TSyntheticMap::OpenFile(const QString& fileName) {
    const TCvnMapInfo record = chart_.Record(fileName);
    if (chart_.Referenced) SetMapInfo(record);
    const QPoint reach(TSyntheticChart::MarkRadius, TSyntheticChart::MarkRadius);
    // Opening again must not add to the squares of an earlier opening.
    marks_.clear();
    for (const TLatLong& mark : chart_.Marks) {
        // The square is 16 pixels wide and reaches one pixel less to the right and down: a mark at
        // x = 500 covers 492 to 507.
        marks_.emplace_back(RoundToPixel(record.LatLonToPixel(mark)) - reach, QSize(2 * reach.x(), 2 * reach.y()));
    }
    return {.Size = chart_.Size,
            .Palette = chart_.TrueColour ? QList<QRgb>() : Colours,
            .BlockSize = {chart_.RowBands ? chart_.Size.width() : TileSize, TileSize},
            .Concurrent = true};
}

void TSyntheticMap::DecodeRect(const QRect& rect, QImage& target) {
    // Counted before the hook and the failure, so failed attempts count too.
    ++DecodeCount;
    if (OnDecode) OnDecode();
    if (FailDecoding) throw ECvnMapError("Damaged tile");
    if (DecodeTime.count() > 0) std::this_thread::sleep_for(DecodeTime);
    constexpr int Side = TSyntheticChart::SquareSize;
    const auto fill = [&](const QRect& area, int index) {
        // Clips to the block and moves to its own coordinates; an area wholly outside becomes
        // empty and paints nothing.
        Fill(target, (area & rect).translated(-rect.topLeft()), index);
    };
    for (int row = 0; row < rect.height(); ++row) {
        const int y = rect.top() + row;
        // Within a band of squares each row equals the one above, so it is copied. This holds only
        // while the marks are not yet painted, which is why they come after the loop.
        if (row > 0 && y % Side != 0) {
            std::memcpy(target.scanLine(row), target.constScanLine(row - 1), target.bytesPerLine());
            continue;
        }
        // Starts at the left edge of the square that holds the block's first column: for a left of
        // 256, x starts at 200.
        for (int x = rect.left() / Side * Side; x <= rect.right(); x += Side) fill({x, y, Side, 1}, SquareIndex(x, y));
    }
    for (const QRect& mark : marks_) fill(mark, MarkIndex);
}

TSyntheticFormat::TSyntheticFormat(const TSyntheticChart& chart)
    : restore_([before = RasterReaders()] { RasterReaders() = before; }) {
    // The registry was copied before this addition, and the destructor puts that whole copy back.
    // Anything else registered in between goes too, so nested formats must end in reverse order.
    RasterReaders().Files.Add({".syn"}, [chart] { return std::make_unique<TSyntheticMap>(chart); });
}

TSyntheticFormat::~TSyntheticFormat() {
    restore_();
}
