/*
 * Checks the texts that the user reads after opening a file: the weather panel's labels for a GRIB
 * file over the world map, and the messages for small run-length coded bitmaps written on the
 * spot. The file choice, and the message where one is expected, is queued before the command that
 * asks for it runs.
 */
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>

#include "gps/ui/distance_windows.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "marine/grib/ui/grib_panel.h"
#include "support/app/journey.h"
#include "support/mapview/map_view_test.h"
#include "support/raster/run_length_bmp.h"

namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

TEST_F(Journey, TheWeatherPanelShowsTheFieldsBesideTheChosenOnesOnALineOfTheirOwn) {
    REQUIRE_SAMPLES();
    Run("WorldMap");
    User.File(SamplePath("grib/gfs_north_atlantic_20230312.grb"));
    Run("OpenGrib");
    auto& panel = App().Get<TGribInfoFrame>();
    auto& view = App().Get<TCvnMap>();
    // The area spans latitudes 25 to 62 and longitudes -65 to 5, so the cursor's place at 36, -20
    // lies within it.
    view.ZoomToArea({62, -65}, {25, 5});
    MoveMouse(view, view.LatLonToScreen({36, -20})->toPoint());
    // Each with its unit on a line whose blanks do not break; the cursor's text has them on one line.
    const QString extra = Child<QLabel>(panel, "LabelExt").text().replace(QChar::Nbsp, ' ');
    // Anchored at both ends, so a third line or one of the chosen fields in this label fails the
    // match.
    const QRegularExpression lines("^Geopotential Height: [0-9.]+ Gpm\nWind Direction: [0-9.]+ ° true$");
    EXPECT_TRUE(lines.match(extra).hasMatch()) << qPrintable(extra);
    EXPECT_EQ(Child<QLabel>(panel, "NamesLabel").text(), "Pressure:\nWind Speed:");
    // QString::replace changes the string in place, so it works on a copy of the const text.
    EXPECT_THAT(App().Get<TCvnLocForm>().Extra2Text.toStdString(),
                EndsWith(" knots\n" + QString(extra).replace('\n', '/').toStdString()));
    Screenshot(panel, "weather_extra_day");
    Run("Night");
    Screenshot(panel, "weather_extra_night");
    Run("Day");

    // Barbs of the wind's direction show it, so the line leaves it out.
    auto& barbs = Child<QComboBox>(panel, "BarbFieldBox");
    barbs.setCurrentIndex(barbs.findText("Wind Direction", Qt::MatchStartsWith));
    EXPECT_THAT(Child<QLabel>(panel, "LabelExt").text().toStdString(), Not(HasSubstr("Wind Direction")));
}

TEST_F(Journey, ARunLengthCodedBitmapOpensAsAMapOrSaysWhatIsWrongWithIt) {
    User.File(WriteHomeFile("plain.bmp", RunLengthBmp(4, 3, 2, "0312 0000 0003 1230 0001")))
        .Message("cannot be placed");
    Run("OpenMapFile");
    const auto* window = App().Get<TCvnMap>().HostAs<TMapScrollBox>();
    ASSERT_TRUE(window);
    // The bitmap is open in spite of the message, with the width and height given to RunLengthBmp.
    EXPECT_EQ(window->Reader().ImageSize(), QSize(3, 2));
    for (const auto& [codes, message] :
         {std::pair{"0002 0101 0341 0001", "delta.bmp: Unsupported BMP file"}, {"0541 0001", "delta.bmp: RLE Error"}}) {
        // Each pass overwrites the same file, so both messages name delta.bmp and differ only in
        // the reason.
        User.File(WriteHomeFile("delta.bmp", RunLengthBmp(8, 3, 2, codes))).Message(message);
        Run("OpenMapFile");
    }
}

}  // namespace
