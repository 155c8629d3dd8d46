#pragma once

#include <QGraphicsItem>
#include <QPen>

#include <vector>

class QChart;
class QValueAxis;

/// The vertical lines from each point of a profile down to the foot of its filled area, over the plot of a chart.
/// It keeps its own copy of the points, so that it never reaches into a point list that is being rebuilt, and draws at
/// most one line a pixel column: a long track costs no more than the plot is wide.
class TProfileAreaLines : public QGraphicsItem {
public:
    TProfileAreaLines(QChart* chart, const QValueAxis& distanceAxis, const QValueAxis& altitudeAxis);

    /// (distance, altitude) of each point that has an altitude; empty shows no lines.
    void SetPoints(std::vector<QPointF> points);
    void SetColour(const QColor& colour);
    /// To be called when the plot area of the chart moves or changes size.
    void FollowPlotArea();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QChart* chart_;
    const QValueAxis& distanceAxis_;
    const QValueAxis& altitudeAxis_;
    std::vector<QPointF> points_;
    QPen pen_;
    QRectF plot_;
};
