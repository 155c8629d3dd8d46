#include <QCoreApplication>

#include "core/geo/great_circle.h"
#include "core/ui/library_browser.h"
#include "geodesy/projections/shared_grids.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_window.h"
#include "mapview/map_view.h"
#include "platform/component_library.h"
#include "raster/cx4/cx4_container.h"
#include "raster/cx4/cx4_exports.h"
#include "raster/raster_readers.h"
#include "support/raster/doubles/swiss_colours.h"
#include "swiss_journey.h"

namespace {

/// A place of the map by its Swiss grid coordinates, in the middle of a patch of the doubles' colours.
struct TPlace {
    double Easting;
    double Northing;
};

/// A Swiss map as the user opens it, with its frame in Swiss grid metres.
struct TSwissCase {
    const char* Name;
    bool FromLibrary;
    double West;
    double North;
    double MetresPerPixel;
    std::vector<TPlace> Places;
};

class SwissExportJourney : public SwissJourney {
protected:
    /// Exports the whole map with the command and gives the file.
    QString Export(const QString& command, const QString& name) {
        const QString path = HomePath(name);
        User.File(path);
        Run(command);
        return path;
    }
};

/// Whether `pixel`, in a map or an export of the whole map, lies within half a metre of the place.
testing::AssertionResult PlacedAt(const std::function<TDoublePoint(const TLatLong&)>& toPixel, const TSwissCase& map,
                                  const TPlace& place) try {
    const TDoublePoint pixel = toPixel(SwissGridProjection().XYToWgs84({place.Easting, place.Northing}));
    const double east = map.West + pixel.X * map.MetresPerPixel;
    const double north = map.North - pixel.Y * map.MetresPerPixel;
    const double miss = std::hypot(east - place.Easting, north - place.Northing);
    if (miss < 0.5) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "placed " << miss << " m away";
} catch (const std::exception& error) {
    return testing::AssertionFailure() << "placed nowhere: " << error.what();
}

/// The metres between each reference point of a handheld's calibration text and the ground at its pixel.
std::vector<double> CalibrationMisses(const QByteArray& text, const TSwissCase& map) {
    std::vector<double> misses;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith("rp")) continue;
        const QList<QByteArray> fields = line.mid(line.indexOf('=') + 1).trimmed().split(',');
        const TLatLong ground =
            SwissGridProjection().XYToWgs84({map.West + fields[2].toDouble() * map.MetresPerPixel,
                                             map.North - fields[3].toDouble() * map.MetresPerPixel});
        misses.push_back(GreatCircleDistanceBearing({fields[0].toDouble(), fields[1].toDouble()}, ground).Distance);
    }
    return misses;
}

/// A colour as a CX3 keeps a map of true colours: in the 216 colours of a 6 x 6 x 6 cube.
QRgb InColourCube(QRgb colour) {
    const auto level = [](int value) { return value / 43 * 51; };
    return qRgb(level(qRed(colour)), level(qGreen(colour)), level(qBlue(colour))) & RGB_MASK;
}

}  // namespace

// Each copy of a Swiss map that leaves the window places the ground where the map shows it: the record of the map
// on screen, the CX4 and CX3 exports read back through their records and their own fits, the calibration text that
// a handheld's converter gets with the CX4's picture, and the copy of the whole map, whose ground colour at the place
// is the place's, in the colours of a CX3.
TEST_F(SwissExportJourney, EachExportOfASwissMapPlacesItsGroundWhereTheMapShowsIt) {
    const TSwissCase cases[] = {
        {"server", true, 600000, 200000, 2.5, {{600255, 199795}, {601505, 198495}, {602255, 198245}}},
        {"database", false, 600000, 201000, 5, {{600510, 200790}, {601510, 200250}, {601910, 200110}}},
    };
    for (const TSwissCase& map : cases) {
        SCOPED_TRACE(map.Name);
        map.FromLibrary ? OpenServerMapFromLibrary() : OpenDatabase();
        ASSERT_TRUE(View().HasMap());
        const TCvnMapInfo shown = *View().GetMapRecord();
        Screenshot(Window(), QString("swiss_export_") + map.Name);

        const TCx4Map cx4(Export("ExportSelection", QString(map.Name) + ".cx4"));
        ASSERT_TRUE(cx4.Record);
        EXPECT_THAT(CalibrationMisses(PathAwayCalibration(cx4, map.Name), map),
                    testing::AllOf(testing::SizeIs(9), testing::Each(testing::Lt(0.5))));
        EXPECT_FALSE(cx4.Record->IsVectorMap);
        const auto area = OpenRasterMap(Export("ExportSelection", QString(map.Name) + ".cx3"));
        const QString copyPath = Export("ExportMap", QString(map.Name) + "_copy.cx3");
        const auto copy = OpenRasterMap(copyPath);
        ASSERT_TRUE(area->MapInfo() && copy->MapInfo());
        EXPECT_EQ(copy->ImageSize(), area->ImageSize());
        for (const TPlace& place : map.Places) {
            SCOPED_TRACE(testing::Message() << place.Easting << " / " << place.Northing);
            EXPECT_TRUE(PlacedAt([&](const TLatLong& at) { return shown.LatLonToPixel(at); }, map, place));
            EXPECT_TRUE(PlacedAt([&](const TLatLong& at) { return cx4.LatLonToPixel(at); }, map, place));
            EXPECT_TRUE(PlacedAt([&](const TLatLong& at) { return cx4.LatLonToPixel(at, false); }, map, place));
            for (const auto* file : {&area, &copy}) {
                const TCvnMapInfo& record = *(*file)->MapInfo();
                ASSERT_TRUE(PlacedAt([&](const TLatLong& at) { return record.LatLonToPixel(at); }, map, place));
                const TDoublePoint pixel =
                    record.LatLonToPixel(SwissGridProjection().XYToWgs84({place.Easting, place.Northing}));
                const QImage ground = (*file)->Draw(QRect(int(pixel.X), int(pixel.Y), 1, 1));
                EXPECT_EQ(ground.pixel(0, 0) & RGB_MASK,
                          InColourCube(SwissGroundColour(place.Easting, place.Northing, map.MetresPerPixel)));
            }
        }
        // The copy opens in the window as a map of its own.
        User.File(copyPath);
        Run("OpenMapFile");
        EXPECT_TRUE(View().GetMapFileName().endsWith("_copy.cx3"));
        Screenshot(Window(), QString("swiss_export_copy_") + map.Name);
    }
    EXPECT_TRUE(User.Finished());
}

// The entry of the server's map on screen, chosen again, leaves the map where the user moved it.
TEST_F(SwissExportJourney, TheEntryOfTheShownServerMapChosenAgainKeepsTheView) {
    OpenServerMapFromLibrary();
    ASSERT_TRUE(View().HasMap());
    const TLatLong moved = SwissGridProjection().XYToWgs84({602000, 198500});
    View().CenterOn(moved);
    const TLatLong centre = View().GetCenter();
    OpenServerMapFromLibrary();
    EXPECT_NEAR(View().GetCenter().Latitude, centre.Latitude, 1e-9);
    EXPECT_NEAR(View().GetCenter().Longitude, centre.Longitude, 1e-9);
    EXPECT_TRUE(User.Finished());
}
