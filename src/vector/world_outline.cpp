#include "vector/world_outline.h"

#include <QPainter>

#include <future>

#include "core/graphics/display_mode.h"
#include "mapview/paint/map_projection.h"
#include "platform/files.h"
#include "vector/shapes/shape_painter.h"

namespace {

struct TWorldColours {
    QColor Sea;
    QColor Land;
    QColor Coast;
};

TWorldColours ColoursOf(DisplayMode mode) {
    switch (mode) {
        case DisplayMode::Night: return {{3, 9, 27}, {24, 21, 7}, {43, 52, 49}};
        case DisplayMode::Dusk: return {{36, 51, 55}, {58, 56, 36}, {69, 69, 69}};
        default: return {{132, 195, 231}, {206, 199, 123}, {90, 105, 99}};
    }
}

TWorldColours ColoursOn(const TMapProjection& projection) {
    return ColoursOf(projection.Medium() == TMapMedium::Screen ? GetDisplayMode() : DisplayMode::Day);
}

const TCvnShape& WorldLakes() {
    static const TCvnShape lakes = LoadWorldLayer(":/world/LAKES_CSH");
    return lakes;
}

}  // namespace

TCvnShape LoadWorldLayer(const QString& path) {
    try {
        return TCvnShape::LoadFromStream(ReadWholeFile(path));
    } catch (const std::exception&) {
        return {};
    }
}

const TCvnShape& WorldOutline() {
    static const TCvnShape outline = LoadWorldLayer(":/world/WORLD_CSH");
    return outline;
}

void ReadWorldAhead() {
    // Kept, so that the program waits for the reading when it ends.
    static const std::future<void> reading = std::async(std::launch::async, [] {
        WorldOutline();
        WorldLakes();
    });
}

QColor WorldSeaColour(const TMapProjection& projection) {
    return ColoursOn(projection).Sea;
}

void DrawWorld(QPainter& painter, const TMapProjection& projection) {
    const TWorldColours colours = ColoursOn(projection);
    // On another medium nothing dims the colours a second time.
    const TMapProjection undimmed = projection.OnMedium(TMapMedium::Export, projection.SymbolScale());
    painter.fillRect(projection.Viewport(), colours.Sea);
    // A line of at most one device pixel takes Qt's fast path.
    const TCvnPen coast{colours.Coast, static_cast<float>(1 / painter.device()->devicePixelRatioF())};
    // The names keep the labels' own style, dimmed by dusk and night as every name on the map is.
    const TShapeStyle style{.Pen = coast, .Brush = {colours.Land}};
    DrawShape(painter, undimmed, WorldOutline(), style, ShapePass::Geometry);
    DrawShape(painter, undimmed, WorldLakes(), {.Pen = coast, .Brush = {colours.Sea}});
    DrawShape(painter, projection, WorldOutline(), style, ShapePass::Labels);
}
