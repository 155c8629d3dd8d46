#include <QPainter>

#include "mapview/map_view.h"
#include "raster/cx4/cx4_container.h"
#include "support/app/journey.h"
#include "support/vector/img_builder.h"
#include "vector/img/img_file.h"

namespace {

/// The land of the world outline by day, which lies under the map on the screen.
constexpr QRgb WorldLand = qRgb(206, 199, 123);

class ImgMapRenders : public Journey {
protected:
    TCvnMap& View() { return App().Get<TCvnMap>(); }

    /// A park in Oregon, shown in the window's upper right quarter with the world's land around it.
    void OpenPark() {
        TImgBuilder park;
        park.AreaLabel = "CITY PARK";
        User.File(WriteHomeFile("park.img", park.Build()));
        Run("OpenMapFile");
        View().SetVectorScale(5'000);
        View().CenterOn({park.Latitude * ImgDegreesPerUnit, park.Longitude * ImgDegreesPerUnit});
        Settle();
    }

    static int Share(const QImage& picture, QRgb colour) {
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < rgb.height(); ++y) {
            for (int x = 0; x < rgb.width(); ++x) count += ((rgb.pixel(x, y) ^ colour) & 0xF8F8F8) == 0;
        }
        return 100 * count / (rgb.width() * rgb.height());
    }

    /// Saved as `name`.png when `CVN_SCREENSHOTS` names a folder.
    static QImage Kept(const QImage& picture, const QString& name) {
        if (const QString folder = qEnvironmentVariable("CVN_SCREENSHOTS"); !folder.isEmpty())
            picture.save(folder + '/' + name + ".png");
        return picture;
    }

    static QImage Whole(const TCx4Map& exported) {
        const QSize tile = exported.TileExtent();
        QImage whole(exported.ImageSize(), QImage::Format_RGB32);
        QPainter painter(&whole);
        for (int row = 0; row * tile.height() < whole.height(); ++row) {
            for (int column = 0; column * tile.width() < whole.width(); ++column) {
                painter.drawImage(QPoint(column * tile.width(), row * tile.height()), exported.GetTile(column, row));
            }
        }
        return whole;
    }
};

}  // namespace

TEST_F(ImgMapRenders, APrintedOrExportedMapLeavesThePaperWhereTheWindowShowsTheWorld) {
    OpenPark();
    // The window shows the world's land around the park; the paper and the picture show the park alone.
    EXPECT_GT(Share(Screenshot(Window(), "img_park_window"), WorldLand), 20);

    const QString pdf = HomePath("park.pdf");
    User.File(pdf);
    Run("Print");
    ASSERT_TRUE(User.Finished());
    const QImage page = Kept(QImage::fromData(RunTool("pdftoppm", {"-r", "60", pdf})), "img_park_printed");
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(Share(page, WorldLand), 0);
    EXPECT_GT(Share(page, qRgb(255, 255, 255)), 50);

    const QString cx4 = HomePath("park.cx4");
    User.File(cx4);
    Run("ExportMap");
    ASSERT_TRUE(User.Finished());
    // The container's palette shifts the colours, but not the paper's.
    const QImage exported = Kept(Whole(TCx4Map(cx4)), "img_park_exported");
    EXPECT_GT(Share(exported, qRgb(255, 255, 255)), 20);
}
