#pragma once

#include <QFont>
#include <QImage>

#include "mapview/paint/drag_cache.h"
#include "mapview/paint/map_layer.h"
#include "mapview/tracks/map_track.h"

class TTrackCache;

/// What the background colour of a point's number is: nothing, a rim round the letters or a box under them.
enum class TLabelGround { None, Outline, Solid };

/// How the points of numbered tracks are labelled.
struct TRouteLabels {
    bool Show = false;
    QFont Font = {};
    QColor TextColor = Qt::black;
    QColor Background = Qt::white;
    TLabelGround Ground = TLabelGround::Outline;
};

/// The tracks and routes of a view, each drawn no finer than a pixel.
class TTrackLayer : public TMapLayer {
    Q_OBJECT
public:
    TTrackLayer();
    ~TTrackLayer() override;

    /// `first` lays it under the others.
    void Add(TMapTrack& track, bool first);
    void Remove(TMapTrack& track);
    /// From the bottom up.
    std::vector<TMapTrack*> All() const;

    void SetLabels(const TRouteLabels& labels);

    void Paint(QPainter& painter, const TMapProjection& projection) override;

private:
    struct TEntry {
        TMapTrack* Track;
        std::unique_ptr<TTrackCache> Cache;
    };

    void Draw(QPainter& painter, const TMapProjection& projection);
    void Forget(const TMapTrack* track);
    /// Whether points just added at the end of a track reach nowhere near the screen's view of the last drawing, as
    /// those of the boat's log do while it sails off the chart shown.
    bool OutOfSight(const TMapTrack& track, int first, int removed, int added) const;

    std::vector<TEntry> entries_;
    TRouteLabels labels_;
    /// What dense tracks are stamped into; kept so that no frame allocates it.
    QImage sheet_;
    /// In the last drawing.
    std::size_t vertexCount_ = 0;
    std::optional<TMapProjection> shown_;
    TDragCache dragCache_{false, true};
};
