#pragma once

#include <QString>

#include <functional>

/// "Upload to GPS" and "Download from GPS" of a library window. `app/` fills these in for the receiver in use; while
/// they are empty, or the receiver can do neither, the buttons are disabled.
template <class... TItems>
struct TReceiverTransfers {
    std::function<bool()> CanUpload;
    std::function<bool()> CanDownload;
    /// The receiver exchanges files on a card; both buttons open that exchange instead.
    std::function<bool()> UsesDeviceFiles;
    std::function<void()> ExchangeFiles;
    /// Gives whether it was completed; the items after one that was not stay behind.
    std::function<bool(TItems...)> Upload;
    std::function<void()> Download;

    bool ExchangesFiles() const { return UsesDeviceFiles && ExchangeFiles && UsesDeviceFiles(); }
    bool OffersUpload() const { return ExchangesFiles() || (Upload && CanUpload && CanUpload()); }
    bool OffersDownload() const { return ExchangesFiles() || (Download && CanDownload && CanDownload()); }
};

/// The information that the receiver in use cannot do what was asked.
void SayNotSupportedByReceiver();
