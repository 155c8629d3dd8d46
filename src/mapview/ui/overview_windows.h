#pragma once

#include "core/ui/dialog.h"
#include "mapview/map_view.h"

class TOverviewPanel;

/// What the two overviews share: while shown they follow the view, and they draw their picture once things have
/// settled.
class TOverviewWindow : public TToolWindow {
    Q_OBJECT
protected:
    TOverviewWindow(TCvnMap& view, QWidget* parent, const QString& objectName);

    virtual void BuildPicture() = 0;
    /// Places the box, and gives whether the picture still suits the view.
    virtual bool FollowView() = 0;
    virtual void MoveView(const QPoint& boxTopLeft) = 0;

    /// Builds the picture shortly, if the window is shown.
    void Outdate();
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    TCvnMap& View;
    TOverviewPanel* const Panel;

private:
    void Rebuild();

    TClockTimer rebuildTimer_{[this] { Rebuild(); }};
};

/// The whole of a raster map, turned as the view has it, in a window of the same shape.
class TCorvaneOVForm : public TOverviewWindow {
    Q_OBJECT
public:
    TCorvaneOVForm(TCvnMap& view, QWidget* parent);

protected:
    void BuildPicture() override;
    bool FollowView() override;
    void MoveView(const QPoint& boxTopLeft) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void ForgetSource();
    void FitToMap(const QSize& turnedSize);
    /// While the user drags an edge, the other side follows so that the window keeps the turned map's shape.
    void KeepShape();
    QTransform TurnedToPanel(const QSize& turnedSize) const;

    /// The reader's picture, which is slow to make.
    QImage source_;
    /// The longest side that `source_` was asked for with.
    int sourceSide_ = 0;
    double rotation_ = 0;
    /// The window's place and size before the last drag of an edge.
    QRect frame_;
    bool fitting_ = false;
};

/// The surroundings of the view on a vector map.
class TCvnVectorOvForm : public TOverviewWindow {
    Q_OBJECT
public:
    TCvnVectorOvForm(TCvnMap& view, QWidget* parent);

protected:
    void BuildPicture() override;
    bool FollowView() override;
    void MoveView(const QPoint& boxTopLeft) override;

private:
    QRectF SurroundingsInWindow() const;
    QTransform WindowToPanel() const;

    std::optional<TMapProjection> shown_;
};

/// The overview of whichever kind of map the view has. It stays on from one map to the next.
class TMapOverview : public QObject {
    Q_OBJECT
public:
    /// The windows float over `owner`.
    TMapOverview(TCvnMap& view, QWidget* owner);

    bool GetOverviewVisible() const { return raster_.isVisible() || vector_.isVisible(); }
    void SetOverviewVisible(bool visible);

signals:
    void VisibilityChanged();

private:
    TCvnMap& view_;
    TCorvaneOVForm raster_;
    TCvnVectorOvForm vector_;
};
