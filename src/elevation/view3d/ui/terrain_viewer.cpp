/*
 * Paints a terrain scene with fixed-function OpenGL and hands mouse input on to it. Each paint
 * takes camera and sun from the scene, then draws the ground, the distant landscape, the water,
 * the overlays and the GPS marker, in that order. The grid mesh and the two drape textures are
 * kept between paints and remade when the revision, exaggeration or display mode noted with them
 * no longer matches. Mouse events change nothing here: the scene deals with them, and its signals
 * ask for the next paint. The drawing methods need the current context that Qt provides around
 * `paintGL`.
 */
#include "elevation/view3d/ui/terrain_viewer.h"

#include <GL/gl.h>

#include <QMouseEvent>
#include <QSurfaceFormat>
#include <QVector4D>
#include <QWheelEvent>

#include <cmath>
#include <numbers>

namespace {

// Degrees in a radian, for the field of view that `QMatrix4x4::perspective` takes in degrees.
constexpr double Degrees = 180 / std::numbers::pi;

// Samples a pixel. `Default` falls through to 4 along with `X4` and `X4Hq`; the HQ modes differ
// from the plain ones by the hints set in `initializeGL`, not by their count.
int SamplesOf(AntiAliasing mode) {
    switch (mode) {
        case AntiAliasing::None: return 0;
        case AntiAliasing::X2:
        case AntiAliasing::X2Hq: return 2;
        default: return 4;
    }
}

}  // namespace

// The surface format has to be set before the widget is first shown, as the context is created
// with it then. The mode is therefore fixed for the life of the viewer.
TTerrainViewer::TTerrainViewer(TTerrainScene& scene, QWidget* parent, AntiAliasing mode)
    : QOpenGLWidget(parent), scene_(scene), mode_(mode) {
    setObjectName("SceneViewer");
    setFocusPolicy(Qt::StrongFocus);
    QSurfaceFormat surface = format();
    surface.setDepthBufferSize(24);
    surface.setSamples(SamplesOf(mode));
    setFormat(surface);
    setMinimumSize(320, 200);
    // `QWidget::update` is overloaded; `qOverload<>` picks the one without arguments. It schedules
    // a paint, so several signals in a row end in one.
    connect(&scene_, &TTerrainScene::Changed, this, qOverload<>(&QWidget::update));
    connect(&scene_, &TTerrainScene::DrapeChanged, this, qOverload<>(&QWidget::update));
    // A new display mode changes no revision of the scene; the paint requested here finds it by
    // comparing the modes stored with the textures.
    connect(&DisplayModeEvents(), &TDisplayModeEvents::OnDisplayModeChange, this, qOverload<>(&QWidget::update));
}

// `texture_` is 0 until `initializeGL` has run, so a viewer that was never shown has nothing to
// free. The textures belong to the widget's context, which is not current in a destructor and has
// to be made so first; the base class destroys it afterwards.
TTerrainViewer::~TTerrainViewer() {
    if (texture_ && context()) {
        makeCurrent();
        glDeleteTextures(1, &texture_);
        glDeleteTextures(1, &meshTexture_);
        overlays_.Release();
        doneCurrent();
    }
}

void TTerrainViewer::initializeGL() {
    if (mode_ == AntiAliasing::None) {
        glDisable(GL_MULTISAMPLE);
    } else {
        glEnable(GL_MULTISAMPLE);
    }
    if (mode_ == AntiAliasing::X2Hq || mode_ == AntiAliasing::X4Hq) {
        // The multisample filter hint of the drivers that have one.
        constexpr GLenum MultisampleFilterHint = 0x8534;
        glHint(MultisampleFilterHint, GL_NICEST);
        // A driver that doesn't know the hint raises an error flag; reading it here keeps it from
        // turning up at a later, unrelated check.
        glGetError();
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    }
    glEnable(GL_DEPTH_TEST);
    // Normals are brought back to unit length after the matrices, which `DrawChartMesh` needs
    // because it stretches the heights with `glScalef`.
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
    glGenTextures(1, &texture_);
    glGenTextures(1, &meshTexture_);
}

void TTerrainViewer::resizeGL(int width, int height) {
    glViewport(0, 0, width, height);
}

