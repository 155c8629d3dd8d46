/*
 * Makes the dashboard's frames: two hold a live panel, and the third draws a compass rose, the map
 * scale and a scale bar. The compass frame keeps the last values given to it, and one Draw serves
 * both its own painting and the picture from RenderImage. Changed settings or colours emit
 * OnLookChange, so that whoever holds such a picture can fetch a new one; DrawCompass and SetScale
 * only repaint the widget.
 */
#include "gps/ui/side_frames.h"

#include <QPainter>

#include "core/objects/observers.h"
#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/units/measurement_text.h"
#include "gps/ui/instruments/dials.h"
#include "gps/ui/instruments/live_panels.h"
#include "platform/format.h"

namespace {

/// Holds a dashboard's panel. A line that wraps in it takes its height within the panel: a scroll area that learnt of
/// it would keep the dashboard at the height that the line prefers, however short of height the column is.
class TDashboardBody : public QWidget {
public:
    TDashboardBody(QWidget& frame, QWidget* panel) : QWidget(&frame) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins({});
        // Moves the panel out of the frame, where it was made, into this body.
        layout->addWidget(panel);
    }

    bool hasHeightForWidth() const override { return false; }
};

void FillFromTop(QWidget& frame, QWidget* panel) {
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(new TDashboardBody(frame, panel));
    // Takes up the spare height, so the panel stays at the top.
    layout->addStretch();
}

struct TBarUnit {
    double Metres;
    QString Symbol;
};

/// The user's large unit when the bar has room for one, else the small one.
TBarUnit BarUnitFor(double metres) {
    const TUnitSystem system = DistanceUnits.Get();
    if (system == TUnitSystem::Statute)
        return metres >= MetresPerMile ? TBarUnit{MetresPerMile, "mi"} : TBarUnit{MetresPerFoot, "ft"};
    // Nautical miles serve from a tenth of a mile up: 200 m of room is 0.108 nm and gives a bar of
    // 0.1 nm. Shorter bars fall through to metres.
    if (system == TUnitSystem::Nautical && metres >= MetresPerNauticalMile / 10)
        return {MetresPerNauticalMile, Translate("G00400", "nm")};
    return metres >= MetresPerKilometre ? TBarUnit{MetresPerKilometre, Translate("G00370", "km")}
                                        : TBarUnit{1, Translate("G00360", "m")};
}

/// The greatest of 1, 2, 5, 10, 20 and so on that does not exceed `value`.
double RoundDown(double value) {
    // The power of ten at or below `value`, which must be above zero for the logarithm. 370 gives
    // 100, and as 3.7 lies between 2 and 5 the result is 200.
    const double power = std::pow(10, std::floor(std::log10(value)));
    return power * (value >= 5 * power ? 5 : value >= 2 * power ? 2 : 1);
}

/// A ring of the ground's colour round the letters keeps them readable over a chart.
void DrawTextWithHalo(QPainter& painter, const QRectF& box, const QString& text, const QColor& halo) {
    const QPen ink = painter.pen();
    painter.setPen(halo);
    // Eight copies, each one unit off in another direction, make the ring; the letters come last,
    // on top. The caller's pen is in force again afterwards, and DrawScaleBar counts on that for
    // its outlines.
    for (const QPointF offset : {QPointF(-1, -1), {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}})
        painter.drawText(box.translated(offset), Qt::AlignCenter, text);
    painter.setPen(ink);
    painter.drawText(box, Qt::AlignCenter, text);
}

}  // namespace

TGpsInfoFrame::TGpsInfoFrame(const TGpsReceiver& receiver, QWidget* parent) : QWidget(parent) {
    FillFromTop(*this, Make<TFixPanel>(this, "FixPanel", receiver, TFixPanel::Detail::Motion));
}

TNavInfoFrame::TNavInfoFrame(const TGpsReceiver& receiver, const TNavigator& navigator, QWidget* parent)
    : QWidget(parent) {
    FillFromTop(*this, Make<TSteeringPanel>(this, "SteeringPanel", receiver, navigator, Qt::Vertical));
}

TCompassInfoFrame::TCompassInfoFrame(QWidget* parent) : QWidget(parent) {
    // The bar is in the user's units, here and in the picture laid over the map.
    QObject::connect(&SettingsObservers(), &TCvnNotifyEventHandlerList::Notified, this, [this] {
        // update() reaches only this widget. A picture rendered earlier keeps the old units until
        // the signal has it replaced.
        update();
        emit OnLookChange();
    });
}

void TCompassInfoFrame::DrawCompass(double metresPerPixel, double northAngle) {
    metresPerPixel_ = metresPerPixel;
    northAngle_ = northAngle;
    update();
}

void TCompassInfoFrame::SetScale(qint64 denominator) {
    scale_ = denominator;
    update();
}

