/*
 * Drives the outside upload component: its functions are bound on the first connect, and its
 * result codes become true, false or an exception. A caller connects first, then adds files and
 * uploads them; the receiver queries and the erase need the connection too. While `connected_` is
 * set, `entries_` is set as well, and the calls rely on that. The progress callback is reached
 * through a global pointer, so only one upload can run at a time.
 */
#include "vector/img/img_upload.h"

#include "core/translate.h"
#include "platform/component_library.h"
#include "platform/format.h"
#include "vector/img/img_upload_api.h"

namespace {

const char* const ComponentName = "sendg";

/// The progress callback of the running upload; the component takes a plain function.
std::function<bool(std::int64_t)>* RunningProgress = nullptr;

// Gives 1 to go on and 0 to cancel; with no callback set it cancels.
int32_t ReportProgress(int32_t sent, int32_t) {
    return RunningProgress && (*RunningProgress)(sent) ? 1 : 0;
}

QString MessageOf(int code) {
    switch (code) {
        case -1: return Translate("Img.Upload.NotInitialised", "The library not initialized.");
        case -2: return Translate("Img.Upload.NoConnection", "Could not connect to GPS device.");
        case -3: return Translate("Img.Upload.NotConnected", "GPS Device not connected.");
        case -4: return Translate("Img.Upload.Cancelled", "The upload canceled.");
        case -5: return Translate("Img.Upload.NoFile", "No IMG file specified.");
        case -10: return Translate("Img.Upload.Unknown", "Unknown Error.");
        // Not a code of the component: `ConnectReceiver` passes it when the component cannot be
        // loaded.
        case -100:
            return Translate("Img.Upload.Missing", "The map upload component (%s) is not installed.")
                .replace("%s", ComponentName);
        default: return {};
    }
}

}  // namespace

// `Library` stands first so that it exists before the functions are bound. `decltype` ties each
// pointer's type to the declaration in the API header.
struct TGarminUploadLink::TEntryPoints {
    TComponentLibrary Library{ComponentName};
    decltype(&se_connect) Connect = nullptr;
    decltype(&se_disconnect) Disconnect = nullptr;
    decltype(&se_get_id) GetId = nullptr;
    decltype(&se_get_memory) GetMemory = nullptr;
    decltype(&se_get_version) GetVersion = nullptr;
    decltype(&se_erase_memory) EraseMemory = nullptr;
    decltype(&se_add_file) AddFile = nullptr;
    decltype(&se_upload) Upload = nullptr;
    decltype(&se_upload_no_callback) UploadNoCallback = nullptr;

    TEntryPoints() {
        Library.Bind(Connect, "se_connect");
        Library.Bind(Disconnect, "se_disconnect");
        Library.Bind(GetId, "se_get_id");
        Library.Bind(GetMemory, "se_get_memory");
        Library.Bind(GetVersion, "se_get_version");
        Library.Bind(EraseMemory, "se_erase_memory");
        Library.Bind(AddFile, "se_add_file");
        Library.Bind(Upload, "se_upload");
        Library.Bind(UploadNoCallback, "se_upload_no_callback");
    }
};

TGarminUploadLink::TGarminUploadLink() = default;

TGarminUploadLink::~TGarminUploadLink() {
    // The result does not go through `Check`, since an exception leaving a destructor would end
    // the program.
    if (connected_ && entries_) entries_->Disconnect();
}

bool TGarminUploadLink::IsAvailable() {
    return TComponentLibrary::IsAvailable(ComponentName);
}

// A code that `MessageOf` knows, such as -3, throws; another one, such as 0 or -7, gives false.
bool TGarminUploadLink::Check(int result) {
    if (result == 1) return true;
    if (const QString message = MessageOf(result); !message.isEmpty()) throw EGarminUpload(message);
    return false;
}

bool TGarminUploadLink::ConnectReceiver(bool usb, const QString& port) {
    if (connected_) return true;
    if (!entries_) {
        try {
            // If this throws, `entries_` stays null and the next call tries again. Once loaded,
            // the component is kept even when connecting fails.
            entries_ = std::make_unique<TEntryPoints>();
        } catch (const EMissingComponent&) {
            return Check(-100);
        }
    }
    if (!Check(entries_->Connect(usb ? 1 : 0, port.toUtf8().constData(), SE_CONNECT_KEY))) return false;
    connected_ = true;
    return true;
}

bool TGarminUploadLink::DisconnectReceiver() {
    if (!entries_ || !connected_) return true;
    // On failure `connected_` stays set, so the destructor tries once more.
    if (!Check(entries_->Disconnect())) return false;
    connected_ = false;
    return true;
}

int TGarminUploadLink::ReceiverId() {
    // -3 has a message, so `Check` throws and `entries_` is not used without a connection.
    if (!connected_) Check(-3);
    return entries_->GetId();
}

std::int64_t TGarminUploadLink::ReceiverMemory() {
    if (!connected_) Check(-3);
    // A negative result code is given as 0 bytes.
    return std::max(entries_->GetMemory(), 0);
}

QString TGarminUploadLink::ReceiverVersion() {
    if (!connected_) Check(-3);
    const char* text = entries_->GetVersion();
    return text ? QString::fromUtf8(text).left(200) : QString();
}

bool TGarminUploadLink::EraseReceiverMaps() {
    if (!connected_) return Check(-3);
    return Check(entries_->EraseMemory());
}

bool TGarminUploadLink::AddUploadFile(const QString& path, const QString& mapSet) {
    if (!connected_) return Check(-3);
    return Check(entries_->AddFile(path.toUtf8().constData(), mapSet.toUtf8().constData()));
}

bool TGarminUploadLink::UploadFiles(const std::function<bool(std::int64_t sent)>& progress) {
    if (!connected_) return Check(-3);
    if (!progress) return Check(entries_->UploadNoCallback(LineSpeed));
    std::function<bool(std::int64_t)> running = progress;
    RunningProgress = &running;
    const int result = entries_->Upload(ReportProgress, LineSpeed);
    // Cleared before `Check`, which may throw and would leave a pointer to the destroyed local
    // `running`.
    RunningProgress = nullptr;
    return Check(result);
}

QString UploadSizeText(std::int64_t bytes) {
    // 1048576 bytes give 1.0 MB, while 1048575 still give 1024.0 KB.
    if (bytes > 1048575) return Format("%8.1f MB", bytes / 1048576.0);
    return Format("%8.1f KB", bytes / 1024.0);
}
