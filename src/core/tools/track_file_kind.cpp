/*
 * Tells track files apart by comparing their first bytes with a table of signatures.
 */
#include "core/tools/track_file_kind.h"

#include "platform/files.h"

namespace {

using namespace std::string_view_literals;

constexpr int LongestSignature = 8;
// The sv literals carry their length, so the zero bytes inside a signature count.
constexpr std::pair<std::string_view, TrackFileKind> Signatures[] = {
    {"CVNTRK\xFF\xFF"sv, TrackFileKind::PlainTrack},
    {"\x06\x00\x05\x01"sv, TrackFileKind::PlotterTrack},
    {"\x09\x00\x01\x01"sv, TrackFileKind::PlotterRoute},
    {"\x09\x00\x02\x01"sv, TrackFileKind::PlotterMarkers},
};

}  // namespace

TrackFileKind IsTrackStream(QByteArrayView start) {
    for (const auto& [signature, kind] : Signatures) {
        // A start shorter than the signature does not match.
        if (start.startsWith(QByteArrayView(signature))) return kind;
    }
    return TrackFileKind::Unknown;
}

TrackFileKind IsTrackFile(const QString& path) {
    return IsTrackStream(TInputFile(path).ReadUpTo(0, LongestSignature));
}
