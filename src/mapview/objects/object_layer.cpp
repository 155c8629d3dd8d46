#include "mapview/objects/object_layer.h"

#include <QPainter>

#include "platform/numbers.h"

namespace {

bool IsActive(const TCvnMapObject& object) {
    return object.Active();
}

// In pixels of the screen, or of the picture of a scanned map.
constexpr double IconCell = 4;
/// How far outside the view an object may lie and still reach into it.
constexpr double Reach = 200;
constexpr int DragThreshold = 10;

/// With more objects in view than this, a drag of the map moves the picture drawn before it rather than each object.
constexpr std::size_t Crowd = 200;

/// Square cells that move with the map, so that panning does not change which object wins one.
class TOccupancy {
public:
    /// Cells of so many pixels of the screen.
    static TOccupancy OfScreenPixels(const TMapProjection& projection, double pixels) {
        return {projection, pixels * projection.SymbolScale()};
    }
    /// Cells of so many pixels of a scanned map's picture, which thin alike at every zoom; of the screen on other maps.
    static TOccupancy OfMapPixels(const TMapProjection& projection, double pixels) {
        const double pixel = std::sqrt(std::abs(projection.PlaneToDevice().determinant()));
        if (!projection.Plane()->IsPicture() || !(pixel > 0)) return OfScreenPixels(projection, pixels);
        // Far out, a cell is a pixel of the screen at least, lest there be millions of them.
        return {projection, std::max(pixels * pixel, projection.SymbolScale())};
    }

    /// Takes the cells under the rectangle, unless one of them is taken.
    bool Take(const QRectF& rect) {
        const QPoint first = CellOf(rect.topLeft());
        const QPoint last = CellOf(rect.bottomRight());
        for (int row = first.y(); row <= last.y(); ++row) {
            if (std::find(At(first.x(), row), At(last.x() + 1, row), true) != At(last.x() + 1, row)) return false;
        }
        Mark(rect);
        return true;
    }
    /// Takes the cells under the rectangle, whoever has them.
    void Mark(const QRectF& rect) {
        const QPoint first = CellOf(rect.topLeft());
        const QPoint last = CellOf(rect.bottomRight());
        for (int row = first.y(); row <= last.y(); ++row) std::fill(At(first.x(), row), At(last.x() + 1, row), true);
    }

private:
    TOccupancy(const TMapProjection& projection, double side) : side_(side) {
        const double margin = Reach * projection.SymbolScale() + side_;
        const QRectF area = projection.Viewport().adjusted(-margin, -margin, margin, margin);
        origin_ = {area.left() + std::remainder(projection.PlaneToDevice().dx() - area.left(), side_),
                   area.top() + std::remainder(projection.PlaneToDevice().dy() - area.top(), side_)};
        columns_ = Ceil(area.width() / side_) + 1;
        rows_ = Ceil(area.height() / side_) + 1;
        taken_.resize(static_cast<std::size_t>(columns_) * rows_);
    }

    QPoint CellOf(const QPointF& point) const {
        const QPointF cell = (point - origin_) / side_;
        return {std::clamp(Trunc(cell.x()), 0, columns_ - 1), std::clamp(Trunc(cell.y()), 0, rows_ - 1)};
    }
    std::vector<bool>::iterator At(int column, int row) { return taken_.begin() + qint64{row} * columns_ + column; }

    double side_;
    QPointF origin_;
    int columns_;
    int rows_;
    std::vector<bool> taken_;
};

}  // namespace

TObjectLayer::TObjectLayer() : TMapLayer(TLayerOrder::Objects) {
    connect(this, &TMapLayer::OnChange, this, [this] {
        if (!keepsPicture_) dragCache_.Discard();
    });
}

TCvnMapObject& TObjectLayer::Add(std::uint32_t layerBits) {
    const std::uint64_t serial = ++lastSerial_;
    TCvnMapObject& object = objects_.try_emplace(objects_.end(), serial, *this, layerBits, serial)->second;
    object.z_ = ++top_;
    return object;
}

