#pragma once

#include <list>

#include "mapview/paint/map_projection.h"
#include "mapview/tracks/map_track.h"

struct TTrackVertex {
    static constexpr int Unmarked = -1;

    QPointF Point;
    /// The track point that is marked and numbered here.
    int Index = Unmarked;
    /// A line leads here from the vertex before.
    bool Joined = false;
};

/// A track's points on a plane, and the same thinned out for the zooms last used. A point is converted once, and
/// points that were appended only extend what is there.
class TTrackCache {
public:
    /// Follows `TMapTrack::OnPointsReplaced`.
    void Replace(int first, int removed, int added);

    /// The track in device points about a pixel apart, without most of what lies over `margin` outside the viewport.
    /// Valid until the next call.
    std::span<const TTrackVertex> Outline(const TMapTrack& track, const TMapProjection& projection, double margin);

private:
    enum class TPlace : std::uint8_t { Unconverted, Nowhere, OffMap, OnMap };

    struct TBounds {
        double Left, Top, Right, Bottom;
    };

    struct TLevel {
        /// Points nearer than this to the last vertex, in plane units, are left out.
        double Spacing;
        /// How many of the track's points have been looked at.
        std::size_t Taken = 0;
        std::vector<TTrackVertex> Vertices = {};
        /// For each stretch of vertices, with the vertex before it.
        std::vector<TBounds> Stretches = {};

        void Append(const TTrackVertex& vertex);
    };

    void Convert(const TMapTrack& track, const std::shared_ptr<const TMapPlane>& plane);
    TLevel& LevelFor(const TMapProjection& projection);
    void Extend(TLevel& level, const TMapTrack& track) const;

    std::shared_ptr<const TMapPlane> plane_;
    std::vector<QPointF> points_;
    std::vector<TPlace> places_;
    /// All points before this one are converted.
    std::size_t converted_ = 0;
    /// The one last used first.
    std::list<TLevel> levels_;
    std::vector<TTrackVertex> outline_;
};
