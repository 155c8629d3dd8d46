#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>
#include <QUrlQuery>

#include "marine/grib/grib_settings.h"
#include "marine/grib/ui/grib_panel.h"
#include "platform/files.h"
#include "support/app/journey.h"
#include "support/mapview/map_view_test.h"

using namespace std::chrono_literals;

namespace {

/// Receives the links through a signal of a text browser, which is an object that has one of the right kind.
struct TMailProgram {
    TMailProgram() {
        QDesktopServices::setUrlHandler("mailto", &Relay, "anchorClicked");
        QObject::connect(&Relay, &QTextBrowser::anchorClicked, [this](const QUrl& link) { Link = link; });
    }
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
    EXPECT_DOUBLE_EQ(layer.Time(), start + 1);
    view.SetOrientation(CVN_OTHER_UP, 40);
    Run("Night");
    Screenshot(Window(), "weather_night");
    Run("Day");
    view.SetOrientation(CVN_NORTH_UP);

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

TEST_F(Journey, AForecastCutShortShowsWhatItHoldsAndSaysThatTheRestIsMissing) {
    REQUIRE_SAMPLES();
    const QByteArray whole = ReadWholeFile(SamplePath("grib/gfs_north_atlantic_20230312.grb"));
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
}

TEST_F(Journey, TheWeatherPanelDoesNotComeBackEmptyAfterARestart) {
    REQUIRE_SAMPLES();
    Window().OpenFiles({SamplePath("grib/gfs_north_atlantic_20230312.grb")});
    Settle();
    ASSERT_TRUE(App().Get<TGribInfoFrame>().isVisible());
    Restart();
    EXPECT_FALSE(App().Get<TGribInfoFrame>().isVisible()) << "no forecast is open, so there is nothing to show";
    App().Commands.Refresh();
    EXPECT_FALSE(App().Commands.Find("Weather")->isChecked());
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
    EXPECT_EQ(QUrlQuery(mail.Link).queryItemValue("body", QUrl::FullyDecoded),
              "coamps:29N,60N,160W,114W|0.2,0.2|12,24|PRMSL,WIND");
}

}  // namespace
