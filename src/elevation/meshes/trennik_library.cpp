/*
 * Binds the terrain-mesh library once for the process and wraps its C calls in functions that
 * lock, check and throw. LoadTrennikLib fills the table of entry points, InitTrennikLib then lets
 * builds begin, and ShutDownTrennikLib waits for them before it stops the library; unloading comes
 * last. The state sits in one object with two locks: Lock guards the table, the current dataset
 * and the dataset list, HoldLock the count of running builds and the started flag. Where both are
 * held, Lock is taken first. Refinement and camera calls run outside Lock and rely on their
 * caller's TTrennikBuildHold.
 */
#include "elevation/meshes/trennik_library.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include "elevation/meshes/trennik_api.h"
#include "platform/component_library.h"
#include "platform/paths.h"

namespace {

/// A dataset with more tiles than this is taken for a broken reply.
constexpr std::int32_t MostTiles = 1 << 20;

// The types come from the declarations in trennik_api.h, so the pointers follow a signature
// changed there. Null marks an entry point that is not bound.
struct TEntryPoints {
    decltype(&::InitTrennikLib) Init = nullptr;
    decltype(&::ShutDownTrennikLib) ShutDown = nullptr;
    decltype(&::OpenDataset) Open = nullptr;
    decltype(&::CloseDataset) Close = nullptr;
    decltype(&::SetDataPath) SetPath = nullptr;
    decltype(&::GetDatasetExtents) Extents = nullptr;
    decltype(&::GetDatasetOrigin) Origin = nullptr;
    decltype(&::GetDatasetResolution) Resolution = nullptr;
    decltype(&::GetDatasetTileNum) TileNum = nullptr;
    decltype(&::GetTilesInRect) TilesInRect = nullptr;
    decltype(&::BeginNewRefinement) BeginRefinement = nullptr;
    decltype(&::LoadTile) Load = nullptr;
    decltype(&::ReleaseTile) Release = nullptr;
    decltype(&::GetTileExtents) TileExtents = nullptr;
    decltype(&::GetZValue) ZValue = nullptr;
    decltype(&::GetZProfile) ZProfile = nullptr;
    decltype(&::RefineTileMesh) Refine = nullptr;
    decltype(&::SetCameraPos) CameraPos = nullptr;
    decltype(&::SetCameraViewDirection) ViewDirection = nullptr;
    decltype(&::SetFieldOfViewParams) FieldOfView = nullptr;
    decltype(&::SetScreenError) SetError = nullptr;
    decltype(&::GetScreenError) GetError = nullptr;
};

struct TTile {
    std::int32_t Number = 0;
    TTrennikRect Extents{};
};

// Lock is recursive because locked functions call each other: ScanTrennikDatasets calls
// OpenDataset, which calls GetTilesInRect, which calls GetDatasetTileNum, and each takes it again.
struct TLibraryState {
    std::recursive_mutex Lock;
    TCountedComponent Library{"TrennikLib"};
    TEntryPoints Calls;

    QString DatasetPath;
    TTrennikRect DatasetExtents{};
    std::array<double, 2> DatasetOrigin{};
    std::vector<TTile> Tiles;
    bool Opened = false;
    std::vector<TDDSFileInfo> Datasets;