QImage TCompassInfoFrame::RenderImage() const {
    // Takes the preferred size rather than the present one, so the picture does not depend on how
    // narrow the column is.
    QImage image(sizeHint(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is drawn with
    // partial opacity.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setOpacity(0.85);
    Draw(painter, image.size());
    return image;
}

void TCompassInfoFrame::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) emit OnLookChange();
}

void TCompassInfoFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Draw(painter, size());
}

void TCompassInfoFrame::Draw(QPainter& painter, QSize size) const {
    const double line = fontMetrics().height();
    painter.setRenderHint(QPainter::Antialiasing);
    // Below the rose the scale takes four lines; short of height, it goes beside a smaller rose.
    const double roseRoom = (size.height() - line * 4) / 2;
    // With a line of 16, a height of 200 leaves a radius of 68 and the rose goes on top. A height
    // of 140 leaves 38, less than the 40 needed, and the two go side by side.
    if (roseRoom >= line * 2.5) {
        const double radius = std::min({line * 3.8, roseRoom, size.width() / 2.0 - line * 0.4});
        DrawRose(painter, {size.width() / 2.0, radius + line * 0.4}, radius);
        // This point is the middle of the bar's upper edge. The label starts 1.1 lines above it
        // and the scale ends 1.7 below, so all ends 3.7 lines under the rose's diameter, within
        // the four set aside.
        DrawScale(painter, {size.width() / 2.0, 2 * radius + line * 2}, size.width() - 2 * line);
        return;
    }
    const double radius = std::min(size.height() / 2.0 - line * 0.2, size.width() / 4.0);
    const double left = 2 * radius + line * 0.4;
    DrawRose(painter, {radius + line * 0.2, size.height() / 2.0}, radius);
    // Bar and texts reach from 1.1 lines above the point to 1.7 below it; raising it by 0.3 makes
    // that 1.4 each way, centred in the height.
    DrawScale(painter, {(left + size.width()) / 2.0, size.height() / 2.0 - line * 0.3}, size.width() - left - line);
}

void TCompassInfoFrame::DrawRose(QPainter& painter, const QPointF& centre, double radius) const {
    painter.save();
    painter.translate(centre);
    // The card is given the angle itself, so it is drawn before the painter is turned for the
    // needle.
    DrawCompassCard(painter, *this, radius, northAngle_);
    painter.rotate(northAngle_);
    painter.setPen(Qt::NoPen);
    for (const QColor& color : {LampColor(Lamp::Danger), InkOf(*this, 0.45)}) {
        painter.setBrush(color);
        painter.drawPolygon(QPolygonF({{0, -radius * 0.58}, {-radius * 0.13, 0}, {radius * 0.13, 0}}));
        // The half turn makes the second, fainter triangle point away from north.
        painter.rotate(180);
    }
    painter.restore();
}

void TCompassInfoFrame::DrawScale(QPainter& painter, const QPointF& centre, double room) const {
    const double line = fontMetrics().height();
    painter.save();
    painter.translate(centre);
    painter.setFont(font());
    painter.setPen(InkOf(*this));
    if (scale_ > 0) {
        // A line wider on each side than the bar's room, as the scale may be the longer of the
        // two.
        DrawTextWithHalo(painter, QRectF(-room / 2 - line, line * 0.7, room + 2 * line, line), FormatScale(scale_),
                         palette().color(QPalette::Base));
    }
    // The bar's length is divided by this value and its room goes through a logarithm, so zero,
    // infinity and NaN draw no bar.
    if (metresPerPixel_ > 0 && std::isfinite(metresPerPixel_)) DrawScaleBar(painter, room);
    painter.restore();
}

void TCompassInfoFrame::DrawScaleBar(QPainter& painter, double room) const {
    constexpr int Segments = 4;
    const double line = fontMetrics().height();
    const TBarUnit unit = BarUnitFor(room * metresPerPixel_);
    // Rounding down keeps the bar within `room`. In metric units, 150 pixels at 10 m each span
    // 1500 m, so the unit is the kilometre, the count 1 and the length 100 pixels.
    const double count = RoundDown(room * metresPerPixel_ / unit.Metres);
    const double length = count * unit.Metres / metresPerPixel_;
    DrawTextWithHalo(painter, QRectF(-room / 2, -line * 1.1, room, line), Format("%.6g %s", count, unit.Symbol),
                     palette().color(QPalette::Base));
    for (int i = 0; i < Segments; ++i) {
        // Dark and light take turns from the left, dark first. The 100 pixels of that example make
        // four parts of 25, from -50 to 50 about the centre.
        painter.setBrush(i % 2 ? palette().base() : InkOf(*this));
        painter.drawRect(QRectF(length * i / Segments - length / 2, 0, length / Segments, line * 0.3));
    }
}
