#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "platform/errors.h"

/// A failure of the upload component, with its message.
struct EGarminUpload : ECorvane {
    using ECorvane::ECorvane;
};

/// One map to upload: its name and the full path of its file.
struct TGUploadItem {
    QString Name;
    QString FileName;
};
using TGUploadList = std::vector<TGUploadItem>;

/// The binding of the outside upload component, loaded when an upload starts and freed when it ends. Each call
/// throws EGarminUpload for a result code that has a message, and gives false for one that has none.
class TGarminUploadLink {
public:
    static constexpr int LineSpeed = 9600;

    TGarminUploadLink();
    ~TGarminUploadLink();

    /// Whether the component is installed.
    static bool IsAvailable();
    bool ConnectReceiver(bool usb, const QString& port);
    bool DisconnectReceiver();
    bool IsConnected() const { return connected_; }
    int ReceiverId();
    /// Bytes.
    std::int64_t ReceiverMemory();
    QString ReceiverVersion();
    bool EraseReceiverMaps();
    bool AddUploadFile(const QString& path, const QString& mapSet);
    /// `progress` gets the bytes sent so far and gives false to cancel.
    bool UploadFiles(const std::function<bool(std::int64_t sent)>& progress);

private:
    struct TEntryPoints;
    bool Check(int result);

    std::unique_ptr<TEntryPoints> entries_;
    bool connected_ = false;
};

/// "%8.1f MB" from 2^20 bytes up, else "%8.1f KB".
QString UploadSizeText(std::int64_t bytes);
