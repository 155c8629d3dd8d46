/*
 * Chooses the format that reads or writes a file and turns library items into exchange records.
 * `Read` asks `ReaderOf`, which tries the formats' own recognition of the content before
 * `FormatOfExtension` goes by the name; `WriterOf` goes by the name alone. Selections hold plain
 * pointers, so `TSelectionHold` and `Remaining` work together when one has to wait for the user.
 */
#include "libraries/formats/data_formats.h"

#include "core/translate.h"
#include "libraries/routes/route.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_file.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

constexpr qint64 RecognisedBytes = 16384;

bool HasExtensionOf(const TDataFormat& format, const QString& path) {
    return format.Extensions.contains(ExtensionOf(path), Qt::CaseInsensitive);
}

// A name of blanks alone counts as none. Several nameless lines in one file all get the same name.
template <class Line>
void NameAfterFile(std::vector<Line>& lines, const QString& path) {
    for (Line& line : lines) {
        if (line.Name.trimmed().isEmpty()) line.Name = BaseNameOf(path);
    }
}

}  // namespace

TExchangeData TDataSelection::Records() const {
    TExchangeData data;
    // With a tree set, the waypoints come from its folders and `Waypoints` is not read. Otherwise
    // they form one block with an empty path, whose `mid(1)` is empty too, so these records name
    // no folder.
    const auto blocks =
        WaypointTree ? FolderBlocks(*WaypointTree, {}) : std::vector<TWaypointFolderBlock>{{{}, Waypoints}};
    for (const auto& [path, waypoints] : blocks) {
        for (const TCvnWP* waypoint : waypoints)
            data.Waypoints.emplace_back(ToExchangeRecord(*waypoint)).Folder = path.mid(1);
    }
    for (const TCvnRoute* route : Routes) data.Routes.push_back(ToExchangeRecord(*route));
    for (const TCvn3Track* track : Tracks) data.Tracks.push_back(ToExchangeRecord(*track));
    return data;
}

TDataSelection TDataSelection::Remaining(const TLibraries& libraries) const {
    TDataSelection left = *this;
    left.Waypoints.clear();
    left.ListPositions.clear();
    // `ListPositions` runs parallel to `Waypoints` but may be empty, so both are filtered in one
    // pass: if the second of three at 2, 5, 7 has gone, 2 and 7 remain.
    for (std::size_t index = 0; index < Waypoints.size(); ++index) {
        if (!libraries.Waypoints.FolderOf(Waypoints[index])) continue;
        left.Waypoints.push_back(Waypoints[index]);
        if (index < ListPositions.size()) left.ListPositions.push_back(ListPositions[index]);
    }
    std::erase_if(left.Routes, [&](const TCvnRoute* route) { return !libraries.Routes.FolderOf(route); });
    std::erase_if(left.Tracks, [&](const TCvn3Track* track) { return !libraries.Tracks.FolderOf(track); });
    return left;
}

// One list serves all three types, because a `shared_ptr<void>` still destroys its object as the
// type it was made with.
TSelectionHold::TSelectionHold(const TLibraries& libraries, const TDataSelection& selection) {
    for (const TCvnWP* waypoint : selection.Waypoints) items_.push_back(libraries.Waypoints.Share(waypoint));
    for (const TCvnRoute* route : selection.Routes) items_.push_back(libraries.Routes.Share(route));
    for (const TCvn3Track* track : selection.Tracks) items_.push_back(libraries.Tracks.Share(track));
}

std::vector<const TDataFormat*> TDataFormats::For(Use use, DataKinds kinds) const {
    std::vector<const TDataFormat*> found;
    for (const TDataFormat& format : formats_) {
        const bool serves = use == Use::Reading ? bool(format.Read) : bool(format.Write);
        // One kind in common is enough: a format of waypoints and tracks is found for tracks
        // alone. The pointers outlast later calls of `Add`, as a deque does not move its elements
        // when it grows at the end.
        if (serves && format.Holds.testAnyFlags(kinds)) found.push_back(&format);
    }
    return found;
}

TExchangeData TDataFormats::Read(const TReadRequest& request) const {
    TExchangeData data;
    NamingFileOnError(request.Path, [&] {
        // The choice of reader is inside the wrapper too, so a file that no format reads is also
        // named in the error.
        data = ReaderOf(request).Read(request);
        ResolvePositions(data);
        NameAfterFile(data.Routes, request.Path);
        NameAfterFile(data.Tracks, request.Path);
    });
    return data;
}

// `preferred` decides between formats that share an extension. Only its extension is checked, not
// its kinds or its `Write`, so the caller must pass one that suits.
const TDataFormat& TDataFormats::WriterOf(const QString& path, DataKind kind, const TDataFormat* preferred) const {
    return preferred && HasExtensionOf(*preferred, path) ? *preferred : FormatOfExtension(path, Use::Writing, kind);
}

const TDataFormat& TDataFormats::ReaderOf(const TReadRequest& request) const {
    const QByteArray start = TInputFile(request.Path).ReadUpTo(0, RecognisedBytes);
    for (const TDataFormat* format : For(Use::Reading, request.Wanted)) {
        if (format->Recognises && format->Recognises(start)) return *format;
    }
    return FormatOfExtension(request.Path, Use::Reading, request.Wanted);
}

const TDataFormat& TDataFormats::FormatOfExtension(const QString& path, Use use, DataKinds kinds) const {
    // A format that can tell its own files, and did not, comes after those that cannot.
    auto formats = For(use, kinds);
    if (use == Use::Reading) std::ranges::stable_partition(formats, [](auto* format) { return !format->Recognises; });
    for (const TDataFormat* format : formats) {
        if (HasExtensionOf(*format, path)) return *format;
    }
    // Looks through all formats, not just those that fit: an extension known only to a format that
    // cannot do this job must end in the error, not be handed to the fallback.
    const bool taken = std::ranges::any_of(formats_, [&](const auto& format) { return HasExtensionOf(format, path); });
    const auto fallback = std::ranges::find_if(formats, &TDataFormat::IsFallback);
    if (!taken && fallback != formats.end()) return **fallback;
    throw ECorvane(Format(use == Use::Reading ? Translate("Formats.NoReader", "%s files cannot be imported here.")
                                              : Translate("Formats.NoWriter", "%s files cannot be exported here."),
                          ExtensionOf(path).toUpper()));
}

void NamingFileOnError(const QString& path, const std::function<void()>& work) try {
    work();
} catch (const ECancelled&) {
    throw;
} catch (const ECorvane& error) {
    // An error that already has the path keeps its type and text; others become `EBadData`.
    // Exceptions that are neither of the two types caught here pass through without the file's
    // name.
    if (error.Message().contains(path)) throw;
    throw EBadData(path + ": " + error.Message());
}