    std::mutex HoldLock;
    std::condition_variable HoldsEnded;
    int RunningBuilds = 0;
    /// From a successful start of the library to its shutdown: only then may a build begin.
    bool Started = false;
};

TLibraryState& State() {
    static TLibraryState state;
    return state;
}

// Turns a null entry point into an exception with the caller's message, so that a call before
// LoadTrennikLib or after the last unload throws instead of jumping to null.
template <class Function>
Function Require(Function function, const char* message) {
    if (!function) throw ECvnTrennik(message);
    return function;
}

/// The entry point as it is bound now, read under the lock, for the calls that run outside it. A build holds the
/// library started, so the entry point stays bound during the call.
template <class Function>
Function RequireForUnlockedCall(Function TEntryPoints::*entryPoint, const char* message) {
    const std::scoped_lock lock(State().Lock);
    return Require(State().Calls.*entryPoint, message);
}

// A missing entry point becomes null here and not an error, even a required one, so that BindAll
// gets through the whole table and IsComplete decides.
template <class Function>
void BindOptional(TComponentLibrary& library, Function*& function, const char* entryPoint) {
    try {
        library.Bind(function, entryPoint);
    } catch (const EMissingComponent&) {
        function = nullptr;
    }
}

void BindAll(TComponentLibrary& library, TEntryPoints& calls) {
    BindOptional(library, calls.Init, "InitTrennikLib");
    BindOptional(library, calls.ShutDown, "ShutDownTrennikLib");
    BindOptional(library, calls.Open, "OpenDataset");
    BindOptional(library, calls.Close, "CloseDataset");
    BindOptional(library, calls.SetPath, "SetDataPath");
    BindOptional(library, calls.Extents, "GetDatasetExtents");
    BindOptional(library, calls.Origin, "GetDatasetOrigin");
    BindOptional(library, calls.Resolution, "GetDatasetResolution");
    BindOptional(library, calls.TileNum, "GetDatasetTileNum");
    BindOptional(library, calls.TilesInRect, "GetTilesInRect");
    BindOptional(library, calls.BeginRefinement, "BeginNewRefinement");
    BindOptional(library, calls.Load, "LoadTile");
    BindOptional(library, calls.Release, "ReleaseTile");
    BindOptional(library, calls.TileExtents, "GetTileExtents");
    BindOptional(library, calls.ZValue, "GetZValue");
    BindOptional(library, calls.ZProfile, "GetZProfile");
    BindOptional(library, calls.Refine, "RefineTileMesh");
    BindOptional(library, calls.CameraPos, "SetCameraPos");
    BindOptional(library, calls.ViewDirection, "SetCameraViewDirection");
    BindOptional(library, calls.FieldOfView, "SetFieldOfViewParams");
    BindOptional(library, calls.SetError, "SetScreenError");
    BindOptional(library, calls.GetError, "GetScreenError");
}

bool IsComplete(const TEntryPoints& c) {
    // The origin and the screen error are not required.
    return c.Init && c.ShutDown && c.Open && c.Close && c.SetPath && c.Extents && c.Resolution && c.TileNum &&
           c.TilesInRect && c.BeginRefinement && c.Load && c.Release && c.TileExtents && c.ZValue && c.ZProfile &&
           c.Refine && c.CameraPos && c.ViewDirection && c.FieldOfView;
}

}  // namespace

bool LoadTrennikLib() {
    TLibraryState& state = State();
    const std::scoped_lock lock(state.Lock);
    try {
        // False when only the count went up; the table was filled by the first load and is left as
        // it is.
        if (!state.Library.Load()) return false;
    } catch (const EMissingComponent& error) {
        throw ECvnTrennik(error.Message());
    }
    BindAll(*state.Library.Library(), state.Calls);
    if (IsComplete(state.Calls)) return true;
    // Gives back the load just taken, so that a library without a required entry point is freed
    // and the table cleared. This takes Lock a second time, which the recursive mutex allows.
    UnloadTrennikLib();
    return false;
}

void UnloadTrennikLib() {
    TLibraryState& state = State();
    const std::scoped_lock lock(state.Lock);
    // False while other users remain. Only the last unload goes on to clear the pointers, which
    // would otherwise lead into freed code.
    if (!state.Library.Unload()) return;
    state.Calls = {};
    // Started falls with the last load, so that a TTrennikBuildHold made from here on throws.
    const std::scoped_lock holds(state.HoldLock);
    state.Started = false;
}

void WaitForTrennikBuilds() {
    TLibraryState& state = State();
    std::unique_lock holds(state.HoldLock);
    // The condition is tested before the first wait and after each wake, so this returns at once
    // when no build is running. Started is left as it is, so a new build may begin right after the
    // return; ShutDownTrennikLib clears it before waiting.
    state.HoldsEnded.wait(holds, [&] { return state.RunningBuilds == 0; });
}

