/*
 * Paints the editions' splash pictures and a camera marker with QPainter.
 * RegisterEditionSplashPictures hands over each painting function with a name and a size. Each
 * picture is built from back to front, sky first, so the order of calls decides what covers what.
 * The shared helpers take positions and colours from the picture that calls them. Except for the
 * compass rose, those that set a pen or brush leave it set, and the next step has to allow for
 * that.
 */
#include "editions/splash_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

#include "core/profile/app_profile.h"

namespace {

// The pictures use fixed coordinates made for this size: the coast of DrawPelworth runs to x 640
// and y 380. Another size would leave gaps or cut shapes off.
constexpr QSize PictureSize{640, 380};

void FillSky(QPainter& painter, const QSize& size, const QColor& top, const QColor& bottom) {
    // The gradient runs from the top left corner to the bottom right one, so the colours change
    // along the diagonal.
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, top);
    sky.setColorAt(1, bottom);
    painter.fillRect(QRect({}, size), sky);
}

/// A closed outline wobbling round an ellipse, as a lake shore or a depth contour.
QPainterPath Shore(const QPointF& centre, double rx, double ry, double wobble, int seed) {
    QPainterPath path;
    constexpr int Steps = 90;
    // The last step is included and returns to the starting angle: 91 points, 4 degrees apart.
    for (int step = 0; step <= Steps; ++step) {
        const double angle = 2 * std::numbers::pi * step / Steps;
        // The whole-number frequencies 3 and 7 make the radius at the end of the turn equal that
        // at the start, so no notch shows. The weights add up to 1, which keeps r within 1 plus or
        // minus wobble: 0.88 to 1.12 for a wobble of 0.12. The seed only shifts the phases, so the
        // same seed gives the same outline.
        const double r = 1 + wobble * (std::sin(3 * angle + seed) * 0.6 + std::sin(7 * angle + 2 * seed) * 0.4);
        const QPointF point(centre.x() + rx * r * std::cos(angle), centre.y() + ry * r * std::sin(angle));
        step == 0 ? path.moveTo(point) : path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// Sets the pen but not the brush. The caller must leave the brush empty, or drawPath would fill
// the area under each wave.
void DrawWaves(QPainter& painter, const QSize& size, int firstRow, const QColor& colour) {
    painter.setPen(QPen(colour, 1.6));
    for (int row = firstRow; row < size.height(); row += 18) {
        QPainterPath wave;
        wave.moveTo(0, row);
        // The row takes part in the phase, so neighbouring waves do not line up: 18 pixels further
        // down shifts the sine by 54 / 22, about 2.5 radians.
        for (int x = 0; x <= size.width(); x += 8) wave.lineTo(x, row + 3 * std::sin((x + row * 3) / 22.0));
        painter.drawPath(wave);
    }
}

void DrawCompassRose(QPainter& painter, const QPointF& centre, double radius, const QColor& colour) {
    // The move of the origin and the turns below must not reach what the caller draws next.
    painter.save();
    painter.translate(centre);
    painter.setPen(QPen(colour, 1.4));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(), radius, radius);
    painter.drawEllipse(QPointF(), radius * 0.8, radius * 0.8);
    for (int point = 0; point < 8; ++point) {
        const double length = point % 2 ? radius * 0.55 : radius;
        // The tip points up, since y grows downwards. Eight turns of 45 degrees complete the
        // circle; odd points are shorter, and only the first, at the top, keeps the full colour.
        QPolygonF needle{{0, -length}, {radius * 0.09, 0}, {0, radius * 0.09}, {-radius * 0.09, 0}};
        painter.setBrush(point == 0 ? colour : colour.darker(160));
        painter.drawPolygon(needle);
        painter.rotate(45);
    }
    painter.restore();
}

void DrawLakeChart(QPainter& painter, const QPointF& centre, double scale, const QColor& water, const QColor& line) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(water);
    painter.drawPath(Shore(centre, 170 * scale, 95 * scale, 0.12, 1));
    painter.setBrush(Qt::NoBrush);
    for (int contour = 1; contour <= 4; ++contour) {
        painter.setPen(QPen(line, 1.1, contour % 2 ? Qt::SolidLine : Qt::DashLine));
        // The contours shrink to 0.81, 0.62, 0.43 and 0.24 of the shore. Each has its own seed, so
        // they are not mere copies of it.
        const double shrink = 1 - contour * 0.19;
        painter.drawPath(Shore(centre, 170 * scale * shrink, 95 * scale * shrink, 0.12, 1 + contour));
    }
}

void DrawGraticule(QPainter& painter, const QSize& size, const QColor& colour) {
    painter.setPen(QPen(colour, 1));
    for (int x = 40; x < size.width(); x += 80) painter.drawLine(x, 0, x, size.height());
    for (int y = 30; y < size.height(); y += 80) painter.drawLine(0, y, size.width(), y);
}

