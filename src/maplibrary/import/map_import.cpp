#include "maplibrary/import/map_import.h"

#include <QDir>

#include "maprecord/record_loaders.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "raster/bsb/chart_records.h"
#include "raster/bsb/kapp_header.h"

namespace {

bool IsOneOf(const QString& text, std::initializer_list<const char*> names) {
    return std::ranges::any_of(names, [&](const char* name) { return text.compare(name, Qt::CaseInsensitive) == 0; });
}

/// A dot and three digits, as the numbered sheets of a set.
bool IsNumberedExtension(const QString& extension) {
    return extension.size() == 4 && extension[0] == '.' &&
           std::all_of(extension.begin() + 1, extension.end(), [](QChar c) { return c.isDigit(); });
}

bool IsHeaderChart(const QString& extension) {
    return IsOneOf(extension, {".KAP", ".CAP", ".GEO"});
}

bool IsEngineMap(const QString& fileName, const QString& extension) {
    return IsOneOf(extension, {".AER", ".RML", ".SPH", ".HDR", ".ECW", ".GVG"}) || IsNumberedExtension(extension) ||
           IsOneOf(fileName, {"IK3D.INI", "NORM.INI"});
}

/// The charts of the BSB import that is not the chart engine's are always placed by their own header.
std::optional<TImportRow> ReadHeaderChart(const QString& path, TImportMode mode) {
    const QString extension = ExtensionOf(path);
    const bool geo = HasExtension(path, ".GEO");
    TBSBKappHeader header;
    header.LoadFromFile(path);
    // Among files of every kind a version tells a chart; a ".KAP" of the chart import is one whenever its header
    // places it, as the oldest charts name no version.
    if (!geo && header.Version <= 0 && mode != TImportMode::BsbCharts) return std::nullopt;
    std::optional<TCvnMapInfo> record = mode == TImportMode::BsbCharts ? MakeChartRecord(header) : LoadMapRecord(path);
    if (!record) return std::nullopt;
    TImportRow row{FileNameOf(path), header.ChartName, std::move(*record), header.NoticeLines.join('\n')};
    if (row.MapName.isEmpty()) row.MapName = row.Map.Name;
    if (row.Map.SoundingsUnits.isEmpty()) row.Map.SoundingsUnits = header.DepthUnits;
    row.Map.SetName(BaseNameOf(path) + "  " + row.Map.Name);
    return row;
}

std::optional<TImportRow> ReadEngineMap(const QString& path) {
    // A numbered sheet is the chart engine's, even where another kind of file shares its extension.
    const TRecordLoader& engine = RecordLoaders().EngineChart;
    std::optional<TCvnMapInfo> record = !IsNumberedExtension(ExtensionOf(path)) ? LoadMapRecord(path)
                                        : engine                                ? engine(path)
                                                                                : std::nullopt;
    if (!record) return std::nullopt;
    return TImportRow{FileNameOf(path), record->Name, std::move(*record), {}};
}

}  // namespace

bool IsImportCandidate(const QString& fileName, TImportMode mode) {
    const QString extension = ExtensionOf(fileName);
    switch (mode) {
        case TImportMode::Ecw: return IsOneOf(extension, {".ECW"});
        case TImportMode::BsbCharts: return IsOneOf(extension, {".KAP"});
        case TImportMode::EngineMaps:
            return IsOneOf(extension, {".GVG"}) || IsOneOf(fileName, {"IK3D.INI", "NORM.INI"});
        case TImportMode::Charts:
            return extension.size() == 4 &&
                   (IsOneOf(extension, {".KAP", ".GEO", ".CAP", ".AER", ".RML", ".SPH", ".HDR"}) ||
                    IsNumberedExtension(extension));
    }
    return false;
}

TImportListing ListImportableMaps(const QString& folder, TImportMode mode,
                                  const std::function<void(const QString&, int)>& step) {
    TImportListing listing;
    if (folder.isEmpty()) return listing;
    QStringList candidates;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort)) {
        if (IsImportCandidate(entry.fileName(), mode)) candidates << entry.filePath();
    }
    listing.Candidates = int(candidates.size());
    for (const QString& path : candidates) {
        if (step) step(FileNameOf(path), listing.Candidates);
        const QString extension = ExtensionOf(path);
        const bool engineMap = !IsHeaderChart(extension) && IsEngineMap(FileNameOf(path), extension);
        try {
            if (IsHeaderChart(extension)) {
                if (auto row = ReadHeaderChart(path, mode)) listing.Rows.push_back(std::move(*row));
            } else if (IsEngineMap(FileNameOf(path), extension)) {
                if (auto row = ReadEngineMap(path)) {
                    listing.Rows.push_back(std::move(*row));
                } else {
                    --listing.Candidates;
                }
            }
        } catch (const ECorvane&) {
            // Dropped like any unreadable file; an engine's map that fails to load is no candidate, as above.
            if (engineMap) --listing.Candidates;
        }
    }
    return listing;
}
