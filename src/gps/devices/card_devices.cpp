/*
 * Finds a registered kind by its type; among duplicates the first registered wins.
 */
#include "gps/devices/card_devices.h"

#include <QStorageInfo>

#include "platform/paths.h"

// A later `Add` may move the kinds, so the pointer should not be kept.
const TCardDeviceKind* TCardDevices::Find(int type) const {
    const auto found = std::ranges::find(kinds_, type, &TCardDeviceKind::Type);
    return found == kinds_.end() ? nullptr : &*found;
}
