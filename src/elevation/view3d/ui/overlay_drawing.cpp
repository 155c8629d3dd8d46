/*
 * Draws the scene's tubes, balls and cards, and the overview landscape around them, with
 * fixed-function OpenGL from arrays in main memory. Draw rebuilds the tube triangles and drops
 * stale card textures when the scene's overlay revision changes; DrawOverview has its own key for
 * its mesh and texture. Drawing and Release both need the GL context current, since the texture
 * names belong to it. Release also resets both keys, so the next draw builds everything it needs
 * again.
 */
#include "elevation/view3d/ui/overlay_drawing.h"

#include <GL/gl.h>

#include <numbers>

namespace {

/// Sides of a tube and of a ball's ring: enough to look round at the sizes that tracks have.
constexpr int TubeSides = 10;
constexpr int BallSlices = 12;
constexpr int BallStacks = 8;

void Append(std::vector<float>& to, const QVector3D& v) {
    to.insert(to.end(), {v.x(), v.y(), v.z()});
}

/// Two vectors at right angles to `axis` and to each other.
std::pair<QVector3D, QVector3D> Across(const QVector3D& axis) {
    // The axis must have unit length for this test. Near the z axis the cross product with z would
    // shrink towards nothing, so x takes its place.
    const QVector3D helper = std::abs(axis.z()) < 0.9f ? QVector3D(0, 0, 1) : QVector3D(1, 0, 0);
    const QVector3D first = QVector3D::crossProduct(axis, helper).normalized();
    return {first, QVector3D::crossProduct(axis, first).normalized()};
}

}  // namespace

void TOverlayDrawing::BuildTubes(const TTerrainScene& scene) {
    tubeVertices_.clear();
    tubeNormals_.clear();
    tubeColours_.clear();
    // The three arrays grow in step, three floats per corner, because glDrawArrays reads them by
    // one index.
    const auto corner = [this](const QVector3D& at, const QVector3D& normal, const QColor& colour) {
        Append(tubeVertices_, at);
        Append(tubeNormals_, normal);
        tubeColours_.insert(tubeColours_.end(), {float(colour.redF()), float(colour.greenF()), float(colour.blueF())});
    };
    // Sides are 36 degrees apart; side 10 comes round to side 0 and closes the tube.
    const auto ring = [](const QVector3D& u, const QVector3D& v, int side) {
        const double a = 2 * std::numbers::pi * side / TubeSides;
        return (u * float(std::cos(a)) + v * float(std::sin(a))).normalized();
    };
    for (const TTerrainScene::TTube& tube : scene.Tubes()) {
        const float radius = float(tube.Radius);
        // Written as i + 1 so that an empty track does not wrap below zero. Each segment gets a
        // ring of its own at both ends, 60 corners in all.
        for (std::size_t i = 0; i + 1 < tube.Points.size(); ++i) {
            const QVector3D a = tube.Points[i], b = tube.Points[i + 1];
            const QVector3D axis = (b - a).normalized();
            // Two equal points give no direction, and Across could make no ring from it.
            if (axis.isNull()) continue;
            const auto [u, v] = Across(axis);
            for (int side = 0; side < TubeSides; ++side) {
                const QVector3D n0 = ring(u, v, side), n1 = ring(u, v, side + 1);
                // Normals point out from the axis and are shared by neighbouring sides, so the
                // light runs smoothly round the tube.
                corner(a + n0 * radius, n0, tube.Color);
                corner(b + n0 * radius, n0, tube.Color);
                corner(b + n1 * radius, n1, tube.Color);
                corner(a + n0 * radius, n0, tube.Color);
                corner(b + n1 * radius, n1, tube.Color);
                corner(a + n1 * radius, n1, tube.Color);
            }
        }
        // The end disks read two points at either end, so shorter tracks must stop here.
        if (!tube.Capped || tube.Points.size() < 2) continue;
        // A disk at either end, facing away from the tube.
        const std::size_t last = tube.Points.size() - 1;
        for (const auto& [end, next] :
             {std::pair(tube.Points[0], tube.Points[1]), std::pair(tube.Points[last], tube.Points[last - 1])}) {
            const QVector3D outward = (end - next).normalized();
            if (outward.isNull()) continue;
            const auto [u, v] = Across(outward);
            // A fan about the end point, with one flat normal for the whole disk.
            for (int side = 0; side < TubeSides; ++side) {
                corner(end, outward, tube.Color);
                corner(end + ring(u, v, side) * radius, outward, tube.Color);
                corner(end + ring(u, v, side + 1) * radius, outward, tube.Color);
            }
        }
    }
}

