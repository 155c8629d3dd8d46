#pragma once

#include <QWidget>

#include <optional>

#include "gps/nmea/satellites.h"

/// Ticks and the four letters, round the painter's origin, with north turned clockwise by `northAngle` degrees.
void DrawCompassCard(QPainter& painter, const QWidget& widget, double radius, double northAngle);

/// The satellites overhead, north up, beside the strength of their signals.
class TSkyView : public QWidget {
public:
    using QWidget::QWidget;

    void SetSatellites(std::vector<TSatellite> satellites);
    QSize minimumSizeHint() const override { return QSize(22, 11) * fontMetrics().height(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawSky(QPainter& painter, double radius) const;
    void DrawSignals(QPainter& painter, const QRectF& area) const;

    std::vector<TSatellite> satellites_;
};

/// A compass card with the course at the top, and an arrow to the destination whose middle stands off to the side
/// on which the leg lies.
class TSteeringDial : public QWidget {
public:
    struct TTarget {
        double Bearing;
        /// Metres; positive when the vessel is to the right of the leg.
        double CrossTrack;
    };

    using QWidget::QWidget;

    void SetValues(double course, std::optional<TTarget> target);
    /// As small as its letters and the arrow stay clear of each other.
    QSize minimumSizeHint() const override { return QSize(5, 5) * fontMetrics().height(); }
    QSize sizeHint() const override { return QSize(12, 12) * fontMetrics().height(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawArrow(QPainter& painter, double radius) const;

    double course_ = 0;
    std::optional<TTarget> target_;
};
