/*
 * Writes small photograph files into a temporary folder and checks how the picture list and the
 * single-picture viewers treat them. The list window reads a whole folder through LoadPictures,
 * passing positions to an optional filter, while ShowPicture opens one file and hands back its
 * viewer, or null when the picture can't be drawn. Viewers outlive the call that made them, so the
 * fixture closes them after each test, before its folder goes. Component doubles must be
 * registered first, which the fixture's set-up does.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "platform/component_library.h"
#include "raster/bsb/ui/chart_photos_window.h"
#include "support/test_support.h"

namespace {

class ChartPhotos : public ::testing::Test {
protected:
    void SetUp() override { AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles"); }
    void TearDown() override { ClosePictureViewers(); }

    // The two-text arg call fills %1 and %2 in one pass. Each later call fills the lowest marker
    // left, so latitude takes %3, the failure flag %4 and the size %5 and %6, although the size
    // stands earlier in the file. Title and note must hold no such markers, or the later calls
    // would fill those instead. Both positions share the latitude and differ only in longitude.
    QString WritePhoto(const QString& name, const QString& title, const QString& note, double latitude,
                       bool failsToDraw = false, QSize size = {40, 30}) {
        return Write(name, QString("PHOTO\n%1\nA lighthouse on the point\n%2\n%5 %6\n%3 -70.5 %3 -70.4\n%4\n")
                               .arg(title, note)
                               .arg(latitude)
                               .arg(failsToDraw ? 1 : 0)
                               .arg(size.width())
                               .arg(size.height())
                               .toUtf8());
    }
    QString Write(const QString& name, const QByteArray& content) {
        const QString path = folder_.filePath(name);
        QFile file(path);
        // An EXPECT, because an ASSERT can't be used in a function that returns a value. The file
        // is closed when it goes out of scope, so the content is on disk by the time a caller uses
        // the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir folder_;
};

TEST_F(ChartPhotos, ListsThePhotographsThatTheFilterTakes) {
    EXPECT_FALSE(FolderHasPictures(folder_.path()));
    // The endings differ in kind and in case, and both files must count. The text file and the
    // JPEG written below must not.
    WritePhoto("a.GPH", "Light", "", 41.2);
    WritePhoto("b.oph", "Tower", "from the south", 42.9);
    Write("readme.txt", "Photographs of the coast");
    Write("thumb.jpg", "not a photograph");
    EXPECT_TRUE(FolderHasPictures(folder_.path()));

    TMaptechPicturesForm window;
    window.LoadPictures(folder_.path());
    ASSERT_EQ(window.GetPictureCount(), 2);
    EXPECT_EQ(window.GetPicture(0)->Title, "Light");
    EXPECT_EQ(window.GetPicture(1)->Note, "from the south");
    EXPECT_DOUBLE_EQ(window.GetPicture(1)->SecondPosition.Longitude, -70.4);
    // An index one past the end gives null rather than failing.
    EXPECT_EQ(window.GetPicture(2), nullptr);
    EXPECT_EQ(Child<QTreeWidget>(window, "ListView").topLevelItemCount(), 2);
    EXPECT_TRUE(window.IsShownOnChart());

    // 41.2 passes this filter and 42.9 does not. The same window is loaded again each time, so the
    // counts 2, 1 and 0 also show that loading replaces the old list instead of adding to it.
    window.OnFilter = [](const TLatLong& position) { return position.Latitude < 42; };
    window.LoadPictures(folder_.path());
    ASSERT_EQ(window.GetPictureCount(), 1);
    EXPECT_EQ(window.GetPicture(0)->Title, "Light");
    window.OnFilter = [](const TLatLong&) { return false; };
    window.LoadPictures(folder_.path());
    EXPECT_EQ(window.GetPictureCount(), 0);
}

TEST_F(ChartPhotos, EachPhotographHasOneViewer) {
    const QString light = WritePhoto("a.GPH", "Light", "", 41.2);
    const QString tower = WritePhoto("b.GPH", "Tower", "from the south", 41.3);
    const QString broken = WritePhoto("c.GPH", "Broken", "", 41.4, true);
    TMaptechPictureForm* first = ShowPicture(light);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), "Light");
    EXPECT_EQ(ShowPicture(light), first);
    TMaptechPictureForm* second = ShowPicture(tower);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->windowTitle(), "Tower (from the south)");
    EXPECT_EQ(ShowPicture(broken), nullptr);

    // A closed viewer leaves the list, and the next request makes a new one.
    first->close();
    // Runs any deletion that closing has put off, since no event loop runs in the test. The
    // pointer `first` must not be used after this; a new viewer could even get the same address,
    // so the two aren't compared.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TMaptechPictureForm* again = ShowPicture(light);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
}

TEST_F(ChartPhotos, APhotographOfNoSensibleSizeIsNotShown) {
    // A damaged file may claim any size; the picture is allocated only up to 20,000 pixels a side.
    for (const auto& [size, shown] : {std::pair(QSize(20'000, 2), true),
                                      {QSize(20'001, 2), false},
                                      {QSize(2, 20'001), false},
                                      {QSize(100'000, 100'000), false},
                                      {QSize(0, 30), false}}) {
        // A name for each size, such as "20000x2.GPH", keeps the cases apart: a viewer still open
        // for one file can't answer for another.
        const QString name = QString("%1x%2.GPH").arg(size.width()).arg(size.height());
        EXPECT_EQ(ShowPicture(WritePhoto(name, "Light", "", 41.2, false, size)) != nullptr, shown) << qPrintable(name);
    }
}

TEST_F(ChartPhotos, DoubleClickOpensTheSelectedAndFindsTheFocusedOne) {
    WritePhoto("a.GPH", "Light", "", 41.2);
    WritePhoto("b.GPH", "Tower", "", 41.3);
    TMaptechPicturesForm window;
    window.LoadPictures(folder_.path());
    QStringList found;
    QObject::connect(&window, &TMaptechPicturesForm::FindOnChart,
                     [&](const TMaptechPictureInfo& picture) { found << picture.Title; });
    auto& list = Child<QTreeWidget>(window, "ListView");
    // Makes Tower the focused picture. The setSelected calls below widen the selection without
    // moving the focus, so both pictures open but just Tower is reported to FindOnChart.
    window.SelectPicture(window.GetPicture(1));
    list.topLevelItem(0)->setSelected(true);
    list.topLevelItem(1)->setSelected(true);
    window.ShowSelected();
    EXPECT_EQ(found, QStringList{"Tower"});
    int viewers = 0;
    // Looks through the application's windows, as ShowSelected's viewers aren't at hand here.
    // Hidden ones are passed over.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<TMaptechPictureForm*>(widget) && widget->isVisible()) ++viewers;
    }
    EXPECT_EQ(viewers, 2);
    window.Clear();
    EXPECT_EQ(window.GetPictureCount(), 0);
}

}  // namespace
