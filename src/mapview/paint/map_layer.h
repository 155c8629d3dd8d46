#pragma once

#include <QObject>

#include <vector>

#include "mapview/paint/map_projection.h"

class QPainter;
class TDashboardFrame;

/// What the pointer did on the map.
struct TMapMouseEvent {
    /// None for a move.
    Qt::MouseButton Button = Qt::NoButton;
    Qt::MouseButtons Buttons;
    Qt::KeyboardModifiers Modifiers;
    /// In window pixels, on every kind of map.
    QPoint Point;
    /// `InvalidLatLong` where the map has none.
    TLatLong Position = InvalidLatLong;
    bool OnMap = false;
};

/// From the bottom up. Layers of one order lie in the order added.
enum class TLayerOrder {
    // Clipped to the map's border, and kept with the picture of the map until the view moves or the layer changes.
    Overlay,
    Grid,
    // Painted in every frame. On the screen the user's drawing is clipped to the picture of a scanned map, the rest
    // to the border.
    Paths,
    Tracks,
    Outlines,
    // Not clipped.
    Course,
    Selection,
    Places,
    Vessels,
    Data,
    Objects,
    Decorations,
};

/// Something that is painted over every map. Derive, and hand it to `TCvnMap::Layers().Add`.
class TMapLayer : public QObject {
    Q_OBJECT
public:
    explicit TMapLayer(TLayerOrder order, QObject* parent = nullptr) : QObject(parent), order_(order) {}

    TLayerOrder Order() const { return order_; }
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    /// Whether a snapshot of the map (`TMapMedium::Export`) carries the layer. Those of the map's objects, the tracks
    /// and the drawing do; grids, outlines, vessels, weather and the other aids of the window stay on the screen.
    virtual bool InSnapshot() const;

    /// Paints the projection's viewport, on any medium, with colours passed through `projection.Ink`. The painter is
    /// antialiased, and is restored afterwards. An exception only ends this layer's painting.
    virtual void Paint(QPainter& painter, const TMapProjection& projection) = 0;

    // The pointer reaches the layers from the top down, before the map's own tool.

    /// The tool tip for what the layer shows at a window point; empty when it shows nothing there.
    virtual QString HintAt(const QPoint& /*point*/, const TMapProjection& /*projection*/) { return {}; }
    /// True takes the press, with the moves and the release that follow it.
    virtual bool MouseDown(const TMapMouseEvent& /*event*/, const TMapProjection& /*projection*/) { return false; }
    virtual void MouseDrag(const TMapMouseEvent& /*event*/, const TMapProjection& /*projection*/) {}
    virtual void MouseUp(const TMapMouseEvent& /*event*/, const TMapProjection& /*projection*/) {}
    /// Comes in place of `MouseUp` when another window took the release.
    virtual void MouseCancel() {}
    virtual bool DblClick(const TMapMouseEvent& /*event*/, const TMapProjection& /*projection*/) { return false; }

signals:
    /// Emit it to be painted again.
    void OnChange();

private:
    TLayerOrder order_;
    bool visible_ = true;
};

/// A map that is drawn over another, and that the user can configure.
class TMapOverlay : public TMapLayer {
    Q_OBJECT
public:
    explicit TMapOverlay(QObject* parent = nullptr) : TMapLayer(TLayerOrder::Overlay, parent) {}

    virtual TDashboardFrame* GetDashboard() { return nullptr; }
    virtual void Configure() {}
};

/// The layers of one view. It does not own them; one that is destroyed leaves by itself.
class TLayerStack : public QObject {
    Q_OBJECT
public:
    static constexpr TLayerOrder LastKeptWithMap = TLayerOrder::Grid;
    static constexpr TLayerOrder FirstOfEveryFrame = TLayerOrder::Paths;

    void Add(TMapLayer& layer);
    void Remove(TMapLayer& layer);

    /// The visible ones, the topmost first.
    std::vector<TMapLayer*> FromTop() const;
    /// Paints the visible layers of these orders: the one way in which they reach screen, paper and exports; on a
    /// snapshot only those that it carries, the drawing clipped to the map's border as the tracks are. A layer that
    /// fails ends its own painting only. Gives the orders of those that failed, a bit each (`OrderBit`).
    unsigned Paint(QPainter& painter, const TMapProjection& projection, TLayerOrder first = TLayerOrder::Overlay,
                   TLayerOrder last = TLayerOrder::Decorations) const;
    static constexpr unsigned OrderBit(TLayerOrder order) { return 1u << static_cast<unsigned>(order); }

signals:
    void OnChange(TLayerOrder order);

private:
    void Forget(const TMapLayer* layer, TLayerOrder order);

    std::vector<TMapLayer*> layers_;
};
