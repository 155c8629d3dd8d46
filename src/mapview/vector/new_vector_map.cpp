#include "mapview/vector/new_vector_map.h"

#include "mapview/display_settings.h"

namespace {

constexpr double LargestScale = 500;
constexpr double SmallestScale = 200'000'000;
constexpr double FirstScale = 25'000'000;
/// How far held proportions may be from the true ones, so that the map hardly jumps when they are let go.
constexpr double MostDistortion = 0.01;

}  // namespace

TNewVectorMap::TNewVectorMap(QWidget* parent) : TCvnVectorMap(parent) {
    mapping_.SetScreenDpi(logicalDpiX());
    mapping_.SetScale(FirstScale);
    mapping_.SetMinScale(LargestScale);
    mapping_.SetMaxScale(SmallestScale);
}

TCvnVectorMapping TNewVectorMap::Mapping() const {
    TCvnVectorMapping mapping = mapping_;
    mapping.SetWidth(width());
    mapping.SetHeight(height());
    return mapping;
}

QSize TNewVectorMap::BufferSize() const {
    return QSize(VectorBufferWidth.Get(), VectorBufferHeight.Get()) * GmfBufferFactor();
}

void TNewVectorMap::SetCentre(const TLatLong& centre) {
    if (!std::isfinite(centre.Latitude + centre.Longitude)) return;
    mapping_.SetCentre(centre);
    if (mapping_.FixedAspect()) {
        TCvnVectorMapping free = mapping_;
        free.SetFixedAspect(false);
        if (std::abs(mapping_.AspectFactor() / free.AspectFactor() - 1) > MostDistortion) mapping_ = free;
    }
    ViewChanged();
}

void TNewVectorMap::HoldProportions(bool hold) {
    const double before = mapping_.AspectFactor();
    mapping_.SetAspectFactor(before);
    mapping_.SetFixedAspect(hold);
    if (mapping_.AspectFactor() != before) ViewChanged();
}

void TNewVectorMap::PanBy(const QPointF& pixels) {
    SetCentre(Mapping().ScreenValuesToLatLon(width() / 2.0 + pixels.x(), height() / 2.0 + pixels.y()));
}

void TNewVectorMap::CenterOn(const TLatLong& position) {
    if (IsValidLatLong(position)) SetCentre(position);
}

void TNewVectorMap::ZoomIn() {
    SetScale(GetScale() / 2);
}

void TNewVectorMap::ZoomOut() {
    SetScale(GetScale() * 2);
}

void TNewVectorMap::SetScale(double denominator) {
    const double before = mapping_.Scale();
    if (!std::isnan(denominator)) mapping_.SetScale(denominator);
    if (mapping_.Scale() == before) return;
    ViewChanged();
    emit OnZoom();
}

void TNewVectorMap::SetUpDirection(std::optional<double> bearing) {
    const double rotation = bearing.value_or(0);
    if (rotation == mapping_.Rotation() || !std::isfinite(rotation)) return;
    mapping_.SetRotation(rotation);
    ViewChanged();
    emit OnRotationChanged();
}

void TNewVectorMap::ZoomToArea(const TLatLong& corner1, const TLatLong& corner2) {
    Fit({{corner1, corner2}});
}

void TNewVectorMap::ShowArea(const TLatLongBox& area) {
    // A box across 180 degrees (West above East) is the short way over the meridian, not round the world.
    const double east = area.West > area.East ? area.East + 360 : area.East;
    // On a turned map either diagonal may be the one that binds.
    Fit({{{area.North, area.West}, {area.South, east}}, {{area.South, area.West}, {area.North, east}}});
}

void TNewVectorMap::Fit(const std::vector<std::pair<TLatLong, TLatLong>>& diagonals) {
    const double before = mapping_.Scale();
    double scale = 0;
    for (const auto& [corner1, corner2] : diagonals) {
        mapping_ = Mapping();
        // Twice, since the map's proportions depend on the scale that the first fit arrives at.
        mapping_.ZoomToRect(corner1, corner2);
        mapping_.ZoomToRect(corner1, corner2);
        scale = std::max(scale, mapping_.Scale());
    }
    mapping_.SetScale(scale);
    ViewChanged();
    if (scale != before) emit OnZoom();
}