void TOverlayDrawing::DrawBalls(const TTerrainScene& scene) {
    if (scene.Balls().empty()) return;
    // Built once and kept: 8 stacks of 12 slices with 6 corners make 576 points. It is plain
    // memory, so Release need not touch it.
    if (sphereVertices_.empty()) {
        // A unit sphere as triangles; its points are its own normals.
        const auto point = [](int stack, int slice) {
            // Stack 0 is the lower pole, stack 4 the equator and stack 8 the upper pole.
            const double theta = std::numbers::pi * stack / BallStacks - std::numbers::pi / 2;
            const double phi = 2 * std::numbers::pi * slice / BallSlices;
            return QVector3D(float(std::cos(theta) * std::cos(phi)), float(std::cos(theta) * std::sin(phi)),
                             float(std::sin(theta)));
        };
        for (int stack = 0; stack < BallStacks; ++stack) {
            for (int slice = 0; slice < BallSlices; ++slice) {
                for (const auto& [st, sl] :
                     {std::pair(stack, slice), std::pair(stack + 1, slice), std::pair(stack + 1, slice + 1),
                      std::pair(stack, slice), std::pair(stack + 1, slice + 1), std::pair(stack, slice + 1)})
                    Append(sphereVertices_, point(st, sl));
            }
        }
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, sphereVertices_.data());
    glNormalPointer(GL_FLOAT, 0, sphereVertices_.data());
    const auto count = GLsizei(sphereVertices_.size() / 3);
    for (const TTerrainScene::TBall& ball : scene.Balls()) {
        const float colour[4] = {float(ball.Color.redF()), float(ball.Color.greenF()), float(ball.Color.blueF()), 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
        glPushMatrix();
        // Translate comes before scale, so the radius stretches the ball but not its centre.
        glTranslatef(ball.Centre.x(), ball.Centre.y(), ball.Centre.z());
        const auto radius = float(ball.Radius);
        glScalef(radius, radius, radius);
        glDrawArrays(GL_TRIANGLES, 0, count);
        glPopMatrix();
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// The image must have four bytes a pixel in the order red, green, blue, alpha. OpenGL copies the
// pixels, so the image may go afterwards.
void LoadRgbaTexture(unsigned texture, const QImage& image) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, int(image.bytesPerLine() / 4));
    // No smaller levels are loaded, and the default minifying filter would need them for the
    // texture to work at all.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.constBits());
    // The row length is global state; left set, it would skew later uploads of other widths.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void BeginTexturedMesh(unsigned texture) {
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // White material under GL_MODULATE leaves the texture's own colours, changed by the light
    // alone.
    const float white[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void EndTexturedMesh() {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
}

void TGridMesh::Clear() {
    Vertices.clear();
    Normals.clear();
    Texels.clear();
    Indices.clear();
}

// Expects the vertices row by row, columns to a row, starting at index 0. It appends, so Clear
// must come before a rebuild. Fewer than two rows or columns add nothing.
void TGridMesh::AddCells(int columns, int rows) {
    Indices.reserve(Indices.size() + static_cast<std::size_t>(std::max(columns - 1, 0)) * std::max(rows - 1, 0) * 6);
    for (int row = 0; row + 1 < rows; ++row) {
        for (int column = 0; column + 1 < columns; ++column) {
            // With 3 columns the first cell has a 0, b 1, c 3 and d 4, giving the triangles 0 1 4
            // and 0 4 3.
            const unsigned a = row * columns + column, b = a + 1, c = a + columns, d = c + 1;
            Indices.insert(Indices.end(), {a, b, d, a, d, c});
        }
    }
}

// The arrays must be enabled first, as BeginTexturedMesh does.
void TGridMesh::Draw() const {
    glVertexPointer(3, GL_FLOAT, 0, Vertices.data());
    glNormalPointer(GL_FLOAT, 0, Normals.data());
    glTexCoordPointer(2, GL_FLOAT, 0, Texels.data());
    glDrawElements(GL_TRIANGLES, GLsizei(Indices.size()), GL_UNSIGNED_INT, Indices.data());
}

unsigned TOverlayDrawing::TextureOf(const QImage& picture) {
    // Qt gives an image a new cache key when its pixels change, so an altered picture gets a new
    // texture and Draw later drops the old one.
    if (const auto known = textures_.constFind(picture.cacheKey()); known != textures_.cend()) return *known;
    const QImage image = picture.convertToFormat(QImage::Format_RGBA8888);
    unsigned texture = 0;
    glGenTextures(1, &texture);
    LoadRgbaTexture(texture, image);
    textures_.insert(picture.cacheKey(), texture);
    return texture;
}

void TOverlayDrawing::DrawCards(const TTerrainScene& scene) {
    if (scene.Cards().empty()) return;
    // Cards show their own colours whatever the light; their transparent pixels let the scene through.
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_ALPHA_TEST);
    // Pixels that fail this test write no depth either, so a card's clear parts do not hide what
    // is drawn behind it later.
    glAlphaFunc(GL_GREATER, 0.1f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The picture stays opaque: the window composes it with its alpha as premultiplied.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    for (const TTerrainScene::TCard& card : scene.Cards()) {
        if (card.Picture.isNull()) continue;
        glBindTexture(GL_TEXTURE_2D, TextureOf(card.Picture));
        // Up (0, 0, 1) and Direction (0, 1, 0) give right as (-1, 0, 0), which is the right hand
        // for someone facing the card from the side Direction points to. Half sizes are used
        // because Position is the middle.
        const QVector3D right = QVector3D::crossProduct(card.Up, card.Direction).normalized() * (card.Width() / 2);
        const QVector3D up = card.Up.normalized() * (card.Height() / 2);
        const QVector3D& p = card.Position;
        glBegin(GL_QUADS);
        // The picture's first row was loaded at t 0, so the upper corners take t 0.
        for (const auto& [s, t, corner] :
             {std::tuple(0.f, 0.f, p - right + up), std::tuple(1.f, 0.f, p + right + up),
              std::tuple(1.f, 1.f, p + right - up), std::tuple(0.f, 1.f, p - right - up)}) {
            glTexCoord2f(s, t);
            glVertex3f(corner.x(), corner.y(), corner.z());
        }
        glEnd();
    }
    // The state goes back for later drawing, except lighting, which Draw and BeginTexturedMesh
    // turn on for themselves.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void TOverlayDrawing::Draw(const TTerrainScene& scene) {
    if (revision_ != scene.OverlayRevision()) {
        BuildTubes(scene);
        // Pictures that no card shows any more give back their textures.
        QSet<qint64> shown;
        for (const TTerrainScene::TCard& card : scene.Cards()) shown.insert(card.Picture.cacheKey());
        // erase already returns the next entry, so the iterator steps on by itself just for
        // textures that stay.
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (shown.contains(it.key())) {
                ++it;
                continue;
            }
            glDeleteTextures(1, &it.value());
            it = textures_.erase(it);
        }
        revision_ = scene.OverlayRevision();
    }
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    if (!tubeVertices_.empty()) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, tubeVertices_.data());
        glNormalPointer(GL_FLOAT, 0, tubeNormals_.data());
        glColorPointer(3, GL_FLOAT, 0, tubeColours_.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(tubeVertices_.size() / 3));
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    // While colour material is on, OpenGL takes the material from the current colour and would
    // ignore the one DrawBalls sets for each ball.
    glDisable(GL_COLOR_MATERIAL);
    DrawBalls(scene);
    DrawCards(scene);
}

void TOverlayDrawing::Release() {
    for (unsigned texture : std::as_const(textures_)) glDeleteTextures(1, &texture);
    textures_.clear();
    if (overviewTexture_) glDeleteTextures(1, &overviewTexture_);
    overviewTexture_ = 0;
    overviewMadeFor_ = {-1, 0, 0, false};
    revision_ = -1;
}

void TOverlayDrawing::BuildOverview(const TTerrainScene& scene) {
    const TOverviewTerrain& overview = scene.Overview;
    const int columns = overview.Columns(), rows = overview.Rows();
    // Turns metres of height into scene units: at an exaggeration of 2 and 100 metres a unit, 500
    // metres become 10.
    const double toScene = scene.GetVerticalExaggeration() / scene.MetresPerUnit();
    const QSizeF picture = overview.Picture().size();
    overview_.Clear();
    const auto at = [&](int column, int row) {
        // Beyond the edge the edge point itself is used, so normals there come from the one
        // neighbour that exists.
        column = std::clamp(column, 0, columns - 1);
        row = std::clamp(row, 0, rows - 1);
        const QPointF xy = overview.MapToScene().map(overview.MapPixelOf(column, row));
        return QVector3D(float(xy.x()), float(xy.y()), float(overview.HeightAt(column, row) * toScene));
    };
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            Append(overview_.Vertices, at(column, row));
            // The slope across the columns crossed with the slope across the rows stands at right
            // angles to the ground.
            QVector3D normal = QVector3D::crossProduct(at(column + 1, row) - at(column - 1, row),
                                                       at(column, row - 1) - at(column, row + 1));
            // The map's rows run south, so the normal faces up whichever way the pixels turn.
            if (normal.z() < 0) normal = -normal;
            Append(overview_.Normals, normal.normalized());
            // Texture coordinates run from 0 to 1, so picture pixels are divided by the picture's
            // size.
            const QPointF texel = overview.PicturePixelOf(column, row);
            overview_.Texels.insert(overview_.Texels.end(),
                                    {float(texel.x() / picture.width()), float(texel.y() / picture.height())});
        }
    }
    overview_.AddCells(columns, rows);
    // The picture, cut away under the detail terrain while that is shown; without it the landscape has no hole.
    QImage image = overview.Picture().convertToFormat(QImage::Format_RGBA8888);
    // Cutting the hole to the image keeps the writes below inside its rows.
    const QRect hole = scene.ShowDetail ? overview.Hole().intersected(image.rect()) : QRect();
    for (int y = hole.top(); y <= hole.bottom() && !hole.isEmpty(); ++y) {
        uchar* pixels = image.scanLine(y);
        // Byte 3 of a pixel is its alpha; for x 5 that is byte 23. scanLine detaches the image
        // first, so the scene's own picture stays whole.
        for (int x = hole.left(); x <= hole.right(); ++x) pixels[4 * x + 3] = 0;
    }
    if (!overviewTexture_) glGenTextures(1, &overviewTexture_);
    LoadRgbaTexture(overviewTexture_, image);
    overviewMadeFor_ = {overview.Revision(), scene.GetVerticalExaggeration(), scene.MetresPerUnit(), scene.ShowDetail};
}

void TOverlayDrawing::DrawOverview(const TTerrainScene& scene) {
    if (!scene.ShowOverview || !scene.Overview.IsSet() || scene.Overview.Columns() < 2) return;
    // ShowDetail is part of the key because the hole is cut into the texture itself.
    if (overviewMadeFor_ !=
        std::tuple(scene.Overview.Revision(), scene.GetVerticalExaggeration(), scene.MetresPerUnit(), scene.ShowDetail))
        BuildOverview(scene);
    BeginTexturedMesh(overviewTexture_);
    // Under the detail terrain the picture is cut away.
    glEnable(GL_ALPHA_TEST);
    // Linear filtering blends alpha from 1 to 0 along the hole's rim, and 0.5 puts the cut midway.
    glAlphaFunc(GL_GREATER, 0.5f);
    overview_.Draw();
    glDisable(GL_ALPHA_TEST);
    EndTexturedMesh();
}