// Turns the height grid into nodes with a position, a normal and a texel each. A grid of fewer
// than two columns or rows has no cells: the mesh stays empty and `DrawTerrain` comes back here at
// the next paint.
void TTerrainViewer::BuildMesh() {
    const int columns = scene_.GridColumns(), rows = scene_.GridRows();
    const double across = scene_.GridStep().width(), along = scene_.GridStep().height();
    const double exaggeration = scene_.GetVerticalExaggeration();
    const QSizeF extent = scene_.DetailExtent();
    const std::vector<float>& heights = scene_.GridHeights();
    mesh_.Clear();
    if (columns < 2 || rows < 2) return;
    // Exaggerated height of a node. Clamping lets the normals ask for neighbours beyond the
    // border, where the border node stands in for the missing one.
    const auto z = [&](int column, int row) {
        column = std::clamp(column, 0, columns - 1);
        row = std::clamp(row, 0, rows - 1);
        return heights[static_cast<std::size_t>(row) * columns + column] * exaggeration;
    };
    mesh_.Vertices.reserve(static_cast<std::size_t>(columns) * rows * 3);
    mesh_.Normals.reserve(mesh_.Vertices.capacity());
    mesh_.Texels.reserve(static_cast<std::size_t>(columns) * rows * 2);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // The last step may reach past the terrain and is drawn back to its edge: with a step
            // of 30 and a width of 100, column 4 lies at 100, not 120.
            const double x = std::min(column * across, extent.width()), y = std::min(row * along, extent.height());
            mesh_.Vertices.insert(mesh_.Vertices.end(), {float(x), float(y), float(z(column, row))});
            // Across the slopes of both neighbours, each over its own spacing.
            const QVector3D normal =
                QVector3D(float((z(column - 1, row) - z(column + 1, row)) * along),
                          float((z(column, row - 1) - z(column, row + 1)) * across), float(2 * across * along))
                    .normalized();
            // With steps of 1 and ground climbing 1 a step along X, the vector is (-2, 0, 2) and
            // the normal about (-0.71, 0, 0.71), leaning away from the climb.
            mesh_.Normals.insert(mesh_.Normals.end(), {normal.x(), normal.y(), normal.z()});
            // Texture rows run down the picture, scene Y up it.
            mesh_.Texels.insert(mesh_.Texels.end(),
                                {float(x / extent.width()), float((extent.height() - y) / extent.height())});
        }
    }
    mesh_.AddCells(columns, rows);
    // Notes what the mesh was made from; `DrawTerrain` compares both values before it draws.
    meshRevision_ = scene_.DetailRevision();
    meshExaggeration_ = exaggeration;
}

// Colours the drape for the display mode and puts the hole mask into its alpha, which the alpha
// test in `DrawTerrain` reads.
void TTerrainViewer::UploadTexture() {
    // This format has its bytes in the order red, green, blue, alpha, so the alpha of pixel x is
    // byte 4 * x + 3.
    QImage image = scene_.Texture().Image.convertToFormat(QImage::Format_RGBA8888);
    textureMode_ = GetDisplayMode();
    ApplyColorLookupTable(image, textureMode_);
    // The mask is read at one byte a pixel and has to match the drape pixel for pixel; one of
    // another size is passed over and the drape keeps its own alpha.
    if (const QImage& holes = scene_.DrapeHoles(); holes.size() == image.size()) {
        for (int y = 0; y < image.height(); ++y) {
            uchar* pixels = image.scanLine(y);
            const uchar* alpha = holes.constScanLine(y);
            for (int x = 0; x < image.width(); ++x) pixels[4 * x + 3] = alpha[x];
        }
    }
    LoadRgbaTexture(texture_, image);
    textureRevision_ = scene_.TextureRevision();
}

void TTerrainViewer::paintGL() {
    const QColor sky = AdaptColorToDisplayMode(SkyColor);
    glClearColor(sky.redF(), sky.greenF(), sky.blueF(), 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without a drape the sky is all there is to paint, and `toScreen_` keeps the matrix of the
    // last full paint.
    if (!scene_.HasDrape()) return;
    const double aspect = height() > 0 ? double(width()) / height() : 1;
    QMatrix4x4 projection;
    // A focal length of 100 sees 53 degrees from top to bottom.
    projection.perspective(float(2 * std::atan(50 / scene_.FocalLength()) * Degrees), float(aspect), 0.5f, 100000);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.constData());
    QMatrix4x4 view;
    const QVector3D eye = scene_.CameraPosition();
    view.lookAt(eye, eye + scene_.ViewDirection(), scene_.CameraUp());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view.constData());

    // A fourth component of 0 makes this a direction, not a place. OpenGL turns it by the
    // model-view matrix of the moment, so the view has to be loaded before the light is set.
    const float sun[4] = {scene_.SunDirection.x(), scene_.SunDirection.y(), scene_.SunDirection.z(), 0};
    const float ambient[4] = {float(Ambient), float(Ambient), float(Ambient), 1};
    // A sun below the horizon gives no direct light; the ambient part remains.
    const float diffuse = scene_.SunDirection.z() >= 0 ? float(Diffuse) : 0;
    const float diffuseColour[4] = {diffuse, diffuse, diffuse, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, sun);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuseColour);
    const float noAmbient[4] = {0, 0, 0, 1};
    // OpenGL adds a global ambient light of its own by default, which would brighten the ground
    // beyond `Ambient`.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, noAmbient);
    glEnable(GL_LIGHT0);

    // The water blends with the colours already in the buffer, so the ground has to be drawn
    // before it.
    DrawTerrain();
    overlays_.DrawOverview(scene_);
    DrawWater();
    DrawOverlays();
    DrawGpsMarker();
    toScreen_ = projection * view;
}

