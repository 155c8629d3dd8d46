#pragma once

#include <QWidget>

class TGpsReceiver;
class TNavigator;

/// The dashboard of speed, course and altitude.
class TGpsInfoFrame : public QWidget {
    Q_OBJECT
public:
    TGpsInfoFrame(const TGpsReceiver& receiver, QWidget* parent);
};

/// The dashboard of the leg that is being steered.
class TNavInfoFrame : public QWidget {
    Q_OBJECT
public:
    TNavInfoFrame(const TGpsReceiver& receiver, const TNavigator& navigator, QWidget* parent);
};

/// The dashboard of the map's north and scale.
class TCompassInfoFrame : public QWidget {
    Q_OBJECT
public:
    explicit TCompassInfoFrame(QWidget* parent = nullptr);

    /// `northAngle` is in degrees clockwise from the top of the view. Without metres there is no scale bar.
    void DrawCompass(double metresPerPixel, double northAngle = 0);
    /// 0 for none.
    void SetScale(qint64 denominator);
    /// The ratio written under the bar.
    qint64 Scale() const { return scale_; }
    /// Compass and scale on a clear ground, to lay over a map.
    QImage RenderImage() const;

    QSize sizeHint() const override { return QSize(12, 12) * fontMetrics().height(); }
    /// Short of its height, the frame puts the scale beside a smaller rose.
    QSize minimumSizeHint() const override { return (QSizeF(12, 4.5) * fontMetrics().height()).toSize(); }

signals:
    /// `RenderImage` now gives other colours, those of the display mode that the palette has followed.
    void OnLookChange();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Draw(QPainter& painter, QSize size) const;
    void DrawRose(QPainter& painter, const QPointF& centre, double radius) const;
    /// The ratio below the bar, and the bar below its length, both about `centre`, in `room` pixels across.
    void DrawScale(QPainter& painter, const QPointF& centre, double room) const;
    void DrawScaleBar(QPainter& painter, double room) const;

    double metresPerPixel_ = 0;
    double northAngle_ = 0;
    qint64 scale_ = 0;
};
