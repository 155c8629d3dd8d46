#pragma once

#include <QFlags>

#include <functional>

#include "libraries/formats/exchange_records.h"
#include "platform/errors.h"

struct ECvn4Dev : ECorvane {
    using ECorvane::ECorvane;
};

/// What the exchange dialog may do with a device; stored as the 16-bit set that card files keep.
enum class DeviceCapability : quint16 {
    PutWaypoints = 0x2,
    PutRoutes = 0x4,
    PutTracks = 0x8,
    TakeWaypoints = 0x20,
    TakeRoutes = 0x40,
    TakeTracks = 0x80,
    DeleteWaypoints = 0x200,
    DeleteRoutes = 0x400,
    DeleteTracks = 0x800,
};
Q_DECLARE_FLAGS(DeviceCapabilities, DeviceCapability)
Q_DECLARE_OPERATORS_FOR_FLAGS(DeviceCapabilities)

/// One step of a long read or write. A number of -1 is not known.
struct TDeviceProgress {
    /// False hides the progress.
    bool Show = true;
    QString Text;
    QString SecondText;
    int Position = -1;
    int Lowest = -1;
    int Highest = -1;
};

/// The base of devices that exchange waypoints, routes and tracks as a whole, through files on a card or on disk. It
/// holds their contents as exchange records, between `ReadDevice` and `WriteDevice`; a record's `Folder` is its group.
class TCvnDevice {
public:
    TCvnDevice() = default;
    virtual ~TCvnDevice() = default;
    TCvnDevice(const TCvnDevice&) = delete;
    TCvnDevice& operator=(const TCvnDevice&) = delete;

    /// Which device it is; also what the user sees, unless `Caption` says otherwise.
    QString Name = "Device";
    int WaypointLimit = 4000;
    DeviceCapabilities Capabilities{0x3};
    /// The exchange dialog says "Save" rather than "Upload".
    bool SaysSave = true;
    /// Whatever the device is reached through: a file, or a card's folder.
    QString FileName;
    TExchangeData Data;
    std::function<void(const TDeviceProgress& progress)> OnProgress;

    /// How the dialog names the device's side: "GPX Data", "Google Earth"...
    virtual QString Caption() const { return Name; }
    /// The exchange dialog's caption, when the device has one of its own.
    virtual QString WindowTitle() const { return {}; }
    /// Whether the user opens and saves it as a file of their choice, and the filter of that file dialog.
    virtual bool IsFile() const { return false; }
    virtual QString FileFilter() const { return {}; }
    /// Whether `WriteDevice` may write over the file that was read; if not, saving asks for a name.
    virtual bool CanSaveInPlace() const { return true; }
    /// What a file dialog offers when saving.
    virtual QString SuggestedFileName() const { return FileName; }

    // Whether the device takes such an item at all.
    virtual bool CanPutWaypoint(const TCvnExchangeWaypoint&) const { return Has(DeviceCapability::PutWaypoints); }
    virtual bool CanPutRoute(const TCvnExchangeRoute&) const { return Has(DeviceCapability::PutRoutes); }
    virtual bool CanPutTrack(const TCvnExchangeTrack&) const { return Has(DeviceCapability::PutTracks); }
    /// Nothing when the device can hold that many waypoints in all; else the reason. The base takes any number; a
    /// device that has a limit gives it in `WaypointLimit` and checks it here with `WaypointLimitText`.
    virtual std::optional<QString> CheckWaypointRoom(std::size_t /*count*/) const { return std::nullopt; }
    virtual std::optional<QString> CheckRouteRoom(const TCvnExchangeRoute&) const { return std::nullopt; }
    virtual std::optional<QString> CheckTrackRoom(const TCvnExchangeTrack&) const { return std::nullopt; }

    virtual void Clear() { Data = {}; }
    /// Replaces `Data` with what the device holds. Throws ECvn4Dev, or the error of the file.
    virtual void ReadDevice() = 0;
    /// Writes `Data` to the device. Nothing is left half written: a failure leaves the device as it was.
    virtual void WriteDevice() = 0;
    /// Copies the media files that these waypoints link from the device to where the library's links point.
    virtual void ExtractMedia(const std::vector<TCvnExchangeWaypoint>& /*waypoints*/) {}

    bool Has(DeviceCapability capability) const { return Capabilities.testFlag(capability); }
    /// Says how many waypoints the device holds at most.
    QString WaypointLimitText() const;

protected:
    void NotifyProgress(const TDeviceProgress& progress) const;
    void ReportProgress(const QString& message, int position = -1, int lowest = -1, int highest = -1) const;
};
