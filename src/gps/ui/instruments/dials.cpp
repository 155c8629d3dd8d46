/*
 * Paints the round instruments: a sky view with signal bars, and a steering dial. Both are plain
 * state holders, where a setter stores the values and asks for a repaint, and paintEvent draws
 * everything anew from them. They share the compass card, which draws round the painter's origin,
 * so each moves the origin to the centre of its circle first. The order of drawing matters, as the
 * helpers change the painter's transform, pen and brush and do not restore them.
 */
#include "gps/ui/instruments/dials.h"

#include <QPainter>

#include "core/graphics/display_mode.h"
#include "core/translate.h"
#include "gps/ui/instruments/readout.h"
#include "gps/ui/instruments/status_lamp.h"
#include "platform/numbers.h"

namespace {

/// dB-Hz.
constexpr double StrongestSignal = 50;
/// Metres off the leg for each of the two dots to a side.
constexpr double CrossTrackPerDot = 50;

// Turns a compass angle into widget coordinates, where y grows downwards: 0 is up and angles run
// clockwise. Polar(10, 0) is (0, -10) and Polar(10, 90) is (10, 0).
QPointF Polar(double radius, double azimuth) {
    return {radius * std::sin(DegToRad(azimuth)), -radius * std::cos(DegToRad(azimuth))};
}

void DrawCentred(QPainter& painter, const QPointF& centre, const QString& text) {
    // The rectangle has no size, so centring in it puts the middle of the text on the point.
    // Without TextDontClip nothing would be seen.
    painter.drawText(QRectF(centre, QSizeF()), Qt::AlignCenter | Qt::TextDontClip, text);
}

QColor ColorOf(const TSatellite& satellite) {
    // Used in the fix comes first, then heard but not used, then silent.
    return LampColor(satellite.Used ? Lamp::Good : satellite.Signal > 0 ? Lamp::Caution : Lamp::Off);
}

}  // namespace

void DrawCompassCard(QPainter& painter, const QWidget& widget, double radius, double northAngle) {
    painter.setPen(InkOf(widget, 0.25));
    painter.setBrush(widget.palette().base());
    painter.drawEllipse(QPointF(), radius, radius);
    // Gives 36 ticks, of which each third one, at 0, 30, 60 and so on, is longer and darker.
    for (int degrees = 0; degrees < 360; degrees += 10) {
        const bool isMajor = degrees % 30 == 0;
        painter.setPen(QPen(InkOf(widget, isMajor ? 0.8 : 0.4), isMajor ? 1.5 : 1));
        painter.drawLine(Polar(radius - 1, degrees + northAngle),
                         Polar(radius * (isMajor ? 0.9 : 0.94), degrees + northAngle));
    }
    const QStringList letters = Translate("Compass.Letters", "N E S W").split(' ');
    painter.setFont(ScaledFont(widget.font(), 1, QFont::DemiBold));
    for (int i = 0; i < 4; ++i) {
        painter.setPen(i == 0 ? LampColor(Lamp::Danger) : InkOf(widget, 0.8));
        // Only the places turn with `northAngle`, not the painter, so the letters stay upright. At
        // a `northAngle` of -90, N stands at the left. The part of the text height taken off keeps
        // them inside the long ticks.
        DrawCentred(painter, Polar(radius * 0.9 - widget.fontMetrics().height() * 0.55, i * 90 + northAngle),
                    letters.value(i));
    }
}

void TSkyView::SetSatellites(std::vector<TSatellite> satellites) {
    satellites_ = std::move(satellites);
    update();
}

void TSkyView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The sky is a square that takes at most half the width. In a widget of 400 by 150 the side is
    // 150, and the signals get the 242 pixels from x = 158 on.
    const double side = std::min<double>(height(), width() / 2.0);
    // Has to come before the translate, since its area is given in the widget's own coordinates.
    DrawSignals(painter, QRectF(side + 8, (height() - side) / 2, width() - side - 8, side));
    painter.translate(side / 2, height() / 2.0);
    DrawSky(painter, side / 2 - 2);
}

void TSkyView::DrawSky(QPainter& painter, double radius) const {
    DrawCompassCard(painter, *this, radius, 0);
    const double dot = fontMetrics().height() * 0.48;
    // Drawn in by the size of a dot, so that a satellite on the horizon still lies wholly within
    // the card.
    const double horizon = radius - dot;
    painter.setPen(InkOf(*this, 0.12));
    painter.setBrush(Qt::NoBrush);
    // The rings mark 60 and 30 degrees of elevation.
    for (const double ring : {horizon / 3, horizon * 2 / 3}) painter.drawEllipse(QPointF(), ring, ring);

    painter.setFont(ScaledFont(font(), 0.7, QFont::DemiBold));
    for (const TSatellite& satellite : satellites_) {
        if (satellite.Elevation == 0 && satellite.Azimuth == 0) continue;  // Its place is not known yet.
        // The zenith is the centre and the horizon the rim, in a linear scale: an elevation of 45
        // lands halfway out.
        const QPointF place = Polar(horizon * (1 - satellite.Elevation / 90.0), satellite.Azimuth);
        painter.setPen(palette().color(QPalette::Base));
        painter.setBrush(ColorOf(satellite));
        painter.drawEllipse(place, dot, dot);
        DrawCentred(painter, place, QString::number(satellite.Number));
    }
}

