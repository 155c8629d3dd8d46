#include "gps/ui/instruments/status_lamp.h"

#include <QPainter>

#include "core/graphics/display_mode.h"

QColor LampColor(Lamp lamp) {
    static constexpr QRgb Colors[] = {0x8A9099, 0x2E9E5B, 0x2380D8, 0xE39A12, 0xD9382E};
    const QColor color(Colors[static_cast<int>(lamp)]);
    // Only dimmed: the map's night colours would turn the green lamp black.
    switch (GetDisplayMode()) {
        case DisplayMode::Dusk: return color.darker(120);
        case DisplayMode::Night: return color.darker(170);
        case DisplayMode::Day: break;
    }
    return color;
}

TStatusLamp::TStatusLamp(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // A long name or translation takes another line rather than be cut off at the window's edge.
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TStatusLamp::Show(Lamp lamp, const QString& text) {
    if (std::exchange(lamp_, lamp) != lamp) update();
    setIndent(fontMetrics().height() * 1.3);
    setText(text);
}

void TStatusLamp::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(LampColor(lamp_));
    const double radius = fontMetrics().height() * 0.35;
    // Beside the first line.
    const QRect text = contentsRect();
    const double middle = std::min(text.center().y() + 0.5, text.top() + fontMetrics().height() / 2.0);
    painter.drawEllipse(QPointF(radius * 1.6, middle), radius, radius);
}