void DrawUk(QPainter& painter, const QSize& size) {
    FillSky(painter, size, QColor(96, 12, 48), QColor(200, 30, 101));
    // Contour lines of hills, as on a walker's map.
    painter.setBrush(Qt::NoBrush);
    // The rings shrink inwards and grow more opaque: the last, ring 6, has radii of 46 and 30 on
    // the first hill and an alpha of 142. More rings would soon bring the radii to zero.
    for (int ring = 0; ring < 7; ++ring) {
        painter.setPen(QPen(QColor(255, 220, 235, 70 + ring * 12), 1.3));
        painter.drawPath(Shore({470, 250}, 190 - ring * 24, 120 - ring * 15, 0.08, ring));
        painter.drawPath(Shore({600, 120}, 110 - ring * 14, 80 - ring * 10, 0.1, ring + 3));
    }
    painter.setPen(QPen(QColor(255, 255, 255, 150), 2, Qt::DashLine));
    QPainterPath footpath;
    // The path runs from the bottom edge through the centre of the first hill to that of the
    // second, so these points have to move with the hills.
    footpath.moveTo(300, 380);
    footpath.cubicTo(360, 300, 420, 330, 470, 250);
    footpath.cubicTo(520, 180, 560, 160, 600, 120);
    painter.drawPath(footpath);
    // The pale strip under the status line, which this edition writes in black.
    painter.fillRect(QRect(0, 312, size.width(), 26), QColor(255, 228, 240));
}

void DrawPlotwise(QPainter& painter, const QSize& size) {
    FillSky(painter, size, QColor(0, 30, 45), QColor(0, 65, 93));
    DrawWaves(painter, size, 190, QColor(120, 200, 230, 90));
    DrawCompassRose(painter, {520, 180}, 110, QColor(170, 225, 245));
}

void DrawBrindmap(QPainter& painter, const QSize& size) {
    FillSky(painter, size, QColor(16, 40, 32), QColor(40, 96, 70));
    DrawGraticule(painter, size, QColor(255, 255, 255, 28));
    DrawLakeChart(painter, {450, 230}, 1.05, QColor(70, 150, 200, 200), QColor(220, 240, 255, 170));
    painter.setPen(QPen(QColor(255, 210, 80), 2.5));
    painter.setBrush(QColor(255, 210, 80, 120));
    painter.drawEllipse(QPointF(395, 205), 7, 7);
}

void DrawPelworth(QPainter& painter, const QSize& size) {
    FillSky(painter, size, QColor(12, 24, 60), QColor(30, 70, 130));
    DrawGraticule(painter, size, QColor(255, 255, 255, 30));
    // A coast with its depth lines, a lake inland and the route between.
    QPainterPath coast;
    coast.moveTo(330, 380);
    coast.cubicTo(380, 300, 440, 330, 470, 250);
    coast.cubicTo(500, 170, 580, 190, 640, 110);
    coast.lineTo(640, 380);
    coast.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 205, 140, 210));
    painter.drawPath(coast);
    // Drawn after the coast so that it lies on the land. It also leaves the brush empty, as
    // DrawWaves needs; the coast's fill would otherwise spread into the waves.
    DrawLakeChart(painter, {560, 300}, 0.3, QColor(70, 150, 200, 220), QColor(220, 240, 255, 170));
    // The width of 330 ends the waves where the coast meets the bottom edge.
    DrawWaves(painter, {330, size.height()}, 230, QColor(140, 190, 240, 80));
    DrawCompassRose(painter, {420, 110}, 60, QColor(200, 225, 255));
}

/// The lake-chart editions' camera of the 3D view, seen from above looking up the picture: a navy body with an amber
/// wedge of view.
void DrawLakeCamera(QPainter& painter, const QSize& size) {
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    QPainterPath view;
    view.moveTo(0, 0);
    // Qt counts angles anticlockwise from three o'clock, so 90 is straight up and the wedge covers
    // 60 to 120 degrees.
    view.arcTo(QRectF(-22, -22, 44, 44), 90 - 30, 60);
    view.closeSubpath();
    painter.setPen(QPen(QColor(200, 130, 10), 1));
    painter.setBrush(QColor(240, 170, 30, 110));
    painter.drawPath(view);
    painter.setPen(QPen(Qt::white, 1.2));
    painter.setBrush(LakeCameraBody);
    painter.drawEllipse(QPointF(0, 2), 7, 7);
    painter.drawRect(QRectF(-3, -8, 6, 5));
}

}  // namespace

void RegisterEditionSplashPictures() {
    // The names must match what the profiles return from SplashBaseName, such as PELWORTHSPLASH.
    RegisterSplashPicture("CVN_UK_SPLASH", PictureSize, DrawUk);
    RegisterSplashPicture("BRONTAL_PLOTWISE_SPLASH", PictureSize, DrawPlotwise);
    RegisterSplashPicture("CVN_BM_SPLASH", PictureSize, DrawBrindmap);
    RegisterSplashPicture("PELWORTHSPLASH", PictureSize, DrawPelworth);
    // The wedge's radius of 22 about the centre fits this size with 2 pixels to spare.
    RegisterSplashPicture("CVN_BMP_3D_CAMERA_LOC_BMAP", {48, 48}, DrawLakeCamera);
}
