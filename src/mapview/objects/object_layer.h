#pragma once

#include <map>
#include <set>

#include "mapview/objects/map_object.h"
#include "mapview/paint/drag_cache.h"

/// The objects of a view: indexed by their place on the map's plane, thinned out where they crowd, and dragged.
class TObjectLayer : public TMapLayer {
    Q_OBJECT
public:
    TObjectLayer();

    TCvnMapObject& Add(std::uint32_t layerBits);
    /// Null is ignored.
    void Delete(const TCvnMapObject* object);
    std::size_t Count() const { return objects_.size(); }
    /// In the order of creation.
    std::vector<TCvnMapObject*> All();

    std::uint32_t LayerMask() const { return layerMask_; }
    /// Brings the objects that it makes active to the front and sends the others to the back.
    void SetLayerMask(std::uint32_t mask);

    /// The view shows another map. A map of another kind takes every icon away; from one scanned map to the next the
    /// objects that lie on the new one keep theirs.
    void ChangeMap(const std::shared_ptr<const TMapPlane>& plane, bool kindChanged);

    struct TPlacement {
        TCvnMapObject* Object;
        QPointF Anchor;
    };

    /// The objects that the projection shows, from the bottom up. On a screen, of those in one cell of 4 by 4 pixels
    /// only the oldest is shown, with its caption; on paper all are. Those always shown, and the one being dragged,
    /// never give way; on a scanned map neither does one that holds its icon.
    std::vector<TPlacement> Layout(const TMapProjection& projection);
    /// The topmost shown object at a device point, or null.
    TCvnMapObject* ObjectAt(const QPoint& point, const TMapProjection& projection);
    /// The same among the objects that `accept` takes, so that others lying over them do not hide them.
    TCvnMapObject* ObjectAt(const QPoint& point, const TMapProjection& projection,
                            const std::function<bool(const TCvnMapObject&)>& accept);

    /// Whether the open map wants an object at a position.
    std::function<bool(const TLatLong&)> ShowsObjectAt;
    /// Brings a device rectangle into the window: the icon of an object that is dragged there.
    std::function<void(const QRectF&)> ScrollIntoView;

    void Paint(QPainter& painter, const TMapProjection& projection) override;
    QString HintAt(const QPoint& point, const TMapProjection& projection) override;
    bool MouseDown(const TMapMouseEvent& event, const TMapProjection& projection) override;
    void MouseDrag(const TMapMouseEvent& event, const TMapProjection& projection) override;
    void MouseUp(const TMapMouseEvent& event, const TMapProjection& projection) override;
    void MouseCancel() override;
    bool DblClick(const TMapMouseEvent& event, const TMapProjection& projection) override;

private:
    /// In the drawing order, with those always shown over all.
    static std::vector<TPlacement> Ordered(std::vector<TPlacement> placements);
    friend class TCvnMapObject;

    struct TIndexed {
        double Y;
        TCvnMapObject* Object;
    };

    struct TDrag {
        TCvnMapObject* Object;
        QPoint Start;
        /// From the pointer to the icon's centre.
        QPointF Grip;
        bool Moved = false;
        /// Where it is shown meanwhile.
        std::optional<TLatLong> Position = {};
    };

    /// Those that give way to each other: all but those always shown.
    void Draw(QPainter& painter, const TMapProjection& projection);
    /// Those always shown, in the drawing order.
    std::vector<TPlacement> OnTop(const TMapProjection& projection);
    /// Tells the view that an object changed.
    void Changed(const TCvnMapObject& object);
    void SetAlwaysShown(const TCvnMapObject& object);
    void UsePlane(const std::shared_ptr<const TMapPlane>& plane);
    /// An object that is `placed` on a scanned map gets an icon there, as one that leaves the map loses it.
    void Index(TCvnMapObject& object, bool placed = false);
    void Unindex(TCvnMapObject& object);
    void Reindex(TCvnMapObject& object, bool placed = false);
    bool IsDragged(const TCvnMapObject& object) const { return drag_ && drag_->Object == &object && drag_->Position; }
    std::vector<TPlacement> Candidates(const TMapProjection& projection);

    std::map<std::uint64_t, TCvnMapObject> objects_;
    std::uint64_t lastSerial_ = 0;
    // The highest and lowest places in the drawing order given so far.
    std::int64_t top_ = 0;
    std::int64_t bottom_ = 0;
    std::uint32_t layerMask_ = 0;
    std::shared_ptr<const TMapPlane> plane_;
    /// The shown objects that lie on `plane_`, by x and serial.
    std::map<std::pair<double, std::uint64_t>, TIndexed> index_;
    std::optional<TDrag> drag_;
    /// The serials of those always shown.
    std::set<std::uint64_t> onTop_;
    /// While an object always shown changes, which the picture of the others does not hold.
    bool keepsPicture_ = false;
    /// As of the last drawing.
    bool crowded_ = false;
    TDragCache dragCache_{true, true};
};
