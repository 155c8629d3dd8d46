/*
 * Holds the drawn paths with their lines and leaves the painting to a track layer.
 */
#pragma once

#include <list>

#include "mapview/paths/path.h"
#include "mapview/tracks/track_layer.h"

/// The user's drawing.
class TPathLayer : public TMapLayer {
    Q_OBJECT
public:
    TPathLayer() : TMapLayer(TLayerOrder::Paths) {}

    /// The reference holds until the layer is cleared.
    const TCvnPath& Add(TCvnPath path);
    void Clear();
    bool IsEmpty() const { return entries_.empty(); }
    std::vector<TCvnPath> All() const;

    void Paint(QPainter& painter, const TMapProjection& projection) override { lines_.Paint(painter, projection); }

private:
    struct TEntry {
        TCvnPath Path;
        TMapTrack Line;
    };

    TTrackLayer lines_;
    // A list leaves its entries in place as it grows, which the references returned by Add rely
    // on; a vector could move them.
    std::list<TEntry> entries_;
};
