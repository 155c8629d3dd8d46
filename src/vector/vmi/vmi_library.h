#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/errors.h"
#include "vector/vmi/vmi_api.h"

/// The vector-map engine failed, or is missing. The message says which.
struct EVmi : ECorvane {
    using ECorvane::ECorvane;
};

class TComponentLibrary;

/// Whether a library of that version is good enough: 1.9.9.15 or later.
bool IsAcceptedVmiVersion(std::uint64_t version);
/// "203 - Could Not Open File"; needs no library.
QString VmiErrorText(int code);

/// The binding of one engine library. It is loaded on the first call of a wrapper; a library that is refused is
/// unloaded again, so that the next call starts afresh. Main thread only.
class TVmiLibrary {
public:
    /// `component` is the library's name without `lib` and `.so`.
    explicit TVmiLibrary(QString component);
    ~TVmiLibrary();
    TVmiLibrary(const TVmiLibrary&) = delete;
    TVmiLibrary& operator=(const TVmiLibrary&) = delete;

    bool IsLoaded() const { return library_ != nullptr; }
    /// Calls vmiExit and unloads the library, and forgets the shared files.
    void Unload();

    int BeginSession();
    bool EndSession(int session);
    int GetLastError();
    /// Files of the same ".ini" path share one engine handle; other files get a handle each. The extent is filled only
    /// when the engine opens the file.
    int OpenFile(int session, const QString& path, const QString& lookupPath, VmiWorldRect* extent);
    /// False while other opens of a shared file are outstanding.
    bool CloseFile(int session, int file);
    bool Render(int session, VmiCanvas& canvas, const VmiPixelRect& pixels, const VmiWorldRect& area, int scale,
                double detailSize, double resolution);
    bool SetMapCB(int session, VmiMapCallback* callback, void* user);
    bool SetLayerCB(int session, VmiLayerCallback* callback, void* user);
    void SetDefaultFont(const QString& name, int points, int weight);
    void SetLineNamesFont(const QString& name, int points, int weight);
    void SetLabelsFont(const QString& name, int points, int weight);
    /// False also when the engine cannot set it.
    bool SetCharset(int charset);
    void SetImageDir(const QString& folder);
    /// Null when the engine has no description.
    const VmiMapInfo* GetInfo(int file);

    int SeOpenFile(const QString& path);
    void SeCloseFile(int search);
    QString SeFindCity(int search, const QString& city, const QString& state, const QString& country);
    QString SeFindRoad(int search, const QString& street, const QString& district, const QString& city,
                       const QString& state, const QString& country);

    const void* RmiGetInfo(int file);
    bool RmiGetImageRect(int file, VmiPixelRect& rect);
    bool RmiMapImageToWorld(int file, const RmiPoint& image, RmiWorldPoint& world);
    bool RmiMapWorldToImage(int file, const RmiWorldPoint& world, RmiPoint& image);
    bool RmiRenderImage(int file, VmiCanvas& canvas, const VmiPixelRect& target, const VmiPixelRect& clip, bool whole);

private:
    struct TEntryPoints;
    struct TSharedFile {
        int Handle = 0;
        QString Path;
        int Count = 0;
    };

    void EnsureLoaded();
    void Load();
    template <class Function>
    Function* Need(Function* function, const char* wrapper);

    QString component_;
    std::unique_ptr<TComponentLibrary> library_;
    std::unique_ptr<TEntryPoints> entries_;
    std::vector<TSharedFile> sharedFiles_;
};

/// The current engine, "vmi", shared by everything that draws GMF maps or searches addresses.
TVmiLibrary& VmiLibrary();
/// The older engine, "vmi2710", with the same entry points and its own shared files, for the raster charts of the
/// older products.
TVmiLibrary& Vmi2710Library();
