#include "elevation/data/coverage_polygon.h"

#include <cmath>
#include <limits>

#include "platform/byte_stream.h"

namespace {

constexpr double OffsetUnit = 1e-7;
// Children nest a level a hole; deeper than this a file is taken as damaged.
constexpr int MaxDepth = 64;

/// Reads what is there and zeros in place of the rest.
QByteArray TakePadded(ByteReader& in, std::size_t count) {
    QByteArray bytes = in.Bytes(std::min(count, in.Remaining()));
    bytes.append(static_cast<qsizetype>(count) - bytes.size(), '\0');
    return bytes;
}

/// A span that is a number, runs from low to high and fits the 32-bit vertex offsets.
bool HoldsOffsets(double low, double high) {
    return std::isfinite(low) && std::isfinite(high) && low <= high &&
           (high - low) / OffsetUnit <= std::numeric_limits<std::uint32_t>::max();
}

}  // namespace

void TContourPolygon::Clear() {
    *this = TContourPolygon();
}

void TContourPolygon::LoadFromBytes(const QByteArray& bytes) {
    Clear();
    ByteReader in(bytes);
    Read(in, 0);
}

void TContourPolygon::Read(ByteReader& in, int depth) {
    if (in.Remaining() < 4 || in.I32() != Signature) return;
    ByteReader head(TakePadded(in, 64));
    maxLatitude_ = head.F64();
    minLongitude_ = head.F64();
    minLatitude_ = head.F64();
    maxLongitude_ = head.F64();
    value_ = head.F64();
    const std::int32_t pointCount = head.I32();
    const std::int32_t childCount = head.I32();
    // The vertex count is checked against the bytes that are left before it sizes anything.
    const std::size_t available = in.Remaining() / sizeof(TVertex);
    const std::size_t count = pointCount > 0 ? std::min<std::size_t>(pointCount, available) : 0;
    points_.resize(count);
    for (TVertex& vertex : points_) vertex = {in.U32(), in.U32()};
    // Damaged bounds place no vertex anywhere; the ring is read past and kept empty.
    if (!HoldsOffsets(minLatitude_, maxLatitude_) || !HoldsOffsets(minLongitude_, maxLongitude_)) points_.clear();
    if (depth >= MaxDepth) return;
    for (std::int32_t i = 0; i < childCount && in.Remaining() >= 4; ++i) {
        auto child = std::make_unique<TContourPolygon>();
        child->parent_ = this;
        child->Read(in, depth + 1);
        children_.push_back(std::move(child));
    }
}

bool TContourPolygon::Contains(const TLatLong& position) const {
    const double lat = position.Latitude;
    const double lon = position.Longitude;
    if (points_.empty() || !std::isfinite(lat) || !std::isfinite(lon) || lat > maxLatitude_ || lat < minLatitude_ ||
        lon > maxLongitude_ || lon < minLongitude_) {
        return false;
    }
    const auto px = static_cast<std::int64_t>(std::nearbyint((lon - minLongitude_) / OffsetUnit));
    const auto py = static_cast<std::int64_t>(std::nearbyint((lat - minLatitude_) / OffsetUnit));
    const std::size_t n = points_.size();
    int crossings = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t xi = points_[i].X;
        const std::int64_t yi = points_[i].Y;
        const std::int64_t xj = points_[(i + 1) % n].X;
        const std::int64_t yj = points_[(i + 1) % n].Y;
        if (xi == px && yi == py) return true;
        // A north-south edge through the point.
        if (xi == px && xj == px && std::min(yi, yj) <= py && py <= std::max(yi, yj)) return true;
        // An edge counts once when exactly one end lies east of the point and it passes on or south of it: a
        // vertex on the point's meridian then belongs to the edge that leaves eastwards, whatever the ring's
        // direction.
        if ((xi > px) == (xj > px)) continue;
        const double t = static_cast<double>(px - xj) / static_cast<double>(xi - xj);
        const double y = yi * t + yj * (1 - t);
        if (static_cast<double>(py) >= y) ++crossings;
    }
    return crossings % 2 == 1;
}

bool TContourPolygon::Covers(const TLatLong& position) const {
    if (points_.empty()) return true;
    if (!Contains(position)) return false;
    for (const auto& child : children_) {
        if (child->Contains(position)) return false;
    }
    return true;
}
