/*
 * Draws the grid lines and the compass picture over a map, and keeps their visibility in the
 * settings. The form hands both layers to the stack; its setters change a layer and its setting
 * together.
 */
#include "mapview/grid/user_layers.h"

#include "mapview/grid/grid_lines.h"
#include "mapview/paint/map_painting.h"

namespace {

/// A grid of 500 lines or more would hide the map: the screen shows none.
constexpr int MostScreenLines = 499;
// Half transparent, so that the map shows through; on paper the lines are opaque.
constexpr QColor ScreenGridColor(0, 0, 128, 128);
constexpr QColor PaperGridColor(0, 0, 128);

}  // namespace

void TGridLayer::Paint(QPainter& painter, const TMapProjection& projection) {
    const bool onPaper = projection.Medium() == TMapMedium::Paper;
    TGridRequest request{.Grid = GridLinesGridCode()};
    // Each setting is in its grid's own units, arc-seconds or metres; 0 leaves the choice to
    // TGridLines.
    request.Interval = (request.Grid == DisplayGrid::LatLong ? LLGridInterval : MetricGridInterval).Get();
    if (!onPaper) request.MaxLineCount = MostScreenLines;
    const QColor dayColor = onPaper ? PaperGridColor : ScreenGridColor;
    QPen pen = MapPen(projection, dayColor, 1);
    // Replaces the colour given to MapPen, whose other pen properties remain.
    pen.setColor(projection.LineInk(dayColor, TInkRole::Grid));
    painter.setPen(pen);
    try {
        TGridLines(projection, request).Paint(painter, projection);
    } catch (const ECorvane&) {
        // The grid does not reach this map, or the map has no positions.
    }
}

void TCompassLayer::SetPicture(const QImage& picture) {
    // QImage compares pixels, so an equal picture in another buffer does not emit OnChange.
    if (picture == picture_) return;
    picture_ = picture;
    emit OnChange();
}

void TCompassLayer::Paint(QPainter& painter, const TMapProjection& projection) {
    if (projection.Medium() != TMapMedium::Screen) return;
    // Takes the device pixel ratio into account: 200 pixels at ratio 2 occupy 100 units.
    const QSizeF size = picture_.deviceIndependentSize();
    painter.drawImage(projection.Viewport().bottomRight() - QPointF(size.width(), size.height()), picture_);
}

TCvnLayersForm::TCvnLayersForm(TLayerStack& stack) {
    grid_.SetVisible(GridLinesOn.Get());
    compass_.SetVisible(CompassOn.Get());
    stack.Add(grid_);
    stack.Add(compass_);
}

void TCvnLayersForm::SetGridVisible(bool visible) {
    grid_.SetVisible(visible);
    GridLinesOn.Set(visible);
}

void TCvnLayersForm::SetCompassVisible(bool visible) {
    // Once closing_ is set, neither the layer nor the saved choice changes.
    if (closing_ || visible == CompassVisible()) return;
    compass_.SetVisible(visible);
    CompassOn.Set(visible);
}
