#include "handheld/palm/palm_map_export.h"

#include <gtest/gtest.h>

#include "handheld/palm/palm_bitmap.h"
#include "support/mapview/raster_view_test.h"

namespace {

constexpr TLatLong Mark{47.9, -122.8};

class PalmMapExport : public RasterViewTest {
protected:
    PalmMapExport() {
        TSyntheticChart chart;
        chart.Size = {800, 600};
        chart.Marks = {Mark};
        chart.TrueColour = true;
        Open(chart);
    }

    /// The picture's pixel at a position, through the inverse transform of the file.
    static QPoint PixelOf(const TPalmBmp& bmp, const TLatLong& position) {
        const TPalmTransform& t = bmp.Inverse();
        return {static_cast<int>(std::lround(t.A * position.Longitude + t.B * position.Latitude + t.C)),
                static_cast<int>(std::lround(t.D * position.Longitude + t.E * position.Latitude + t.F))};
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

}  // namespace
