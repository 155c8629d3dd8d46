#pragma once

#include <QSize>
#include <QTransform>

inline constexpr double HighestRasterZoom = 8;

// The steps of zooming, before any limit.
double NextZoomIn(double factor);
double NextZoomOut(double factor);

/// How a raster image lies in its window. Every name says in which of four spaces it counts:
/// - image: the file's pixels;
/// - turned: those of the box that just holds the image once it is rotated;
/// - zoomed: turned pixels times the zoom, which is what the scroll bars count;
/// - window: zoomed pixels less the scroll position.
class TRasterGeometry {
public:
    QSize ImageSize{0, 0};
    QSize WindowSize{0, 0};

    /// Degrees clockwise.
    double Rotation() const { return rotation_; }
    /// 1 is 100 %.
    double Zoom() const { return zoom_; }
    // Both keep the image point that is at the window's centre there.
    void SetRotation(double degrees);
    void SetZoom(double factor);

    QSize TurnedSize() const;
    QSizeF ZoomedSize() const;

    /// The zoomed point at the window's top left corner: whole pixels, and never beyond the image. Along a side on
    /// which the image is the shorter, it lies in the middle of the window.
    QPointF ZoomedScroll() const;
    QPointF ZoomedScrollLimit() const;
    void ScrollToZoomed(const QPointF& topLeft) { scroll_ = Clamped(topLeft); }
    void ScrollBy(const QPointF& pixels) { ScrollToZoomed(Clamped(scroll_) + pixels); }
    void CenterOnImagePoint(const QPointF& point);

    QTransform ImageToTurned() const;
    QTransform TurnedToZoomed() const;
    QTransform ZoomedToWindow() const;
    QTransform TurnedToWindow() const { return TurnedToZoomed() * ZoomedToWindow(); }
    QTransform ImageToWindow() const { return ImageToTurned() * TurnedToWindow(); }

    /// What the window covers, which may reach past the image.
    QRectF VisibleTurnedRect() const;

private:
    QPointF Clamped(const QPointF& zoomedScroll) const;
    QPointF ImagePointAtCentre() const;

    double rotation_ = 0;
    double zoom_ = 1;
    /// Keeps its fraction, so that zooming in and out again does not creep.
    QPointF scroll_;
};
