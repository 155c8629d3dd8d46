#pragma once

#include <QImage>
#include <QWidget>

/// A picture of a map, stretched over the widget, with a box for the view that the user can move.
class TOverviewPanel : public QWidget {
    Q_OBJECT
public:
    explicit TOverviewPanel(QWidget* parent = nullptr);

    /// How the view box is drawn: a solid red line 3 pixels wide over a raster map's picture; over a vector map's, a
    /// white line between two of the frame colour.
    enum class Frame { Red, Banded };
    void SetFrame(Frame frame);

    void SetPicture(const QImage& picture);
    /// Ignored while the user holds the box.
    void SetViewBox(const QRectF& box);

signals:
    /// The user has let go of the box.
    void OnViewMoved(const QPoint& topLeft);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    QRect box_;
    Frame frame_ = Frame::Red;
    /// Where in the box it is held.
    std::optional<QPoint> grip_;
};
