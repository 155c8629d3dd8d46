/*
 * Reads and writes the program's own waypoint, route and track files. Waypoints and routes are
 * read into temporary objects, from which exchange records are taken, so a failed read leaves the
 * user's library alone. Records of waypoints also carry the stored form, which the import prefers
 * to the separate fields. Newer waypoint files are tried first, and ECorvaneWP sends the reading
 * on to the old layout. The functions at the end tie these readers and writers to titles and
 * extensions.
 */
#include "libraries/formats/own_formats.h"

#include "core/tools/track_file_kind.h"
#include "core/translate.h"
#include "libraries/routes/route_file.h"
#include "libraries/tracks/track.h"
#include "libraries/waypoints/waypoint_file.h"
#include "libraries/waypoints/waypoint_library.h"
#include "libraries/waypoints/waypoint_look.h"
#include "platform/byte_stream.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/format.h"

namespace {

constexpr std::uint32_t OldWaypointTag = 0xDAE6ABCD;

/// A library that lives for one read, so that the user's own stays untouched until the whole file is known to be good.
class TScratchWaypoints : public TWaypointLibrary {
public:
    // Making a folder of its own current tells waypoints read into the current folder from those
    // with a path from the root.
    TScratchWaypoints() { SetCurrentFolder(FolderOfPath(base_)); }

    TCvnExchangeWaypoint RecordOf(const TCvnWP& waypoint) const {
        TCvnExchangeWaypoint record = ToExchangeRecord(waypoint);
        record.Record = waypoint.SaveToString();
        record.Folder = FolderOf(&waypoint)->Path();
        if (CurrentFolder()->Contains(*FolderOf(&waypoint))) record.Folder.remove(0, base_.size() + 1);
        return record;
    }

private:
    /// Stands for the user's current folder.
    const QString base_ = R"(\*)";
};

void RepairOldWaypoint(TCvnWP& waypoint, const QString& deviceIcons) {
    // A time before 2 January 1992, or too far ahead of the present, is replaced by the present.
    if (!(waypoint.Time >= ToDateTime(QDate(1992, 1, 2)) && waypoint.Time <= NowUtc() + 1)) waypoint.Time = NowUtc();
    // The index is padded to five digits, so 42 gives `00042.BMP`. It is joined straight to the
    // setting's value, with no separator added.
    if (!deviceIcons.isEmpty()) waypoint.SetIconFile(deviceIcons + FormatInvariant("%5.5d.BMP", waypoint.IconIndex));
}

TExchangeData ReadOldWaypointFile(const QString& path) {
    TExchangeData data{.OnClash = NameClash::AskToReplace};
    const QString deviceIcons = DeviceIconSubfolder.Get();
    // While nothing has been read the loop runs even at the end of the file, so an empty file is
    // reported as corrupt and not taken for an import of nothing.
    for (ByteReader in(ReadWholeFile(path)); data.IsEmpty() || !in.AtEnd();) {
        // A record that the end of the file cuts short is damage too, and is told.
        bool cutShort = false;
        const auto waypoint = ReadLegacyRecord(in, OldWaypointTag, cutShort);
        if (!waypoint) {
            const QString damaged = Translate("G02090", "Corrupt waypoint file");
            if (data.IsEmpty()) throw EBadData(damaged);
            // The waypoints before the damaged record are imported, and the damage is told after them.
            data.ReadError = damaged;
            break;
        }
        // The repair must come before SaveToString: the import uses the stored record and would
        // otherwise bring back the old time and icon.
        RepairOldWaypoint(*waypoint, deviceIcons);
        data.Waypoints.emplace_back(ToExchangeRecord(*waypoint)).Record = waypoint->SaveToString();
    }
    return data;
}

TExchangeData ReadWaypoints(const TReadRequest& request) {
    TScratchWaypoints scratch;
    TExchangeData data{.OnClash = NameClash::NumberUnlessSame};
    try {
        OpenWaypointFile(scratch, request.Path);
    } catch (const ECorvaneWP&) {
        // The file is read again from its start, and its clashes are then settled by asking. An
        // EBadData thrown from here goes to the caller, as the handler below does not cover this
        // one.
        return ReadOldWaypointFile(request.Path);
    } catch (const EBadData& error) {
        // The waypoints before the damage are imported, and the damage is told after them.
        if (scratch.ItemCount() == 0) throw;
        data.ReadError = error.Message();
    }
    for (const TCvnWP* waypoint : scratch.AllItems()) data.Waypoints.push_back(scratch.RecordOf(*waypoint));
    return data;
}

void WriteWaypoints(const TWriteRequest& request) {
    const TDataSelection& selection = request.Selection;
    if (!selection.WaypointTree) {
        // Without a tree the selected waypoints go into one block, whatever folders they came
        // from.
        return SaveFile(request.Path, EncodeWaypointFile({{".", selection.Waypoints}}));
    }
    // The blocks of all the trees are gathered first, because the file is encoded and saved in one
    // go.
    std::vector<TWaypointFolderBlock> blocks = FolderBlocks(*selection.WaypointTree, ".");
    for (const TFolder* folder : selection.LaterTopFolders)
        std::ranges::move(FolderBlocks(*folder, "."), std::back_inserter(blocks));
    SaveFile(request.Path, EncodeWaypointFile(blocks));
}

TExchangeData ReadRoute(const TReadRequest& request) {
    TScratchWaypoints scratch;
    TCvnRoute route;
    const TRouteFileRead read = ReadAnyRouteFile(route, request.Path, &scratch);
    TCvnExchangeRoute record = ToExchangeRecord(route);
    for (int index = 0; index < route.Count(); ++index) {
        // Indexes match because ToExchangeRecord adds one record point for each route point, in
        // order. A waypoint found in the scratch library replaces the plain record with one that
        // has its stored form and folder; other points keep what they had.
        const TCvnWP* waypoint = scratch.Find(route.GetPoint(index).Waypoint());
        if (waypoint) record.Points[index].Waypoint = scratch.RecordOf(*waypoint);
    }
    TExchangeData data{.Routes = {std::move(record)}};
    // The points before the cut are imported, and the user is told that the rest stayed behind.
    if (read.CutShort) {
        data.ReadError =
            Format(Translate("Route.ImportCutShort", "The file is cut short: only its first %d points were imported."),
                   static_cast<int>(read.Read));
    }
    return data;
}

TExchangeData ReadTrack(const TReadRequest& request) {
    TCvn3Track track;
    // The kind is judged from the file and not from its extension; one of unknown kind goes to the
    // legacy loader.
    IsTrackFile(request.Path) == TrackFileKind::Unknown ? track.LoadLegacyFile(request.Path)
                                                        : track.LoadFromFile(request.Path);
    return {.Tracks = {ToExchangeRecord(track)}};
}

}  // namespace

