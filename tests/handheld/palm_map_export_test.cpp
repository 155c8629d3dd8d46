#include "handheld/palm/palm_map_export.h"

#include <gtest/gtest.h>

#include "handheld/palm/palm_bitmap.h"
#include "support/mapview/map_view_test.h"
#include "support/mapview/raster_view_test.h"

namespace {

constexpr TLatLong Mark{47.9, -122.8};

/// The picture's pixel at a position, through the inverse transform of the file.
QPoint PixelOf(const TPalmBmp& bmp, const TLatLong& position) {
    const TPalmTransform& t = bmp.Inverse();
    return {static_cast<int>(std::lround(t.A * position.Longitude + t.B * position.Latitude + t.C)),
            static_cast<int>(std::lround(t.D * position.Longitude + t.E * position.Latitude + t.F))};
}

class PalmMapExport : public RasterViewTest {
protected:
    PalmMapExport() {
        TSyntheticChart chart;
        chart.Size = {800, 600};
        chart.Marks = {Mark};
        chart.TrueColour = true;
        Open(chart);
    }
};

TEST_F(PalmMapExport, SelectionBecomesAMapThatPreviewsAsTheChartShowsIt) {
    View.SetSelection({47.95, -122.9}, {47.85, -122.7});
    TPalmMapRec record;
    record.Name = "Sound";
    record.Path = HomePath("palm/Sound.cpb");
    record.PixelFormat = PalmPixelFormat::Colours256;
    record.Compression = PalmCompression::Zlib;
    record.SetZoomLevels({100, 50});
    ExportSelectionToPda(View, record);

    TPalmBmp bmp;
    bmp.LoadFromFile(record.Path);
    EXPECT_EQ(record.Size, bmp.GetPdbSize());
    EXPECT_EQ(bmp.ZoomLevels(), (std::vector<int>{100, 50}));
    // The selection spans 0.2 degrees of longitude and 0.1 of latitude, the chart 0.4 by 0.2 over 800 by 600 pixels.
    EXPECT_NEAR(bmp.PixelToLatLon(0, 0).Latitude, 47.95, 0.001);
    EXPECT_NEAR(bmp.PixelToLatLon(bmp.Width() - 1, bmp.Height() - 1).Longitude, -122.7, 0.001);
    EXPECT_NEAR(bmp.Width(), 400 * 1.1, 60);
    const QPoint mark = PixelOf(bmp, Mark);
    EXPECT_EQ(bmp.Image().pixel(mark), TSyntheticChart::MarkColour);

    // The organiser's own colours show the red mark red, at both zoom levels.
    const QImage shown = bmp.GetZoomBitmap(0, 1);
    EXPECT_EQ(shown.size(), bmp.Image().size());
    EXPECT_EQ(shown.pixel(mark), qRgb(255, 0, 0));
    const QImage half = bmp.GetZoomBitmap(1, 1);
    EXPECT_EQ(half.pixel(mark / 2), qRgb(255, 0, 0));
    EXPECT_NE(shown.pixel(PixelOf(bmp, {47.86, -122.89})), qRgb(255, 0, 0));
}

TEST_F(PalmMapExport, WholeMapWithoutSelectionAndNothingWithoutMap) {
    TPalmMapRec record;
    record.Path = HomePath("whole.cpb");
    record.PixelFormat = PalmPixelFormat::Grey4;
    ExportSelectionToPda(View, record);
    TPalmBmp bmp;
    bmp.LoadFromFile(record.Path);
    EXPECT_NEAR(bmp.PixelToLatLon(0, 0).Latitude, 48.0, 0.001);
    EXPECT_NEAR(bmp.PixelToLatLon(0, 0).Longitude, -123.0, 0.001);
    EXPECT_EQ(bmp.ZoomLevels(), std::vector<int>{100});

    View.CloseMap();
    EXPECT_THROW(ExportSelectionToPda(View, record), ECorvane);
}

class PalmVectorExport : public MapViewTest {
protected:
    /// The middle of the island's land in the picture; not a number without land.
    static QPointF IslandIn(const QImage& picture) {
        QPointF sum;
        double count = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb colour = picture.pixel(x, y);
                if (std::abs(qRed(colour) - qRed(TTestMap::LandColor)) +
                        std::abs(qBlue(colour) - qBlue(TTestMap::LandColor)) >
                    20)
                    continue;
                sum += QPointF(x, y);
                ++count;
            }
        }
        return sum / count;
    }
};

/// What the organiser gets of a selection depends on what the kind draws: the area that any area renderer draws, the
/// area stretched over a picture of the window's size, or the whole view at the window's size. No scale is asked.
TEST_F(PalmVectorExport, ASelectionOfAVectorMapGivesWhatItsKindDrawsOfIt) {
    const TLatLong first = At(150, 100), second = At(250, 200);
    struct TCase {
        THandheldPicture Kind;
        TLatLong From, To;
        QSize Size;
    };
    const TCase cases[] = {
        {THandheldPicture::Area, first, second, {100, 100}},
        {THandheldPicture::AreaInWindowSize, first, second, {400, 300}},
        {THandheldPicture::View, At(0, 0), At(400, 300), {400, 300}},
    };
    View.SetSelection(first, second);
    for (const TCase& each : cases) {
        SCOPED_TRACE(int(each.Kind));
        Map().Handheld = each.Kind;
        TPalmMapRec record;
        record.Path = HomePath("vector.cpb");
        record.PixelFormat = PalmPixelFormat::Colours256;
        ExportSelectionToPda(View, record);
        TPalmBmp bmp;
        bmp.LoadFromFile(record.Path);
        // The picture's outer edge is the area, to a fraction of a window pixel.
        const TLatLong topLeft = bmp.PixelToLatLon(-0.5, -0.5);
        const TLatLong bottomRight = bmp.PixelToLatLon(bmp.Width() - 0.5, bmp.Height() - 0.5);
        const double pixel = std::abs(At(1, 1).Latitude - At(0, 0).Latitude);
        EXPECT_NEAR(topLeft.Latitude, each.From.Latitude, pixel / 4);
        EXPECT_NEAR(topLeft.Longitude, each.From.Longitude, pixel / 4);
        EXPECT_NEAR(bottomRight.Latitude, each.To.Latitude, pixel / 4);
        EXPECT_NEAR(bottomRight.Longitude, each.To.Longitude, pixel / 4);
        EXPECT_NEAR(bmp.Width(), each.Size.width(), each.Size.width() / 10);
        EXPECT_NEAR(bmp.Height(), each.Size.height(), each.Size.height() / 10);
        // The island lies where its position falls in the picture.
        EXPECT_THAT(IslandIn(bmp.Image()), IsNearPoint(QPointF(PixelOf(bmp, TTestMap::Island)), 1.5));
    }
}

}  // namespace
