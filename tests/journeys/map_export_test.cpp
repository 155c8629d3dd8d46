#include <tiffio.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>

#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "maplibrary/map_library.h"
#include "mapview/export/area_export.h"
#include "mapview/export/area_selection.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "marine/ais/nmea_vdm.h"
#include "platform/numbers.h"
#include "raster/cx4/cx4_container.h"
#include "support/app/journey.h"
#include "support/mapview/map_view_test.h"
#include "support/marine/ais_sentences.h"

namespace {

class MapExportJourney : public Journey {
protected:
    TCvnMap& View() { return App().Get<TCvnMap>(); }

    /// Opens a sample and selects a box by dragging in the selection mode. The box is given from the chart's top left
    /// corner, which a small chart has in the window's middle; the answer is where it lies in the window.
    QRect OpenAndSelect(const QString& sample, const QRect& fromCorner) {
        User.File(SamplePath(sample));
        Run("OpenMapFile");
        Run("SelectMode");
        const QPoint corner = View().LatLonToScreen(View().GetMapRecord()->PixelXYToLatLon(0, 0)).value().toPoint();
        const QRect box = fromCorner.translated(corner);
        DragMouse(View(), {box.topLeft(), box.center(), box.bottomRight()});
        return box;
    }
};

/// A TIFF's directory and pixels as libtiff reads them.
struct TTiffContents {
    std::map<std::string, std::string> Tags;
    /// The pixels through the colour map.
    QImage Picture;
};

TTiffContents ReadTiff(const QString& path) {
    TTiffContents contents;
    const std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"), TIFFClose);
    if (!tiff) return contents;
    const auto number = [&](const char* name, ttag_t tag) {
        std::uint32_t value = 0;
        if (TIFFGetField(tiff.get(), tag, &value)) contents.Tags[name] = std::to_string(value);
    };
    const auto shortNumber = [&](const char* name, ttag_t tag) {
        std::uint16_t value = 0;
        if (TIFFGetField(tiff.get(), tag, &value)) contents.Tags[name] = std::to_string(value);
    };
    number("NewSubfileType", TIFFTAG_SUBFILETYPE);
    number("RowsPerStrip", TIFFTAG_ROWSPERSTRIP);
    for (const auto& [name, tag] : {std::pair{"BitsPerSample", TIFFTAG_BITSPERSAMPLE},
                                    {"Compression", TIFFTAG_COMPRESSION},
                                    {"Photometric", TIFFTAG_PHOTOMETRIC},
                                    {"ResolutionUnit", TIFFTAG_RESOLUTIONUNIT}}) {
        shortNumber(name, tag);
    }
    float resolution = 0;
    if (TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &resolution))
        contents.Tags["XResolution"] = std::to_string(resolution);
    if (TIFFGetField(tiff.get(), TIFFTAG_YRESOLUTION, &resolution))
        contents.Tags["YResolution"] = std::to_string(resolution);
    if (const char* software = nullptr; TIFFGetField(tiff.get(), TIFFTAG_SOFTWARE, &software))
        contents.Tags["Software"] = software;
    contents.Tags["Strips"] = std::to_string(TIFFNumberOfStrips(tiff.get()));
    // One sample a pixel, unless the file says otherwise.
    std::uint16_t samples = 0;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    contents.Tags["SamplesPerPixel"] = std::to_string(samples);

    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    const std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (contents.Tags.count("BitsPerSample") == 0 || contents.Tags.at("BitsPerSample") != "8" || samples != 1 ||
        !TIFFGetField(tiff.get(), TIFFTAG_COLORMAP, &red, &green, &blue)) {
        return contents;
    }
    contents.Picture = QImage(width, height, QImage::Format_RGB32);
    std::vector<std::uint8_t> row(TIFFScanlineSize(tiff.get()));
    for (std::uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff.get(), row.data(), y) < 0) return {};
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t i = row[x];
            contents.Picture.setPixel(x, y, qRgb(red[i] >> 8, green[i] >> 8, blue[i] >> 8));
        }
    }
    return contents;
}

/// A colour as the 216 colours of a 6 x 6 x 6 cube keep it.
QImage InColourCube(QImage picture) {
    const auto level = [](int value) { return value / 43 * 51; };
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb colour = picture.pixel(x, y);
            picture.setPixel(x, y, qRgb(level(qRed(colour)), level(qGreen(colour)), level(qBlue(colour))));
        }
    }
    return picture;
}

