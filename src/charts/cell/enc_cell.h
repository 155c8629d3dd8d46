#pragma once

#include <span>

#include "charts/cell/point_ranks.h"
#include "charts/cell/spatial_index.h"
#include "charts/s57/s57_file.h"

/// A line between two nodes, which all the features along it share. Its points lie in the cell's lists of the points
/// of all edges, one after another: a cell has tens of thousands of edges, which would otherwise be twice as many
/// allocations.
struct TEncEdge {
    /// The place of its first point, and the number of points, with both nodes.
    std::uint32_t First = 0;
    std::uint32_t Count = 0;
    TLatLongBox Bounds = EmptyChartBox;
    bool BordersLand = false;
};

struct TEncEdgeUse {
    int Edge = 0;
    bool Reversed = false;
    /// Masked, or only the limit of the cell: it bounds the area but is not drawn.
    bool Hidden = false;
};

/// Edges that follow one another: a line, or a ring of an area.
using TEncChain = std::vector<TEncEdgeUse>;

struct TEncFeature : TS57Feature {
    /// The position of a point feature, or of each sounding.
    TLatLongArray Points;
    /// Metres, one for each sounding.
    std::vector<double> Depths;
    std::vector<TEncChain> Chains;
    TLatLongBox Bounds = EmptyChartBox;
    /// Places in `TEncCell::Features`: the equipment of a structure, the members of a collection.
    std::vector<int> Related;
};

/// Metres below chart datum; drying heights are negative.
struct TDepthRange {
    double Shallowest = 0;
    double Deepest = 0;
};

/// A chart cell, wholly decoded.
struct TEncCell {
    TS57Info Info;
    int CompilationScale = 0;
    /// The depth at which the deepest depth area begins, in metres.
    double DeepestContour = 0;
    TLatLongBox Extent = EmptyChartBox;
    std::vector<TEncEdge> Edges;
    /// The points of the edges. Points that no edge holds may lie between those of two edges.
    TLatLongArray EdgePoints;
    /// For each point of an edge, about how far the line moves when it is left out, in degrees: only the drawing asks
    /// for them, and only of the edges that it shows.
    enc_decoding::TLazyRanks EdgeRanks;
    std::vector<TEncFeature> Features;
    TEncSpatialIndex Index;
    /// The first flaw that decoding passed over; empty for a sound cell.
    QString Flaw;

    /// Throws ES57File or EBadData when the file is no usable cell.
    static TEncCell Decode(const TS57File& file);

    std::span<const TLatLong> PointsOf(const TEncEdge& edge) const {
        return {EdgePoints.data() + edge.First, edge.Count};
    }
    /// Of one of `Edges`, ranked the first time it is asked for. The two ends always rank infinitely high.
    std::span<const float> SignificanceOf(const TEncEdge& edge) const {
        return EdgeRanks.Of(&edge - Edges.data(), PointsOf(edge), edge.First);
    }
    TLatLongArray PointsOf(const TEncChain& chain) const;
    bool AreaContains(const TEncFeature& area, const TLatLong& position) const;
    /// The range of the depth area or dredged area at that position.
    std::optional<TDepthRange> DepthAt(const TLatLong& position) const;
};

/// Whether the feature is a depth area or a dredged area.
bool IsDepthArea(const TS57Feature& feature);
