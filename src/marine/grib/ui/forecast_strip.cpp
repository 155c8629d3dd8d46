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
    return player_.Count() < 2 ? 0 : std::min(player_.Count(), width() / NarrowestMarker);
}

int TForecastStrip::StepOf(int marker) const {
    return player_.Count() * marker / MarkerCount();
}

int TForecastStrip::MarkerAt(int x) const {
    return std::clamp(x * MarkerCount() / width(), 0, MarkerCount() - 1);
}

bool TForecastStrip::event(QEvent* event) {
    if (event->type() == QEvent::HoverMove) update();
    if (event->type() != QEvent::ToolTip || MarkerCount() == 0) return QWidget::event(event);
    const auto& help = static_cast<QHelpEvent&>(*event);
    QToolTip::showText(help.globalPos(), RelativeTimeText(player_.Steps()[StepOf(MarkerAt(help.x()))]), this);
    return true;
}

void TForecastStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int count = MarkerCount();
    for (int marker = 0; marker < count; ++marker) {
        const bool shown = StepOf(marker) <= player_.Index() && player_.Index() < StepOf(marker + 1);
        const bool pointedAt = underMouse() && MarkerAt(mapFromGlobal(QCursor::pos()).x()) == marker;
        const double pitch = static_cast<double>(width()) / count;
        painter.setPen(shown || pointedAt ? QPen(palette().color(QPalette::WindowText)) : QPen(Qt::NoPen));
        painter.setBrush(shown ? palette().highlight() : palette().mid());
        painter.drawRoundedRect(QRectF(marker * pitch + 1, 1, pitch - 2, height() - 2), CornerRadius, CornerRadius);
    }
}

void TForecastStrip::mousePressEvent(QMouseEvent* event) {
    if (MarkerCount() == 0) return;
    if (player_.State() == PlayState::Playing) player_.Pause();
    player_.ShowFrame(StepOf(MarkerAt(event->pos().x())));
}
