#include "handheld/palm/palm_map_export.h"

#include <gtest/gtest.h>

#include "geodesy/entry/number_edits.h"
#include "handheld/palm/palm_bitmap.h"
#include "mapview/print/ui/print_dialogs.h"
#include "support/dialog_script.h"
#include "support/handheld/palm_pictures.h"
#include "support/mapview/map_view_test.h"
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

class PalmVectorExport : public MapViewTest {};

TEST_F(PalmVectorExport, SelectionOfAVectorMapIsDrawnAndCutAtTheScaleChosen) {
    const TLatLong first = At(150, 100), second = At(250, 200);
    View.SetSelection(first, second);
    TPalmMapRec record;
    record.Path = HomePath("vector.cpb");
    record.PixelFormat = PalmPixelFormat::Colours256;
    // The window's scale gives about the hundred window pixels each way that the selection covers, a quarter of
    // its denominator four times as many.
    for (const int times : {1, 4}) {
        TDialogScript user;
        QSize shown;
        user.Accept("PalmScaleDlg", [&](QDialog& dialog) {
            auto& scale = Child<TCvnIntEdit>(dialog, "CvnIntEdit1");
            EXPECT_EQ(scale.Value(), View.GetVectorScale());
            scale.SetValue(scale.Value() / times);
            shown = dynamic_cast<TPalmScaleDlg&>(dialog).ImageSizeAt(scale.Value());
        });
        ExportSelectionToPda(View, record);
        TPalmBmp bmp;
        bmp.LoadFromFile(record.Path);
        EXPECT_EQ(QSize(bmp.Width(), bmp.Height()), shown);
        EXPECT_NEAR(bmp.Width(), 100 * times, 15 * times);
        EXPECT_NEAR(bmp.Height(), 100 * times, 15 * times);
        ExpectPictureCovers(bmp, first, second);
        // The island at the centre of the view is drawn: not every pixel is the sea's.
        const QRgb corner = bmp.Image().pixel(0, 0);
        EXPECT_NE(bmp.Image().pixel(bmp.Width() / 2, bmp.Height() / 2), corner);
    }

    // Cancel writes nothing; a scale whose picture cannot be made is refused.
    QFile::remove(record.Path);
    TDialogScript user;
    user.Reject("PalmScaleDlg");
    EXPECT_THROW(ExportSelectionToPda(View, record), ECancelled);
    user.Accept("PalmScaleDlg", [](QDialog& dialog) { Child<TCvnIntEdit>(dialog, "CvnIntEdit1").SetValue(1000); });
    try {
        ExportSelectionToPda(View, record);
        ADD_FAILURE() << "a picture at 1:1000 was made";
    } catch (const ECorvane& error) {
        EXPECT_THAT(error.Message().toStdString(), testing::HasSubstr("too large"));
    }
    EXPECT_TRUE(user.Finished());
    EXPECT_FALSE(QFile::exists(record.Path));
}

}  // namespace
