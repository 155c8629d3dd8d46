/*
 * Looks after the parts of a map record apart from its geometry: copying, names, frames, and
 * whether its file is there and can be opened. Answers about files are kept with the file name
 * they were given for, so a new FileName outdates them by itself, while a change on disk needs
 * ForgetFileAnswers or CheckMapFiles. Copies of a record share the engine and the projection:
 * SetProjection puts a new clone in place of the old one, and changes to the engine go through
 * OwnEngine.
 */
#include "maprecord/map_info.h"

#include <QDir>
#include <QSet>

#include <map>

#include "geodesy/datums/datum_registry.h"
#include "geodesy/projections/projection.h"
#include "maprecord/record_loaders.h"
#include "platform/paths.h"

namespace {

// Also decides which images may lead a CX3 export. The extension ".cx3" itself is in neither list,
// as CanOpenMapFile treats it apart.
const QString ImageMasks = "*.bmp;*.gif;*.jpg;*.pcx;*.png;*.ecw;*.tif;*.tiff";
const QString ChartMasks = "*.kap;*.geo;*.rik;*.cx4;*.vdb";

bool ParameterMatches(double a, double b) {
    constexpr double Tolerance = 0.01;
    // The tolerance is relative to the first value: 100 matches 100.5 but not 102. A first value
    // of 0 cannot be divided by and matches only 0.
    return a == 0 ? b == 0 : std::abs(1 - b / a) < Tolerance;
}

bool DatumDiffersOnlyInDeltaF(const TDatum& a, const TDatum& b) {
    if (a.Kind != b.Kind || a.Kind == DatumKind::Shift) return false;
    const auto matches = [&](auto... parameters) {
        return (ParameterMatches((a.*parameters)(), (b.*parameters)()) && ...);
    };
    // Rotations are compared only for the kind that has seven parameters.
    if (a.Kind == DatumKind::SevenParameter &&
        !matches(&TDatum::GetRotationX, &TDatum::GetRotationY, &TDatum::GetRotationZ)) {
        return false;
    }
    return matches(&TDatum::GetDeltaA, &TDatum::GetDeltaX, &TDatum::GetDeltaY, &TDatum::GetDeltaZ) &&
           !matches(&TDatum::GetDeltaF);
}

bool CanOpenExport(const QString& path) {
    // A missing file is reported as such when it is opened.
    const auto found = FindPath(path);
    if (!found) return true;
    try {
        return MatchesMask(FileNameOf(ReadExportRecord(*found).FileName), ImageMasks);
    } catch (const ECorvane&) {
        return false;
    }
}

/// The path with all links and ".." resolved; empty when there is no such file.
QString Resolved(const QString& path) {
    const auto found = FindPath(path);
    return found ? QFileInfo(*found).canonicalFilePath() : QString();
}

}  // namespace

void TCvnMapInfo::Assign(const TCvnMapInfo& other) {
    // All changes are made on a copy that replaces this record at the end, so the record may be
    // assigned to itself. The identifier of the other record comes along.
    TCvnMapInfo copy = other;
    copy.SetRotation(0, 0, 0);
    copy.PixelOffset = PixelOffset;
    copy.OnLatLonToPixel = OnLatLonToPixel;
    copy.OnPixelToLatLon = OnPixelToLatLon;
    *this = std::move(copy);
}

void TCvnMapInfo::SetProjection(const TProjection& projection) {
    projection_ = projection.Clone();
}

void TCvnMapInfo::SetName(const QString& name) {
    Name = name;
    // The loader is optional. One that calls SetName on the record would come back here and load
    // again.
    if (IsKrenlowMap && !Name.isEmpty() && RecordLoaders().LoadKrenlowMap) RecordLoaders().LoadKrenlowMap(*this);
}

void TCvnMapInfo::SetKrenlowMap(bool isKrenlowMap) {
    IsKrenlowMap = isKrenlowMap;
    // Setting the same name again triggers the load, now that the flag is in place.
    SetName(Name);
}

void TCvnMapInfo::AddCellFile(const QString& name) {
    if (!cellFiles_.contains(name, Qt::CaseInsensitive)) cellFiles_ << name;
}

bool TCvnMapInfo::IsEncCellMap() const {
    return HasExtension(FileName, ".000") && SourceData.startsWith(EncCollectionTag);
}

bool TCvnMapInfo::FileExists() const {
    if (!fileExists_ || fileExists_->FileName != FileName) {
        const bool isWorldMap = FileName.compare(WorldMapPath, Qt::CaseInsensitive) == 0;
        fileExists_ = {FileName, isWorldMap || QFileInfo(Resolved(FileName)).isFile()};
    }
    return fileExists_->Answer;
}

