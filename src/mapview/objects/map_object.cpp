/*
 * Setters store the new value first and then call the layer, which reads the object's fields as it
 * reindexes or redraws.
 */
#include "mapview/objects/map_object.h"

#include "mapview/objects/object_layer.h"

bool TCvnMapObject::Active() const {
    // Bits 0b011 under mask 0b001 are inactive; an object without bits is active under every mask.
    return (layerBits_ & layer_.LayerMask()) == layerBits_;
}

void TCvnMapObject::SetPosition(const TLatLong& position) {
    position_ = position;
    layer_.Reindex(*this, true);
    // Comes last, since the handler may delete the object.
    Notify(OnMoved);
}

void TCvnMapObject::SetHidden(bool hidden) {
    if (std::exchange(hidden_, hidden) == hidden) return;
    layer_.Reindex(*this);
    Notify(OnChange);
}

void TCvnMapObject::BringToFront() {
    z_ = ++layer_.top_;
    LookChanged();
}

void TCvnMapObject::SetAlwaysShown(bool always) {
    alwaysShown_ = always;
    z_ = ++layer_.top_;
    layer_.SetAlwaysShown(*this);
}

void TCvnMapObject::SetShownBesideMap(bool shown) {
    if (std::exchange(shownBesideMap_, shown) == shown) return;
    layer_.Reindex(*this);
    LookChanged();
}

void TCvnMapObject::LookChanged() {
    if (!hidden_) layer_.Changed(*this);
}
