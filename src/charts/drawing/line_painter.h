#pragma once

#include <QPainter>

#include <span>

#include "charts/drawing/chart_view.h"
#include "charts/presentation/feature_style.h"

/// Draws the line styles of the chart on a painter that works in device pixels.
class TEncLinePainter {
public:
    TEncLinePainter(QPainter& painter, const TEncView& view, EncColourTable table);

    void SetStyle(const TEncLineStyle& style);
    /// The ticks of a restriction point to the right, where an area lies from its boundary.
    void Draw(std::span<const QPointF> points);

private:
    /// `from` and `to` are distances along the whole line, at which the piece starts and ends.
    void AddPattern(const QLineF& piece, double from, double to);

    QPainter& painter_;
    double zoom_;
    QRectF clip_;
    EncColourTable table_;
    TEncLineStyle style_;
    std::vector<QLineF> strokes_;
};