TTrennikBuildHold::TTrennikBuildHold() {
    const std::scoped_lock lock(State().HoldLock);
    // The test and the count share one lock, so a build is either counted before
    // ShutDownTrennikLib clears Started, and waited for, or refused here. When this throws, the
    // count is unchanged and no destructor runs.
    if (!State().Started) throw ECvnTrennik("TTrennikMesh.Build : Library not loaded");
    ++State().RunningBuilds;
}

TTrennikBuildHold::~TTrennikBuildHold() {
    {
        const std::scoped_lock lock(State().HoldLock);
        --State().RunningBuilds;
    }
    State().HoldsEnded.notify_all();
}

namespace Trennik {

bool InitTrennikLib(std::int32_t module, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    TLibraryState& state = State();
    const std::scoped_lock lock(state.Lock);
    const bool started = Require(state.Calls.Init, "InitTrennikLib : Library not loaded")(module, a, b, c, d) != 0;
    // Builds are let in only after the library reports success; a failed start leaves Started as
    // it was.
    if (started) {
        const std::scoped_lock holds(state.HoldLock);
        state.Started = true;
    }
    return started;
}

void ShutDownTrennikLib() {
    TLibraryState& state = State();
    // No build begins from here on, and a running one ends first; it needs the lock, so that is not held meanwhile.
    {
        std::unique_lock holds(state.HoldLock);
        state.Started = false;
        state.HoldsEnded.wait(holds, [&] { return state.RunningBuilds == 0; });
    }
    const std::scoped_lock lock(state.Lock);
    Require(state.Calls.ShutDown, "ShutDownTrennikLib : Library not loaded")();
}

bool OpenDataset(const QString& path) {
    TLibraryState& state = State();
    const std::scoped_lock lock(state.Lock);
    const auto open = Require(state.Calls.Open, "OpenDataset : Library not loaded");
    // Cleared before the attempt, so that a refused dataset does not leave the path and tiles of
    // the one before.
    state.DatasetPath.clear();
    state.Tiles.clear();
    if (open(path.toUtf8().constData()) == 0) return false;
    state.DatasetExtents = GetDatasetExtents();
    state.DatasetOrigin = GetDatasetOrigin();
    // Level 0 over the dataset's full extents gives the tile list. The GetTileExtents calls below
    // refer to this last list, so no other GetTilesInRect may come between; Lock, held throughout,
    // sees to that.
    const TTrennikIntArray tiles = GetTilesInRect(state.DatasetExtents, 0);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        TTile tile{tiles[i], {}};
        // The extents belong to the place in the list, not to the tile's number.
        GetTileExtents(static_cast<std::int32_t>(i), tile.Extents);
        state.Tiles.push_back(tile);
    }
    state.Opened = true;
    state.DatasetPath = path;
    return true;
}

void SetDataPath(const QString& folder) {
    TLibraryState& state = State();
    {
        const std::scoped_lock lock(state.Lock);
        Require(state.Calls.SetPath, "SetDataPath : Library not loaded")(folder.toUtf8().constData());
    }
    const std::scoped_lock lock(state.Lock);
    state.DatasetExtents = GetDatasetExtents();
}

TTrennikRect GetDatasetExtents() {
    const std::scoped_lock lock(State().Lock);
    TTrennikRect rectangle{};
    Require(State().Calls.Extents, "GetDatasetExtents : Library not loaded")(rectangle.data());
    return rectangle;
}

std::array<double, 2> GetDatasetOrigin() {
    const std::scoped_lock lock(State().Lock);
    std::array<double, 2> origin{};
    Require(State().Calls.Origin, "GetDatasetOrigin : Library not loaded")(&origin[0], &origin[1]);
    return origin;
}

std::int32_t GetDatasetTileNum() {
    const std::scoped_lock lock(State().Lock);
    return Require(State().Calls.TileNum, "GetDatasetTileNum : Library not loaded")();
}

TTrennikIntArray GetTilesInRect(const TTrennikRect& rectangle, std::int32_t level) {
    const std::scoped_lock lock(State().Lock);
    const auto inRect = Require(State().Calls.TilesInRect, "GetTilesInRect : Library not loaded");
    // The library's own tile count sizes the buffer, held between 0 and MostTiles so that a
    // negative or huge reply does not become a huge allocation.
    TTrennikIntArray tiles(std::clamp(GetDatasetTileNum(), 0, MostTiles));
    const std::int32_t written = inRect(rectangle.data(), level, tiles.data(), static_cast<std::int32_t>(tiles.size()));
    // With room for 12 tiles, a reply of 5 keeps 5, -1 keeps none and 15 keeps 12.
    tiles.resize(std::clamp<std::size_t>(std::max(written, 0), 0, tiles.size()));
    return tiles;
}

