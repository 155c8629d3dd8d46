#pragma once

#include <QSize>

#include <vector>

#include "platform/errors.h"

struct ECx4Elevation : ECorvane {
    using ECorvane::ECorvane;
};

/// A coarse grid of heights that a map container may carry.
class TCx4OverviewElevation {
public:
    static constexpr std::int16_t NoValue = -32768;

    /// From its stored block. Throws ECx4Elevation.
    explicit TCx4OverviewElevation(const QByteArray& block);

    /// What `GetElevation` spans.
    QSize Size() const { return size_; }
    /// Metres; a point outside counts as on the edge.
    std::int16_t GetElevation(int x, int y) const;

private:
    int step_ = 1;
    QSize cells_;
    QSize size_;
    std::vector<std::int16_t> heights_;
};
