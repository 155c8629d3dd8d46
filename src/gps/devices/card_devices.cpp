#include "gps/devices/card_devices.h"

#include <QStorageInfo>

#include "platform/paths.h"

const TCardDeviceKind* TCardDevices::Find(int type) const {
    const auto found = std::ranges::find(kinds_, type, &TCardDeviceKind::Type);
    return found == kinds_.end() ? nullptr : &*found;
}

std::vector<TDetectedCard> FindCardsWith(const QString& marker, const QString& deviceName) {
    std::vector<TDetectedCard> cards;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady() || volume.isReadOnly()) continue;
        const QString root = volume.rootPath();
        if (!FindPath(WithTrailingSlash(root) + marker)) continue;
        const QString name = volume.displayName().isEmpty() ? root : volume.displayName();
        cards.push_back({deviceName + " (" + name + ")", root});
    }
    return cards;
}