/// Device units from the point to the nearest segment of the line.
double DistanceToLine(const QPointF& point, const QPolygonF& line) {
    double nearest = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const QPointF along = line[i + 1] - line[i];
        const double length = QPointF::dotProduct(along, along);
        const double t = length > 0 ? std::clamp(QPointF::dotProduct(point - line[i], along) / length, 0.0, 1.0) : 0.0;
        const QPointF gap = point - (line[i] + along * t);
        nearest = std::min(nearest, std::hypot(gap.x(), gap.y()));
    }
    return nearest;
}

/// The pixels in which two pictures of one size differ.
std::vector<QPoint> ChangedPixels(const QImage& picture, const QImage& before) {
    const QImage a = picture.convertToFormat(QImage::Format_RGB32);
    const QImage b = before.convertToFormat(QImage::Format_RGB32);
    std::vector<QPoint> changed;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) changed.emplace_back(x, y);
        }
    }
    return changed;
}

}  // namespace

TEST_F(MapExportJourney, ASelectionExportedAsCx3IsAPaletteTiffOfPackedRowsAndATrueColourMapTakesTheColourCube) {
    REQUIRE_SAMPLES();
    for (const auto& [sample, paletted] : {std::pair{"bsb/14988_2.KAP", true}, {"geotiff/rgb_lzw.tif", false}}) {
        SCOPED_TRACE(sample);
        OpenAndSelect(sample, {40, 30, 300, 200});
        const QRect rect = ExportRect(View(), true);
        ASSERT_LE(std::abs(rect.width() - 300) + std::abs(rect.height() - 200), 2);
        const QString cx3 = HomePath(QFileInfo(sample).completeBaseName() + ".cx3");
        User.File(cx3, "(CX3)");
        Run("ExportSelection");
        ASSERT_TRUE(User.Finished());

        const TTiffContents tiff = ReadTiff(cx3);
        const std::map<std::string, std::string> tags{
            {"NewSubfileType", "0"},
            {"BitsPerSample", "8"},
            {"SamplesPerPixel", "1"},
            {"Compression", std::to_string(COMPRESSION_PACKBITS)},
            {"Photometric", std::to_string(PHOTOMETRIC_PALETTE)},
            {"RowsPerStrip", "1"},
            {"Strips", std::to_string(rect.height())},
            {"XResolution", std::to_string(100.0f)},
            {"YResolution", std::to_string(100.0f)},
            {"ResolutionUnit", std::to_string(RESUNIT_CENTIMETER)},
            {"Software", "Corvane 3.0"},
        };
        EXPECT_THAT(tiff.Tags, testing::IsSupersetOf(tags));
        const QImage source = View().HostAs<TMapScrollBox>()->Reader().Draw(rect).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(tiff.Picture, paletted ? source : InColourCube(source));
        // The program reads its export back, and the record places it where the selection was.
        User.File(cx3);
        Run("OpenMapFile");
        EXPECT_EQ(View().HostAs<TMapScrollBox>()->Reader().ImageSize(), rect.size());
        Screenshot(Window(), paletted ? "cx3_export_chart" : "cx3_export_colour_cube");
    }
}

TEST_F(MapExportJourney, ASelectionDraggedOnAChartIsExportedAndSavedAsAPicture) {
    REQUIRE_SAMPLES();
    const QRect box = OpenAndSelect("bsb/14988_2.KAP", {100, 80, 200, 150});
    ASSERT_TRUE(View().HasSelection());
    const QRect selected = *View().SelectionRect();
    Screenshot(Window(), "export_selection");

    const QString cx4 = HomePath("Selection.cx4");
    User.File(cx4);
    Run("ExportSelection");
    const TCx4Map exported(cx4);
    EXPECT_LE(std::abs(exported.ImageSize().width() - selected.width()), 1);
    EXPECT_LE(std::abs(exported.ImageSize().height() - selected.height()), 1);

    const QString bmp = HomePath("Selection.bmp");
    User.File(bmp);
    Run("SaveSelection");
    EXPECT_EQ(QImageReader(bmp).size(), exported.ImageSize());

    // The window shows the corners that the mouse set, and clearing there clears the map's selection.
    // The selection mode's menu offers what can be done with the area.
    QMenu menu;
    const QPoint inside = box.topLeft() + QPoint(50, 40);
    App().Get<TMapModes>().FillMenu(menu, inside, nullptr);
    QStringList offered;
    for (const QAction* action : menu.actions()) offered << action->objectName();
    EXPECT_THAT(offered, testing::IsSupersetOf({"ZoomToSelection", "ExportSelection", "SaveSelection", "Copy", "Print",
                                                "ClearSelection", "AreaSelection"}));
    menu.popup(View().mapToGlobal(inside));
    Screenshot(menu, "selection_menu");
    menu.hide();

    Run("AreaSelection");
    Screenshot(Child<QWidget>(Window(), "SelectForm"), "area_selection");
    auto& selection = App().Get<TAreaSelection>();
    EXPECT_NEAR(selection.FirstCorner().Latitude, View().ScreenToLatLon(box.topLeft()).Latitude, 1e-6);

    // With Shift held, a drag adds a point where it starts and one where it ends; a click adds one.
    const int before = selection.GetPointCount();
    DragMouse(View(), {inside, inside + QPoint(30, 20), inside + QPoint(60, 40)}, Qt::ShiftModifier);
    EXPECT_EQ(selection.GetPointCount(), before + 2);
    DragMouse(View(), {inside + QPoint(10, 50)}, Qt::ShiftModifier);
    EXPECT_EQ(selection.GetPointCount(), before + 3);

    Press(Window(), "ClearButton");
    EXPECT_FALSE(View().HasSelection());
}

