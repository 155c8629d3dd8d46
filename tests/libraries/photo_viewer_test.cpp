#include "libraries/waypoints/photos/photo_viewer.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include <functional>
#include <memory>

#include "core/ui/sound.h"
#include "support/test_support.h"

namespace {

QString WritePhoto(const QString& name, const QSize& size) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    EXPECT_TRUE(picture.save(HomePath(name), "JPG"));
    return HomePath(name);
}

QRect Screen() {
    return QGuiApplication::primaryScreen()->geometry();
}

QAbstractButton& Thumbnail(TJpegForm& viewer, int index) {
    return Child<QAbstractButton>(viewer, QString("Thumbnail%1").arg(index));
}

}  // namespace

TEST(PhotoViewer, AOnePhotoWindowTakesThePhotosSizeUpToTheScreenAndStaysOnIt) {
    const int w = Screen().width();
    const int h = Screen().height();
    struct TCase {
        const char* Name;
        QSize Photo;
        QPoint Placed;
        /// The client area for a frame of that size.
        std::function<QSize(QSize frame)> Client;
        std::function<QPoint(QSize frame)> Kept;
    };
    const std::vector<TCase> cases = {
        {"wide",
         {2 * w, h / 2},
         {w / 2, h / 2},
         [&](QSize frame) { return QSize(w - frame.width(), qRound((w - frame.width()) / 4.0)); },
         [&](QSize) { return QPoint(0, h / 2); }},
        {"tall",
         {w / 2, 2 * h},
         {10, 10},
         [&](QSize frame) { return QSize(qRound((h - frame.height()) / 4.0), h - frame.height()); },
         [&](QSize) { return QPoint(10, 0); }},
        {"small at the right",
         {120, 90},
         {w - 60, 5},
         [](QSize) { return QSize(120, 90); },
         [&](QSize frame) { return QPoint(w - 120 - frame.width(), 5); }},
        {"small where it fits",
         {120, 90},
         {30, 40},
         [](QSize) { return QSize(120, 90); },
         [](QSize) { return QPoint(30, 40); }},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        QPointer viewer = new TJpegForm(nullptr);
        viewer->AddPhoto(WritePhoto("view.jpg", test.Photo));
        viewer->move(test.Placed);
        viewer->ShowFirst();
        viewer->show();
        Settle();
        // Known once shown.
        const QSize frame = viewer->frameGeometry().size() - viewer->size();
        EXPECT_EQ(viewer->size(), test.Client(frame));
        EXPECT_EQ(viewer->pos(), test.Kept(frame));
        EXPECT_FALSE(Child<QScrollArea>(*viewer, "Thumbnails").isVisible());
        viewer->close();
        Settle();
        EXPECT_FALSE(viewer);
    }
    // One that the user has not placed goes where the desktop puts it: only once shown, with its frame, is it kept on.
    const std::unique_ptr<TJpegForm> viewer = std::make_unique<TJpegForm>(nullptr);
    viewer->AddPhoto(WritePhoto("view.jpg", {120, 90}));
    viewer->ShowFirst();
    EXPECT_FALSE(viewer->testAttribute(Qt::WA_Moved)) << "placed before the desktop could";
}

TEST(PhotoViewer, AThumbnailShowsItsPhotoAboveTheStripAndMovesTheWindowOnlyWhereItWouldLeaveTheScreen) {
    const int w = Screen().width();
    const int h = Screen().height();
    QStringList played;
    const TSoundPlayer before = SetSoundPlayer([&](const QString& path) { played << path; });
    const QString sound = WriteHomeFile("notes/bell.wav", "RIFF");
    auto* viewer = new TJpegForm(nullptr);
    viewer->AddPhoto(WritePhoto("small.jpg", {200, 100}));
    viewer->AddPhoto(WritePhoto("large.jpg", {2 * w, h}));
    viewer->AddSound(sound);
    viewer->ShowFirst();
    viewer->show();
    Settle();
    constexpr int Strip = TJpegForm::StripHeight;
    EXPECT_EQ(viewer->size(), QSize(200, 100 + Strip));

    // The strip: 64 pixels high along the bottom, square thumbnails as high as its client area, 8 pixels apart; a
    // photo's hint is its file name, a sound's its full path.
    auto& strip = Child<QScrollArea>(*viewer, "Thumbnails");
    viewer->resize(600, 300);
    Settle();
    EXPECT_EQ(strip.geometry(), QRect(0, 300 - Strip, 600, Strip));
    const int side = strip.viewport()->height();
    EXPECT_EQ(side, Strip);
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(Thumbnail(*viewer, index).geometry(), QRect((side + 8) * index, 0, side, side)) << index;
    EXPECT_EQ(Thumbnail(*viewer, 0).toolTip(), "small.jpg");
    EXPECT_EQ(Thumbnail(*viewer, 1).toolTip(), "large.jpg");
    EXPECT_EQ(Thumbnail(*viewer, 2).toolTip(), sound);

    // The large photo has the screen, less the window's frame and the strip's height, and the window moves back onto
    // the screen.
    const int room = w - (viewer->frameGeometry().width() - viewer->width());
    viewer->move(40, 30);
    Thumbnail(*viewer, 1).click();
    Settle();
    EXPECT_EQ(viewer->windowTitle(), "large.jpg");
    EXPECT_EQ(viewer->size(), QSize(room, qRound(room * h / (2.0 * w)) + Strip));
    EXPECT_EQ(viewer->pos(), QPoint(0, 30));
    viewer->move(w - 300, h - 200);
    Thumbnail(*viewer, 0).click();
    Settle();
    EXPECT_EQ(viewer->windowTitle(), "small.jpg");
    EXPECT_EQ(viewer->size(), QSize(200, 100 + Strip));
    EXPECT_EQ(viewer->pos(), QPoint(w - 300, h - 200));

    // Widened, the window shows the photo whole and in its own shape; Enter on a thumbnail picks it, as a click does.
    viewer->resize(400, 100 + Strip);
    const QImage shown = viewer->grab().toImage();
    const auto photo = [&](int x) {
        const QColor colour = shown.pixelColor(x, 50);
        return colour.red() < 40 && colour.green() > 100 && colour.blue() > 100;
    };
    EXPECT_FALSE(photo(20)) << "stretched to the window's width";
    EXPECT_TRUE(photo(200));
    QTest::keyClick(&Thumbnail(*viewer, 1), Qt::Key_Return);
    Settle();
    EXPECT_EQ(viewer->windowTitle(), "large.jpg");

    Thumbnail(*viewer, 2).click();
    EXPECT_EQ(played, QStringList{sound});
    delete viewer;
    SetSoundPlayer(before);
}
