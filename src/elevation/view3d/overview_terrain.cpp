/*
 * Turns a whole raster map into a coarse grid of heights and fits it into the scene around the
 * detail terrain. The scene holds a new source as pending until the overview is to be shown, then
 * has it sampled and, if there is a drape, placed. Placing needs a sampled source and does nothing
 * without one. Both steps raise the revision.
 */
#include "elevation/view3d/overview_terrain.h"

#include "elevation/view3d/terrain_scene.h"
#include "platform/numbers.h"

namespace {

/// Heights below this mean no data.
constexpr double LowestHeight = -9999;

}  // namespace

void TOverviewTerrain::Set(TLandscapeSource overview, const THeight& height) {
    // Clearing first means that a source rejected below leaves the overview unset, not the old one
    // in place.
    Clear();
    const QSize picture = overview.Picture.size();
    if (picture.isEmpty() || overview.MapSize.isEmpty() || !overview.ToLatLon) return;
    // Must be stored before the loop, since MapPixelOf and the height lookups read it from the
    // member.
    overview_ = std::move(overview);
    // Rounds up: a side of 640 gives step 1, one of 2000 gives step 2 and so 1001 samples. The
    // extra sample closes the far edge.
    step_ = std::max(1, (std::max(picture.width(), picture.height()) + MostSamples - 1) / MostSamples);
    columns_ = (picture.width() + step_ - 1) / step_ + 1;
    rows_ = (picture.height() + step_ - 1) / step_ + 1;
    heights_.assign(static_cast<std::size_t>(columns_) * rows_, 0);
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            const QPointF pixel = MapPixelOf(column, row);
            std::optional<double> metres;
            if (overview_->EmbeddedHeight) metres = overview_->EmbeddedHeight(pixel.toPoint());
            // An embedded height of 0 is an answer and stays; only none or a no-data value goes on
            // to `height`.
            if (!metres || *metres <= LowestHeight) {
                const std::optional<TLatLong> position = overview_->ToLatLon(pixel);
                metres = position && height ? height(*position) : std::nullopt;
            }
            if (metres && *metres > LowestHeight)
                heights_[static_cast<std::size_t>(row) * columns_ + column] = static_cast<float>(*metres);
        }
    }
    ++revision_;
}

void TOverviewTerrain::Clear() {
    overview_.reset();
    columns_ = rows_ = 0;
    heights_.clear();
    hole_ = {};
    ++revision_;
}

QPointF TOverviewTerrain::PicturePixelOf(int column, int row) const {
    const QSize picture = overview_->Picture.size();
    // The last sample may overshoot: with a width of 2001 and step 2, column 1001 would fall on
    // 2002 and is held at 2001.
    return {std::min<double>(column * step_, picture.width()), std::min<double>(row * step_, picture.height())};
}

QPointF TOverviewTerrain::MapPixelOf(int column, int row) const {
    const QSize picture = overview_->Picture.size(), map = overview_->MapSize;
    const QPointF at = PicturePixelOf(column, row);
    return {at.x() * map.width() / picture.width(), at.y() * map.height() / picture.height()};
}

void TOverviewTerrain::Place(const std::function<std::optional<QPointF>(const TLatLong&)>& toScene,
                             const QRectF& detail) {
    if (!overview_) return;
    // A raster drape keeps the map's pixels straight, so three of them place all.
    const QSizeF map = overview_->MapSize;
    const QPolygonF pixels{QPointF(0, 0), QPointF(map.width(), 0), QPointF(0, map.height())};
    QPolygonF scene;
    for (const QPointF& pixel : pixels) {
        const std::optional<TLatLong> position = overview_->ToLatLon(pixel);
        const std::optional<QPointF> point = position ? toScene(*position) : std::nullopt;
        // One corner without a place keeps the former transform, hole and revision.
        if (!point) return;
        scene << *point;
    }
    // Three points give an affine transform; the fourth completes the parallelogram.
    QPolygonF from = pixels;
    from << from[1] + from[2] - from[0];
    scene << scene[1] + scene[2] - scene[0];
    QTransform transform;
    if (!QTransform::quadToQuad(from, scene, transform)) return;
    mapToScene_ = transform;
    hole_ = {};
    bool invertible = false;
    const QTransform sceneToMap = transform.inverted(&invertible);
    if (invertible && !detail.isEmpty()) {
        const QRectF under = sceneToMap.mapRect(detail);
        const QSizeF picture = overview_->Picture.size();
        const double sx = picture.width() / map.width(), sy = picture.height() / map.height();
        // One pixel in from each side, so that no gap shows between the two terrains.
        const int left = Round(under.left() * sx) + 1;
        const int right = Round(under.right() * sx) - 1;
        const int top = Round(under.top() * sy) + 1;
        const int bottom = Round(under.bottom() * sy) - 1;
        // QRect includes its second corner, hence the - 1: edges at 100 and 200 give left 101 and
        // right 199, so columns 101 to 198 are cut.
        if (right > left && bottom > top) hole_ = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    }
    ++revision_;
}

void TTerrainScene::SetOverview(std::optional<TLandscapeSource> overview) {
    Overview.Clear();
    pendingOverview_ = std::move(overview);
    if (ShowOverview) PrepareOverview();
    emit Changed();
}

void TTerrainScene::PrepareOverview() {
    if (!pendingOverview_) return;
    TLandscapeSource overview = std::move(*pendingOverview_);
    // A moved-from optional still holds a value, so it is reset to make a second call return at
    // once.
    pendingOverview_.reset();
    Overview.Set(std::move(overview), [this](const TLatLong& position) -> std::optional<double> {
        // Where a query is set, its none is final and the sample stays 0; the scene's own terrain,
        // converted from units to metres, serves only without a query.
        if (HeightQuery) return HeightQuery(position);
        return TerrainHeightAt(position) * metresPerUnit_;
    });
    if (Overview.IsSet() && HasDrape()) {
        Overview.Place([this](const TLatLong& position) { return std::optional(LatLonToScene(position)); },
                       QRectF(QPointF(), detailExtent_));
    }
    emit Changed();
}