TEST_F(MapExportJourney, TheWholeChartIsSavedAsAPictureOfItsOwnSize) {
    REQUIRE_SAMPLES();
    OpenAndSelect("bsb/14988_2.KAP", {100, 80, 200, 150});
    const QString bmp = HomePath("Chart.bmp");
    User.File(bmp);
    Run("SaveMapImage");
    EXPECT_EQ(QImageReader(bmp).size(), QSize(637, 665));
    EXPECT_TRUE(View().HasSelection());
    // A name of another kind of picture is refused, rather than given a bitmap under it.
    const QString png = HomePath("Chart.png");
    User.File(png).Message("please name the file with the extension .bmp, not Chart.png");
    Run("SaveMapImage");
    EXPECT_FALSE(QFile::exists(png));

    auto& file = Child<QMenu>(Window(), "FileMenu");
    file.popup(Window().mapToGlobal(QPoint(10, 30)));
    Screenshot(file, "file_menu");
    file.hide();
}

TEST_F(MapExportJourney, TheWorldMapIsExportedAsAContainerButNotAsAPicture) {
    // The first start shows the world map, a vector map.
    const QString cx3 = HomePath("World.cx3");
    User.File(cx3).Message("cannot be exported so");
    Run("ExportMap");
    EXPECT_FALSE(QFile::exists(cx3));

    const QString cx4 = HomePath("World.cx4");
    User.File(cx4);
    Run("ExportMap");
    const TCx4Map exported(cx4);
    ASSERT_TRUE(exported.Record);
    if (const QString folder = qEnvironmentVariable("CVN_SCREENSHOTS"); !folder.isEmpty()) {
        exported.GetOverviewBitmap().save(folder + "/exported_world.png");
    }
    const TLatLong centre = View().ScreenToLatLon(View().rect().center());
    const TDoublePoint pixel = exported.LatLonToPixel(centre);
    EXPECT_NEAR(pixel.X / exported.ImageSize().width(), 0.5, 0.02);
    EXPECT_NEAR(pixel.Y / exported.ImageSize().height(), 0.5, 0.05);
    App().Commands.Refresh();
    EXPECT_FALSE(App().Commands.Find("SaveMapImage")->isEnabled());

    // A file that cannot be written is reported as the export's failure.
    const QString blocked = WriteHomeFile("blocked", "a file, not a folder") + "/World.cx4";
    User.File(blocked).Message("Error writing export file.");
    Run("ExportMap");
    EXPECT_TRUE(User.Finished());
    EXPECT_FALSE(QFile::exists(blocked));
}

