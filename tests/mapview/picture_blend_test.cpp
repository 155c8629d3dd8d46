/*
 * Checks that blending a premultiplied picture by hand gives exactly the pixels that QPainter's
 * own `drawImage` gives. `BothWays` paints one repeatable picture onto two equal backgrounds under
 * the same painter state, once by each route, and hands back both images, the second empty where
 * the blender declined. One test demands equal images for the states that the blender takes,
 * another demands a refusal for states and a target format that it does not take. A small widget
 * repeats the comparison inside a paint event, where rendering a region adds its own clip.
 */
#include "mapview/paint/picture_blend.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

#include <functional>
#include <random>

namespace {

/// Antialiased shapes, whole transparent blocks, and noise of every alpha, premultiplied.
QImage Picture(QSize size, double pixelRatio = 1) {
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Only the upper half gets noise. Below it the space between the ellipses stays transparent,
    // which gives `TPictureCoverage` something to find.
    for (int y = 0; y < size.height() / 2; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size.width(); x += 3) {
            const QRgb pixel = random();
            // With x in steps of three, columns 0, 6, 12 get a random alpha and columns 3, 9, 15
            // are opaque. Premultiplying keeps each channel at or below its alpha, as the image
            // format requires.
            row[x] = qPremultiply(qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), x % 2 ? 255 : int(random() % 256)));
        }
    }
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(200, 30, 30, 180));
    for (int i = 0; i < 40; ++i) painter.drawEllipse(QPointF(random() % size.width(), random() % size.height()), 7, 7);
    painter.setPen(Qt::blue);
    painter.drawText(QPointF(10, size.height() - 10), "WP123");
    painter.end();
    // Set after the painting, so that the shapes above are laid out in plain image pixels whatever
    // the ratio.
    picture.setDevicePixelRatio(pixelRatio);
    return picture;
}

QImage Background(QSize size, QImage::Format format) {
    QImage background(size, format);
    std::mt19937 random(3);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(background.scanLine(y));
        // The alpha byte is forced to 255, so the same value is a valid opaque pixel in each
        // format used here, premultiplied or not.
        for (int x = 0; x < size.width(); ++x) row[x] = random() | 0xff000000;
    }
    return background;
}

using TSetUp = std::function<void(QPainter&)>;

/// The target painted by the engine, and by `BlendPicture` where it takes the painter's state, or by a blender that
/// knows nothing of the picture's transparent blocks.
std::pair<QImage, std::optional<QImage>> BothWays(QImage::Format format, const TSetUp& setUp, double pixelRatio = 1,
                                                  bool blocks = true) {
    const QImage picture = Picture({300, 200}, pixelRatio);
    const TPictureCoverage coverage(picture);
    QImage byEngine = Background({360, 260}, format);
    byEngine.setDevicePixelRatio(pixelRatio);
    QImage blended = byEngine.copy();
    // Dividing by the ratio puts the picture on device pixel (13, 21) in each case: at ratio 2 the
    // logical corner is (6.5, 10.5).
    const QPointF topLeft = QPointF(13, 21) / pixelRatio;
    {
        QPainter painter(&byEngine);
        setUp(painter);
        painter.drawImage(topLeft, picture);
    }
    QPainter painter(&blended);
    setUp(painter);
    const bool took =
        blocks ? BlendPicture(painter, topLeft, picture, coverage) : TPictureBlender(painter).Blend(topLeft, picture);
    painter.end();
    // A refusal comes back as an empty optional, so that the tests can tell it from a wrong
    // picture.
    return {byEngine, took ? std::optional(blended) : std::nullopt};
}

