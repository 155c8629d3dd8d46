/*
 * Turns a chart's entry in the collection into bytes and back, and tests whether a position lies
 * on the chart. The stored form is a head of fixed size, then counted texts, then the coverage
 * rings if there are any. Saving and loading walk the same fields in the same order, so a change
 * to one needs the same change in the other.
 */
#include "charts/engine/s57_map_info.h"

#include "charts/cell/cell_geometry.h"
#include "platform/byte_stream.h"
#include "platform/stored_text.h"

namespace {

constexpr int Version = 1;
// The sum of what is written ahead of the texts: 4 + 1 + 1 + 2 bytes, two scales of 4, four
// doubles of 8, a scale of 4 and 8 zero bytes.
constexpr qsizetype HeadSize = 60;
constexpr std::size_t PointSize = 16;
enum Flag { ReservedBFlag = 1, AlwaysDisplayFlag = 2, CoverageFlag = 4 };

// The order here is the stored order, for both writing and reading; moving an entry would put
// older texts into the wrong members.
constexpr QString TS57MapInfo::*Texts[] = {&TS57MapInfo::FileName,
                                           &TS57MapInfo::ChartName,
                                           &TS57MapInfo::IntendedUse,
                                           &TS57MapInfo::Agency,
                                           &TS57MapInfo::CompilationScaleText,
                                           &TS57MapInfo::Comment,
                                           &TS57MapInfo::ExtraInfo};

QByteArray WriteCoverage(const std::vector<TLatLongArray>& rings) {
    ByteWriter out;
    out.U32(rings.size());
    for (const TLatLongArray& ring : rings) {
        out.U32(ring.size());
        for (const TLatLong& point : ring) out.F64(point.Latitude).F64(point.Longitude);
    }
    return out.Data();
}

/// A coverage that is cut short yields its whole rings.
std::vector<TLatLongArray> ReadCoverage(ByteReader in) {
    std::vector<TLatLongArray> rings;
    if (in.Remaining() < sizeof(std::uint32_t)) return rings;
    for (std::uint32_t left = in.U32(); left > 0 && in.Remaining() >= sizeof(std::uint32_t); --left) {
        const std::uint32_t count = in.U32();
        // Tested before the ring is allocated, and by division so that a huge count cannot
        // overflow: with 100 bytes left, 6 points pass and 7 end the reading.
        if (count > in.Remaining() / PointSize) break;
        TLatLongArray ring(count);
        for (TLatLong& point : ring) point = {in.F64(), in.F64()};
        if (!ring.empty()) rings.push_back(std::move(ring));
    }
    return rings;
}

bool RingContains(const TLatLongArray& ring, const TLatLong& position) {
    bool inside = false;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const TLatLong& from = ring[i];
        // The remainder joins the last point to the first, so a ring need not repeat its first
        // point.
        const TLatLong& to = ring[(i + 1) % ring.size()];
        const auto [west, east] = std::minmax(from.Longitude, to.Longitude);
        // A position on an edge along a parallel counts as inside at once, whatever the crossings
        // say.
        if (from.Latitude == to.Latitude && PointInLatLongBox(position, {from.Latitude, west, to.Latitude, east})) {
            return true;
        }
        inside ^= CrossesWestwardRay(position, from, to);
    }
    return inside;
}

}  // namespace

QByteArray ReadCountedBytes(ByteReader& in) {
    if (in.Remaining() >= sizeof(std::uint32_t)) {
        if (const std::uint32_t count = in.U32(); count <= in.Remaining()) return in.Bytes(count);
    }
    // Without this, the next call would take bytes from the middle of the damaged part for a
    // count.
    in.Seek(in.Size());
    return {};
}

QByteArray TS57MapInfo::SaveToString() const {
    ByteWriter out;
    out.U32(Version).U8(ReservedA ? 0xFF : 0);
    out.U8((ReservedB ? ReservedBFlag : 0) | (AlwaysDisplay ? AlwaysDisplayFlag : 0) |
           (Coverage.empty() ? 0 : CoverageFlag));
    out.U16(0).I32(DisplayScale).I32(MaxScale);
    out.F64(Extent.North).F64(Extent.West).F64(Extent.South).F64(Extent.East);
    out.I32(CompilationScale).U64(0);
    for (const auto text : Texts) out.Text32(this->*text);
    if (!Coverage.empty()) {
        const QByteArray coverage = WriteCoverage(Coverage);
        out.U32(coverage.size()).Bytes(coverage);
    }
    return out.Data();
}

TS57MapInfo TS57MapInfo::LoadFromString(const QByteArray& text) {
    if (text.size() < HeadSize) throw EBadData("Invalid S57 Map Info");
    TS57MapInfo info;
    ByteReader in(text);
    info.ReservedA = in.Skip(sizeof(std::uint32_t)).Bool();
    const int flags = in.U8();
    info.ReservedB = flags & ReservedBFlag;
    info.AlwaysDisplay = flags & AlwaysDisplayFlag;
    info.DisplayScale = in.Skip(sizeof(std::uint16_t)).I32();
    info.MaxScale = in.I32();
    // A braced list is evaluated from left to right, which keeps these reads in the order of
    // writing.
    info.Extent = {in.F64(), in.F64(), in.F64(), in.F64()};
    info.CompilationScale = in.I32();
    in.Seek(HeadSize);
    for (const auto member : Texts) info.*member = DecodeStoredText(ReadCountedBytes(in));
    if (flags & CoverageFlag) info.Coverage = ReadCoverage(ByteReader(ReadCountedBytes(in)));
    return info;
}

bool TS57MapInfo::Contains(const TLatLong& position) const {
    if (Coverage.empty()) return PointInLatLongBox(position, Extent);
    // One ring is enough, so a ring within another cuts no hole.
    return std::ranges::any_of(Coverage, [&](const TLatLongArray& ring) { return RingContains(ring, position); });
}

void TS57MapInfo::ComputeExtentFromCoverage() {
    if (Coverage.empty()) return;
    // Starting from the old extent could only widen it.
    Extent = EmptyChartBox;
    for (const TLatLongArray& ring : Coverage) {
        for (const TLatLong& point : ring) ExtendChartBox(Extent, point);
    }
}
