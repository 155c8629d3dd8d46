/*
 * Builds the library's records of street maps, either from a marker file found on disk or from a
 * map that is open. For a file, a temporary control is taken through the same steps as a map being
 * opened, so the bounds match the coverage the map will have. An open map supplies its own datum
 * and coverage. Bounds of street maps are converted to WGS84.
 */
#include "vector/streets/street_records.h"

#include <QDir>
#include <QFileInfo>

#include "platform/paths.h"
#include "vector/streets/softmap.h"

namespace {

QString KindName(const TStreetMapKind& kind) {
    return kind.Title.English;
}

/// The bounds of a coverage in the control's datum.
TMapBounds Wgs84Bounds(const TDatum& datum, const TLatLongBox& coverage) {
    const TLatLong northWest = datum.ToWGS84({coverage.North, coverage.West});
    const TLatLong southEast = datum.ToWGS84({coverage.South, coverage.East});
    return {northWest.Latitude, northWest.Longitude, southEast.Latitude, southEast.Longitude};
}

/// The coverage that a map of the kind opens with on the data set in `folder`.
std::optional<TMapBounds> AskCoverage(const TStreetMapKind& kind, const QString& folder) {
    try {
        // The control lives only for this question. The folders must be set before the whole view
        // is asked for.
        const auto control = MakeStreetControl(kind);
        SetStreetDataFolders(*control, folder);
        control->ShowWhole();
        return Wgs84Bounds(StoredStreetDatum(kind), LimitedCoverage(kind, control->GetView()));
    } catch (const ECorvane&) {
        // Without the control the record is kept all the same; it opens once the control is installed.
        return std::nullopt;
    }
}

}  // namespace

std::optional<TCvnMapInfo> LoadStreetMapRecord(const QString& markerFile, const TStreetMapKind& kind) {
    const QFileInfo file(markerFile);
    QDir folder = file.dir();
    const QString expected = QFileInfo(kind.MarkerFile).fileName();
    // The order of the tests matters: the folder's name is compared while it is still "States",
    // and cdUp then moves the object to the data folder, which the last test and the record below
    // rely on.
    if (file.fileName().compare(expected, Qt::CaseInsensitive) != 0 ||
        folder.dirName().compare("States", Qt::CaseInsensitive) != 0 || !folder.cdUp() ||
        !HoldsStreetData(folder.path(), kind.PathSkips, kind.MarkerFile)) {
        return std::nullopt;
    }
    TCvnMapInfo record;
    record.FileName = markerFile;
    // For "D:/USAMaps/States/56.zp4" the name becomes "USA Streets (USAMaps)", which tells several
    // copies of a data set apart.
    record.Name = KindName(kind) + " (" + folder.dirName() + ")";
    record.InfoText = folder.path();
    record.IsVectorMap = true;
    record.Bounds = AskCoverage(kind, folder.path());
    return record;
}

TCvnMapInfo MakeStreetMapRecord(const TMapHost& map) {
    TCvnMapInfo record;
    record.IsVectorMap = true;
    // A map of any other class is recorded as a soft map.
    if (const auto* streets = dynamic_cast<const TCvnChicagoMap*>(&map)) {
        const TStreetMapKind& kind = streets->Kind();
        const auto marker = streets->DataPath().isEmpty()
                                ? std::nullopt
                                : FindPath(WithTrailingSlash(streets->DataPath()) + kind.MarkerFile);
        // The pseudo path stands in both when no data folder is known and when its marker file
        // cannot be found.
        record.FileName = marker ? *marker : QString(kind.PseudoPath);
        record.Name = KindName(kind);
        record.InfoText = streets->DataPath();
    } else {
        record.FileName = TSoftMap::PseudoPath;
        record.Name = map.GetMapName();
    }
    const TLatLongBox box = map.GetMapBounds();
    if (const auto* streets = dynamic_cast<const TCvnChicagoMap*>(&map)) {
        record.Bounds = Wgs84Bounds(streets->GetDatum(), streets->GetCoverage());
    } else {
        record.Bounds = box;
    }
    return record;
}
