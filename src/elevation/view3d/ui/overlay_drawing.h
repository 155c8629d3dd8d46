#pragma once

#include <QHash>

#include <vector>

#include "elevation/view3d/terrain_scene.h"

/// Loads an RGBA8888 picture into `texture`, smoothed and clamped at its edges. Needs the viewer's context current.
void LoadRgbaTexture(unsigned texture, const QImage& image);
/// Readies lit triangle arrays of vertices, normals and texels, drawn with `texture` in white light;
/// `EndTexturedMesh` puts the arrays and the texture away again.
void BeginTexturedMesh(unsigned texture);
void EndTexturedMesh();

/// A lit, textured grid of nodes, row after row: three floats of position and of normal and two of texel a node, and
/// two triangles a cell.
struct TGridMesh {
    std::vector<float> Vertices;
    std::vector<float> Normals;
    std::vector<float> Texels;
    std::vector<unsigned> Indices;

    void Clear();
    /// The triangles of the cells of `columns` by `rows` nodes.
    void AddCells(int columns, int rows);
    /// With the arrays that `BeginTexturedMesh` readied.
    void Draw() const;
};

/// Draws the overlays of a scene with fixed-function OpenGL: tracks and routes as lit tubes with a ball at every
/// point, and waypoints as cards with their symbol and label pictures. Every call needs the viewer's context current.
class TOverlayDrawing {
public:
    void Draw(const TTerrainScene& scene);
    /// The distant landscape of a raster map, lit like the detail terrain.
    void DrawOverview(const TTerrainScene& scene);
    /// Frees the card textures.
    void Release();

private:
    void BuildTubes(const TTerrainScene& scene);
    void DrawBalls(const TTerrainScene& scene);
    void DrawCards(const TTerrainScene& scene);
    unsigned TextureOf(const QImage& picture);

    int revision_ = -1;
    /// Triangles: position, normal and colour of each corner.
    std::vector<float> tubeVertices_;
    std::vector<float> tubeNormals_;
    std::vector<float> tubeColours_;
    std::vector<float> sphereVertices_;
    QHash<qint64, unsigned> textures_;

    void BuildOverview(const TTerrainScene& scene);
    unsigned overviewTexture_ = 0;
    /// What the landscape's arrays were made for.
    /// The overview's revision, the exaggeration, the units and whether the detail was shown in its hole.
    std::tuple<int, double, double, bool> overviewMadeFor_{-1, 0, 0, false};
    TGridMesh overview_;
};
