#pragma once

#include <QMatrix4x4>
#include <QOpenGLWidget>
#include <QVector3D>

#include "core/graphics/display_mode.h"
#include "elevation/view3d/terrain_scene.h"
#include "elevation/view3d/ui/overlay_drawing.h"

/// The anti-aliasing choices of the 3D view, in the order of its list: "HQ" adds the driver's finest filtering to the
/// samples.
enum class AntiAliasing { Default, None, X2, X2Hq, X4, X4Hq };

/// Draws the scene: the detail terrain with its drape, lit by the sun, the overlays and the GPS marker.
class TTerrainViewer : public QOpenGLWidget {
    Q_OBJECT
public:
    TTerrainViewer(TTerrainScene& scene, QWidget* parent, AntiAliasing mode = AntiAliasing::Default);
    ~TTerrainViewer() override;

    QColor SkyColor{124, 165, 231};
    /// 0..1 each.
    double Ambient = 0.5;
    double Diffuse = 1;

    const TTerrainScene& Scene() const { return scene_; }
    AntiAliasing Mode() const { return mode_; }
    /// From scene to clip coordinates, as last drawn.
    const QMatrix4x4& ToScreen() const { return toScreen_; }

signals:
    void Clicked();

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void BuildMesh();
    void UploadTexture();
    void DrawTerrain();
    void DrawChartMesh();
    void DrawOverlays();
    void DrawGpsMarker();
    void DrawWater();

    TTerrainScene& scene_;
    AntiAliasing mode_;
    TOverlayDrawing overlays_;
    QMatrix4x4 toScreen_;
    unsigned texture_ = 0;
    int textureRevision_ = -1;
    /// The chart mesh's own picture of the drape, with its white border, and the drape and colours it was made of.
    unsigned meshTexture_ = 0;
    int meshTextureRevision_ = -1;
    DisplayMode meshTextureMode_ = DisplayMode::Day;
    /// The drape's share of the mesh's picture, across and along.
    QSizeF meshTextureFrame_{1, 1};
    /// The display mode whose colours the uploaded drape has.
    DisplayMode textureMode_ = DisplayMode::Day;
    int meshRevision_ = -1;
    double meshExaggeration_ = 0;
    TGridMesh mesh_;
};
