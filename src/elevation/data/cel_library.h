#pragma once

#include <QObject>

#include <memory>
#include <vector>

#include "elevation/data/cel_file.h"
#include "platform/worker.h"

/// The user's CEL files with a tick each, and which kinds are used and which has priority: the first layer of
/// every height query. Lives on the interface thread; the window is a view over it.
class TCelLibrary : public QObject {
    Q_OBJECT
public:
    struct TRow {
        std::unique_ptr<TCvnElevation> File;
        bool Checked = true;
    };

    /// Reads the saved rows' paths and ticks under the program key + "\Elevation" and loads them in the background.
    explicit TCelLibrary(const QString& programKey);
    ~TCelLibrary() override;

    const std::vector<TRow>& Rows() const { return rows_; }
    /// Adds a row unless one of that file is there (file names compared case-blind). Throws ECvnElev or EFileError
    /// for a file that cannot be read, and adds nothing then.
    void AddCelFile(const QString& path, bool checked);
    /// Takes a file opened elsewhere; dropped when a row of its file is there.
    void AddLoaded(std::unique_ptr<TCvnElevation> file, bool checked);
    void RemoveCelFile(const QString& path);
    void RemoveRow(std::size_t index);
    void SetChecked(std::size_t index, bool checked);
    bool HasFile(const QString& path) const;

    bool UseElevation() const { return useElevation_; }
    bool UseBathymetric() const { return useBathymetric_; }
    bool BathymetricPriority() const { return bathymetricPriority_; }
    void SetUse(bool elevation, bool bathymetric, bool bathymetricPriority);

    /// Orders the enabled files' areas by priority, finer spacing and smaller extent.
    void RebuildAreaLists();
    double GetLibraryHeight(const TLatLong& position, bool interpolate, bool& bathymetric) const;
    double GetLibraryDepth(const TLatLong& position, bool interpolate) const;

    /// Writes the rows, their ticks and the priority. While the saved rows are still loading, those not yet arrived are
    /// written as they were saved, after the rows.
    void Save() const;
    bool Loading() const { return loading_; }
    /// The distinct warnings of the files in that language.
    QStringList Warnings(const QString& languageCode) const;

signals:
    void Changed();
    void LoadFinished();

private:
    void StartLoading();
    /// Whether the saved row of that file was still on its way; it is not any longer.
    bool TakePending(const QString& path);

    QString key_;
    std::vector<TRow> rows_;
    /// Saved rows whose file could not be opened at the start, as on a disc not mounted: written back, path and tick,
    /// so that they come back once the file is there again.
    std::vector<std::pair<QString, bool>> unopened_;
    /// Saved rows that the loader has not handed over yet, path and tick.
    std::vector<std::pair<QString, bool>> pending_;
    bool useElevation_ = true;
    bool useBathymetric_ = true;
    bool bathymetricPriority_ = true;
    bool loading_ = false;
    std::vector<TCvnElevArea*> heightAreas_;
    std::vector<TCvnElevArea*> depthAreas_;
    TCvnElevAreaGrid depthIndex_{0.5};
    /// Opens the saved files in the background; stopped and joined before the rows go.
    TWorker loader_;
};
