/*
 * Builds one triangle mesh for an area out of the scanned datasets and serves its vertices and
 * normals by index. Changing the area or the view direction only marks the mesh as stale; the next
 * read of the count, a vertex or a normal builds it again. A build refines the tiles of the
 * datasets that meet the area into shared work buffers, then copies the result into the members.
 * It runs under a TTrennikBuildHold and switches the library's current dataset as it goes.
 */
#include "elevation/meshes/trennik_mesh.h"

#include <cstring>

#include "platform/paths.h"

namespace {

/// Of the view for which the library refines: degrees across and up, and pixels.
constexpr float FieldOfView = 120;
constexpr std::int32_t ViewPixels = 2048;

// Touching edges count: an area that ends at X 100 meets a dataset that starts at X 100.
bool Overlaps(const TTrennikRect& a, const TTrennikRect& b) {
    return a[0] <= b[2] && a[2] >= b[0] && a[1] <= b[3] && a[3] >= b[1];
}

/// The release also follows a refinement that fails.
struct TLoadedTile {
    explicit TLoadedTile(std::int32_t tile) : Tile(tile) { Trennik::LoadTile(tile); }
    // An exception that left a destructor would end the program, so a failed release is swallowed.
    ~TLoadedTile() {
        try {
            Trennik::ReleaseTile(Tile);
        } catch (const ECvnTrennik&) {
        }
    }
    TLoadedTile(const TLoadedTile&) = delete;
    TLoadedTile& operator=(const TLoadedTile&) = delete;
    std::int32_t Tile;
};

}  // namespace

void TTrennikMesh::SetArea(const TTrennikRect& area) {
    area_ = area;
    built_ = false;
}

void TTrennikMesh::SetViewDirection(const TVector& direction) {
    viewDirection_ = direction;
    built_ = false;
}

void TTrennikMesh::Build() {
    const TTrennikBuildHold hold;
    // Stays false when the build throws, so the next read tries again.
    built_ = false;
    // The two work buffers of a build, each of three floats a vertex.
    std::vector<float> positions(std::size_t{3} * MostVertices);
    std::vector<float> normals(std::size_t{3} * MostVertices);
    std::int32_t used = 0;
    Trennik::TrennikSetFieldOfViewParams(FieldOfView, FieldOfView, ViewPixels);
    for (int i = 0; i < GetTrennikDatasetCount(); ++i) {
        const TDDSFileInfo dataset = GetTrennikDatasetInfo(i);
        if (Overlaps(area_, dataset.Extents)) BuildDataset(dataset, positions.data(), normals.data(), used);
    }
    vertices_.resize(static_cast<std::size_t>(used));
    normals_.resize(vertices_.size());
    // The copy takes raw bytes, so a TVector must be exactly three floats, as in the work buffers:
    // 4 vertices take 12 floats.
    if (used > 0) {
        std::memcpy(vertices_.data(), positions.data(), vertices_.size() * sizeof(TVector));
        std::memcpy(normals_.data(), normals.data(), normals_.size() * sizeof(TVector));
    }
    built_ = true;
}

void TTrennikMesh::BuildDataset(const TDDSFileInfo& dataset, float* positions, float* normals, std::int32_t& used) {
    if (!dataset.Path.isEmpty()) {
        Trennik::OpenDataset(dataset.Path);
        const QString folder = FolderOf(dataset.Path);
        Trennik::SetDataPath(FindPath(folder + "3D").value_or(folder + "3D") + '/');
    }
    const auto [originX, originY] = Trennik::GetDatasetOrigin();
    // The library works relative to the dataset's origin, so that is taken off X and Y; the height
    // has no origin.
    Trennik::TrennikSetCameraPos(static_cast<float>(CameraPosition[0] - originX),
                                 static_cast<float>(CameraPosition[1] - originY), CameraPosition[2]);
    Trennik::TrennikSetCameraViewDirection(viewDirection_[0], viewDirection_[1], viewDirection_[2]);
    const TTrennikIntArray tiles = Trennik::GetTilesInRect(area_, 0);
    Trennik::BeginNewRefinement();

    const std::int32_t first = used;
    for (const std::int32_t tile : tiles) {
        const TLoadedTile loaded(tile);
        const std::size_t next = std::size_t{3} * static_cast<std::size_t>(used);
        // Appends after the earlier tiles: with 6 vertices used, writing starts at float 18 and
        // the capacity is 6 less.
        used += Trennik::TrennikRefineTileMesh(tile, positions + next, normals + next, MostVertices - used);
    }
    // The library gives positions relative to the dataset's origin.
    for (std::size_t i = std::size_t{3} * static_cast<std::size_t>(first); i < std::size_t{3} * used; i += 3) {
        positions[i] = static_cast<float>(positions[i] + originX);
        positions[i + 1] = static_cast<float>(positions[i + 1] + originY);
    }
}

std::int32_t TTrennikMesh::GetVertexCount() {
    if (!built_) Build();
    return static_cast<std::int32_t>(vertices_.size());
}

const TTrennikMesh::TVector& TTrennikMesh::At(const std::vector<TVector>& list, std::int32_t index) {
    // Build fills the same member that `list` refers to, so the index is tested against the new
    // size.
    if (!built_) Build();
    if (index < 0 || index >= static_cast<std::int32_t>(list.size())) throw ECvnTrennik("Invalid Vertex Index");
    return list[static_cast<std::size_t>(index)];
}

TTrennikMesh::TVector TTrennikMesh::GetVertex(std::int32_t index) {
    return At(vertices_, index);
}

TTrennikMesh::TVector TTrennikMesh::GetNormal(std::int32_t index) {
    return At(normals_, index);
}
