#include "mapview/paths/path.h"

#include "platform/byte_stream.h"
#include "platform/numbers.h"
#include "platform/stored_color.h"

// A record is its type and its whole length, then for a path: colour, width, point count, the points as longitude and
// latitude in parts of the full range, and the end marker. Every number has 32 bits. Records of other types are
// passed over by their length, and are no damage: a file may hold them beside its paths.

namespace {

constexpr std::int32_t PathRecord = 1;
constexpr std::int32_t RecordHeaderSize = 8;
constexpr std::size_t EmptyPathSize = 24;
constexpr std::size_t PointSize = 8;
constexpr std::uint32_t EndMarker = 0xFFFFFFFF;
constexpr double FullRange = 2147483647;

std::optional<TCvnPath> ReadPathBody(ByteReader body) {
    if (body.Size() + RecordHeaderSize < EmptyPathSize) return {};
    if (body.Seek(body.Size() - sizeof(EndMarker)).U32() != EndMarker) return {};
    TCvnPath path;
    path.Color = ColorFromBgr(body.Seek(0).U32());
    path.Width = body.I32();
    const std::size_t count = body.U32();
    if (count == 0 || count > (body.Remaining() - sizeof(EndMarker)) / PointSize) return {};
    path.Points.resize(count);
    for (TLatLong& point : path.Points) {
        point.Longitude = std::max(body.I32() / FullRange, -1.0) * 180;
        point.Latitude = std::max(body.I32() / FullRange, -1.0) * 90;
    }
    return path;
}

}  // namespace

QByteArray WritePaths(const std::vector<TCvnPath>& paths) {
    ByteWriter out;
    for (const TCvnPath& path : paths) {
        if (path.Points.empty()) continue;
        out.I32(PathRecord).U32(EmptyPathSize + PointSize * path.Points.size());
        out.U32(ColorToBgr(path.Color)).I32(path.Width).U32(path.Points.size());
        for (const TLatLong& point : path.Points) {
            out.I32(Round(point.Longitude / 180 * FullRange)).I32(Round(point.Latitude / 90 * FullRange));
        }
        out.U32(EndMarker);
    }
    return out.Data();
}

std::vector<TCvnPath> ReadPaths(const QByteArray& bytes, int* passedOver) {
    std::vector<TCvnPath> paths;
    int left = 0;
    bool broken = false;
    ByteReader in(bytes);
    while (in.Remaining() >= RecordHeaderSize) {
        const std::int32_t type = in.I32();
        const std::int32_t length = in.I32();
        if (length < RecordHeaderSize || static_cast<std::size_t>(length - RecordHeaderSize) > in.Remaining()) {
            broken = true;
            break;
        }
        const ByteReader body = in.Slice(length - RecordHeaderSize);
        if (type != PathRecord) continue;
        if (auto path = ReadPathBody(body)) {
            paths.push_back(std::move(*path));
        } else {
            ++left;
        }
    }
    // A broken record, or a tail too short to be one, ends the reading: what is left counts as one.
    if (broken || in.Remaining() > 0) ++left;
    if (passedOver) *passedOver = left;
    return paths;
}
