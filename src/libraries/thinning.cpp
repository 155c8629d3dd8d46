/*
 * Thins a line to the indices of the positions that carry its shape. `Thin` moves an end point
 * along the line while a `TFan` measures how far the positions since the last anchor lie from the
 * direct way to that end. The two public functions differ in the `choose` they pass, which picks
 * the position that becomes the next anchor.
 */
#include "libraries/thinning.h"

#include "core/geo/great_circle.h"
#include "platform/numbers.h"

namespace {

/// The positions after an anchor, by distance and bearing from it, so that a cross-track distance costs two products.
class TFan {
public:
    TFan(std::span<const TLatLong> line, int anchor) : line_(line), anchor_(anchor) {}

    int Anchor() const { return anchor_; }

    void AimAt(int end) {
        // Adds the missing offsets up to `end`. The last one added is that of `end` itself, so
        // `aim_` is left pointing there; `end` must therefore grow from call to call.
        while (anchor_ + std::ssize(offsets_) < end) {
            const TGcResult way = SolveGeodesic(line_[anchor_], line_[anchor_ + offsets_.size() + 1]);
            const double azimuth = DegToRad(way.ForwardAzimuth);
            aim_ = {std::sin(azimuth), std::cos(azimuth)};
            offsets_.push_back({way.Distance * aim_.X, way.Distance * aim_.Y});
        }
    }

    /// From the great circle through the anchor and the end.
    double Deviation(int index) const {
        const TDoublePoint& offset = offsets_[index - anchor_ - 1];
        // The cross product of the offset and the unit vector to the end: an offset of (3, 4)
        // metres with the aim due north, (0, 1), lies 3 metres off.
        return std::abs(offset.X * aim_.Y - offset.Y * aim_.X);
    }

private:
    std::span<const TLatLong> line_;
    int anchor_;
    std::vector<TDoublePoint> offsets_;
    TDoublePoint aim_;
};

/// `choose` names the position before `end` that becomes the next anchor, if any.
template <class Choose>
std::vector<int> Thin(std::span<const TLatLong> line, Choose choose) {
    if (line.empty()) return {};
    const int count = static_cast<int>(line.size());
    std::vector<int> kept{0};
    TFan fan(line, 0);
    for (int end = 2; end < count; ++end) {
        fan.AimAt(end);
        if (const std::optional<int> next = choose(fan, end)) {
            kept.push_back(*next);
            fan = TFan(line, *next);
        }
    }
    if (count > 1) kept.push_back(count - 1);
    return kept;
}

}  // namespace

std::vector<int> ThinDrawnLine(std::span<const TLatLong> line, double tolerance) {
    // `Thin` keeps both ends without measuring them, so a line of two equal positions has to be
    // caught here.
    if (line.size() == 2 && line[0] == line[1]) return {0};
    return Thin(line, [tolerance](const TFan& fan, int end) -> std::optional<int> {
        // Searched backwards, so the first hit is the last stray.
        for (int index = end - 1; index > fan.Anchor(); --index) {
            if (fan.Deviation(index) > tolerance) return index;
        }
        return {};
    });
}

std::vector<int> ReduceLine(std::span<const TLatLong> line, double tolerance) {
    return Thin(line, [tolerance](const TFan& fan, int end) -> std::optional<int> {
        std::optional<int> farthest;
        double largest = -1;
        for (int index = fan.Anchor() + 1; index < end; ++index) {
            if (const double deviation = fan.Deviation(index); deviation > largest) {
                largest = deviation;
                farthest = index;
            }
        }
        // A deviation equal to the tolerance counts here, unlike in `ThinDrawnLine`; among equal
        // deviations the earliest wins.
        return largest >= tolerance ? farthest : std::nullopt;
    });
}
