/*
 * Drives the weather panel and the map through the running application: forecasts are opened,
 * stepped, animated, closed, cut short and requested by mail. The tests act through commands,
 * buttons and combo boxes, then read the result from labels, from the layer or from pictures of
 * the map. Messages and dialogs are announced to User before the step that raises them, and
 * several tests then ask User.Finished(). Programs outside the application are replaced by objects
 * that record what they were given.
 */
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>
#include <QUrlQuery>

#include "core/graphics/display_mode.h"
#include "marine/grib/grib_settings.h"
#include "marine/grib/ui/grib_panel.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "support/app/journey.h"
#include "support/mapview/map_view_test.h"

using namespace std::chrono_literals;

namespace {

/// Receives the links through a signal of a text browser, which is an object that has one of the right kind.
struct TMailProgram {
    // Qt calls the handler by its name, and a signal can be called that way too, so opening a
    // mailto link emits anchorClicked and the lambda stores the link. It captures this, so the
    // object has to stay where it was made.
    TMailProgram() {
        QDesktopServices::setUrlHandler("mailto", &Relay, "anchorClicked");
        QObject::connect(&Relay, &QTextBrowser::anchorClicked, [this](const QUrl& link) { Link = link; });
    }
    // The handler is registered for the whole application, so it has to go before Relay does.
    ~TMailProgram() { QDesktopServices::unsetUrlHandler("mailto"); }

    QTextBrowser Relay;
    QUrl Link;
};

TEST_F(Journey, AForecastStepsAndAnimatesOverTheMap) {
    REQUIRE_SAMPLES();
    const QString file = SamplePath("grib/gfs_north_atlantic_20230312.grb");
    EXPECT_EQ(Probe({"grib", file}).size(), 112);
    TManualClock clock;
    auto& view = App().Get<TCvnMap>();
    auto& panel = App().Get<TGribInfoFrame>();
    auto& layer = App().Get<TCvnGribData>();
    Run("WorldMap");
    Window().OpenFiles({file});
    Settle();
    view.ZoomToArea({62, -65}, {25, 5});
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(Child<QComboBox>(panel, "BarbFieldBox").currentText(), "Wind Speed knots");
    MoveMouse(view, view.LatLonToScreen({36, -20})->toPoint());
    EXPECT_NEAR(Child<QLabel>(panel, "ValuesLabel").text().section(' ', 0, 0).toDouble(), 1018.6, 0.2);
    Screenshot(Window(), "weather_day");

    const TDateTime start = layer.Time();
    const QImage first = view.grab().toImage();
    Press(panel, "NextButton");
    EXPECT_NE(view.grab().toImage(), first);
    Press(panel, "PlayButton");
    clock.Advance(4s);
    // The step made by NextButton counts too: that step and four seconds of playing bring the time
    // 1 past the start.
    EXPECT_DOUBLE_EQ(layer.Time(), start + 1);
    view.SetOrientation(CVN_OTHER_UP, 40);
    Run("Night");
    Screenshot(Window(), "weather_night");
    Run("Day");
    view.SetOrientation(CVN_NORTH_UP);

    // The length is passed because the text holds zero bytes, at which it would otherwise end. In
    // a GRIB header the eighth byte is the edition, here 2, which is refused; the forecast opened
    // before must not stay in the lists.
    User.File(WriteHomeFile("new.grb", QByteArray("GRIB\0\0\0\2", 8))).Message("edition 2");
    Run("OpenGrib");
    EXPECT_EQ(Child<QComboBox>(panel, "ContourFieldBox").count(), 0);
    EXPECT_FALSE(Child<QAction>(panel, "PauseButton").isEnabled());

    Window().OpenFiles({SamplePath("grib/currents_atlantic_20230215.grb")});
    view.ZoomToArea({42, -85}, {22, -60});
    Press(panel, "GribDefaults");
    Screenshot(Window(), "weather_currents");
    Run("CloseGrib");
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(layer.GetValueText({30, -70}), "");
}

// By night the barbs are tinted as the rest of the map is: where they differ from the map without them, no channel is
// lighter than the display transform makes any colour.
TEST_F(Journey, ByNightTheWindBarbsAreTintedAsTheMapIs) {
    REQUIRE_SAMPLES();
    // The limits are found per channel over 18 levels of red, green and blue, 0 to 255 in steps of
    // 15, which is 5832 colours with both ends included.
    int red = 0, green = 0, blue = 0;
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 15) {
            for (int b = 0; b < 256; b += 15) {
                const QRgb ink = TransformColor(qRgb(r, g, b), DisplayMode::Night);
                red = std::max(red, qRed(ink));
                green = std::max(green, qGreen(ink));
                blue = std::max(blue, qBlue(ink));
            }
        }
    }
    auto& view = App().Get<TCvnMap>();
    auto& barbs = Child<QComboBox>(App().Get<TGribInfoFrame>(), "BarbFieldBox");
    Run("WorldMap");
    Window().OpenFiles({SamplePath("grib/gfs_west_med_20130311.grb")});
    Settle();
    view.ZoomToArea({44, 0}, {37, 14});
    Run("Night");
    ASSERT_EQ(barbs.currentText(), "Wind Speed knots");
    // Both pictures are brought to one pixel format, and the second is taken while Night still
    // holds, so that a difference between them comes from the barbs.
    const QImage with = Screenshot(view, "weather_barbs_night").convertToFormat(QImage::Format_RGB32);
    barbs.setCurrentIndex(0);
    Settle();
    const QImage without = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    Run("Day");
    ASSERT_EQ(with.size(), without.size());
    int drawn = 0, bright = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const QRgb pixel = with.pixel(x, y);
            if (pixel == without.pixel(x, y)) continue;
            ++drawn;
            // A pixel counts once, however many of its channels are too light.
            bright += qRed(pixel) > red || qGreen(pixel) > green || qBlue(pixel) > blue;
        }
    }
    // Without this a map with no barbs would pass, having nothing too bright.
    EXPECT_GT(drawn, 1000);
    EXPECT_EQ(bright, 0) << "of " << drawn;
}

