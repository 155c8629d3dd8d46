#include "charts/cards/chart_card_scan.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include "platform/paths.h"

namespace {

/// The chart files of a folder: those of the first mask, then those of the second; hidden ones are left out.
QStringList ChartFilesIn(const QString& folder) {
    QStringList files;
    for (const char* mask : {"*.SV2", "*.SV3"}) {
        for (const QString& path : FindFiles(folder, mask)) {
            if (!FileNameOf(path).startsWith('.')) files << path;
        }
    }
    return files;
}

void Scan(const std::vector<TVolume>& volumes, std::stop_token stop, TWorker& worker,
          const std::function<void(TSv2FileInfo)>& found) {
    for (const TVolume& volume : volumes) {
        if (stop.stop_requested()) return;
        // A volume that cannot be read counts as one without a chart folder.
        const auto folder = FindPath(WithTrailingSlash(volume.Root) + ChartCardFolder);
        // Discs, shares and fixed disks are never searched, wherever they are mounted.
        if (!IsCardVolume(volume) || !folder || !QFileInfo(*folder).isDir()) continue;
        const QString cardId = ChartCardIdentity(volume);
        for (const QString& path : ChartFilesIn(WithTrailingSlash(*folder))) {
            if (stop.stop_requested()) return;
            // Skips a file that went between the listing and now.
            if (QFileInfo(path).isFile()) worker.Post([found, file = TSv2FileInfo{path, cardId}] { found(file); });
        }
    }
}

}  // namespace

QString ChartCardIdentity(const TVolume& volume) {
    const QStorageInfo storage(volume.Root);
    const QString device = QString::fromLocal8Bit(storage.device());
    QString identity = device;
    const QDir ids("/dev/disk/by-uuid");
    for (const QFileInfo& link : ids.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (!device.isEmpty() && link.canonicalFilePath() == QFileInfo(device).canonicalFilePath()) {
            identity = link.fileName();
            break;
        }
    }
    return identity + '|' + volume.Label;
}

TSv2Files::TSv2Files(QObject* parent, TVolumeSource volumes) : QObject(parent), volumes_(std::move(volumes)) {}

TSv2Files::~TSv2Files() {
    // What the scan posted is dropped with it: nothing is published.
    worker_.Stop();
}

void TSv2Files::StartScan() {
    if (scanning_) return;
    collecting_.clear();
    scanning_ = true;
    std::vector<TVolume> volumes;
    try {
        volumes = volumes_ ? volumes_() : std::vector<TVolume>();
    } catch (const std::exception&) {
        volumes.clear();
    }
    std::ranges::sort(volumes, {}, &TVolume::Root);
    worker_.Start(
        [this, volumes](std::stop_token stop) {
            Scan(volumes, stop, worker_, [this](TSv2FileInfo file) { FileFound(std::move(file)); });
            if (!stop.stop_requested()) worker_.Post([this] { Finished(); });
        },
        [this](const QString& error) {
            // A scan that failed publishes nothing, and a later one may try again.
            if (!error.isEmpty()) scanning_ = false;
        });
}

void TSv2Files::FileFound(TSv2FileInfo file) {
    collecting_.push_back(std::move(file));
}

void TSv2Files::Finished() {
    published_ = std::move(collecting_);
    collecting_.clear();
    scanning_ = false;
    scanned_ = true;
    emit ScanFinished();
}