TEST_F(MapExportJourney, ABoxSelectedAcross180DegreesOnTheWorldMapIsExportedTheShortWay) {
    // The first start shows the world map; fourteen degrees across, centred on the meridian by Fiji.
    View().SetVectorScale(14 * 111'000.0 / View().width() * TMapProjection::DefaultDpi / 0.0254);
    View().CenterOn({-17, 180});
    const int meridian = Round(View().LatLonToScreen({-17, 180})->x());
    Run("SelectMode");
    const QRect box(meridian - 100, 200, 200, 120);
    DragMouse(View(), {box.topLeft(), box.center(), box.bottomRight()});
    ASSERT_TRUE(View().HasSelection());
    Screenshot(Window(), "selection_across_180");

    const QString cx4 = HomePath("Fiji.cx4");
    User.File(cx4);
    Run("ExportSelection");
    const TCx4Map exported(cx4);
    EXPECT_LE(std::abs(exported.ImageSize().width() - box.width()), 2);
    ASSERT_TRUE(exported.Record);
    if (const QString folder = qEnvironmentVariable("CVN_SCREENSHOTS"); !folder.isEmpty()) {
        exported.GetOverviewBitmap().save(folder + "/exported_across_180.png");
    }
    // Its record puts the meridian down the middle of the picture, with 179.5 W east of it.
    const double width = exported.ImageSize().width();
    EXPECT_NEAR(exported.LatLonToPixel({-17, 180}).X / width, 0.5, 0.02);
    EXPECT_NEAR(exported.LatLonToPixel({-17, -179.5}).X - exported.LatLonToPixel({-17, 179.5}).X,
                exported.LatLonToPixel({-17, 180}).X - exported.LatLonToPixel({-17, 179}).X, 0.5);

    // A box further east of the meridian, zoomed to, fills the window about its own middle.
    DragMouse(View(), {{meridian - 50, 200}, {meridian + 50, 260}, {meridian + 150, 320}});
    const TLatLong middle = View().ScreenToLatLon(QPoint(meridian + 50, 260));
    const double before = View().GetVectorScale();
    Run("ZoomToSelection");
    EXPECT_LT(View().GetVectorScale(), before * std::max(200.0 / View().width(), 120.0 / View().height()) * 1.1)
        << "the box, 200 by 120 pixels, fills the view";
    EXPECT_THAT(View().LatLonToScreen(middle).value_or(QPointF()), IsNearPoint(QPointF(View().rect().center()), 3));
}

TEST_F(MapExportJourney, AVectorExportHoldsTheMapAloneAndAnyNameMakesAContainer) {
    // The first start shows the world map, a vector map. A waypoint in the middle of the view is no part of it.
    const QString before = HomePath("Before.cx4");
    User.File(before);
    Run("ExportMap");
    App().Get<TWaypointLibrary>().AddWaypointAt(View().ScreenToLatLon(View().rect().center())).SetName("Burnt");
    Settle();
    Screenshot(Window(), "export_with_waypoint");
    // Under "All Files" a name without an extension gets the container's.
    User.File(HomePath("After"), "All Files");
    Run("ExportMap");
    ASSERT_TRUE(User.Finished());
    const TCx4Map first(before);
    const TCx4Map second(HomePath("After.cx4"));
    ASSERT_EQ(first.ImageSize(), second.ImageSize());
    const QSize tiles((first.ImageSize().width() + first.TileExtent().width() - 1) / first.TileExtent().width(),
                      (first.ImageSize().height() + first.TileExtent().height() - 1) / first.TileExtent().height());
    for (int row = 0; row < tiles.height(); ++row) {
        for (int column = 0; column < tiles.width(); ++column) {
            EXPECT_EQ(first.GetTile(column, row), second.GetTile(column, row)) << column << ' ' << row;
        }
    }
}

// What the window lays over the chart for the eye, the grid, the outlines of the library's maps and the vessels, stays
// on the screen; a saved, copied or draped picture has the chart with the drawing and the tracks, cut at its border.
TEST_F(MapExportJourney, APictureOfTheChartHasItsDrawingAndTracksWithinItsBorderAndNotTheAidsOfTheWindow) {
    REQUIRE_SAMPLES();
    User.File(SamplePath("bsb/14988_2.KAP"));
    Run("OpenMapFile");
    View().SetZoom(0.5);
    Settle();
    const TMapProjection image = View().Host().NativeProjection();
    const QSize size = View().HostAs<TMapScrollBox>()->Reader().ImageSize();
    ASSERT_EQ(image.Viewport(), QRectF(QPointF(), QSizeF(size))) << "the chart is not turned";
    const auto positionOf = [&](double x, double y) { return image.ToLatLon({x, y}).value(); };
    const auto onScreen = [&](double x, double y) { return View().LatLonToScreen(positionOf(x, y))->toPoint(); };
    const auto inImage = [&](std::span<const TLatLong> positions) {
        QPolygonF pixels;
        for (const TLatLong& position : positions) pixels << image.ToDevice(position).value();
        return pixels;
    };
    const QPolygonF border = image.PlaneToDevice().map(image.Plane()->Border()).toFillPolygon();
    ASSERT_FALSE(border.isEmpty());
    ASSERT_TRUE(View().rect().contains(onScreen(0, 0)) &&
                View().rect().contains(onScreen(size.width(), size.height())));

    // A line drawn from the chart out over its collar, 25 pixels wide on the right, and a track drawn on it.
    Run("DrawMode");
    DragMouse(View(), {onScreen(150, 300), onScreen(400, 310), onScreen(628, 330)});
    ASSERT_EQ(View().Paths().All().size(), 1u);
    const QPolygonF path = inImage(View().Paths().All()[0].Points);
    ASSERT_GT(path.last().x(), 620);
    Run("TrackMode");
    DragMouse(View(), {onScreen(150, 480), onScreen(300, 520), onScreen(450, 470)});
    Press(Child<QWidget>(Window(), "FinishTrackForm"), "DoneButton");
    Settle();
    const TCvn3Track* drawn = App().Get<TTrackLibrary>().FindItem(App().Get<TTrackLibrary>().RootFolder(), "New Track");
    ASSERT_TRUE(drawn && drawn->Count() >= 2);
    std::vector<TLatLong> trackPositions;
    for (const auto& point : drawn->Points()) trackPositions.push_back(point.Location);
    const QPolygonF track = inImage(trackPositions);
    Run("SelectMode");
    const QImage drawing = View().grab().toImage();

    // The outline of a finer map in the library, the grid and a vessel, each apart from the lines.
    QImage finer(300, 300, QImage::Format_RGB32);
    finer.fill(Qt::white);
    ASSERT_TRUE(finer.save(HomePath("finer.png")));
    const TLatLong northWest = positionOf(200, 100), southEast = positionOf(350, 250);
    WriteHomeFile("finer.jpr", QString("pr=Mercator\nrp1=%1,%2,0,0\nrp2=%1,%3,300,0\nrp3=%4,%2,0,300\n")
                                   .arg(northWest.Latitude, 0, 'f', 7)
                                   .arg(northWest.Longitude, 0, 'f', 7)
                                   .arg(southEast.Longitude, 0, 'f', 7)
                                   .arg(southEast.Latitude, 0, 'f', 7)
                                   .toUtf8());
    ASSERT_TRUE(App().Get<TMapLibrary>().ImportMapFile(HomePath("finer.png"), "\\Topo"));
    Run("MapOutlines");
    Run("GridLines");
    auto& traffic = App().Get<TCvnNmeaVdm>();
    traffic.ProcessText(AisSentence({7, positionOf(500, 150), 8, 45, 45}));
    ASSERT_TRUE(traffic.FindVessel(7));
    Settle();
    const QImage aided = View().grab().toImage();
    Screenshot(Window(), "chart_with_aids_for_a_picture");
    const auto changedNear = [&](const QPoint& at) {
        return std::ranges::count_if(ChangedPixels(aided, drawing),
                                     [&](const QPoint& pixel) { return QLineF(pixel, at).length() <= 8; });
    };
    EXPECT_GT(changedNear(onScreen(500, 150)), 10) << "the vessel on the screen";
    EXPECT_GT(changedNear(onScreen(200, 175)), 3) << "the outline on the screen";
    EXPECT_GT(ChangedPixels(aided, drawing).size(), 1000u) << "and the grid";

    // Changed from the chart alone only along the lines, and not beyond the border; the line and the track are there.
    const QImage chart = View().HostAs<TMapScrollBox>()->Reader().Draw(QRect(QPoint(), size));
    const auto checkPicture = [&](const QImage& picture, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_EQ(picture.size(), size);
        int onPath = 0, onTrack = 0, elsewhere = 0, beyondBorder = 0;
        for (const QPoint& pixel : ChangedPixels(picture, chart)) {
            const QPointF centre = QPointF(pixel) + QPointF(0.5, 0.5);
            const double fromPath = DistanceToLine(centre, path), fromTrack = DistanceToLine(centre, track);
            onPath += fromPath <= 8;
            onTrack += fromTrack <= 8;
            elsewhere += fromPath > 8 && fromTrack > 8;
            beyondBorder += !border.containsPoint(centre, Qt::WindingFill) && DistanceToLine(centre, border) > 2;
        }
        EXPECT_GT(onPath, 100);
        EXPECT_GT(onTrack, 100);
        EXPECT_EQ(elsewhere, 0) << "no grid, outline or vessel";
        EXPECT_EQ(beyondBorder, 0) << "the line stops at the border";
    };
    const QString bmp = HomePath("Basswood.bmp");
    User.File(bmp);
    Run("SaveMapImage");
    const QImage saved(bmp);
    if (const QString folder = qEnvironmentVariable("CVN_SCREENSHOTS"); !folder.isEmpty()) {
        saved.save(folder + "/saved_map_image.png");
    }
    checkPicture(saved, "saved");
    Run("Copy");
    const QImage copied = QGuiApplication::clipboard()->image();
    if (const QString folder = qEnvironmentVariable("CVN_SCREENSHOTS"); !folder.isEmpty()) {
        copied.save(folder + "/copied_map_image.png");
    }
    checkPicture(copied, "copied");
    QRect whole(QPoint(), size);
    checkPicture(GetAreaBitmap(View(), false, whole), "draped in 3D");
}
