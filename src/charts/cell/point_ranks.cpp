/*
 * Ranks the points of a line by how far it moves without them, once for each edge. The first
 * thread to ask claims the edge's state and writes into its stretch of one shared array. Others
 * wait on that state, and later calls only read.
 */
#include "charts/cell/point_ranks.h"

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/numbers.h"

namespace enc_decoding {

void RankPoints(std::span<const TLatLong> points, std::span<float> significance, std::vector<TSpan>& spans) {
    constexpr float Always = std::numeric_limits<float>::infinity();
    std::ranges::fill(significance, Always);
    if (points.size() <= 2) return;
    // At 60° of latitude, a degree of longitude is half as long as one of latitude.
    const double squeeze = std::cos(DegToRad(points.front().Latitude));
    spans.assign(1, {0, points.size() - 1, Always});
    while (!spans.empty()) {
        const auto [first, last, limit] = spans.back();
        spans.pop_back();
        const auto offset = [&, origin = points[first]](std::size_t i) {
            return QPointF((points[i].Longitude - origin.Longitude) * squeeze, points[i].Latitude - origin.Latitude);
        };
        const QPointF chord = offset(last);
        const double chordSquared = QPointF::dotProduct(chord, chord);
        // On a closed line the chord is zero, and distances are taken from its first point.
        const QPointF along = chordSquared > 0 ? chord / chordSquared : QPointF();
        // Stays when no point leaves the chord, so a straight stretch still splits and its points
        // rank 0.
        std::size_t farthest = (first + last) / 2;
        double largest = 0;
        for (std::size_t i = first + 1; i < last; ++i) {
            const QPointF away = offset(i) - chord * std::clamp(QPointF::dotProduct(offset(i), along), 0.0, 1.0);
            if (const double squared = QPointF::dotProduct(away, away); squared > largest) {
                largest = squared;
                farthest = i;
            }
        }
        // No point outranks the split that made its span: 0.3 under a limit of 0.2 becomes 0.2.
        const float rank = significance[farthest] = std::min<float>(limit, std::sqrt(largest));
        if (farthest - first > 1) spans.push_back({first, farthest, rank});
        if (last - farthest > 1) spans.push_back({farthest, last, rank});
    }
}

TLazyRanks::TLazyRanks(std::size_t edges, std::size_t points)
    : ranks_(std::make_unique_for_overwrite<float[]>(points)),
      states_(std::make_unique<std::atomic<std::uint8_t>[]>(edges)) {}

std::span<const float> TLazyRanks::Of(std::size_t edge, std::span<const TLatLong> points, std::size_t first) const {
    const std::span<float> ranks(ranks_.get() + first, points.size());
    std::atomic<std::uint8_t>& state = states_[edge];
    for (std::uint8_t now = state.load(std::memory_order_acquire);; now = state.load(std::memory_order_acquire)) {
        if (now == Ranked) return ranks;
        if (now == Ranking) {
            // The other thread may have failed, so waking leads back to reading the state.
            state.wait(Ranking, std::memory_order_acquire);
        } else if (state.compare_exchange_strong(now, Ranking, std::memory_order_acquire)) {
            thread_local std::vector<TSpan> spans;
            try {
                RankPoints(points, ranks, spans);
            } catch (...) {
                // Out of memory for the spans: the edge is left to the next that asks, and no thread waits for it.
                state.store(Unranked, std::memory_order_release);
                state.notify_all();
                throw;
            }
            // Whoever acquires Ranked then sees the ranks written before it.
            state.store(Ranked, std::memory_order_release);
            state.notify_all();
            return ranks;
        }
    }
}

}  // namespace enc_decoding