void TSkyView::DrawSignals(QPainter& painter, const QRectF& area) const {
    constexpr int BarsInRow = 12;
    // 14 satellites need 2 rows. With none the quotient is 0, and the minimum of 1 keeps the cell
    // height from being divided by zero.
    const int rows = std::max(1, Ceil(satellites_.size() / double{BarsInRow}));
    const QSizeF cell(area.width() / BarsInRow, area.height() / rows);
    painter.setFont(ScaledFont(font(), 0.7));
    const double labelHeight = painter.fontMetrics().height() + 4;
    for (int i = 0; i < std::ssize(satellites_); ++i) {
        // Fills row by row: index 13 goes to the second column of the second row.
        const QPointF corner = area.topLeft() + QPointF(i % BarsInRow * cell.width(), i / BarsInRow * cell.height());
        QRectF bar = QRectF(corner, cell).adjusted(2, 2, -2, -labelHeight);
        painter.setPen(InkOf(*this, 0.7));
        DrawCentred(painter, {bar.center().x(), bar.bottom() + labelHeight / 2},
                    QString::number(satellites_[i].Number));
        painter.setPen(Qt::NoPen);
        painter.setBrush(InkOf(*this, 0.07));
        painter.drawRoundedRect(bar, 2, 2);
        // The same rectangle first served as the pale full-height background. Its top now comes
        // down to the signal: 25 fills half, and 50 or more fills it all.
        bar.setTop(bar.bottom() - bar.height() * std::min(satellites_[i].Signal / StrongestSignal, 1.0));
        painter.setBrush(ColorOf(satellites_[i]));
        painter.drawRoundedRect(bar, 2, 2);
    }
}

void TSteeringDial::SetValues(double course, std::optional<TTarget> target) {
    course_ = course;
    target_ = target;
    update();
}

void TSteeringDial::paintEvent(QPaintEvent*) {
    constexpr double Mark = 7;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(QRectF(rect()).center());
    // Leaves a margin round the card for the fixed pointer at the top.
    const double radius = std::min(width(), height()) / 2.0 - Mark;
    // The card turns against the course, which brings the course under the pointer: on course 90,
    // E is at the top.
    DrawCompassCard(painter, *this, radius, -course_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(InkOf(*this));
    painter.drawPolygon(QPolygonF({{0, 2 - radius}, {-Mark * 0.8, -radius - Mark}, {Mark * 0.8, -radius - Mark}}));
    // Comes last, as DrawArrow leaves the painter rotated and scaled. It reads `target_`
    // unchecked, so this test is its precondition.
    if (target_) DrawArrow(painter, radius);
}

void TSteeringDial::DrawArrow(QPainter& painter, double radius) const {
    const double dotSpacing = 0.2;
    // The angle is relative to the top of the dial: a bearing of 120 on course 90 points 30
    // degrees to the right.
    painter.rotate(target_->Bearing - course_);
    // From here on 1 is the card's radius, for pen widths as well as for places.
    painter.scale(radius, radius);
    painter.setBrush(InkOf(*this, 0.35));
    for (int dot = -2; dot <= 2; ++dot) painter.drawEllipse(QPointF(dot * dotSpacing, 0), 0.025, 0.025);

    // The blue of the best lamp would be the one blue by night: the arrow takes the symbols' ink. The fix lamps keep
    // their own colours, so that a differential fix never reads as a caution.
    const QColor lamp = LampColor(isEnabled() ? Lamp::Best : Lamp::Off);
    const QColor color = isEnabled() && GetDisplayMode() != DisplayMode::Day ? DrawnInk(lamp, TInkRole::Symbol) : lamp;
    // The sign turns round, as the leg lies to the left of a vessel that is to its right. 50
    // metres to the right gives -0.2, the first dot on the left; 300 metres is held at the second
    // dot, -0.4.
    const double offset = std::clamp(-target_->CrossTrack / CrossTrackPerDot, -2.0, 2.0) * dotSpacing;
    painter.setBrush(color);
    painter.drawPolygon(QPolygonF({{0, -0.68}, {-0.15, -0.36}, {0.15, -0.36}}));
    painter.setPen(QPen(color, 0.07, Qt::SolidLine, Qt::RoundCap));
    // Just this middle piece moves sideways; the head above and the tail below stay on the centre
    // line.
    painter.drawLine(QLineF(offset, -0.28, offset, 0.28));
    painter.drawLine(QLineF(0, 0.39, 0, 0.62));
}
