/*
 * Reaches a handheld through functions that are looked up at run time in the "rapi" library. One
 * process-wide state holds the library, its entry points and the progress window. Most operations
 * call RapiConnect first, which loads and starts the library once and returns at once afterwards;
 * a few act only on a link that is already up. An entry point may be null, so it is tested before
 * its use. Files are sent under a temporary name and then moved into place, while files fetched
 * are gathered in memory and saved when complete.
 */
#include "handheld/link/desktop_link.h"

#include <poll.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>
#include <memory>

#include "core/ui/message_box.h"
#include "handheld/link/handheld_text.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

// Takes each pointer's type from the declared function, so the two cannot drift apart. The
// pointers are null before Bind and again after RapiDisconnect, when the code they pointed to is
// unloaded.
struct TEntryPoints {
    decltype(&CeRapiInitEx) InitEx = nullptr;
    decltype(&CeRapiUninit) Uninit = nullptr;
    decltype(&CeRegCreateKeyEx) RegCreateKeyEx = nullptr;
    decltype(&CeRegOpenKeyEx) RegOpenKeyEx = nullptr;
    decltype(&CeRegCloseKey) RegCloseKey = nullptr;
    decltype(&CeRegQueryValueEx) RegQueryValueEx = nullptr;
    decltype(&CeRegSetValueEx) RegSetValueEx = nullptr;
    decltype(&CeGetSpecialFolderPath) GetSpecialFolderPath = nullptr;
    decltype(&CeFindFirstFile) FindFirstFile = nullptr;
    decltype(&CeFindNextFile) FindNextFile = nullptr;
    decltype(&CeFindClose) FindClose = nullptr;
    decltype(&CeFindAllFiles) FindAllFiles = nullptr;
    decltype(&CeRapiFreeBuffer) FreeBuffer = nullptr;
    decltype(&CeCreateFile) CreateFile = nullptr;
    decltype(&CeWriteFile) WriteFile = nullptr;
    decltype(&CeReadFile) ReadFile = nullptr;
    decltype(&CeCloseHandle) CloseHandle = nullptr;
    decltype(&CeGetFileSize) GetFileSize = nullptr;
    decltype(&CeDeleteFile) DeleteFile = nullptr;
    decltype(&CeMoveFile) MoveFile = nullptr;
    decltype(&CeCreateDirectory) CreateDirectory = nullptr;
    decltype(&CeSHCreateShortcut) CreateShortcut = nullptr;
    decltype(&CeGetStoreInformation) GetStoreInformation = nullptr;
    decltype(&CeGetSystemInfo) GetSystemInfo = nullptr;
    decltype(&CeGetVersionEx) GetVersionEx = nullptr;
    decltype(&CeOidGetInfoEx) OidGetInfoEx = nullptr;
    decltype(&CeRapiInvoke) Invoke = nullptr;
};

/// Milliseconds that a start waits for the handheld to answer.
constexpr int AnswerTimeout = 5000;

// A set Library stands for a started link. Progress is borrowed and independent of the link:
// RapiDisconnect leaves it alone.
struct TLinkState {
    std::unique_ptr<TComponentLibrary> Library;
    TEntryPoints Entry;
    TLinkProgress* Progress = nullptr;
};

TLinkState& Link() {
    // Built on first use, so it does not depend on the order in which other static objects are
    // built.
    static TLinkState state;
    return state;
}

const TEntryPoints& Entry() {
    return Link().Entry;
}

