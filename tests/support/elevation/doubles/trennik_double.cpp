// Stands in for the terrain-mesh library. Its dataset files are the text
//   "TRENNIK minX minY maxX maxY originX originY columns rows height [failingTile] [HILL rise]",
// a grid of columns x rows tiles over the extents, numbered from 100 row by row. Each tile refines to two triangles
// at the given height, relative to the origin; the failing tile refuses its refinement. With a hill, a round dome of
// that rise stands on the height, as wide as the extents, its heights and normals taken at every corner.

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "elevation/meshes/trennik_api.h"

namespace {

constexpr int FirstTile = 100;

struct TDataset {
    double Extents[4] = {};
    double Origin[2] = {};
    int Columns = 0;
    int Rows = 0;
    float Height = 0;
    int FailingTile = -1;
    double Hill = 0;
};

struct TDouble {
    bool Started = false;
    bool Open = false;
    TDataset Dataset;
    std::vector<int> LastTiles;
    std::set<int> Loaded;
} Library;

bool ReadDataset(const char* path, TDataset& dataset) {
    std::ifstream in(path);
    std::string magic;
    if (!(in >> magic) || magic != "TRENNIK") return false;
    for (double& value : dataset.Extents) in >> value;
    in >> dataset.Origin[0] >> dataset.Origin[1] >> dataset.Columns >> dataset.Rows >> dataset.Height;
    if (!in || dataset.Columns <= 0 || dataset.Rows <= 0) return false;
    for (std::string word; in >> word;) {
        if (word == "HILL")
            in >> dataset.Hill;
        else
            dataset.FailingTile = std::stoi(word);
    }
    return true;
}

/// The height and the upward normal of the ground at a point: z = height + rise (1 + cos(pi r)) / 2 within the
/// ellipse r < 1 that fills the extents.
void Ground(double x, double y, float* vertex, float* normal) {
    const TDataset& d = Library.Dataset;
    const double halfX = (d.Extents[2] - d.Extents[0]) / 2, halfY = (d.Extents[3] - d.Extents[1]) / 2;
    const double u = (x - d.Extents[0]) / halfX - 1, v = (y - d.Extents[1]) / halfY - 1;
    const double r = std::hypot(u, v);
    double z = d.Height, dx = 0, dy = 0;
    if (d.Hill != 0 && r < 1) {
        z += d.Hill * (1 + std::cos(std::numbers::pi * r)) / 2;
        // dz/dr / r, which stays finite at the top.
        const double slope = r > 1e-9 ? -d.Hill * std::numbers::pi / 2 * std::sin(std::numbers::pi * r) / r
                                      : -d.Hill * std::numbers::pi * std::numbers::pi / 2;
        dx = slope * u / halfX;
        dy = slope * v / halfY;
    }
    vertex[2] = static_cast<float>(z);
    const double length = std::sqrt(dx * dx + dy * dy + 1);
    normal[0] = static_cast<float>(-dx / length);
    normal[1] = static_cast<float>(-dy / length);
    normal[2] = static_cast<float>(1 / length);
}

void TileExtents(int tile, double* rectangle) {
    const TDataset& d = Library.Dataset;
    const int index = tile - FirstTile;
    const double width = (d.Extents[2] - d.Extents[0]) / d.Columns;
    const double height = (d.Extents[3] - d.Extents[1]) / d.Rows;
    rectangle[0] = d.Extents[0] + index % d.Columns * width;
    rectangle[1] = d.Extents[1] + index / d.Columns * height;
    rectangle[2] = rectangle[0] + width;
    rectangle[3] = rectangle[1] + height;
}

}  // namespace

int32_t InitTrennikLib(int32_t, int32_t, int32_t, int32_t, int32_t) {
    Library.Started = true;
    return 1;
}

void ShutDownTrennikLib(void) {
    Library = {};
}

int32_t OpenDataset(const char* path) {
    TDataset dataset;
    if (!Library.Started || !ReadDataset(path, dataset)) return 0;
    Library.Dataset = dataset;
    Library.Open = true;
    Library.LastTiles.clear();
    return 1;
}

int32_t CloseDataset(void) {
    Library.Open = false;
    return 1;
}

void SetDataPath(const char*) {}

void GetDatasetExtents(double* rectangle) {
    std::memcpy(rectangle, Library.Dataset.Extents, sizeof Library.Dataset.Extents);
}

void GetDatasetOrigin(double* x, double* y) {
    *x = Library.Dataset.Origin[0];
    *y = Library.Dataset.Origin[1];
}

double GetDatasetResolution(void) {
    return 1;
}

int32_t GetDatasetTileNum(void) {
    return Library.Open ? Library.Dataset.Columns * Library.Dataset.Rows : 0;
}

int32_t GetTilesInRect(const double* r, int32_t, int32_t* tiles, int32_t capacity) {
    Library.LastTiles.clear();
    for (int tile = FirstTile; tile < FirstTile + GetDatasetTileNum(); ++tile) {
        double e[4];
        TileExtents(tile, e);
        if (e[0] <= r[2] && e[2] >= r[0] && e[1] <= r[3] && e[3] >= r[1]) Library.LastTiles.push_back(tile);
    }
    int32_t written = 0;
    for (; written < capacity && written < static_cast<int32_t>(Library.LastTiles.size()); ++written)
        tiles[written] = Library.LastTiles[written];
    return written;
}

void BeginNewRefinement(void) {}

int32_t LoadTile(int32_t tile) {
    Library.Loaded.insert(tile);
    return 1;
}

int32_t ReleaseTile(int32_t tile) {
    return Library.Loaded.erase(tile) == 1;
}

int32_t GetTileExtents(int32_t index, double* rectangle) {
    if (index < 0 || index >= static_cast<int32_t>(Library.LastTiles.size())) return 0;
    TileExtents(Library.LastTiles[index], rectangle);
    return 1;
}

float GetZValue(double, double) {
    return Library.Dataset.Height;
}

int32_t GetZProfile(const double*, const double*, int32_t, float*) {
    return 0;
}

int32_t RefineTileMesh(int32_t tile, float* vertices, float* normals, int32_t, int32_t, int32_t capacity) {
    if (!Library.Loaded.count(tile) || tile == Library.Dataset.FailingTile) return -1;
    double e[4];
    TileExtents(tile, e);
    const double ox = Library.Dataset.Origin[0];
    const double oy = Library.Dataset.Origin[1];
    const double corners[6][2] = {{e[0], e[1]}, {e[2], e[1]}, {e[2], e[3]}, {e[0], e[1]}, {e[2], e[3]}, {e[0], e[3]}};
    int32_t written = 0;
    for (; written < 6 && written < capacity; ++written) {
        vertices[3 * written] = static_cast<float>(corners[written][0] - ox);
        vertices[3 * written + 1] = static_cast<float>(corners[written][1] - oy);
        Ground(corners[written][0], corners[written][1], vertices + 3 * written, normals + 3 * written);
    }
    return written;
}

int32_t SetCameraPos(float, float, float) {
    return 1;
}

int32_t SetCameraViewDirection(float, float, float) {
    return 1;
}

int32_t SetFieldOfViewParams(float, float, int32_t) {
    return 1;
}

void SetScreenError(float) {}

float GetScreenError(void) {
    return 1;
}
