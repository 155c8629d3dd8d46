#pragma once

#include <QHash>

#include <vector>

#include "elevation/view3d/terrain_scene.h"

/// Draws the overlays of a scene with fixed-function OpenGL: tracks and routes as lit tubes with a ball at every
/// point, and waypoints as cards with their symbol and label pictures. Every call needs the viewer's context current.
class TOverlayDrawing {
public:
    void Draw(const TTerrainScene& scene);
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
};