void TTerrainViewer::DrawTerrain() {
    if (meshRevision_ != scene_.DetailRevision() || meshExaggeration_ != scene_.GetVerticalExaggeration() ||
        mesh_.Vertices.empty())
        BuildMesh();
    if (textureRevision_ != scene_.TextureRevision() || textureMode_ != GetDisplayMode()) UploadTexture();
    // The chart's own terrain mesh is shown whatever the detail terrain does: it is the chart's elevation data, not
    // the elevation library's.
    const bool detail = !mesh_.Indices.empty() && scene_.ShowDetail;
    // Leaves before the arrays and texture are readied when neither the detail nor the chart's
    // mesh has anything to show.
    if (!detail && (!scene_.ShowChartMesh || scene_.ChartMesh().Vertices.empty())) return;
    BeginTexturedMesh(texture_);
    if (detail) {
        // Where a chart's terrain mesh lies the drape is cut away, so that the finer mesh shows through.
        if (scene_.DrapeHasHoles()) {
            glAlphaFunc(GL_GREATER, 0.5f);
            glEnable(GL_ALPHA_TEST);
        }
        mesh_.Draw();
        glDisable(GL_ALPHA_TEST);
    }
    // Relies on the arrays and texturing that `BeginTexturedMesh` enabled, so it has to come
    // before `EndTexturedMesh`.
    DrawChartMesh();
    EndTexturedMesh();
}

