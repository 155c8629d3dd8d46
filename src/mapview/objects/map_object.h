#pragma once

#include <any>
#include <functional>

#include "mapview/objects/map_icon.h"
#include "mapview/paint/map_layer.h"

class TObjectLayer;

/// A marker on the map: a waypoint, the boat, a plotted point. Made by `TCvnMap::AddMapObject`, hidden at first, owned
/// by the view and kept when the map changes. Every setter is cheap, so bulk changes need no bracket.
class TCvnMapObject : public TCvnObject {
public:
    TCvnMapObject(TObjectLayer& layer, std::uint32_t layerBits, std::uint64_t serial)
        : layer_(layer), layerBits_(layerBits), serial_(serial) {}
    TCvnMapObject(const TCvnMapObject&) = delete;
    TCvnMapObject& operator=(const TCvnMapObject&) = delete;

    const TLatLong& Position() const { return position_; }
    bool Hidden() const { return hidden_; }
    bool Draggable() const { return draggable_; }
    /// Whether it answers the mouse: when all its layer bits are in the view's layer mask.
    bool Active() const;
    const QString& Hint() const { return hint_; }

    void SetPosition(const TLatLong& position);
    void SetHidden(bool hidden);
    void SetDraggable(bool draggable) { draggable_ = draggable; }
    void SetHint(const QString& hint) { hint_ = hint; }
    /// Lays it over the others; where they crowd it still gives way like any other.
    void BringToFront();
    /// Shows it wherever others crowd, over all that do not (the boat, the anchor, a plotted point); setting it also
    /// brings the object to the front.
    void SetAlwaysShown(bool always);
    /// Drawn beside the border of a map too, wherever its plane reaches (the boat, which a chart keeps in sight
    /// while it sails past the chart's edge).
    void SetShownBesideMap(bool shown);

    /// What it stands for; the owner's business.
    std::any LinkedObject;

    // Each may delete the object.
    /// The hidden state changed.
    std::function<void()> OnChange;
    /// After every `SetPosition`.
    std::function<void()> OnMoved;
    /// The user dropped it at a new position, which it now has.
    std::function<void()> OnDragged;
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void(const TMapMouseEvent&)> OnMouseDown;
    /// At the end of a drag.
    std::function<void(const TMapMouseEvent&)> OnMouseUp;

protected:
    void LookChanged() override;

private:
    friend class TObjectLayer;

    /// Calls a copy of the handler, which may delete the object.
    template <class... Arguments>
    static void Notify(std::function<void(const Arguments&...)> handler, const Arguments&... arguments) {
        if (handler) handler(arguments...);
    }

    TObjectLayer& layer_;
    std::uint32_t layerBits_;
    /// Counts up in the order of creation.
    std::uint64_t serial_;
    /// Its place in the drawing order, the highest on top.
    std::int64_t z_ = 0;
    bool alwaysShown_ = false;
    bool shownBesideMap_ = false;
    /// On a scanned map: it was shown or placed there, and keeps its icon wherever later objects crowd, until it
    /// leaves the map or the view opens a map of another kind.
    bool holdsIcon_ = false;
    TLatLong position_ = InvalidLatLong;
    QString hint_;
    bool hidden_ = true;
    bool draggable_ = false;
    /// Its key in the layer's index, while it is in there.
    std::optional<double> indexedX_;
};