TDataFormat WaypointFileFormat() {
    return {Translate("Formats.Waypoints", "Corvane Waypoint Files"),
            {".WPT"},
            DataKind::Waypoints,
            ReadWaypoints,
            WriteWaypoints};
}

TDataFormat RouteFileFormat() {
    const auto write = [](const TWriteRequest& request) {
        // Writes the first selected route and no other, so the selection must hold at least one.
        WriteRouteFile(*request.Selection.Routes.at(0), request.Path, RouteFileVersionSetting.Get());
    };
    return {.Title = Translate("Formats.Routes", "Corvane Route Files"),
            .Extensions = {".RTE"},
            .Holds = DataKind::Routes,
            .Read = ReadRoute,
            .Write = write,
            .OneLinePerFile = true};
}

TDataFormat LegacyRouteFileFormat() {
    const auto write = [](const TWriteRequest& request) {
        WriteLegacyRouteFile(*request.Selection.Routes.at(0), request.Path);
    };
    // With no Read given, this format serves for writing alone.
    return {.Title = Translate("F0300152", "Corvane 2 Route Files"),
            .Extensions = {".RTE"},
            .Holds = DataKind::Routes,
            .Write = write,
            .OneLinePerFile = true};
}

TDataFormat TrackFileFormat() {
    const auto write = [](const TWriteRequest& request) { request.Selection.Tracks.at(0)->SaveToFile(request.Path); };
    // Recognition by content accepts just the PlainTrack kind, although ReadTrack also tries the
    // legacy loader on files of unknown kind.
    return {.Title = Translate("Formats.Tracks", "Corvane Track Files"),
            .Extensions = {".TRK", ".BTK", ".STK"},
            .Holds = DataKind::Tracks,
            .Read = ReadTrack,
            .Write = write,
            // The program's own track files carry their mark, and are read as such under any name.
            .Recognises = [](const QByteArray& start) { return IsTrackStream(start) == TrackFileKind::PlainTrack; },
            .OneLinePerFile = true};
}
