#include "elevation/data/cel_library.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>

#include "elevation/data/height_query.h"
#include "platform/paths.h"
#include "platform/settings.h"

namespace {

bool SameFile(const QString& first, const QString& second) {
    // Paths on this system tell case apart: "A.CEL" and "a.cel" are two files.
    return QFileInfo(first).absoluteFilePath() == QFileInfo(second).absoluteFilePath();
}

QString RowKey(std::size_t index) {
    return QString("%1").arg(index, 4, 10, QChar('0'));
}

}  // namespace

TCelLibrary::TCelLibrary(const QString& programKey) : key_(programKey + "\\Elevation") {
    const Settings settings(key_);
    bathymetricPriority_ = settings.ReadBool("Bathymetric Priority", true);
    StartLoading();
}

TCelLibrary::~TCelLibrary() {
    loader_.Stop();
    if (CelLibrary() == this) SetCelLibrary(nullptr);
}

void TCelLibrary::StartLoading() {
    const Settings settings(key_);
    const int count = settings.ReadInt("Count", 0);
    std::vector<std::pair<QString, bool>> saved;
    for (int i = 0; i < count; ++i) {
        const Settings row = settings.Sub(RowKey(i));
        const QString path = row.ReadString("Path");
        if (!path.isEmpty()) saved.emplace_back(path, row.ReadBool("Checked", true));
    }
    if (saved.empty()) return;
    loading_ = true;
    pending_ = saved;
    // Files open in the background and reach the list one by one, in the saved order, with their ticks.
    loader_.Start(
        [this, saved = std::move(saved)](std::stop_token stop) {
            for (const auto& [path, checked] : saved) {
                if (stop.stop_requested()) return;
                auto file = std::make_shared<std::unique_ptr<TCvnElevation>>();
                try {
                    *file = TCvnElevation::Load(path);
                } catch (const ECorvane&) {
                    // Not listed; kept in the saved list for the next start.
                    loader_.Post([this, path = path, checked = checked] {
                        if (TakePending(path)) unopened_.emplace_back(path, checked);
                    });
                    continue;
                }
                // A row that the user added meanwhile keeps the tick given then.
                loader_.Post([this, file, path = path, checked = checked] {
                    if (TakePending(path)) AddLoaded(std::move(*file), checked);
                });
            }
        },
        [this](const QString&) {
            // Rows not handed over, as when the loader was stopped, stay in the saved list.
            for (auto& row : std::exchange(pending_, {})) unopened_.push_back(std::move(row));
            loading_ = false;
            emit LoadFinished();
        });
}

bool TCelLibrary::TakePending(const QString& path) {
    return std::erase_if(pending_, [&](const auto& row) { return SameFile(row.first, path); }) > 0;
}

bool TCelLibrary::HasFile(const QString& path) const {
    return std::ranges::any_of(rows_, [&](const TRow& row) { return SameFile(row.File->FileName(), path); });
}

void TCelLibrary::AddCelFile(const QString& path, bool checked) {
    if (HasFile(path)) return;
    AddLoaded(TCvnElevation::Load(path), checked);
}

void TCelLibrary::AddLoaded(std::unique_ptr<TCvnElevation> file, bool checked) {
    if (!file || HasFile(file->FileName())) return;
    std::erase_if(unopened_, [&](const auto& row) { return SameFile(row.first, file->FileName()); });
    TakePending(file->FileName());
    rows_.push_back({std::move(file), checked});
    RebuildAreaLists();
    emit Changed();
}

void TCelLibrary::RemoveCelFile(const QString& path) {
    std::erase_if(rows_, [&](const TRow& row) { return SameFile(row.File->FileName(), path); });
    RebuildAreaLists();
    emit Changed();
}

void TCelLibrary::RemoveRow(std::size_t index) {
    if (index >= rows_.size()) return;
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
    RebuildAreaLists();
    emit Changed();
}

void TCelLibrary::SetChecked(std::size_t index, bool checked) {
    if (index >= rows_.size() || rows_[index].Checked == checked) return;
    rows_[index].Checked = checked;
    RebuildAreaLists();
    emit Changed();
}

void TCelLibrary::SetUse(bool elevation, bool bathymetric, bool bathymetricPriority) {
    useElevation_ = elevation;
    useBathymetric_ = bathymetric;
    bathymetricPriority_ = bathymetricPriority;
    RebuildAreaLists();
    emit Changed();
}

void TCelLibrary::RebuildAreaLists() {
    heightAreas_.clear();
    depthAreas_.clear();
    for (const TRow& row : rows_) {
        const bool bathymetric = row.File->Bathymetric();
        if (!row.Checked || !(bathymetric ? useBathymetric_ : useElevation_)) continue;
        for (const auto& area : row.File->Areas()) {
            area->Priority = bathymetric == bathymetricPriority_ ? 1 : 2;
            (row.File->DepthData() ? depthAreas_ : heightAreas_).push_back(area.get());
        }
    }
    const auto before = [](TCvnElevArea* first, TCvnElevArea* second) {
        if (first->Priority != second->Priority) return first->Priority < second->Priority;
        const double firstResolution = first->GroundResolution();
        const double secondResolution = second->GroundResolution();
        if (firstResolution != secondResolution) return firstResolution < secondResolution;
        return (first->Top - first->Bottom) * (first->Right - first->Left) <
               (second->Top - second->Bottom) * (second->Right - second->Left);
    };
    std::ranges::stable_sort(heightAreas_, before);
    std::ranges::stable_sort(depthAreas_, before);
    depthIndex_.ClearCells();
    for (TCvnElevArea* area : depthAreas_) depthIndex_.AddArea(*area);
}

double TCelLibrary::GetLibraryHeight(const TLatLong& position, bool interpolate, bool& bathymetric) const {
    double result = CelNoData;
    for (TCvnElevArea* area : heightAreas_) {
        result = area->GetElevation(position, interpolate);
        if (result > -32767) {
            bathymetric = area->Bathymetric;
            return result;
        }
    }
    return result;
}

double TCelLibrary::GetLibraryDepth(const TLatLong& position, bool interpolate) const {
    const auto* cell = depthIndex_.FindCell(position);
    double result = CelNoData;
    if (!cell) return result;
    for (TCvnElevArea* area : *cell) {
        result = area->GetElevation(position, interpolate);
        if (result > -32767) return result;
    }
    return result;
}

void TCelLibrary::Save() const {
    const Settings settings(key_);
    settings.WriteBool("Bathymetric Priority", bathymetricPriority_);
    std::vector<std::pair<QString, bool>> saved;
    for (const TRow& row : rows_) saved.emplace_back(row.File->FileName(), row.Checked);
    saved.insert(saved.end(), pending_.begin(), pending_.end());
    saved.insert(saved.end(), unopened_.begin(), unopened_.end());
    settings.WriteInt("Count", static_cast<int>(saved.size()));
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const Settings row = settings.Sub(RowKey(i));
        row.WriteString("Path", saved[i].first);
        row.WriteBool("Checked", saved[i].second);
    }
    Settings::Flush();
}

QStringList TCelLibrary::Warnings(const QString& languageCode) const {
    QStringList warnings;
    for (const TRow& row : rows_) {
        const QString warning = row.File->GetWarning(languageCode).trimmed();
        if (!warning.isEmpty() && !warnings.contains(warning, Qt::CaseInsensitive)) warnings.append(warning);
    }
    return warnings;
}
