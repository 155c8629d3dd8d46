#include <QBuffer>
#include <QFileInfo>

#include "mapview/export/area_export.h"
#include "raster/band_writers.h"
#include "raster/bsb/bsb_map.h"
#include "raster/cx4/cpb2_writer.h"
#include "raster/cx4/cx4_map.h"
#include "raster/raster_readers.h"
#include "raster/tiff/big_tiff.h"
#include "support/mapview/raster_view_test.h"

using testing::HasSubstr;

namespace {

void RegisterReaders() {
    static const bool registered = [] {
        auto& readers = RasterReaders().Files;
        readers.Add({".kap"}, [] { return std::make_unique<TBSBMap>(); });
        readers.Add({".tif"}, [] { return std::make_unique<TBigTiff>(); });
        readers.Add({".cx4"}, [] { return std::make_unique<TCp2Map>(TCp2Map::TSheetFinder{}); });
        return true;
    }();
    (void)registered;
}

struct TExportCase {
    const char* Sample;
    /// Fractions of the image; none for the whole.
    std::optional<QRectF> Selection;
    /// The view turned so that this bearing is at the top; none for the map as it is drawn.
    std::optional<double> UpDirection;
};

void PrintTo(const TExportCase& c, std::ostream* out) {
    *out << c.Sample << (c.Selection ? " selection" : " whole") << (c.UpDirection ? " turned" : "");
}

class ExportTest : public RasterViewTest, public testing::WithParamInterface<TExportCase> {
protected:
    ExportTest() { RegisterReaders(); }

    TCvnBaseMap& Reader() { return Map().Reader(); }

    /// Selects the fraction of the image, as the user would on the view.
    void Select(const QRectF& fraction) {
        const QSizeF image = Reader().ImageSize();
        const QPointF first(fraction.left() * image.width(), fraction.top() * image.height());
        const QPointF second(fraction.right() * image.width(), fraction.bottom() * image.height());
        View.SetSelection(Reader().PixelToLatLon({first.x(), first.y()}),
                          Reader().PixelToLatLon({second.x(), second.y()}));
    }

    /// The worst distance in source pixels between where the export puts a pixel and where the source has it.
    double WorstMisplacement(const std::function<TLatLong(const TDoublePoint&)>& exported, const QRect& rect) {
        double worst = 0;
        for (int i = 0; i <= 8; ++i) {
            for (int j = 0; j <= 8; ++j) {
                const TDoublePoint pixel{rect.width() * j / 8.0, rect.height() * i / 8.0};
                const TDoublePoint back = Reader().LatLonToPixel(exported(pixel));
                worst = std::max(
                    {worst, std::abs(back.X - pixel.X - rect.left()), std::abs(back.Y - pixel.Y - rect.top())});
            }
        }
        return worst;
    }
};

}  // namespace

TEST_P(ExportTest, AnExportedAreaReopensInPlaceWithTheSamePixels) {
    REQUIRE_SAMPLES();
    const TExportCase& c = GetParam();
    if (c.UpDirection) View.SetOrientation(CVN_OTHER_UP, *c.UpDirection);
    View.OpenFile(SamplePath(c.Sample));
    if (c.Selection) Select(*c.Selection);
    const QRect rect = ExportRect(View, true);
    if (c.Selection) {
        const QSize image = Reader().ImageSize();
        EXPECT_LT(rect.width(), image.width());
        EXPECT_LT(rect.height(), image.height());
    }

    const QString cpb2 = HomePath("area.cx4");
    ExportRasterArea(View, cpb2, {});
    const TCx4Map container(cpb2);
    ASSERT_EQ(container.ImageSize(), rect.size());
    ASSERT_TRUE(container.Record);
    EXPECT_TRUE(container.Record->PixelOffset.isNull());
    EXPECT_LT(WorstMisplacement([&](const TDoublePoint& p) { return container.PixelToLatLon(p); }, rect), 1);
    EXPECT_LT(WorstMisplacement([&](const TDoublePoint& p) { return container.PixelToLatLon(p, false); }, rect), 1);
    const QImage tile = container.GetTile(0, 0);
    const QImage source = Reader().Draw(QRect(rect.topLeft(), tile.size()));
    EXPECT_EQ(tile.convertToFormat(QImage::Format_RGB32), source.convertToFormat(QImage::Format_RGB32));

    const QString cx3 = HomePath("area.cx3");
    ExportRasterAreaAsTiff(View, cx3, true);
    const std::unique_ptr<TCvnBaseMap> reopened = OpenRasterMap(cx3);
    ASSERT_EQ(reopened->ImageSize(), rect.size());
    EXPECT_LT(WorstMisplacement([&](const TDoublePoint& p) { return reopened->PixelToLatLon(p); }, rect), 1);
    const QPoint middle(rect.width() / 2, rect.height() / 2);
    EXPECT_EQ(reopened->DrawRect({middle, QSize(1, 1)}).pixel(0, 0),
              Reader().DrawRect({rect.topLeft() + middle, QSize(1, 1)}).pixel(0, 0));

    // Another reader of TIFF finds the same picture in the file.
    const std::string info = RunTool("gdalinfo", {cx3}).toStdString();
    EXPECT_THAT(info, HasSubstr(QString("Size is %1, %2").arg(rect.width()).arg(rect.height()).toStdString()));
    // The file's own pixel: a palette index, or the three colours.
    const QImage pixel = Reader().Draw({rect.topLeft() + middle, QSize(1, 1)});
    const QRgb colour = pixel.pixel(0, 0);
    const QStringList expected = pixel.format() == QImage::Format_Indexed8
                                     ? QStringList{QString::number(pixel.pixelIndex(0, 0))}
                                     : QStringList{QString::number(qRed(colour)), QString::number(qGreen(colour)),
                                                   QString::number(qBlue(colour))};
    const QString values =
        RunTool("gdallocationinfo", {"-valonly", cx3, QString::number(middle.x()), QString::number(middle.y())});
    EXPECT_EQ(values.split('\n', Qt::SkipEmptyParts), expected);
}

INSTANTIATE_TEST_SUITE_P(Maps, ExportTest,
                         testing::Values(TExportCase{"bsb/12205_1.KAP", QRectF(0.3, 0.2, 0.25, 0.3)},
                                         TExportCase{"bsb/14988_2.KAP", {}},
                                         TExportCase{"bsb/12205_1.KAP", QRectF(0.1, 0.4, 0.2, 0.2), 0},
                                         TExportCase{"geotiff/drg_palette_packbits.tif", QRectF(0.2, 0.1, 0.5, 0.6)},
                                         TExportCase{"bsb/SanDiego_2.KAP", QRectF(0.5, 0.5, 0.3, 0.2), 30}));
