/*
 * Drags the map with the mouse while the SoftMap engine is host, and checks both the pixels shown
 * and how often the engine drew. The engine appends to a log named by an environment variable, and
 * the fixture counts and empties that log. A red square at a known position serves as the mark
 * whose movement is followed.
 */
#include "vector/streets/softmap.h"

#include <QCoreApplication>
#include <QFile>

#include "mapview/map_view.h"
#include "platform/component_library.h"
#include "support/app/journey.h"
#include "support/mapview/map_view_test.h"

namespace {

/// The engine's red landmark square, 5 x 5 pixels, in the double's pictures.
constexpr TLatLong Landmark{51.5007, -0.1246};

class SoftMapDragJourney : public Journey {
protected:
    // The variable is set before the base set-up and removed after the base tear-down, so it holds
    // for the whole life of the application.
    void SetUp() override {
        qputenv("SOFTMAP_LOG", QFile::encodeName(HomePath("renders.log")));
        Journey::SetUp();
        AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    }
    void TearDown() override {
        Journey::TearDown();
        qunsetenv("SOFTMAP_LOG");
    }

    /// Pictures the engine has written since the log was last emptied.
    int Renders() {
        // Each newline stands for one picture, and a log that does not exist counts as none.
        // Removing the file makes the next call count from here.
        QFile log(HomePath("renders.log"));
        const int count = log.open(QIODevice::ReadOnly) ? static_cast<int>(log.readAll().count('\n')) : 0;
        QFile::remove(log.fileName());
        return count;
    }

    static bool IsRed(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; }
};

// A drag slides the picture the engine drew last under the pointer; the engine draws again once, where the drag ends.
TEST_F(SoftMapDragJourney, ADragSlidesThePictureAndTheEngineDrawsOnceAtTheEnd) {
    auto& view = App().Get<TCvnMap>();
    Run("SoftMap");
    ASSERT_TRUE(view.HostAs<TSoftMap>());
    view.CenterOn(Landmark);
    Run("ZoomIn");
    Run("GrabMode");
    Settle();
    const QPoint start = view.Host().rect().center();
    const QPoint before = view.Host().Projection().ToDevice(Landmark).value().toPoint();
    ASSERT_TRUE(IsRed(view.Host().grab().toImage().pixel(before)));
    // Called for its side effect: the pictures drawn while opening and zooming must not count
    // towards the drag.
    Renders();

    const QPoint moved(-70, 45);
    PressMouse(view, start);
    // The steps are offsets from the start, not from each other, so the whole drag is (-70, 45).
    // Settling after each one gives an unwanted drawing time to reach the log.
    for (const QPoint step : {QPoint(-20, 10), QPoint(-45, 30), moved}) {
        MoveMouse(view, start + step, Qt::LeftButton);
        Settle();
    }
    const QImage during = Screenshot(Window(), "softmap_dragging");
    EXPECT_EQ(Renders(), 0) << "the engine does not draw while the pointer moves";
    EXPECT_TRUE(IsRed(view.Host().grab().toImage().pixel(before + moved))) << "the picture follows the pointer";
    EXPECT_FALSE(IsRed(view.Host().grab().toImage().pixel(before)));

    ReleaseMouse(view, start + moved);
    Settle();
    Screenshot(Window(), "softmap_dragged");
    EXPECT_EQ(Renders(), 1);
    const QPointF after = view.Host().Projection().ToDevice(Landmark).value();
    // The new projection may round differently from the slid picture, so one pixel of difference
    // is allowed.
    EXPECT_LE((after - QPointF(before + moved)).manhattanLength(), 1.0);
    EXPECT_TRUE(IsRed(view.Host().grab().toImage().pixel(after.toPoint())));
}

}  // namespace