void BeginNewRefinement() {
    const std::scoped_lock lock(State().Lock);
    Require(State().Calls.BeginRefinement, "BeginNewRefinement: Library not loaded")();
}

bool LoadTile(std::int32_t tile) {
    const std::scoped_lock lock(State().Lock);
    return Require(State().Calls.Load, "LoadTile : Library not loaded")(tile) != 0;
}

bool ReleaseTile(std::int32_t tile) {
    const std::scoped_lock lock(State().Lock);
    return Require(State().Calls.Release, "ReleaseTile : Library not loaded")(tile) != 0;
}

bool GetTileExtents(std::int32_t index, TTrennikRect& rectangle) {
    const std::scoped_lock lock(State().Lock);
    return Require(State().Calls.TileExtents, "GetTileExtents : Library not loaded")(index, rectangle.data()) != 0;
}

std::int32_t TrennikRefineTileMesh(std::int32_t tile, float* vertices, float* normals, std::int32_t capacity) {
    // The refinement runs without Lock, so it does not hold up the other calls. The caller must
    // have a TTrennikBuildHold, or the library may be shut down meanwhile.
    const auto refine = RequireForUnlockedCall(&TEntryPoints::Refine, "TrennikRefineTileMesh : Library not loaded");
    const std::int32_t written = refine(tile, vertices, normals, 0, 0, capacity);
    if (written < 0) throw ECvnTrennik(QString("RefineTileMesh : tile %1 failed").arg(tile));
    // A reply above the capacity counts as full: 900 for a capacity of 600 gives 600, so a caller
    // can add up the results without passing the end of its buffer.
    return std::min(written, capacity);
}

void TrennikSetCameraPos(float x, float y, float z) {
    RequireForUnlockedCall(&TEntryPoints::CameraPos, "TrennikSetCameraPos : Library not loaded")(x, y, z);
}

void TrennikSetCameraViewDirection(float x, float y, float z) {
    RequireForUnlockedCall(&TEntryPoints::ViewDirection, "TrennikSetCameraViewDirection : Library not loaded")(x, y, z);
}

void TrennikSetFieldOfViewParams(float horizontal, float vertical, std::int32_t pixels) {
    RequireForUnlockedCall(&TEntryPoints::FieldOfView, "TrennikSetFieldOfViewParams : Library not loaded")(
        horizontal, vertical, pixels);
}

}  // namespace Trennik

void ScanTrennikDatasets(const QString& folder) {
    TLibraryState& state = State();
    // Held for the whole scan, so that no other locked call switches the dataset between the open,
    // the tile folder and the extents of one entry.
    const std::scoped_lock lock(state.Lock);
    state.Datasets.clear();
    for (const QString& file : FindFiles(folder, "*.DDS")) {
        if (!Trennik::OpenDataset(file)) continue;
        // The tiles are expected in "3D" beside the file; when FindPath finds nothing, the name is
        // used as it stands.
        Trennik::SetDataPath(FindPath(FolderOf(file) + "3D").value_or(FolderOf(file) + "3D") + '/');
        state.Datasets.push_back({file, Trennik::GetDatasetExtents()});
    }
}

int GetTrennikDatasetCount() {
    const std::scoped_lock lock(State().Lock);
    return static_cast<int>(State().Datasets.size());
}

TDDSFileInfo GetTrennikDatasetInfo(int index) {
    const std::scoped_lock lock(State().Lock);
    const auto& datasets = State().Datasets;
    if (index < 0 || index >= static_cast<int>(datasets.size())) throw ECvnTrennik("Invalid dataset index");
    return datasets[static_cast<std::size_t>(index)];
}

bool IsTrennikDatasetOpen() {
    const std::scoped_lock lock(State().Lock);
    return State().Opened;
}
