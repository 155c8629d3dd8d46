#pragma once

#include <QString>

#include <vector>

#include "handheld/link/link_api.h"
#include "platform/component_library.h"

// The program's one road to a docked Pocket PC: the outside desktop link "rapi", bound by name when first needed.
// Paths are the handheld's, with backslashes. Every operation but the registry ones binds the link itself; failures
// are told by the result, except those that throw below.

/// The desktop link component is not installed.
struct ERapiLibraryNotFound : ECorvane {
    using ECorvane::ECorvane;
};
/// A copy that cannot begin: the PC file is missing, or the handheld has no room for it.
struct ECEException : ECorvane {
    using ECorvane::ECorvane;
};

/// Names of the handheld's programs folder in its languages, in the order they are tried.
inline const char* const ProgramsFolderNames[] = {"Program Files", "Programme", "Archivos de programa", "Program",
                                                  "Programmabestanden"};
inline constexpr const char* DeviceSettingsKey = "Software\\Corvane\\PocketPc";
inline constexpr const char* StorageListFile = "Storage.sff";
inline constexpr const char* WaypointDumpFile = "WPoints.wff";
/// Files crossing the link go in blocks of this many bytes, and the progress counts blocks.
inline constexpr int LinkBlockSize = 4096;
/// The longest handheld path, in characters.
inline constexpr int MaxDevicePath = 127;

struct CEFileInfo {
    QString FileName;
    quint32 Size = 0;
};

struct TDeviceVersion {
    quint32 MajorVersion = 0;
    bool Converted = false;
};

/// What a copy shows; the Pocket PC window sets it while it exists.
class TLinkProgress {
public:
    virtual ~TLinkProgress() = default;
    virtual bool IsShown() const = 0;
    virtual void SetShown(bool shown) = 0;
    virtual void SetTitle(const QString& title) = 0;
    virtual void SetFileName(const QString& text) = 0;
    virtual void SetMaximum(int maximum) = 0;
    virtual int GetPosition() const = 0;
    virtual void SetPosition(int position) = 0;
};
void SetLinkProgress(TLinkProgress* progress);
TLinkProgress* LinkProgress();

/// Shows one piece of work on the link's progress window, when there is one, and puts the window back as it was.
class TShownLinkProgress {
public:
    TShownLinkProgress(const QString& title, const QString& text, int maximum);
    ~TShownLinkProgress();
    TShownLinkProgress(const TShownLinkProgress&) = delete;
    TShownLinkProgress& operator=(const TShownLinkProgress&) = delete;

    /// Counts from 0 to `maximum` (at least 1) again, under another text.
    void Next(const QString& text, int maximum);
    void Step();

private:
    TLinkProgress* window_;
    bool wasShown_ = false;
};

/// True only for a connection that really started. On any failure the link is unbound again. Throws
/// ERapiLibraryNotFound.
bool RapiConnect();
void RapiDisconnect();
bool RapiIsBound();

bool RapiGetSpecialFolder(quint32 folder, QString& path);
bool RapiDirectoryExists(const QString& path);
bool RapiFindFirst(const QString& pattern, CeFindData& data, CeHandle& search);
bool RapiFindNext(CeHandle search, CeFindData& data);
void RapiFindClose(CeHandle search);
/// The names of the files that match `pattern`, walked one by one.
std::vector<QString> RapiFindNames(const QString& pattern);
/// At most 255 entries.
bool RapiListFiles(const QString& pattern, std::vector<CEFileInfo>& files);
bool RapiGetFreeStorage(quint32& freeBytes);
/// True only when every byte arrived; a copy that stopped short leaves no file on the handheld. Throws ECEException.
bool RapiCopyToDevice(const QString& pcPath, const QString& devicePath, bool skipSpaceCheck);
/// The same, with the first "\Program Files\Corvane" of each block replaced by the handheld's home folder.
bool RapiCopyShortcutToDevice(const QString& pcPath, const QString& devicePath, const QString& homeFolder);
bool RapiGetFileSize(const QString& devicePath, quint32& size);
bool RapiDeleteFile(const QString& devicePath);
bool RapiMoveFile(const QString& existing, const QString& target);
/// True only when the whole file arrived; otherwise no PC file is left at `pcPath`.
bool RapiCopyFromDevice(const QString& devicePath, const QString& pcPath);
bool RapiCreateDirectory(const QString& devicePath);
bool RapiCreateShortcut(const QString& shortcut, const QString& target);
bool RapiFindProgramsFolder(QString& folder);
/// Writes the home folder once: a setting that exists already stays.
bool RapiStoreHomeDir(const QString& homeFolder);
bool RapiReadConversionFlag();
/// Leaves the record as it was when the version cannot be read.
void RapiGetDeviceVersion(TDeviceVersion& version);
bool RapiGetSystemInfo(CeSystemInfo& info);
bool RapiGetVersionInfo(CeVersionInfo& info);
/// Deletes the exchange files of the PC's exchange folder and of the handheld's `homeFolder\Temp`.
void RapiCleanExchangeFiles(const QString& homeFolder);

bool RapiObjectInfo(const quint8* volume, quint32 object, CeObjectInfo& info);
/// Gives false when the link cannot be brought up or has no CeRapiInvoke; else `result` is the function's and
/// `output` what it handed back.
bool RapiInvoke(const QString& library, const QString& function, const QByteArray& block, qint32& result,
                QByteArray& output);
/// Closes a handle that a handheld library handed out.
void RapiCloseHandle(qint32 handle);
