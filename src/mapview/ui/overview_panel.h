#pragma once

#include <QImage>
#include <QWidget>

/// A picture of a map, stretched over the widget, with a box for the view that the user can move.
class TOverviewPanel : public QWidget {
    Q_OBJECT
public:
    explicit TOverviewPanel(QWidget* parent = nullptr);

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
    /// Where in the box it is held.
    std::optional<QPoint> grip_;
};
