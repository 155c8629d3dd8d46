#pragma once

#include "elevation/meshes/trennik_library.h"

/// A terrain mesh of the listed datasets over an area, as the library refines it for a camera. Every three vertices
/// are one triangle; X and Y are absolute Mercator metres, Z as the library gives it. It keeps nothing of the library.
class TTrennikMesh {
public:
    using TVector = std::array<float, 3>;

    /// The vertices of one build, at most.
    static constexpr std::int32_t MostVertices = 1'000'000;

    const TTrennikRect& Area() const { return area_; }
    void SetArea(const TTrennikRect& area);
    /// Camera X and Y in Mercator metres and its height. Setting it does not make the mesh stale.
    TVector CameraPosition{};
    const TVector& ViewDirection() const { return viewDirection_; }
    void SetViewDirection(const TVector& direction);

    /// Refines every listed dataset that meets the area, edges included. Throws ECvnTrennik; the mesh is then not
    /// built.
    void Build();
    /// Each builds first when the mesh is stale.
    std::int32_t GetVertexCount();
    /// Each throws ECvnTrennik "Invalid Vertex Index" outside 0 .. count - 1.
    TVector GetVertex(std::int32_t index);
    /// The library's normal at the vertex, in its own axes (X, Y in metres, Z as its heights), not always of unit
    /// length.
    TVector GetNormal(std::int32_t index);

private:
    void BuildDataset(const TDDSFileInfo& dataset, float* positions, float* normals, std::int32_t& used);
    const TVector& At(const std::vector<TVector>& list, std::int32_t index);

    TTrennikRect area_{};
    TVector viewDirection_{};
    bool built_ = false;
    std::vector<TVector> vertices_;
    std::vector<TVector> normals_;
};