void TObjectLayer::Delete(const TCvnMapObject* object) {
    if (!object || &object->layer_ != this) return;
    const auto found = objects_.find(object->serial_);
    if (drag_ && drag_->Object == object) drag_.reset();
    onTop_.erase(object->serial_);
    Unindex(found->second);
    objects_.erase(found);
    emit OnChange();
}

std::vector<TCvnMapObject*> TObjectLayer::All() {
    std::vector<TCvnMapObject*> all;
    for (auto& [serial, object] : objects_) all.push_back(&object);
    return all;
}

void TObjectLayer::SetLayerMask(std::uint32_t mask) {
    layerMask_ = mask;
    for (auto& [serial, object] : objects_) object.z_ = object.Active() ? ++top_ : --bottom_;
    emit OnChange();
}

void TObjectLayer::ChangeMap(const std::shared_ptr<const TMapPlane>& plane, bool kindChanged) {
    if (kindChanged) {
        for (auto& [serial, object] : objects_) object.holdsIcon_ = false;
    }
    UsePlane(plane);
}

void TObjectLayer::UsePlane(const std::shared_ptr<const TMapPlane>& plane) {
    if (plane == plane_) return;
    plane_ = plane;
    index_.clear();
    for (auto& [serial, object] : objects_) Index(object);
}

void TObjectLayer::Index(TCvnMapObject& object, bool placed) {
    object.indexedX_.reset();
    const auto point = !plane_                  ? std::nullopt
                       : object.shownBesideMap_ ? plane_->ToPlane(object.position_)
                                                : plane_->ToPlaneOnMap(object.position_);
    if (!point) object.holdsIcon_ = false;
    if (point && placed && plane_->IsPicture()) object.holdsIcon_ = true;
    if (!point || object.hidden_) return;
    object.indexedX_ = point->x();
    index_.emplace(std::pair(point->x(), object.serial_), TIndexed{point->y(), &object});
}

void TObjectLayer::Unindex(TCvnMapObject& object) {
    if (object.indexedX_) index_.erase({*object.indexedX_, object.serial_});
}

void TObjectLayer::Reindex(TCvnMapObject& object, bool placed) {
    Unindex(object);
    Index(object, placed);
    Changed(object);
}

void TObjectLayer::Changed(const TCvnMapObject& object) {
    // One that is always shown is drawn over the picture of the others, which it leaves as it was.
    keepsPicture_ = object.alwaysShown_;
    emit OnChange();
    keepsPicture_ = false;
}

void TObjectLayer::SetAlwaysShown(const TCvnMapObject& object) {
    if (object.alwaysShown_) {
        onTop_.insert(object.serial_);
    } else {
        onTop_.erase(object.serial_);
    }
    emit OnChange();
}

/// The objects in and near the viewport, the oldest first.
std::vector<TObjectLayer::TPlacement> TObjectLayer::Candidates(const TMapProjection& projection) {
    UsePlane(projection.Plane());
    const double reach = Reach * projection.SymbolScale();
    const QRectF area = projection.VisiblePlaneRect(reach);
    const QRectF near = projection.Viewport().adjusted(-reach, -reach, reach, reach);
    std::vector<std::pair<std::uint64_t, TPlacement>> found;
    for (auto entry = index_.lower_bound({area.left(), 0}); entry != index_.end(); ++entry) {
        const auto& [x, serial] = entry->first;
        const auto& [y, object] = entry->second;
        if (x > area.right()) break;
        if (y < area.top() || y > area.bottom()) continue;
        const QPointF anchor = projection.PlaneToDevice().map(QPointF(x, y));
        if (near.contains(anchor)) found.emplace_back(serial, TPlacement{object, anchor});
    }
    std::ranges::sort(found, {}, &decltype(found)::value_type::first);

    std::vector<TPlacement> candidates;
    candidates.reserve(found.size());
    for (auto& [serial, placement] : found) {
        if (drag_ && drag_->Object == placement.Object && drag_->Position) continue;
        if (!ShowsObjectAt || ShowsObjectAt(placement.Object->position_)) candidates.push_back(placement);
    }
    if (const auto dragged = drag_ && drag_->Position ? projection.ToDevice(*drag_->Position) : std::nullopt) {
        candidates.push_back({drag_->Object, *dragged});
    }
    return candidates;
}