// Optional binding lets a library without some function still serve the rest. RapiConnect itself
// gives up for want of InitEx alone; the other pointers are tested where they are used.
void Bind(TComponentLibrary& library, TEntryPoints& entry) {
    library.BindOptional(entry.InitEx, "CeRapiInitEx");
    library.BindOptional(entry.Uninit, "CeRapiUninit");
    library.BindOptional(entry.RegCreateKeyEx, "CeRegCreateKeyEx");
    library.BindOptional(entry.RegOpenKeyEx, "CeRegOpenKeyEx");
    library.BindOptional(entry.RegCloseKey, "CeRegCloseKey");
    library.BindOptional(entry.RegQueryValueEx, "CeRegQueryValueEx");
    library.BindOptional(entry.RegSetValueEx, "CeRegSetValueEx");
    library.BindOptional(entry.GetSpecialFolderPath, "CeGetSpecialFolderPath");
    library.BindOptional(entry.FindFirstFile, "CeFindFirstFile");
    library.BindOptional(entry.FindNextFile, "CeFindNextFile");
    library.BindOptional(entry.FindClose, "CeFindClose");
    library.BindOptional(entry.FindAllFiles, "CeFindAllFiles");
    library.BindOptional(entry.FreeBuffer, "CeRapiFreeBuffer");
    library.BindOptional(entry.CreateFile, "CeCreateFile");
    library.BindOptional(entry.WriteFile, "CeWriteFile");
    library.BindOptional(entry.ReadFile, "CeReadFile");
    library.BindOptional(entry.CloseHandle, "CeCloseHandle");
    library.BindOptional(entry.GetFileSize, "CeGetFileSize");
    library.BindOptional(entry.DeleteFile, "CeDeleteFile");
    library.BindOptional(entry.MoveFile, "CeMoveFile");
    library.BindOptional(entry.CreateDirectory, "CeCreateDirectory");
    library.BindOptional(entry.CreateShortcut, "CeSHCreateShortcut");
    library.BindOptional(entry.GetStoreInformation, "CeGetStoreInformation");
    library.BindOptional(entry.GetSystemInfo, "CeGetSystemInfo");
    library.BindOptional(entry.GetVersionEx, "CeGetVersionEx");
    library.BindOptional(entry.OidGetInfoEx, "CeOidGetInfoEx");
    library.BindOptional(entry.Invoke, "CeRapiInvoke");
}

