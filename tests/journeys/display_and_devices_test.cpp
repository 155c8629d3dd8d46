/*
 * Checks what the user sees of charts, icons, colours and dashboards, and how the 3D window
 * follows a joystick. The fixture reaches the map view and the tool buttons of the running
 * program, and a fifo stands in for a joystick device. The tests change settings or the display
 * mode, let the windows settle, and then judge by signals, by icon pictures or by the pixels and
 * places of widgets. Changes to state that outlives a window, such as the custom colours and the
 * joystick system, are undone by scope guards.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "charts/ui/s57_map.h"
#include "core/ui/icons.h"
#include "elevation/view3d/joystick_device.h"
#include "elevation/view3d/ui/view3d_window.h"
#include "gps/ui/instruments/readout.h"
#include "journeys/night_pixels.h"
#include "mapview/display_settings.h"
#include "mapview/map_view.h"
#include "support/app/journey.h"
#include "support/outside_allocations.h"
#include "support/vector/img_builder.h"

namespace {

class DisplayAndDevices : public Journey {
protected:
    TCvnMap& View() { return App().Get<TCvnMap>(); }
    /// What the user sees of a command: its tool button in the main tool bar.
    QToolButton& ToolButton(const QString& id) {
        auto* tools = Window().findChild<QToolBar*>("MainToolBar");
        // The button is the one that the tool bar made for the command's action. Neither lookup is
        // checked, so the id must name a command that stands in the main tool bar.
        return *qobject_cast<QToolButton*>(tools->widgetForAction(App().Commands.Find(id)));
    }
    // One fixed size for both sides, so that two icons can be compared pixel by pixel.
    static QImage Picture(const QIcon& icon) { return icon.pixmap(24).toImage(); }
};

/// A joystick device of the test's own while it lives: a fifo that it holds open, so that reading finds no event yet.
class TPluggedDevice {
public:
    explicit TPluggedDevice(QString path) : path_(std::move(path)) {
        // mkfifo fails on a path that exists, so a device number can be used again only after the
        // destructor has removed the old fifo.
        EXPECT_EQ(::mkfifo(QFile::encodeName(path_).constData(), 0600), 0);
        // Opened for reading and writing, the fifo has a writer for as long as this object lives:
        // another reader finds it empty, not at its end.
        fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    ~TPluggedDevice() {
        ::close(fd_);
        ::unlink(QFile::encodeName(path_).constData());
    }
    // A copy would close the descriptor and remove the path a second time, perhaps those of a
    // later device.
    TPluggedDevice(const TPluggedDevice&) = delete;
    TPluggedDevice& operator=(const TPluggedDevice&) = delete;

private:
    QString path_;
    int fd_ = -1;
};

}  // namespace

TEST_F(DisplayAndDevices, TheLargeBufferLetsAWideChartPanWithoutRenderingAgain) {
    ASSERT_EQ(View().GetMapFileName(), TCvnS57Map::WorldMapPath) << "the program starts on the world map";
    // A map wider than the buffer of 1024 pixels, and narrower than twice that.
    Window().resize(1400, 900);
    Settle();
    ASSERT_GT(View().width(), 1024);
    // Leaves more than 400 pixels of the doubled width beyond the view, well over the 150 that the
    // pan below needs.
    ASSERT_LT(View().width(), 2048 - 400);
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "large buffer" : "normal buffer");
        AppSettings("Map").WriteBool("GMF Large Buffer", large);
        EXPECT_EQ(GmfBufferFactor(), large ? 2 : 1);
        // Rendered anew, now with a buffer or without.
        View().ZoomIn();
        Settle();
        // Made only after the zoom has settled, so that it counts the signals of the pan alone.
        QSignalSpy rendered(&View(), &TCvnMap::OnCoverageChange);
        View().Host().PanBy({150, 0});
        Settle();
        // Compares two truths: with the normal buffer the pan must signal a new coverage, with the
        // large one it must signal none.
        EXPECT_EQ(rendered.count() > 0, !large);
    }
}

TEST_F(DisplayAndDevices, ZoomAllOfALandMapShowsTheUsersRegion) {
    const QImage usa = Picture(ToolIcon("map-usa"));
    const QImage europe = Picture(ToolIcon("map-europe"));
    // If the pictures were alike, the comparisons below would pass whatever icon the button
    // showed.
    ASSERT_NE(usa, europe);
    ASSERT_NE(usa, Picture(ToolIcon("map")));
    const QString land = WriteHomeFile("land.img", TImgBuilder().Build());
    // The first round runs with the region as the test finds it, so it has to come before the
    // round that sets Europe.
    for (const auto& [inEurope, shown] : {std::pair(false, usa), {true, europe}}) {
        SCOPED_TRACE(inEurope ? "Europe" : "USA");
        if (inEurope) EuropeRegion.Set(true);
        User.File(land);
        Run("OpenMapFile");
        ASSERT_EQ(View().GetMapFileName(), land);
        EXPECT_TRUE(Picture(ToolButton("ZoomAll").icon()) == shown);
        Screenshot(*Window().findChild<QToolBar*>("MainToolBar"),
                   QString("zoom_all_%1").arg(inEurope ? "europe" : "usa"));
        Run("CloseMap");
    }
    // A whole chart is no land.
    Run("WorldMap");
    EXPECT_TRUE(Picture(ToolButton("ZoomAll").icon()) == Picture(ToolIcon("maximize")));
}

TEST_F(DisplayAndDevices, TheEmptyCustomColoursOfTheColourDialogAreDarkByNightAndTheSetOnesKept) {
    Run("Night");
    const QRgb ceiling = NightCeiling(View().Projection());
    const QColor stored(200, 30, 30);
    QColorDialog::setCustomColor(3, stored);
    // The custom colours are the program's, for as long as it runs.
    const auto clear = qScopeGuard([] { QColorDialog::setCustomColor(3, Qt::white); });
    // The checks on the colours stand inside a handler; this flag shows at the end that the colour
    // dialog really opened and they were run.
    bool seen = false;
    // Both answers are prepared before Preferences runs: the first presses the button that opens
    // the colour dialog, and the second deals with that dialog while the preferences are still
    // open.
    User.Reject("CvnPrefsDlg", [](QDialog& preferences) { Press(preferences, "OutlineColorButton"); });
    User.Reject("ColorDialog", [&](QDialog& dialog) {
        seen = true;
        Screenshot(dialog, "night-colordialog-custom");
        // The wells of the standard colours come first, then those of the custom ones.
        const QList<QWidget*> wells = dialog.findChildren<QWidget*>(Qt::FindChildrenRecursively);
        QWidget* custom = nullptr;
        for (QWidget* well : wells) {
            // The class is private to Qt and can only be told by its name. There is no break, so
            // the last match is kept, which is the custom wells.
            if (QByteArray(well->metaObject()->className()) == "QWellArray") custom = well;
        }
        ASSERT_TRUE(custom);
        const QImage picture = custom->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int kept = 0;
        QImage others = picture;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // Pixels of the stored colour are counted and blackened in a copy, so that the
                // search for bright pixels judges only what is left.
                if (picture.pixel(x, y) != stored.rgb()) continue;
                ++kept;
                others.setPixel(x, y, 0);
            }
        }
        EXPECT_GT(kept, 50) << "the colour that was set shows as it is";
        EXPECT_EQ(BrightPixels(others, ceiling), "");
    });
    Run("Preferences");
    EXPECT_TRUE(seen);
    EXPECT_EQ(QColorDialog::customColor(3), stored);
    // The dark wells are a matter of drawing only: the stored colours must still be white. Qt has
    // 16 custom colours, so 15 is the last.
    for (const int empty : {0, 1, 15}) EXPECT_EQ(QColorDialog::customColor(empty), QColor(Qt::white)) << empty;
}

TEST_F(DisplayAndDevices, AJoystickPluggedInAgainUnderAnotherNumberIsTakenBackByItsName) {
    const TOutsideAllocations openGl;
    const QString folder = HomePath("input");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The kernel's names of the devices, by their files.
    std::map<QString, TJoystickMakeup> devices;
    // Replaces the question to the kernel by a lookup of the file name, "js0" for example. The map
    // is taken by reference, so the test can give a number to another device later on.
    TJoystickDevice::SetSystem(folder, [&devices](int, const QString& path) {
        const auto found = devices.find(QFileInfo(path).fileName());
        return found == devices.end() ? std::nullopt : std::optional(found->second);
    });
    // The lookup refers to a local map. Declared after it, this guard runs before the map is
    // destroyed and takes the lookup away in time.
    const auto system = qScopeGuard([] { TJoystickDevice::SetSystem({}, {}); });
    const TJoystickMakeup pad{.Axes = 2, .Buttons = 4, .Name = "Harbour Pad"};
    const TJoystickMakeup stick{.Axes = 2, .Buttons = 2, .Name = "Other Stick"};

    // The makeup is entered before the fifo appears, so that a search which finds the file also
    // finds its name.
    devices["js0"] = pad;
    auto plugged = std::make_unique<TPluggedDevice>(folder + "/js0");
    Run("View3D");
    auto& form = App().Get<TCvn3DForm>();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto& list = Child<QComboBox>(form, "JoystickComboBox");
    auto& buttons = Child<QComboBox>(form, "JoyButtonComboBox");
    // Four entries in the list of buttons show that the pad has been opened and its makeup read.
    ASSERT_TRUE(WaitUntil([&] { return buttons.count() == pad.Buttons; }, std::chrono::seconds(5)));
    EXPECT_EQ(list.currentText(), "Joystick 0");

    // Unplugged; another device takes its number; plugged in again, it comes back as the next.
    plugged.reset();
    // The loss must be noticed before js0 is given to the other stick, or the number would change
    // hands unseen.
    ASSERT_TRUE(WaitUntil([&] { return list.count() == 0; }, std::chrono::seconds(5)));
    devices["js0"] = stick;
    const TPluggedDevice other(folder + "/js0");
    devices["js1"] = pad;
    plugged = std::make_unique<TPluggedDevice>(folder + "/js1");
    EXPECT_TRUE(
        WaitUntil([&] { return list.count() == 2 && list.currentText() == "Joystick 1"; }, std::chrono::seconds(5)))
        << "chosen again under its new number, not the other device under its old one";
    // The pad has four buttons and the stick two, so the count tells which of them is in use.
    EXPECT_EQ(buttons.count(), pad.Buttons) << "its buttons, not the other's";
    Child<QTabWidget>(form, "OptionPages").setCurrentWidget(&Child<QWidget>(form, "ControlsPage"));
    Screenshot(form, "terrain_3d_joystick_renumbered");
}

TEST_F(DisplayAndDevices, OnASmallScreenTheThreeDashboardsShowAllTheirFiguresByDayAndByNight) {
    const QStringList dashboards{"GpsDashboard", "NavigationDashboard", "CompassDashboard"};
    // The limits for the dials are counted in lines of text, so they hold with whatever font the
    // machine has.
    const int line = Window().fontMetrics().height();
    for (const QString mode : {"Day", "Night"}) {
        Run(mode);
        for (const QSize size : {QSize(1280, 800), QSize(1024, 600)}) {
            SCOPED_TRACE(QString("%1 at %2 x %3").arg(mode).arg(size.width()).arg(size.height()).toStdString());
            // Hidden before the window changes size, so that each size lays the three dashboards
            // out anew.
            for (const QString& dashboard : dashboards) Child<QDockWidget>(Window(), dashboard).hide();
            Window().resize(size);
            for (const QString& dashboard : dashboards) {
                Run("Show" + dashboard);
                Settle();
            }
            Screenshot(Window(), QString("dashboards-%1-%2").arg(mode.toLower()).arg(size.height()));
            for (const QString& dashboard : dashboards) {
                auto& area = Child<QScrollArea>(Window(), dashboard + "Area");
                EXPECT_FALSE(area.verticalScrollBar()->isVisible()) << qPrintable(dashboard);
                for (const TReadout* readout : area.widget()->findChildren<TReadout*>()) {
                    // The readout's place in the coordinates of the viewport. The whole rectangle
                    // has to lie inside, so a figure cut off at one edge fails too.
                    const QRect place(readout->mapTo(area.viewport(), QPoint()), readout->size());
                    EXPECT_TRUE(area.viewport()->rect().contains(place)) << qPrintable(readout->objectName());
                }
            }
            // The dials shrink no further than their letters and marks stay apart.
            const QWidget& dial = Child<QWidget>(Child<QDockWidget>(Window(), "NavigationDashboard"), "SteeringDial");
            EXPECT_GE(std::min(dial.width(), dial.height()), 5 * line);
            EXPECT_GE(Child<QWidget>(Window(), "CompassFrame").height(), 4.5 * line);
        }
    }
}