void CheckMapFiles(const std::vector<TCvnMapInfo*>& maps) {
    // A hidden file opens as any other, so it is there as any other.
    std::map<QString, QSet<QString>> listed;
    const auto namesIn = [&](const QString& folder) -> const QSet<QString>& {
        const auto [at, added] = listed.try_emplace(folder.toCaseFolded());
        // The entry is made before the disk is asked, so a folder that is missing is looked for
        // only once and then counts as empty. "D:/Maps" and "d:/maps" share one entry.
        if (!added) return at->second;
        const auto found = folder.isEmpty() ? std::nullopt : FindPath(folder);
        if (found && QFileInfo(*found).isDir()) {
            for (const QString& name : QDir(*found).entryList(QDir::Files | QDir::Hidden | QDir::System))
                at->second.insert(name.toCaseFolded());
        }
        return at->second;
    };
    for (const TCvnMapInfo* map : maps) {
        if (map->FileName.compare(WorldMapPath, Qt::CaseInsensitive) == 0) {
            map->KnowFileExists(true);
        } else if (FolderOf(map->FileName).isEmpty()) {
            // There is no folder to list, so the next call of FileExists asks the disk for this
            // one.
            map->ForgetFileAnswers();
        } else {
            map->KnowFileExists(namesIn(FolderOf(map->FileName)).contains(FileNameOf(map->FileName).toCaseFolded()));
        }
    }
}

bool TCvnMapInfo::CanOpenMapFile(bool useCache) const {
    if (Engine || IsKrenlowMap || IsVectorMap) return true;
    // Without the cache the answer is worked out anew and not kept, so an earlier kept answer
    // stays as it was.
    if (useCache && canOpen_ && canOpen_->FileName == FileName) return canOpen_->Answer;
    const bool answer = HasExtension(FileName, ".cx3")
                            ? CanOpenExport(FileName)
                            : MatchesMask(FileNameOf(FileName), ImageMasks + ';' + ChartMasks);
    if (useCache) canOpen_ = {FileName, answer};
    return answer;
}

bool TCvnMapInfo::HasDatumDeltaFError() const {
    const TDatum* registered = DatumRegistry().FindDatum(Datum.GetName());
    return registered && DatumDiffersOnlyInDeltaF(*registered, Datum);
}

void TCvnMapInfo::AddFrame(const TCvnMapFrame& frame) {
    // Finds the first frame that is older. A frame of equal time therefore goes behind those
    // already there: adding 20 to 30, 20, 10 puts it third.
    frames_.insert(std::ranges::upper_bound(frames_, frame.GetTime(), std::greater(), &TCvnMapFrame::GetTime), frame);
}

void TCvnMapInfo::DeleteFrame(int index) {
    if (index < 0 || index >= std::ssize(frames_)) return;
    // The frame's path may have come with an imported map, and could name any of the user's files.
    const QString file = Resolved(frames_[index].FileName);
    const QString history = FolderOf(FileName).isEmpty() ? QString() : Resolved(FolderOf(FileName) + "History");
    // The slash keeps a folder such as "History2" from matching. An empty history has to be ruled
    // out first, or the prefix would be a bare "/", with which absolute Unix paths begin.
    if (!history.isEmpty() && file.startsWith(history + '/')) {
        QFile::remove(file);
        // Removes the folder only if it is now empty, so it goes with its last file.
        QDir().rmdir(QFileInfo(file).path());
    }
    frames_.erase(frames_.begin() + index);
}

void TCvnMapInfo::ReloadCalibration() {
    const bool isKapChart = HasExtension(FileName, ".kap") && RecordLoaders().ReloadChart;
    if (Engine) {
        try {
            return OwnEngine().Reopen();
        } catch (const ECorvane&) {
            // A KAP chart that the engine cannot read just now is placed by its own header, as the program's own
            // reader then draws it.
            if (!isKapChart) throw;
            // Only this record lets go of the engine; copies that share the former one keep it.
            // The chart is then read below.
            Engine.reset();
        }
    }
    if (isKapChart) {
        // The chart is read into a copy with empty point lists, so old points do not mix with new
        // ones, and a loader that throws leaves this record's points and calibration alone.
        TCvnMapInfo reloaded = *this;
        reloaded.RefPoints.clear();
        reloaded.BorderPolygon.clear();
        RecordLoaders().ReloadChart(reloaded);
        *this = std::move(reloaded);
    }
}

TMapEngine& TCvnMapInfo::OwnEngine() {
    // Call this only when there is an engine. One held by this record alone is used as it is; a
    // shared one is cloned first, so the change does not reach the other holders.
    if (Engine.use_count() > 1) Engine = Engine->Clone();
    return *Engine;
}