std::vector<TObjectLayer::TPlacement> TObjectLayer::Layout(const TMapProjection& projection) {
    std::vector<TPlacement> placements = Candidates(projection);
    // On paper every object and caption is printed; only a screen thins them out to stay legible at its coarse pixels.
    if (projection.Medium() == TMapMedium::Paper) return Ordered(std::move(placements));
    // An icon on a scanned map stays where later objects crowd it, rather than vanishing under the user's eyes. On
    // other maps each layout thins the objects anew.
    const bool keeps = projection.Plane()->IsPicture();
    const bool onScreen = projection.Medium() == TMapMedium::Screen;
    TOccupancy icons = TOccupancy::OfMapPixels(projection, IconCell);
    std::erase_if(placements, [&](const TPlacement& placement) {
        TCvnMapObject& object = *placement.Object;
        // Drawn over all, one that is always shown takes no cell, so that the boat leaves the others as they are.
        if (object.alwaysShown_) return false;
        const QRectF cell(placement.Anchor, QSizeF(0, 0));
        // One that holds its icon is not tested, but later ones give way to it.
        if (keeps && object.holdsIcon_) {
            icons.Mark(cell);
            return false;
        }
        const bool shown = icons.Take(cell) || IsDragged(object);
        if (shown && keeps && onScreen) object.holdsIcon_ = true;
        return !shown;
    });
    return Ordered(std::move(placements));
}

std::vector<TObjectLayer::TPlacement> TObjectLayer::Ordered(std::vector<TPlacement> placements) {
    const auto place = [](const TPlacement& each) { return std::pair(each.Object->alwaysShown_, each.Object->z_); };
    // Mostly they come in order already.
    if (!std::ranges::is_sorted(placements, {}, place)) std::ranges::sort(placements, {}, place);
    return placements;
}

std::vector<TObjectLayer::TPlacement> TObjectLayer::OnTop(const TMapProjection& projection) {
    UsePlane(projection.Plane());
    const double reach = Reach * projection.SymbolScale();
    const QRectF near = projection.Viewport().adjusted(-reach, -reach, reach, reach);
    std::vector<TPlacement> placements;
    for (const std::uint64_t serial : onTop_) {
        TCvnMapObject& object = objects_.at(serial);
        std::optional<QPointF> anchor;
        if (IsDragged(object)) {
            anchor = projection.ToDevice(*drag_->Position);
        } else if (object.indexedX_) {
            const QPointF onPlane(*object.indexedX_, index_.at({*object.indexedX_, serial}).Y);
            anchor = projection.PlaneToDevice().map(onPlane);
            if (ShowsObjectAt && !ShowsObjectAt(object.position_)) anchor.reset();
        }
        if (anchor && near.contains(*anchor)) placements.push_back({&object, *anchor});
    }
    return Ordered(std::move(placements));
}

void TObjectLayer::Paint(QPainter& painter, const TMapProjection& projection) {
    dragCache_.Paint(painter, projection, crowded_, std::bind_front(&TObjectLayer::Draw, this));
    const DisplayMode mode = projection.Medium() == TMapMedium::Screen ? GetDisplayMode() : DisplayMode::Day;
    const double scale = projection.SymbolScale();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const TPlacement& each : OnTop(projection)) each.Object->DrawScaled(painter, each.Anchor, scale, mode);
}