TEST_F(Journey, AForecastCutShortShowsWhatItHoldsAndSaysThatTheRestIsMissing) {
    REQUIRE_SAMPLES();
    const QByteArray whole = ReadWholeFile(SamplePath("grib/gfs_north_atlantic_20230312.grb"));
    // The innermost search finds the first marker and each outer one starts 4 bytes past the one
    // before, so this is the start of the third record. The file cut 60 bytes after it holds two
    // whole records and a piece of the third.
    const qsizetype third = whole.indexOf("GRIB", whole.indexOf("GRIB", whole.indexOf("GRIB") + 4) + 4);
    ASSERT_GT(third, 0);
    auto& panel = App().Get<TGribInfoFrame>();
    // Whole, the file opens without a word.
    Window().OpenFiles({SamplePath("grib/gfs_north_atlantic_20230312.grb")});
    Settle();
    ASSERT_TRUE(panel.IsOpen());

    const QString cut = WriteHomeFile("cut.grb", whole.first(third + 60));
    User.Message("the forecasts after it are missing");
    Window().OpenFiles({cut});
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_TRUE(panel.IsOpen());
    EXPECT_GT(Child<QComboBox>(panel, "ContourFieldBox").count() + Child<QComboBox>(panel, "BarbFieldBox").count(), 0);

    // Cut inside a grid of the wind's first component: that record is named, and so is the wind that cannot be made
    // without the second.
    const QString half =
        WriteHomeFile("half.grb", ReadWholeFile(SamplePath("grib/gfs_west_med_20130311.grb")).first(86000));
    User.Message("The first that could not be read: Wind u-component for ");
    Window().OpenFiles({half});
    Settle();
    EXPECT_TRUE(User.Finished());
    ASSERT_TRUE(panel.IsOpen());
    EXPECT_EQ(Child<QComboBox>(panel, "ContourFieldBox").currentText(), "Pressure mbar");
    User.Message("Wind Speed cannot be shown: one of its two components is missing.");
    Window().OpenFiles({half});
    Settle();
    EXPECT_TRUE(User.Finished());
}

TEST_F(Journey, TheWeatherPanelDoesNotComeBackEmptyAfterARestart) {
    REQUIRE_SAMPLES();
    Window().OpenFiles({SamplePath("grib/gfs_north_atlantic_20230312.grb")});
    Settle();
    // Shown before the restart, so that the check after it has something to prove.
    ASSERT_TRUE(App().Get<TGribInfoFrame>().isVisible());
    Restart();
    EXPECT_FALSE(App().Get<TGribInfoFrame>().isVisible()) << "no forecast is open, so there is nothing to show";
    App().Commands.Refresh();
    EXPECT_FALSE(App().Commands.Find("Weather")->isChecked());
}

TEST_F(Journey, WithNoBrowserOrMailProgramTheWeatherPageAndTheMailRequestSaySo) {
    QStringList tried;
    // Takes down each program the application tries to start and answers that it failed.
    const TProgramStarter none([&](const QString& program, const QStringList& arguments) {
        tried << program + ' ' + arguments.join(' ');
        return false;
    });
    GribResourcesAddress.Set("http://weather.example.org/grib");
    User.Message("The web browser could not be started to show http://weather.example.org/grib.");
    Press(App().Get<TGribInfoFrame>(), "InternetButton");
    EXPECT_TRUE(User.Finished());

    User.Handle("GribRequestDlg",
                [](QDialog& dialog) {
                    Child<QLineEdit>(dialog, "AddressEdit").setText("query@weather.example");
                    dialog.accept();
                    // The call of accept() does not close the dialog here, as the mail program did
                    // not start; reject() below ends it.
                    EXPECT_TRUE(dialog.isVisible()) << "the request stays, to be sent once a mail program is there";
                    dialog.reject();
                })
        .Message("The mail program could not be started.");
    Run("RequestGrib");
    EXPECT_TRUE(User.Finished());
    // One try for the browser and one for the mail program.
    EXPECT_EQ(tried.size(), 2);
}

TEST_F(Journey, AForecastIsRequestedByMail) {
    TMailProgram mail;
    User.Accept("GribRequestDlg", [](QDialog& dialog) {
        Child<QComboBox>(dialog, "TypeComboBox").setCurrentIndex(2);
        Child<QComboBox>(dialog, "AvailableAreaComboBox").setCurrentIndex(0);
        Child<QLineEdit>(dialog, "AddressEdit").setText("query@weather.example");
        Settle();
        Screenshot(dialog, "weather_request");
    });
    Run("RequestGrib");
    EXPECT_EQ(mail.Link.path(), GribRequestAddress.Get());
    // The body is percent-encoded in the link and has to be decoded whole before the comparison.
    EXPECT_EQ(QUrlQuery(mail.Link).queryItemValue("body", QUrl::FullyDecoded),
              "coamps:29N,60N,160W,114W|0.2,0.2|12,24|PRMSL,WIND");
}

}  // namespace
