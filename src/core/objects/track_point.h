#pragma once

#include <cstdint>

#include "core/types.h"
#include "platform/date_time.h"

/// The same 48 bytes in memory and in the track file.
struct TCvnTrackPoint {
    static constexpr std::uint8_t SegmentStartFlag = 1;
    /// The fix was differential; the track grid marks such a point.
    static constexpr std::uint8_t DifferentialFlag = 2;

    std::uint8_t Flags = 0;
    /// Seconds. A live fix that was not differential leaves 0; the imports of logs write 255.
    std::uint8_t DifferentialAge = 0;
    /// 48 or 0; never read.
    std::uint16_t RecordSize = 0;
    /// Metres; -10,000,000 when unknown.
    float Altitude = 0;
    /// Metres from the previous point.
    float LegDistance = 0;
    /// Over the leg, in km/h.
    float Speed = 0;
    /// Of the leg, in degrees.
    float Course = 0;
    std::uint32_t Reserved = 0;
    TLatLong Location;
    /// UTC; see `HasTime`.
    TDateTime Time = 0;

    bool StartsSegment() const { return Flags & SegmentStartFlag; }
    void SetStartsSegment(bool starts) { Flags = starts ? Flags | SegmentStartFlag : Flags & ~SegmentStartFlag; }
    bool IsDifferential() const { return Flags & DifferentialFlag; }
    bool HasTime() const { return Time > 1; }

    bool operator==(const TCvnTrackPoint&) const = default;
};

static_assert(sizeof(TCvnTrackPoint) == 48);
