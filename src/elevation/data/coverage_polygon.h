#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/types.h"

class ByteReader;

/// The outline of the part of a CEL area that holds data, with its holes as children. Vertices are offsets in units
/// of 1e-7 degree east and north of the south-west bound; the ring closes by itself.
class TContourPolygon {
public:
    struct TVertex {
        std::uint32_t X = 0;
        std::uint32_t Y = 0;
    };

    static constexpr std::int32_t Signature = 65537;

    /// Reads the stream form: signature, 64-byte head, vertices, then each child in the same form. A wrong
    /// signature leaves the polygon empty; a short block reads as zeros.
    void LoadFromBytes(const QByteArray& bytes);
    void Clear();

    /// Whether a WGS84 position lies inside this ring. On a vertex or on a north-south edge counts as inside.
    bool Contains(const TLatLong& position) const;
    /// Inside the outer ring and in none of its holes; always true when the outer ring has no vertex.
    bool Covers(const TLatLong& position) const;

    std::size_t PointCount() const { return points_.size(); }
    const TContourPolygon* Parent() const { return parent_; }

private:
    void Read(ByteReader& in, int depth);

    double value_ = -10000000;
    double maxLatitude_ = -90;
    double minLongitude_ = 180;
    double minLatitude_ = 90;
    double maxLongitude_ = -180;
    const TContourPolygon* parent_ = nullptr;
    std::vector<TVertex> points_;
    std::vector<std::unique_ptr<TContourPolygon>> children_;
};
