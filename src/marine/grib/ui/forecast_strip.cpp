/*
 * Draws a row of markers for the steps of a forecast player and lets the user point at a step or
 * click to go to it. Painting, tooltips and clicks share the same arithmetic: MarkerAt turns a
 * pixel into a marker and StepOf turns a marker into a step, so what is drawn is also what is hit.
 * The steps and the current index stay in the player, whose change signal repaints the strip.
 */
#include "marine/grib/ui/forecast_strip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "marine/grib/forecast_player.h"

namespace {

constexpr int NarrowestMarker = 9;
constexpr double CornerRadius = 2;

}  // namespace

TForecastStrip::TForecastStrip(TForecastPlayer& player, QWidget* parent) : QWidget(parent), player_(player) {
    setFixedHeight(fontMetrics().height());
    setAttribute(Qt::WA_Hover);
    connect(&player, &TForecastPlayer::OnChange, this, qOverload<>(&QWidget::update));
}

int TForecastStrip::MarkerCount() const {
    if (player_.Count() < 2) return 0;
    // At 300 pixels, 20 steps get a marker each, 15 pixels apart. With 60 steps only 5 pixels
    // would be left, so 300 / 9 = 33 markers share them.
    return width() / player_.Count() >= NarrowestMarker ? player_.Count() : width() / NarrowestMarker;
}

int TForecastStrip::MarkerWidth() const {
    const int count = MarkerCount();
    if (count == 0) return 0;
    // A marker for each step when that gives more than 8 pixels, else 9 pixels each; none wider than the strip is high.
    const int wide = count == player_.Count() ? width() / count : NarrowestMarker;
    return std::min(wide, height());
}

int TForecastStrip::StepOf(int marker) const {
    // Needs at least one marker. With 60 steps on 33 markers, marker 10 starts at step 600 / 33 =
    // 18 and marker 11 at step 20.
    return player_.Count() * marker / MarkerCount();
}

std::optional<int> TForecastStrip::MarkerAt(int x) const {
    const int wide = MarkerWidth();
    // The test for zero width comes first, since the division follows it.
    if (wide == 0 || x < 0 || x / wide >= MarkerCount()) return std::nullopt;
    return x / wide;
}

bool TForecastStrip::event(QEvent* event) {
    if (event->type() == QEvent::HoverMove) update();
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto& help = static_cast<QHelpEvent&>(*event);
    if (const auto marker = MarkerAt(help.x())) {
        QToolTip::showText(help.globalPos(), RelativeTimeText(player_.Steps()[StepOf(*marker)]), this);
    } else {
        QToolTip::hideText();
    }
    return true;
}

void TForecastStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int count = MarkerCount();
    const int wide = MarkerWidth();
    const auto pointedAt = underMouse() ? MarkerAt(mapFromGlobal(QCursor::pos()).x()) : std::nullopt;
    for (int marker = 0; marker < count; ++marker) {
        // A marker stands for the steps from its own up to the next marker's: in that example,
        // marker 10 is lit for steps 18 and 19.
        const bool shown = StepOf(marker) <= player_.Index() && player_.Index() < StepOf(marker + 1);
        painter.setPen(shown || pointedAt == marker ? QPen(palette().color(QPalette::WindowText)) : QPen(Qt::NoPen));
        painter.setBrush(shown ? palette().highlight() : palette().mid());
        painter.drawRoundedRect(QRectF(marker * wide + 1, 1, wide - 2, height() - 2), CornerRadius, CornerRadius);
    }
}

void TForecastStrip::mousePressEvent(QMouseEvent* event) {
    const auto marker = MarkerAt(event->pos().x());
    if (!marker) return;
    if (player_.State() == PlayState::Playing) player_.Pause();
    player_.ShowFrame(StepOf(*marker));
}
