#pragma once

#include <QObject>

#include <functional>
#include <vector>

#include "platform/volumes.h"
#include "platform/worker.h"

/// A chart file found on a card.
struct TSv2FileInfo {
    /// The chart folder of its volume and the name as the folder lists it.
    QString FileName;
    /// Stays the same for one card and differs between cards; empty when none could be had.
    QString CardId;

    bool operator==(const TSv2FileInfo&) const = default;
};

/// Where a volume keeps its charts, relative to its root.
inline constexpr const char* ChartCardFolder = "Selvaric/Charts/";

/// The identity of the card in a volume, taken from the volume itself.
QString ChartCardIdentity(const TVolume& volume);

/// Finds the chart-card charts on the removable volumes, on a worker, and publishes them all at once when it is done.
/// Until then the results of the scan before stay as they were.
class TSv2Files : public QObject {
    Q_OBJECT
public:
    using TVolumeSource = std::function<std::vector<TVolume>()>;

    explicit TSv2Files(QObject* parent = nullptr, TVolumeSource volumes = MountedVolumes);
    ~TSv2Files() override;

    /// Where the next scan looks.
    void SetVolumeSource(TVolumeSource volumes) { volumes_ = std::move(volumes); }
    /// Does nothing while a scan runs.
    void StartScan();
    bool IsScanning() const { return scanning_; }
    /// A scan has ended since the start, so that what it found tells which cards are in.
    bool HasScanned() const { return scanned_; }
    int GetCount() const { return static_cast<int>(published_.size()); }
    /// Valid until the next scan is published.
    const std::vector<TSv2FileInfo>& Files() const { return published_; }

signals:
    /// A scan's results are published.
    void ScanFinished();

private:
    void FileFound(TSv2FileInfo file);
    void Finished();

    TVolumeSource volumes_;
    std::vector<TSv2FileInfo> published_;
    std::vector<TSv2FileInfo> collecting_;
    bool scanning_ = false;
    bool scanned_ = false;
    TWorker worker_;
};