/// Waits for the start record's event; false when it does not come in time.
bool AwaitAnswer(const CeRapiStart& start, int milliseconds) {
    // poll ignores a negative descriptor and would merely sleep through the whole timeout.
    if (start.Event < 0) return false;
    pollfd watched{.fd = start.Event, .events = POLLIN, .revents = 0};
    int ready = 0;
    // A signal can interrupt the wait. It then starts again with the full timeout, so the total
    // may exceed `milliseconds`.
    do {
        ready = ::poll(&watched, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    // poll also returns 1 for a hang-up or an error alone, which is no answer.
    return ready == 1 && (watched.revents & POLLIN);
}

/// The handheld's form of a path, or nothing for one that is too long.
std::optional<QByteArray> DevicePath(const QString& path) {
    if (path.size() > MaxDevicePath) return std::nullopt;
    return WidenText(path);
}

// Lends a pointer into `bytes`, which must outlive its use. In Wide(WidenText(x)) the temporary
// lives until the end of the full expression, which covers the call it is passed to.
const CeChar* Wide(const QByteArray& bytes) {
    return reinterpret_cast<const CeChar*>(bytes.constData());
}

QString NameOf(const CeFindData& data) {
    return NarrowText(QByteArrayView(reinterpret_cast<const char*>(data.Name), sizeof data.Name));
}

/// The steps of a copy: one a block.
int BlocksOf(qint64 size) {
    // The division drops a partial block, so a file smaller than one block gives 0, which Next
    // raises to 1. The limit is applied before the cast to int, where a larger count would not
    // fit.
    return static_cast<int>(std::min<qint64>(size / LinkBlockSize, std::numeric_limits<int>::max()));
}

/// Closes a handheld handle when it goes.
class TDeviceHandle {
public:
    // Takes over the handle, even an invalid one; callers test IsValid before using it.
    explicit TDeviceHandle(CeHandle handle) : handle_(handle) {}
    ~TDeviceHandle() { Close(); }
    TDeviceHandle(const TDeviceHandle&) = delete;
    TDeviceHandle& operator=(const TDeviceHandle&) = delete;

    bool IsValid() const { return handle_ != CE_INVALID_HANDLE; }
    CeHandle Get() const { return handle_; }
    void Close() {
        if (IsValid() && Entry().CloseHandle) Entry().CloseHandle(handle_);
        // Marks the handle as gone, so that the destructor does not close it again after an
        // explicit Close.
        handle_ = CE_INVALID_HANDLE;
    }

private:
    CeHandle handle_;
};

/// Writes the PC file block by block to `devicePath`; `edit` may change a block before it goes. False when the
/// handheld took less, and then what was written is deleted.
bool WriteDeviceFile(QFile& source, const QByteArray& devicePath, const QString& progressTitle,
                     const std::function<QByteArray(QByteArray)>& edit) {
    const TEntryPoints& entry = Entry();
    TDeviceHandle target(entry.CreateFile(Wide(devicePath), CE_WRITE, 0, CE_CREATE_ALWAYS));
    if (!target.IsValid()) return false;
    TShownLinkProgress progress(progressTitle, source.fileName(), BlocksOf(source.size()));
    bool whole = true;
    for (;;) {
        QByteArray block = source.read(LinkBlockSize);
        // An empty read means either the end of the file or a read error; atEnd tells them apart,
        // and an error makes the copy incomplete.
        if (block.isEmpty()) {
            whole = source.atEnd();
            break;
        }
        if (edit) block = edit(std::move(block));
        quint32 written = 0;
        // Compares with the block's size after `edit`, which may have made it longer or shorter. A
        // short write counts as a failure.
        if (!entry.WriteFile(target.Get(), block.constData(), block.size(), &written) ||
            written != quint32(block.size())) {
            whole = false;
            break;
        }
        progress.Step();
    }
    // Closes now rather than in the destructor, so that neither the delete below nor the later
    // move in PutInPlace meets a file still open here.
    target.Close();
    if (!whole && entry.DeleteFile) entry.DeleteFile(Wide(devicePath));
    return whole;
}

// The search can be closed whatever the outcome, since RapiFindFirst sets an invalid handle on
// failure and RapiFindClose ignores one. False also covers a path that is too long and a link that
// cannot be made.
bool DeviceFileExists(const QString& path) {
    CeFindData data{};
    CeHandle search = CE_INVALID_HANDLE;
    const bool found = RapiFindFirst(path, data, search);
    RapiFindClose(search);
    return found;
}

/// "~cvn.tmp", or "~cvn1.tmp" and on when the folder holds a file of that name.
QString FreeDeviceName(const QString& folder, const QString& extension) {
    for (int n = 0;; ++n) {
        const QString name = folder + "~cvn" + (n ? QString::number(n) : QString()) + "." + extension;
        // Bounds the search: number 99 is returned whether or not its name is taken.
        if (!DeviceFileExists(name) || n >= 99) return name;
    }
}

/// Puts the whole copy at `temporary` in the place of `target`. The old file is moved aside first and comes back
/// when the copy cannot take its place, so that the handheld holds the old file or the new one.
bool PutInPlace(const QByteArray& temporary, const QByteArray& target, const QByteArray& aside) {
    const TEntryPoints& entry = Entry();
    if (!entry.MoveFile || !entry.DeleteFile) return false;
    // Succeeds straight away when there is no old file, as a move does not overwrite an existing
    // target.
    if (entry.MoveFile(Wide(temporary), Wide(target))) return true;
    // A leftover under this name would block the move that follows.
    entry.DeleteFile(Wide(aside));
    if (!entry.MoveFile(Wide(target), Wide(aside))) return false;
    if (!entry.MoveFile(Wide(temporary), Wide(target))) {
        // The new copy was refused, so the old file gets its name back.
        entry.MoveFile(Wide(aside), Wide(target));
        return false;
    }
    // The old file is dropped last, once the new one has its name.
    entry.DeleteFile(Wide(aside));
    return true;
}

/// Sends the PC file; `edit` may change a block before it goes. The copy goes to a name of its own beside the device
/// file and replaces it only when whole: false when the handheld took less or the copy could not take its place, and
/// then the device file is as it was.
bool SendFile(const QString& pcPath, const QString& devicePath, const QString& title, bool skipSpaceCheck,
              const std::function<QByteArray(QByteArray)>& edit) {
    if (!RapiConnect()) return false;
    const TEntryPoints& entry = Entry();
    // Tested before anything is created: without CloseHandle the target could not be released for
    // the move.
    if (!entry.CreateFile || !entry.WriteFile || !entry.CloseHandle) return false;
    QFile source(pcPath);
    // A missing PC file throws, whereas one that exists but cannot be opened gives false.
    if (!QFileInfo(pcPath).isFile()) throw ECEException(pcPath + ": file does not exist");
    if (!source.open(QIODevice::ReadOnly)) return false;
    const qint64 size = source.size();
    // Requires room for the full size even when an old copy exists, since that copy stays until
    // the new one is whole. When the free storage cannot be read, the check is passed over and the
    // copy is tried.
    if (quint32 freeBytes = 0; !skipSpaceCheck && RapiGetFreeStorage(freeBytes) && freeBytes < size) {
        throw ECEException("Not enough memory on PocketPc to copy " + pcPath);
    }
    // Short names in the file's own folder, so that any path the handheld takes has room for them; names that a
    // file of the folder has are passed over.
    const QString folder = devicePath.left(devicePath.lastIndexOf('\\') + 1);
    const auto wide = DevicePath(devicePath);
    const auto temporary = DevicePath(FreeDeviceName(folder, "tmp"));
    const auto aside = DevicePath(FreeDeviceName(folder, "old"));
    // All three names are checked before the first write, so a path that is too long leaves the
    // handheld untouched.
    if (!wide || !temporary || !aside) return false;
    if (!WriteDeviceFile(source, *temporary, title, edit)) return false;
    if (PutInPlace(*temporary, *wide, *aside)) return true;
    // WriteDeviceFile cleans up after its own failures; a whole copy that could not take its place
    // is deleted here.
    if (entry.DeleteFile) entry.DeleteFile(Wide(*temporary));
    return false;
}

/// A local-machine key of the handheld, closed when it goes.
class TDeviceKey {
public:
    ~TDeviceKey() {
        if (open_ && Entry().RegCloseKey) Entry().RegCloseKey(key_);
    }
    bool Open(const QString& path) {
        // The registry calls return 0 for success, unlike the file calls, where 0 means failure.
        open_ = Entry().RegOpenKeyEx && Entry().RegOpenKeyEx(CE_ROOT_LOCAL_MACHINE, Wide(WidenText(path)), &key_) == 0;
        return open_;
    }
    /// Gives whether the key was new.
    std::optional<bool> Create(const QString& path) {
        // The result has three cases: nothing when the key could not be opened or made, true for a
        // new key and false for one that was there. RapiStoreHomeDir treats each differently.
        quint32 disposition = 0;
        open_ = Entry().RegCreateKeyEx &&
                Entry().RegCreateKeyEx(CE_ROOT_LOCAL_MACHINE, Wide(WidenText(path)), &key_, &disposition) == 0;
        if (!open_) return std::nullopt;
        return disposition == CE_KEY_CREATED;
    }
    quint32 Key() const { return key_; }

private:
    // Meaningful while `open_` is true; the destructor closes it on that condition.
    quint32 key_ = 0;
    bool open_ = false;
};

}  // namespace

// The window stays the caller's. It must live until it is replaced here, and as long as any
// TShownLinkProgress that took it.
void SetLinkProgress(TLinkProgress* progress) {
    Link().Progress = progress;
}

TLinkProgress* LinkProgress() {
    return Link().Progress;
}

// Takes the window once, so a later SetLinkProgress does not affect this object. Without a window
// its methods do nothing, and callers need no test of their own.
TShownLinkProgress::TShownLinkProgress(const QString& title, const QString& text, int maximum)
    : window_(Link().Progress) {
    if (!window_) return;
    // Remembered for the destructor: when one progress runs inside another, the end of the inner
    // one leaves the window shown.
    wasShown_ = window_->IsShown();
    window_->SetTitle(title);
    window_->SetShown(true);
    Next(text, maximum);
}

TShownLinkProgress::~TShownLinkProgress() {
    if (window_) window_->SetShown(wasShown_);
}

void TShownLinkProgress::Next(const QString& text, int maximum) {
    if (!window_) return;
    window_->SetFileName(text);
    // A maximum of at least 1 gives the bar a range even for an empty file.
    window_->SetMaximum(std::max(1, maximum));
    window_->SetPosition(0);
}

void TShownLinkProgress::Step() {
    if (window_) window_->SetPosition(window_->GetPosition() + 1);
}

// Asks without connecting, for functions that should not start a link just to clean up or to read
// a setting.
bool RapiIsBound() {
    return Link().Library != nullptr;
}

bool RapiConnect() {
    TLinkState& link = Link();
    // The failure paths below end in RapiDisconnect, which resets Library, so a set one means that
    // an earlier start succeeded. The handheld is not asked again here.
    if (link.Library) return true;
    try {
        link.Library = std::make_unique<TComponentLibrary>("rapi");
    } catch (const EMissingComponent&) {
        // A library that cannot be loaded throws, while a handheld that does not answer gives
        // false. Functions that connect on demand pass this exception on to their callers.
        throw ERapiLibraryNotFound("rapi.dll Not Loaded");
    }
    Bind(*link.Library, link.Entry);
    if (!link.Entry.InitEx) {
        RapiDisconnect();
        return false;
    }
    // The -1 values stand for no event and no success until InitEx and the handheld fill them in.
    CeRapiStart start{.Size = sizeof(CeRapiStart), .Event = -1, .Result = -1};
    const bool begun = link.Entry.InitEx(&start) == 0;
    const bool answered = begun && AwaitAnswer(start, AnswerTimeout);
    // The event has served its purpose whether or not the answer came, and is closed here on both
    // paths.
    if (start.Event >= 0) ::close(start.Event);
    if (!answered || start.Result != 0) {
        // The message is for silence or a start that failed; an answer with a nonzero result ends
        // in false without one.
        if (!answered) ShowMessageBox("No connection with CE device", MessageKind::Plain);
        RapiDisconnect();
        return false;
    }
    return true;
}

// Undoes RapiConnect in reverse: the library's own shutdown first, then the pointers into its
// code, then the library. A second call does nothing, and the next RapiConnect starts afresh.
void RapiDisconnect() {
    TLinkState& link = Link();
    if (!link.Library) return;
    if (link.Entry.Uninit) link.Entry.Uninit();
    link.Entry = {};
    link.Library->Unload();
    link.Library.reset();
}

bool RapiGetSpecialFolder(quint32 folder, QString& path) {
    if (!RapiConnect() || !Entry().GetSpecialFolderPath) return false;
    CeChar buffer[256] = {};
    const int length = Entry().GetSpecialFolderPath(folder, 256, buffer);
    if (length <= 0) return false;
    // The length counts characters of two bytes, so 10 characters give 20 bytes. The cap of 255
    // keeps the view inside the 256-character buffer.
    path = NarrowText(QByteArrayView(reinterpret_cast<const char*>(buffer), std::min(length, 255) * 2));
    return true;
}

bool RapiFindFirst(const QString& pattern, CeFindData& data, CeHandle& search) {
    // Set before any early return, so callers may pass `search` to RapiFindClose after a failure
    // too.
    search = CE_INVALID_HANDLE;
    if (!RapiConnect() || !Entry().FindFirstFile) return false;
    const auto wide = DevicePath(pattern);
    if (!wide) return false;
    search = Entry().FindFirstFile(Wide(*wide), &data);
    return search != CE_INVALID_HANDLE;
}

bool RapiFindNext(CeHandle search, CeFindData& data) {
    if (!RapiConnect() || !Entry().FindNextFile || search == CE_INVALID_HANDLE) return false;
    return Entry().FindNextFile(search, &data) != 0;
}

void RapiFindClose(CeHandle search) {
    // Does not connect: a search handle belongs to the link that opened it and means nothing to a
    // new one.
    if (search != CE_INVALID_HANDLE && RapiIsBound() && Entry().FindClose) Entry().FindClose(search);
}

std::vector<QString> RapiFindNames(const QString& pattern) {
    std::vector<QString> names;
    CeFindData data{};
    CeHandle search = CE_INVALID_HANDLE;
    // RapiFindFirst fills `data` with the first match and each RapiFindNext overwrites it, so the
    // name is copied out in between. A failed link gives an empty list, just like no match.
    for (bool found = RapiFindFirst(pattern, data, search); found; found = RapiFindNext(search, data)) {
        names.push_back(NameOf(data));
    }
    RapiFindClose(search);
    return names;
}

bool RapiDirectoryExists(const QString& path) {
    CeFindData data{};
    CeHandle search = CE_INVALID_HANDLE;
    // A path without wildcards finds the entry itself; the attribute then tells a folder from a
    // file of that name.
    const bool found = RapiFindFirst(path, data, search) && (data.Attributes & CE_ATTRIBUTE_FOLDER);
    RapiFindClose(search);
    return found;
}

bool RapiListFiles(const QString& pattern, std::vector<CEFileInfo>& files) {
    files.clear();
    // FreeBuffer is required up front, because the list comes in a buffer that the library
    // allocates and that has to be handed back to it.
    if (!RapiConnect() || !Entry().FindAllFiles || !Entry().FreeBuffer) return false;
    const auto wide = DevicePath(pattern);
    if (!wide) return false;
    quint32 count = 0;
    CeFindData* entries = nullptr;
    if (!Entry().FindAllFiles(Wide(*wide), CE_FIND_ATTRIBUTES | CE_FIND_SIZE_LOW | CE_FIND_NAME, &count, &entries)) {
        return false;
    }
    // Takes at most 255 entries: of 300 found, the last 45 are left out. A successful call may
    // also bring no buffer at all.
    for (quint32 index = 0; entries && index < std::min<quint32>(count, 255); ++index) {
        files.push_back({NameOf(entries[index]), entries[index].SizeLow});
    }
    if (entries) Entry().FreeBuffer(entries);
    return true;
}

// `freeBytes` is written on success alone; on false the caller's value stands.
bool RapiGetFreeStorage(quint32& freeBytes) {
    if (!RapiConnect() || !Entry().GetStoreInformation) return false;
    CeStoreInformation store{};
    if (!Entry().GetStoreInformation(&store)) return false;
    freeBytes = store.FreeSize;
    return true;
}

bool RapiCopyToDevice(const QString& pcPath, const QString& devicePath, bool skipSpaceCheck) {
    return SendFile(pcPath, devicePath, "Working With PDA", skipSpaceCheck, {});
}

// Sends a shortcut with the default program folder in it replaced by `homeFolder`. The replacement
// works on raw bytes, hence the folder's conversion to Latin-1, and may change the block's length.
// The space check is skipped.
bool RapiCopyShortcutToDevice(const QString& pcPath, const QString& devicePath, const QString& homeFolder) {
    static const QByteArray Marker = "\\Program Files\\Corvane";
    const QByteArray home = homeFolder.toLatin1();
    return SendFile(pcPath, devicePath, "Copy from PC device to CE", true, [&](QByteArray block) {
        if (const qsizetype at = block.indexOf(Marker); at >= 0) block.replace(at, Marker.size(), home);
        return block;
    });
}

bool RapiGetFileSize(const QString& devicePath, quint32& size) {
    size = 0;
    // Connecting comes before Entry is read, since the pointers are filled in by RapiConnect.
    if (!RapiConnect() || !Entry().CreateFile || !Entry().GetFileSize) return false;
    const auto wide = DevicePath(devicePath);
    if (!wide) return false;
    const TDeviceHandle file(Entry().CreateFile(Wide(*wide), CE_READ, 0, CE_OPEN_EXISTING));
    if (!file.IsValid()) return false;
    size = Entry().GetFileSize(file.Get(), nullptr);
    return true;
}

bool RapiDeleteFile(const QString& devicePath) {
    // The path is checked first, so one that is too long fails without starting a link.
    const auto wide = DevicePath(devicePath);
    return wide && RapiConnect() && Entry().DeleteFile && Entry().DeleteFile(Wide(*wide));
}

bool RapiMoveFile(const QString& existing, const QString& target) {
    const auto from = DevicePath(existing);
    const auto to = DevicePath(target);
    return from && to && RapiConnect() && Entry().MoveFile && Entry().MoveFile(Wide(*from), Wide(*to));
}

bool RapiCopyFromDevice(const QString& devicePath, const QString& pcPath) {
    if (!RapiConnect()) return false;
    const TEntryPoints& entry = Entry();
    if (!entry.CreateFile || !entry.ReadFile || !entry.CloseHandle) return false;
    quint32 size = 0;
    // The size is taken beforehand to measure the copy against at the end. If it cannot be read,
    // the function returns before the PC file is touched.
    if (!RapiGetFileSize(devicePath, size)) return false;
    const auto wide = DevicePath(devicePath);
    TDeviceHandle source(entry.CreateFile(Wide(*wide), CE_READ, 0, CE_OPEN_EXISTING));
    // Removes the old PC file before the copy, so that after a failure from here on it cannot be
    // mistaken for a fresh one.
    QFile::remove(pcPath);
    if (!source.IsValid()) return false;
    TShownLinkProgress progress("Working With PDA", devicePath, BlocksOf(size));
    QByteArray contents;
    QByteArray block(LinkBlockSize, '\0');
    for (;;) {
        quint32 read = 0;
        if (!entry.ReadFile(source.Get(), block.data(), LinkBlockSize, &read)) break;
        contents.append(block.constData(), read);
        progress.Step();
        // A block that is not full is the last. For an exact multiple of the block size, one more
        // read returns 0 bytes and ends the loop. The second test stops a file that has grown
        // since it was measured.
        if (read < quint32(LinkBlockSize) || contents.size() > qsizetype(size)) break;
    }
    source.Close();
    // Catches a failed read as well as a file that changed its size: nothing is saved unless the
    // byte count matches exactly.
    if (contents.size() != qsizetype(size)) return false;
    SaveFile(pcPath, contents);
    return true;
}

bool RapiCreateDirectory(const QString& devicePath) {
    const auto wide = DevicePath(devicePath);
    return wide && RapiConnect() && Entry().CreateDirectory && Entry().CreateDirectory(Wide(*wide));
}

bool RapiCreateShortcut(const QString& shortcut, const QString& target) {
    return RapiConnect() && Entry().CreateShortcut &&
           Entry().CreateShortcut(Wide(WidenText(shortcut)), Wide(WidenText(target)));
}

bool RapiFindProgramsFolder(QString& folder) {
    for (const char* name : ProgramsFolderNames) {
        // The names are stored without a backslash, which is added for the test; `folder` receives
        // the bare name.
        if (RapiDirectoryExists(QString("\\") + name)) {
            folder = name;
            return true;
        }
    }
    // The folder tests above have already tried to connect, so there is no second attempt and no
    // second message here.
    if (!RapiIsBound()) return false;
    TDeviceKey key;
    if (!key.Open("PMail\\Attachments") || !Entry().RegQueryValueEx) return false;
    // Room for 260 characters of two bytes each.
    QByteArray buffer(520, '\0');
    quint32 type = 0;
    quint32 size = buffer.size();
    if (Entry().RegQueryValueEx(key.Key(), Wide(WidenText("TopDir")), &type, reinterpret_cast<quint8*>(buffer.data()),
                                &size) != 0) {
        return false;
    }
    // The query sets `size` to the bytes it delivered; the cap keeps the view within the buffer.
    folder = NarrowText(QByteArrayView(buffer).first(std::min<qsizetype>(size, buffer.size())));
    return true;
}

bool RapiStoreHomeDir(const QString& homeFolder) {
    if (!RapiIsBound()) return false;
    TDeviceKey key;
    const auto created = key.Create(DeviceSettingsKey);
    if (!created) return false;
    // A key that already exists counts as success, and the folder stored in it is not overwritten.
    if (!*created) return true;
    const QByteArray value = WidenText(homeFolder);
    return Entry().RegSetValueEx &&
           Entry().RegSetValueEx(key.Key(), Wide(WidenText("CvnHomeDir")), CE_VALUE_TEXT,
                                 reinterpret_cast<const quint8*>(value.constData()), value.size()) == 0;
}

bool RapiReadConversionFlag() {
    if (!RapiIsBound()) return false;
    TDeviceKey key;
    if (!key.Open(DeviceSettingsKey) || !Entry().RegQueryValueEx) return false;
    quint32 value = 0;
    quint32 type = 0;
    quint32 size = sizeof value;
    // The value counts when it is exactly four bytes long and equals 1; a missing key or value
    // reads as false.
    return Entry().RegQueryValueEx(key.Key(), Wide(WidenText("2002ToWM5Conv")), &type,
                                   reinterpret_cast<quint8*>(&value), &size) == 0 &&
           size == sizeof value && value == 1;
}

void RapiGetDeviceVersion(TDeviceVersion& version) {
    CeVersionInfo info{};
    // When the version cannot be read, `version` keeps what the caller put there.
    if (!RapiGetVersionInfo(info)) return;
    version.MajorVersion = info.MajorVersion;
    // The registry is asked from major version 5 on; for 4, Converted is false without a query.
    version.Converted = info.MajorVersion >= 5 && RapiReadConversionFlag();
}

bool RapiGetSystemInfo(CeSystemInfo& info) {
    if (!RapiConnect() || !Entry().GetSystemInfo) return false;
    info = {};
    Entry().GetSystemInfo(&info);
    return true;
}

bool RapiGetVersionInfo(CeVersionInfo& info) {
    if (!RapiConnect() || !Entry().GetVersionEx) return false;
    info = {};
    // The structure's size has to be filled in before the call, so it follows the clearing.
    info.Size = sizeof(CeVersionInfo);
    return Entry().GetVersionEx(&info) != 0;
}

// Deletes the exchange files on both sides. The results are ignored, so a file that is missing on
// one side does not stop the rest.
void RapiCleanExchangeFiles(const QString& homeFolder) {
    const QString pc = PcExchangeFolder();
    const QString device = homeFolder + "\\Temp\\";
    for (const char* name : {StorageListFile, WaypointDumpFile}) {
        QFile::remove(pc + name);
        RapiDeleteFile(device + name);
    }
    for (const char* mask : {"*.rff", "*.TRK"}) {
        for (const QString& path : FindFiles(pc, mask)) QFile::remove(path);
        // RapiFindNames has closed its search before the first deletion, so deleting cannot
        // disturb it. It gives bare names, which need the folder in front, whereas the PC loop
        // uses its paths as they are.
        for (const QString& name : RapiFindNames(device + mask)) RapiDeleteFile(device + name);
    }
}

bool RapiObjectInfo(const quint8* volume, quint32 object, CeObjectInfo& info) {
    info = {};
    return RapiConnect() && Entry().OidGetInfoEx && Entry().OidGetInfoEx(volume, object, &info) != 0;
}

// True means that the call was made, not that it succeeded; the called function's own outcome is
// in `result`.
bool RapiInvoke(const QString& library, const QString& function, const QByteArray& block, qint32& result,
                QByteArray& output) {
    output.clear();
    if (!RapiConnect() || !Entry().Invoke) return false;
    quint32 outSize = 0;
    quint8* out = nullptr;
    result = Entry().Invoke(Wide(WidenText(library)), Wide(WidenText(function)), block.size(),
                            reinterpret_cast<const quint8*>(block.constData()), &outSize, &out, nullptr, 0);
    if (out) {
        // Copies the bytes before the library's buffer is given back.
        output = QByteArray(reinterpret_cast<const char*>(out), outSize);
        if (Entry().FreeBuffer) Entry().FreeBuffer(out);
    }
    return true;
}

// Closes a handle that is held as a plain number, and does nothing once the link is down.
void RapiCloseHandle(qint32 handle) {
    if (RapiIsBound() && Entry().CloseHandle) Entry().CloseHandle(handle);
}
