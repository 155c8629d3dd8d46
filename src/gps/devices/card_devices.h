#pragma once

#include <memory>
#include <vector>

#include "gps/devices/device.h"
#include "platform/volumes.h"

/// A card or drive on which a device keeps its files.
struct TDetectedCard {
    /// What the user sees, such as "eXplorist 500 (/media/user/EXPLORIST)".
    QString Label;
    /// The folder that the device's files lie below.
    QString Root;
};

/// One kind of card device, which `app/` registers for the receivers that have one.
struct TCardDeviceKind {
    /// 2 is the eXplorist.
    int Type = 0;
    QString Name;
    /// Looks through the mounted drives.
    std::function<std::vector<TDetectedCard>()> Detect;
    /// With its `FileName` set to the card's root.
    std::function<std::unique_ptr<TCvnDevice>(const TDetectedCard& card)> Create;
};

class TCardDevices {
public:
    /// Where the kinds look for their cards.
    std::function<std::vector<TVolume>()> Volumes = MountedVolumes;

    void Add(TCardDeviceKind kind) { kinds_.push_back(std::move(kind)); }
    /// Null for a type that nobody registered.
    const TCardDeviceKind* Find(int type) const;

private:
    std::vector<TCardDeviceKind> kinds_;
};