// Draws the chart's triangles with a bordered copy of the drape, which has its own texture and its
// own revision and mode to tell when it is stale.
void TTerrainViewer::DrawChartMesh() {
    const TTerrainScene::TChartMesh& mesh = scene_.ChartMesh();
    if (!scene_.ShowChartMesh || mesh.Vertices.empty()) return;
    if (meshTextureRevision_ != scene_.TextureRevision() || meshTextureMode_ != GetDisplayMode()) {
        QImage image = scene_.Texture().Image.copy();
        meshTextureMode_ = GetDisplayMode();
        ApplyColorLookupTable(image, meshTextureMode_);
        // A vector drape is framed by a pixel of white around it, the others whitened at their edges.
        const QImage picture =
            scene_.DrapeKind() == TDrapeKind::Vector ? AddTextureFrame(image) : AddTextureBorder(image);
        LoadRgbaTexture(meshTexture_, picture.convertToFormat(QImage::Format_RGBA8888));
        meshTextureRevision_ = scene_.TextureRevision();
        // A drape 254 pixels wide in a picture of 256 has a share of 254/256.
        meshTextureFrame_ = {double(image.width()) / picture.width(), double(image.height()) / picture.height()};
    }
    glBindTexture(GL_TEXTURE_2D, meshTexture_);
    // The mesh's texels run 0..1 across the drape, which lies inside its frame.
    const QSizeF drape = meshTextureFrame_;
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    // Scales a texel first and shifts it second, the reverse of the calls. At a share of 254/256,
    // texel 0 goes to 1/256 and texel 1 to 255/256, just inside the frame.
    glTranslatef(float((1 - drape.width()) / 2), float((1 - drape.height()) / 2), 0);
    glScalef(float(drape.width()), float(drape.height()), 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The matrix stretches the heights, so the chart's arrays stay as they are when the scale
    // changes.
    glScalef(1, 1, float(scene_.ChartMeshHeightScale()));
    glVertexPointer(3, GL_FLOAT, 0, mesh.Vertices.data());
    glNormalPointer(GL_FLOAT, 0, mesh.Normals.data());
    glTexCoordPointer(2, GL_FLOAT, 0, mesh.Texels.data());
    // `Vertices` has one element a corner here, unlike the flat floats of `TGridMesh`, so its size
    // is the vertex count.
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(mesh.Vertices.size()));
    glPopMatrix();
    // The texture matrix would shift the pictures of later drawing if it stayed, and the
    // model-view matrix has to be the selected one again.
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void TTerrainViewer::DrawWater() {
    const QSizeF extent = scene_.DetailExtent();
    const double toScene = scene_.GetVerticalExaggeration() / scene_.MetresPerUnit();
    // Each level is seen from above in its own colour and from below in the under-water colour.
    const auto level = [&](double metres, const QColor& above) {
        // Metres to scene height: 100 m at an exaggeration of 2 and 10 metres a unit lie at 20.
        const float z = float(metres * toScene), w = float(extent.width()), h = float(extent.height());
        glColor4f(above.redF(), above.greenF(), above.blueF(), above.alphaF());
        glBegin(GL_QUADS);
        glVertex3f(0, 0, z);
        glVertex3f(w, 0, z);
        glVertex3f(w, h, z);
        glVertex3f(0, h, z);
        glEnd();
        // The same corners in the opposite order. With back faces culled, a viewer on either side
        // sees one of the two quads.
        glColor4f(0.87f, 0.58f, 0.98f, 0.5f);
        glBegin(GL_QUADS);
        glVertex3f(0, 0, z);
        glVertex3f(0, h, z);
        glVertex3f(w, h, z);
        glVertex3f(w, 0, z);
        glEnd();
    };
    if (!scene_.WaterSurface && !scene_.WaterDeep) return;
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Water is tested against the depth of the ground but writes none, so overlays and the marker,
    // drawn later, aren't hidden beneath it.
    glDepthMask(GL_FALSE);
    // The picture stays opaque: the window composes it with its alpha as premultiplied.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    // The deep level lies under the surface and is blended first, which is the right order from
    // above. A surface at 50 m with a depth of 100 m puts it at -50 m.
    if (scene_.WaterDeep)
        level(scene_.WaterSurfaceMetres - scene_.WaterDeepMetres, QColor::fromRgbF(0.3f, 0.4f, 1.0f, 0.7f));
    if (scene_.WaterSurface) level(scene_.WaterSurfaceMetres, QColor::fromRgbF(0.439f, 0.576f, 0.859f, 0.5f));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
}

void TTerrainViewer::DrawOverlays() {
    overlays_.Draw(scene_);
}

// Draws a lit ball on a pole, made of strips that go round the vertical axis.
void TTerrainViewer::DrawGpsMarker() {
    const TTerrainScene::TGpsMarker& marker = scene_.GpsMarker();
    if (!marker.Visible) return;
    const float radius = float(TTerrainScene::TGpsMarker::Radius);
    glEnable(GL_LIGHTING);
    const float red[4] = {0.9f, 0.1f, 0.1f, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, red);
    constexpr int Slices = 24, Stacks = 16;
    for (int stack = 0; stack < Stacks; ++stack) {
        glBegin(GL_QUAD_STRIP);
        // The last slice repeats the first and closes the ring.
        for (int slice = 0; slice <= Slices; ++slice) {
            for (int side : {0, 1}) {
                // Latitude of the strip's lower and upper edge, from -90 degrees at stack 0 to 90
                // at the top; stack 8 of 16 starts at the equator. On a sphere the unit normal
                // also gives the direction from centre to point.
                const double theta = std::numbers::pi * (stack + side) / Stacks - std::numbers::pi / 2;
                const double phi = 2 * std::numbers::pi * slice / Slices;
                const QVector3D normal(float(std::cos(theta) * std::cos(phi)), float(std::cos(theta) * std::sin(phi)),
                                       float(std::sin(theta)));
                glNormal3f(normal.x(), normal.y(), normal.z());
                const QVector3D point = marker.Centre + normal * radius;
                glVertex3f(point.x(), point.y(), point.z());
            }
        }
        glEnd();
    }
    // The pole: a cylinder of radius 1 from the ground up to the sphere's centre.
    const float top = marker.Centre.z(), bottom = top - float(marker.PoleHeight);
    const float poleRadius = float(TTerrainScene::TGpsMarker::PoleRadius);
    glBegin(GL_QUAD_STRIP);
    for (int slice = 0; slice <= Slices; ++slice) {
        const double phi = 2 * std::numbers::pi * slice / Slices;
        const QVector3D normal(float(std::cos(phi)), float(std::sin(phi)), 0);
        const QVector3D rim = marker.Centre + normal * poleRadius;
        glNormal3f(normal.x(), normal.y(), 0);
        glVertex3f(rim.x(), rim.y(), top);
        glVertex3f(rim.x(), rim.y(), bottom);
    }
    glEnd();
    glDisable(GL_LIGHTING);
}

// Takes the keyboard focus and tells listeners of the click before the scene acts on it.
void TTerrainViewer::mousePressEvent(QMouseEvent* event) {
    setFocus();
    emit Clicked();
    scene_.MousePress(event->button(), event->position().toPoint());
}

void TTerrainViewer::mouseMoveEvent(QMouseEvent* event) {
    // `buttons()` gives those held during the move; `button()` names the one that changed, which a
    // move doesn't have.
    scene_.MouseMove(event->buttons(), event->position().toPoint());
}

void TTerrainViewer::mouseReleaseEvent(QMouseEvent* event) {
    scene_.MouseRelease(event->button());
}

void TTerrainViewer::wheelEvent(QWheelEvent* event) {
    // The angle is in eighths of a degree, 120 for one notch of a common wheel, and its sign gives
    // the direction.
    scene_.Wheel(event->angleDelta().y());
    // An accepted event isn't passed on to the parent widget.
    event->accept();
}
