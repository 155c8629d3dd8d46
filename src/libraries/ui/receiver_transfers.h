#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

/// The information that the receiver in use cannot do what was asked.
void SayNotSupportedByReceiver();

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

    /// What the upload button does first: opens the exchange of files, or says that the receiver cannot take
    /// uploads. True when it did neither, and the items are to go up.
    bool BeginUpload() const {
        if (ExchangesFiles()) {
            ExchangeFiles();
            return false;
        }
        if (!OffersUpload()) {
            SayNotSupportedByReceiver();
            return false;
        }
        return true;
    }
    /// Each item goes up under its name, in order; one that was not completed ends it. Each transfer runs the event
    /// loop, in which others (the organiser's synchronisation) may delete items that are still to go: those are passed
    /// over, so every item is watched before the first goes up.
    template <class TItem>
    void UploadEach(const std::vector<TItem*>& items) const {
        const std::vector<QPointer<TItem>> kept(items.begin(), items.end());
        if (!BeginUpload()) return;
        for (const QPointer<TItem>& item : kept) {
            if (!item) continue;
            // The name is the item's, which the transfer may outlive.
            const QString name = item->Name;
            if (!Upload(name, *item)) return;
        }
    }
    /// What the download button does: the exchange of files, the download, or the message that the receiver cannot.
    void BeginDownload() const {
        if (ExchangesFiles()) return ExchangeFiles();
        if (!OffersDownload()) return SayNotSupportedByReceiver();
        Download();
    }
};