TEST(PictureBlend, GivesTheEnginesPixelsWhereItTakesThePaintersState) {
    const std::vector<std::tuple<const char*, QImage::Format, TSetUp, double>> cases{
        {"plain", QImage::Format_RGB32, [](QPainter&) {}, 1},
        {"on alpha", QImage::Format_ARGB32_Premultiplied, [](QPainter&) {}, 1},
        {"moved and clipped", QImage::Format_RGB32,
         [](QPainter& painter) {
             // The picture's corner lands at (-27, 38), so its left 27 columns fall outside the
             // target. The two clips meet at x 30 to 230 and y 20 to 150 before the move, which is
             // -10 to 190 and 37 to 167 on the target.
             painter.translate(-40, 17);
             painter.setClipRect(QRect(30, 0, 200, 150));
             painter.setClipRect(QRect(0, 20, 250, 300), Qt::IntersectClip);
         },
         1},
        {"clipped past the picture", QImage::Format_RGB32,
         [](QPainter& painter) { painter.setClipRect(QRect(-50, -50, 1000, 1000)); }, 1},
        {"high density", QImage::Format_RGB32, [](QPainter& painter) { painter.setClipRect(QRect(5, 5, 120, 90)); }, 2},
    };
    for (const auto& [name, format, setUp, pixelRatio] : cases) {
        for (const bool blocks : {true, false}) {
            const auto [byEngine, blended] = BothWays(format, setUp, pixelRatio, blocks);
            ASSERT_TRUE(blended) << name << blocks;
            EXPECT_TRUE(*blended == byEngine) << name << blocks;
        }
    }
}

TEST(PictureBlend, LeavesToTheEngineWhatItCannotDrawTheSame) {
    const std::vector<std::pair<const char*, TSetUp>> cases{
        {"turned", [](QPainter& painter) { painter.rotate(10); }},
        {"stretched", [](QPainter& painter) { painter.scale(1.5, 1.5); }},
        {"between pixels", [](QPainter& painter) { painter.translate(0.5, 0); }},
        {"clipped between pixels", [](QPainter& painter) { painter.setClipRect(QRectF(10.5, 10, 100, 100)); }},
        {"clipped to a shape",
         [](QPainter& painter) {
             QPainterPath ellipse;
             ellipse.addEllipse(20, 20, 200, 150);
             painter.setClipPath(ellipse);
         }},
        {"faded", [](QPainter& painter) { painter.setOpacity(0.5); }},
        {"another mode", [](QPainter& painter) { painter.setCompositionMode(QPainter::CompositionMode_Multiply); }},
    };
    for (const auto& [name, setUp] : cases) EXPECT_FALSE(BothWays(QImage::Format_RGB32, setUp).second) << name;
    // The painter is left as it is here; the format without premultiplied alpha is alone the
    // reason for the refusal.
    EXPECT_FALSE(BothWays(QImage::Format_ARGB32, [](QPainter&) {}).second);
}

/// Paints the picture in its paint event, by the engine or by `BlendPicture`.
class TBlendingWidget : public QWidget {
public:
    explicit TBlendingWidget(bool blend) : blend_(blend) { resize(320, 240); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::darkCyan);
        painter.setClipRect(QRect(4, 6, 290, 210));
        // A refusal falls through to the engine, so the widget shows the picture on either route.
        if (!blend_ || !BlendPicture(painter, {9, 3}, picture_, coverage_)) painter.drawImage(QPointF(9, 3), picture_);
    }

private:
    bool blend_;
    QImage picture_ = Picture({300, 200});
    // Built from `picture_`, so it has to be declared after it: members are initialised in the
    // order of their declaration.
    TPictureCoverage coverage_{picture_};
};

TEST(PictureBlend, KeepsToTheRegionThatAWidgetIsRenderedFrom) {
    const auto render = [](bool blend, const QRegion& region) {
        TBlendingWidget widget(blend);
        QImage target = Background({400, 300}, QImage::Format_RGB32);
        widget.render(&target, {30, 40}, region);
        return target;
    };
    // The second region joins two overlapping rectangles into a stepped shape of three bands, so
    // the clip that reaches the painter is no longer a single rectangle.
    for (const QRegion& region : {QRegion(20, 10, 200, 150), QRegion(20, 10, 200, 150) + QRegion(50, 100, 220, 120)}) {
        EXPECT_TRUE(render(true, region) == render(false, region)) << region.rectCount();
    }
}

}  // namespace
