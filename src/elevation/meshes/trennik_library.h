#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/errors.h"

// The binding of the outside terrain-mesh library, which reads the terrain datasets that chart cards carry beside
// their charts. One library per process: it is loaded by the first user and freed with the last. Calls that touch the
// current dataset run one at a time; a mesh build may still switch the dataset between another user's calls.

/// The library or one of its entry points is missing, or it failed. The message names the entry point.
struct ECvnTrennik : ECorvane {
    using ECorvane::ECorvane;
};

/// Mercator metres: minimum X, minimum Y, maximum X, maximum Y.
using TTrennikRect = std::array<double, 4>;
using TTrennikIntArray = std::vector<std::int32_t>;

/// A dataset found beside a chart.
struct TDDSFileInfo {
    QString Path;
    TTrennikRect Extents{};
};

/// True only when this call loaded the library with every required entry point; a call while it is loaded only
/// counts. Throws ECvnTrennik when the library cannot be loaded at all.
bool LoadTrennikLib();
/// Drops one load; the last frees the library.
void UnloadTrennikLib();

/// Returns once no mesh is being built, so that the library can be shut down.
void WaitForTrennikBuilds();

namespace Trennik {

/// Once it has started, mesh builds may begin.
bool InitTrennikLib(std::int32_t module, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
/// Waits for a running build first; none begins afterwards until the library is started again.
void ShutDownTrennikLib();
/// Makes the dataset current and reads its extents, origin and tiles. False when the library refuses it.
bool OpenDataset(const QString& path);
/// Also reads the extents of the current dataset again.
void SetDataPath(const QString& folder);
TTrennikRect GetDatasetExtents();
std::array<double, 2> GetDatasetOrigin();
std::int32_t GetDatasetTileNum();
TTrennikIntArray GetTilesInRect(const TTrennikRect& rectangle, std::int32_t level);
void BeginNewRefinement();
bool LoadTile(std::int32_t tile);
bool ReleaseTile(std::int32_t tile);
bool GetTileExtents(std::int32_t index, TTrennikRect& rectangle);
/// Writes at most `capacity` vertices and as many normals; gives how many. Throws ECvnTrennik when the library fails.
std::int32_t TrennikRefineTileMesh(std::int32_t tile, float* vertices, float* normals, std::int32_t capacity);
void TrennikSetCameraPos(float x, float y, float z);
void TrennikSetCameraViewDirection(float x, float y, float z);
void TrennikSetFieldOfViewParams(float horizontal, float vertical, std::int32_t pixels);

}  // namespace Trennik

/// Makes the list of the datasets ("*.DDS") of a folder that open; the last of them stays current.
void ScanTrennikDatasets(const QString& folder);
int GetTrennikDatasetCount();
TDDSFileInfo GetTrennikDatasetInfo(int index);
/// Whether any dataset has ever opened.
bool IsTrennikDatasetOpen();

/// Held by a mesh build, so that the library is not shut down under it.
class TTrennikBuildHold {
public:
    /// Throws ECvnTrennik while the library is not started, before its start or after its shutdown.
    TTrennikBuildHold();
    ~TTrennikBuildHold();
    TTrennikBuildHold(const TTrennikBuildHold&) = delete;
    TTrennikBuildHold& operator=(const TTrennikBuildHold&) = delete;
};