void TObjectLayer::Draw(QPainter& painter, const TMapProjection& projection) {
    const DisplayMode mode = projection.Medium() == TMapMedium::Screen ? GetDisplayMode() : DisplayMode::Day;
    const double scale = projection.SymbolScale();
    std::vector<TPlacement> placements = Layout(projection);
    std::erase_if(placements, [](const TPlacement& each) { return each.Object->alwaysShown_; });
    crowded_ = placements.size() > Crowd;
    // A painter clipped to a strip of the picture draws only what reaches into it.
    if (painter.hasClipping()) {
        const QRectF clip = painter.clipBoundingRect();
        std::erase_if(placements, [&](const TPlacement& each) {
            return !each.Object->DrawnRect(each.Anchor, scale).intersects(clip);
        });
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    // No icon covers a caption, except one that is always shown, which `Paint` draws over these.
    const TCvnObject::TTarget target = TCvnObject::TTarget::Of(painter, scale);
    for (const TPlacement& each : placements) each.Object->DrawIcon(painter, each.Anchor, scale, mode, target);
    for (const TPlacement& each : placements) each.Object->DrawCaption(painter, each.Anchor, scale, mode, target);
}

TCvnMapObject* TObjectLayer::ObjectAt(const QPoint& point, const TMapProjection& projection,
                                      const std::function<bool(const TCvnMapObject&)>& accept) {
    const std::vector<TPlacement> placements = Layout(projection);
    TCvnMapObject* byCaption = nullptr;
    for (const auto& [object, anchor] : placements | std::views::reverse) {
        if (!accept(*object)) continue;
        const QPoint offset = point - anchor.toPoint();
        if (object->IconRect().contains(offset)) return object;
        if (!byCaption && object->CaptionRect().contains(offset)) byCaption = object;
    }
    return byCaption;
}

TCvnMapObject* TObjectLayer::ObjectAt(const QPoint& point, const TMapProjection& projection) {
    return ObjectAt(point, projection, [](const TCvnMapObject&) { return true; });
}

QString TObjectLayer::HintAt(const QPoint& point, const TMapProjection& projection) {
    const TCvnMapObject* object = ObjectAt(point, projection);
    return object ? object->Hint() : QString();
}

bool TObjectLayer::MouseDown(const TMapMouseEvent& event, const TMapProjection& projection) {
    TCvnMapObject* object = ObjectAt(event.Point, projection, IsActive);
    if (!object) return false;
    if (event.Button == Qt::LeftButton) {
        const QPointF anchor = projection.ToDevice(object->position_).value_or(event.Point);
        drag_ = TDrag{object, event.Point, anchor - event.Point};
    }
    object->BringToFront();
    TCvnMapObject::Notify(object->OnMouseDown, event);
    return true;
}

void TObjectLayer::MouseDrag(const TMapMouseEvent& event, const TMapProjection& projection) {
    if (!drag_) return;
    const QPoint moved = event.Point - drag_->Start;
    drag_->Moved |= std::abs(moved.x()) > DragThreshold || std::abs(moved.y()) > DragThreshold;
    if (!drag_->Moved || !drag_->Object->Draggable()) return;
    const auto position = projection.ToLatLon(event.Point + drag_->Grip);
    if (!position || !projection.IsOnMap(*position) || (ShowsObjectAt && !ShowsObjectAt(*position))) return;
    drag_->Position = position;
    emit OnChange();
    if (ScrollIntoView) ScrollIntoView(QRectF(drag_->Object->IconRect()).translated(event.Point + drag_->Grip));
}

void TObjectLayer::MouseUp(const TMapMouseEvent& event, const TMapProjection& projection) {
    MouseDrag(event, projection);
    const std::optional<TDrag> drag = std::exchange(drag_, std::nullopt);
    if (!drag) return;
    TCvnMapObject& object = *drag->Object;
    if (!drag->Moved) return TCvnMapObject::Notify(object.OnClick);
    // Any handler may delete the object.
    const std::uint64_t serial = object.serial_;
    if (drag->Position) {
        object.SetPosition(*drag->Position);
        if (objects_.contains(serial)) TCvnMapObject::Notify(object.OnDragged);
    }
    if (objects_.contains(serial)) TCvnMapObject::Notify(object.OnMouseUp, event);
}

void TObjectLayer::MouseCancel() {
    drag_.reset();
    emit OnChange();
}

bool TObjectLayer::DblClick(const TMapMouseEvent& event, const TMapProjection& projection) {
    const TCvnMapObject* object = ObjectAt(event.Point, projection, IsActive);
    if (object) TCvnMapObject::Notify(object->OnDblClick);
    return object != nullptr;
}
