#include "vector/streets/street_records.h"

#include <QDir>
#include <QFileInfo>

#include "core/crypto/scramble.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "vector/streets/softmap.h"

namespace {

QString KindName(const TStreetMapKind& kind) {
    return kind.Title.English;
}

std::optional<TMapBounds> AskCoverage(const TStreetMapKind& kind) {
    try {
        TStreetControl control(kind.Component);
        control.ShowWhole();
        const TLatLongBox whole = control.GetView();
        const auto limited = [](double limit, double edge) { return std::isnan(limit) ? edge : limit; };
        TLatLong northWest{limited(kind.CoverageLimits.North, whole.North),
                           limited(kind.CoverageLimits.West, whole.West)};
        TLatLong southEast{limited(kind.CoverageLimits.South, whole.South),
                           limited(kind.CoverageLimits.East, whole.East)};
        const QString stored = kind.HasDatum ? AppSettings(kind.Section).ReadString("Datum") : QString();
        if (!stored.isEmpty()) {
            TDatum datum;
            datum.LoadFromString(HexDecodeScrambled(stored, ScrambleKind::ReverseBits));
            northWest = datum.ToWGS84(northWest);
            southEast = datum.ToWGS84(southEast);
        }
        return TMapBounds{northWest.Latitude, northWest.Longitude, southEast.Latitude, southEast.Longitude};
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
    if (file.fileName().compare(expected, Qt::CaseInsensitive) != 0 ||
        folder.dirName().compare("States", Qt::CaseInsensitive) != 0 || !folder.cdUp() ||
        !HoldsStreetData(folder.path(), kind.PathSkips, kind.MarkerFile)) {
        return std::nullopt;
    }
    TCvnMapInfo record;
    record.FileName = markerFile;
    record.Name = KindName(kind) + " (" + folder.dirName() + ")";
    record.InfoText = folder.path();
    record.IsVectorMap = true;
    record.Bounds = AskCoverage(kind);
    return record;
}

TCvnMapInfo MakeStreetMapRecord(const TMapHost& map) {
    TCvnMapInfo record;
    record.IsVectorMap = true;
    if (const auto* streets = dynamic_cast<const TCvnChicagoMap*>(&map)) {
        const TStreetMapKind& kind = streets->Kind();
        const auto marker = streets->DataPath().isEmpty()
                                ? std::nullopt
                                : FindPath(WithTrailingSlash(streets->DataPath()) + kind.MarkerFile);
        record.FileName = marker ? *marker : QString(kind.PseudoPath);
        record.Name = KindName(kind);
        record.InfoText = streets->DataPath();
    } else {
        record.FileName = TSoftMap::PseudoPath;
        record.Name = map.GetMapName();
    }
    const TLatLongBox box = map.GetMapBounds();
    if (const auto* streets = dynamic_cast<const TCvnChicagoMap*>(&map)) {
        const TLatLongBox& coverage = streets->GetCoverage();
        const TLatLong northWest = streets->GetDatum().ToWGS84({coverage.North, coverage.West});
        const TLatLong southEast = streets->GetDatum().ToWGS84({coverage.South, coverage.East});
        record.Bounds = TMapBounds{northWest.Latitude, northWest.Longitude, southEast.Latitude, southEast.Longitude};
    } else {
        record.Bounds = TMapBounds{box.North, box.West, box.South, box.East};
    }
    return record;
}
