/*
 * Paints two round instruments from the angles that the scene gives at the time of painting; the
 * dials keep no angles of their own. Each paint draws its moving part under a turned painter, then
 * resets the transform and calls Centre again for the fixed mark on top. The dials themselves
 * listen just for display mode changes, so a camera move shows at the next repaint.
 */
#include "elevation/view3d/ui/instrument_dials.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "core/graphics/display_mode.h"
#include "core/translate.h"
#include "elevation/view3d/terrain_scene.h"

TInstrumentDial::TInstrumentDial(TTerrainScene& scene, const QString& name, QWidget* parent)
    : QWidget(parent), scene_(scene) {
    setObjectName(name);
    setMinimumSize(110, 110);
    connect(&DisplayModeEvents(), &TDisplayModeEvents::OnDisplayModeChange, this, qOverload<>(&QWidget::update));
}

// The shift adds to the transform in force, so a painter that has been turned must be reset before
// a second call.
void TInstrumentDial::Centre(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
}

TCompassWidget::TCompassWidget(TTerrainScene& scene, QWidget* parent)
    : TInstrumentDial(scene, "CompassImage", parent) {}

void TCompassWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double size = std::min(width(), height()) - 4;
    Centre(painter);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(), size / 2, size / 2);
    // At a heading of 90 the E, drawn at 90 degrees, comes back to 0 and stands at the top.
    painter.rotate(-scene_.TrueHeading());
    static const TText labels[] = {TText{"CompassN", "N"},   TText{"CompassNE", "NE"}, TText{"CompassE", "E"},
                                   TText{"CompassSE", "SE"}, TText{"CompassS", "S"},   TText{"CompassSW", "SW"},
                                   TText{"CompassW", "W"},   TText{"CompassNW", "NW"}};
    for (int i = 0; i < 8; ++i) {
        // Without save and restore the turns would add up: the fourth label would stand at 0 + 45
        // + 90 + 135 = 270 degrees instead of 135.
        painter.save();
        painter.rotate(i * 45);
        painter.setBrush(AdaptColorToDisplayMode(i == 0 ? QColor(Qt::red) : QColor(Qt::white)));
        painter.drawRect(QRectF(-1.5, -size / 2 + 2, 3, size / 10));
        painter.setPen(AdaptColorToDisplayMode(Qt::white));
        QFont font = painter.font();
        font.setBold(true);
        // Odd steps are the points between the main ones and get smaller letters: a dial of 110
        // pixels has size 106, giving 13 and 9 pixels.
        font.setPixelSize(static_cast<int>(size / (i % 2 ? 11 : 8)));
        painter.setFont(font);
        painter.drawText(QRectF(-size / 4, -size / 2 + size / 9, size / 2, size / 7), Qt::AlignCenter,
                         Translate(labels[i]));
        painter.restore();
    }
    painter.resetTransform();
    Centre(painter);
    painter.setBrush(AdaptColorToDisplayMode(QColor(255, 200, 0)));
    painter.drawPolygon(QPolygonF({{0, -size / 4}, {size / 16, size / 8}, {0, size / 16}, {-size / 16, size / 8}}));
}

THorizonWidget::THorizonWidget(TTerrainScene& scene, QWidget* parent)
    : TInstrumentDial(scene, "HorizonPanel", parent) {}

void THorizonWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double radius = (std::min(width(), height()) - 4) / 2.0;
    Centre(painter);
    QPainterPath ball;
    ball.addEllipse(QPointF(), radius, radius);
    painter.setClipPath(ball);
    painter.rotate(-scene_.GetRoll());
    // Positive pitch moves the horizon down, as y grows downwards. With a radius of 53, a pitch of
    // 45 gives 26.5, and 90 puts the horizon on the rim.
    const double shift = std::clamp(scene_.GetPitch(), -90.0, 90.0) / 90 * radius;
    // Both halves are larger than the ball, so no gap shows at any roll or at full shift: with the
    // shift at one radius, the sky still begins at the upper rim.
    painter.fillRect(QRectF(-2 * radius, -2 * radius + shift, 4 * radius, 2 * radius),
                     AdaptColorToDisplayMode(QColor(70, 140, 220)));
    painter.fillRect(QRectF(-2 * radius, shift, 4 * radius, 2 * radius), AdaptColorToDisplayMode(QColor(140, 95, 50)));
    painter.setPen(QPen(AdaptColorToDisplayMode(Qt::white), 2));
    painter.drawLine(QPointF(-2 * radius, shift), QPointF(2 * radius, shift));
    painter.resetTransform();
    Centre(painter);
    painter.setPen(QPen(AdaptColorToDisplayMode(QColor(255, 200, 0)), 3));
    painter.drawLine(QPointF(-radius / 2, 0), QPointF(-radius / 6, 0));
    painter.drawLine(QPointF(radius / 6, 0), QPointF(radius / 2, 0));
}
