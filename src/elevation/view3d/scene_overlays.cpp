#include "elevation/view3d/terrain_scene.h"

namespace {

/// An altitude of a library object counts from here up; below it means none.
constexpr double LowestAltitude = -1'000'000;

bool HasAltitude(const std::optional<double>& metres) {
    return metres && *metres >= LowestAltitude;
}

}  // namespace

TLatLongBox TTerrainScene::DetailArea() const {
    const double w = detailExtent_.width(), h = detailExtent_.height();
    return LatLongBoxOfCorners(SceneToLatLon(0, 0), SceneToLatLon(w, 0), SceneToLatLon(0, h), SceneToLatLon(w, h));
}

double TTerrainScene::WaterSurfaceZ() const {
    return exaggeration_ * WaterSurfaceMetres / metresPerUnit_;
}

void TTerrainScene::RebuildOverlays() {
    tubes_.clear();
    balls_.clear();
    cards_.clear();
    ++overlayRevision_;
    if (!HasDrape()) return emit Changed();
    // A conversion or query that fails leaves out the rest; what was built so far stays.
    try {
        const TLatLongBox area = DetailArea();
        const std::vector<TTrail3D> trails = CollectTrails ? CollectTrails(area) : std::vector<TTrail3D>();
        for (const TTrail3D& trail : trails) trail.Route ? AddRoute3D(trail) : AddTrack3D(trail);
        const std::vector<TWaypoint3D> waypoints =
            CollectWaypoints ? CollectWaypoints(area) : std::vector<TWaypoint3D>();
        for (const TWaypoint3D& waypoint : waypoints) AddWaypoint3D(waypoint);
    } catch (const std::exception&) {
    }
    OrientBillboards();
    emit Changed();
}

void TTerrainScene::AddTrack3D(const TTrail3D& track) {
    std::optional<std::size_t> open;
    // The previous point's ball, while the tube may go on from it.
    std::optional<QVector3D> previous;
    for (std::size_t i = 0; i < track.Points.size(); ++i) {
        const TTrail3D::TPoint& point = track.Points[i];
        const QPointF scene = LatLonToScene(point.Position);
        if (!IsNearDetail(scene)) {
            open.reset();
            previous.reset();
            continue;
        }
        const double z = exaggeration_ * (HasAltitude(point.Altitude) ? *point.Altitude / metresPerUnit_
                                                                      : TerrainHeightAt(point.Position));
        const QVector3D centre(static_cast<float>(scene.x()), static_cast<float>(scene.y()), static_cast<float>(z));
        balls_.push_back({centre, track.MarkerColor, track.MarkerSize / 2});
        // The first point of the track and of each segment only ends the tube before it.
        if (i == 0 || point.SegmentStart || !previous) {
            open.reset();
            previous = centre;
            continue;
        }
        if (!open) {
            tubes_.push_back({{*previous}, track.LineColor, track.LineWidth, true});
            open = tubes_.size() - 1;
        }
        tubes_[*open].Points.push_back(centre);
        previous = centre;
    }
}

void TTerrainScene::AddRoute3D(const TTrail3D& route) {
    tubes_.push_back({{}, route.LineColor, route.LineWidth, false});
    std::size_t tube = tubes_.size() - 1;
    bool broken = false;
    for (const TTrail3D::TPoint& point : route.Points) {
        const QPointF scene = LatLonToScene(point.Position);
        if (!IsNearDetail(scene)) {
            broken = true;
            continue;
        }
        if (std::exchange(broken, false) && !tubes_[tube].Points.empty()) {
            tubes_.push_back({{}, route.LineColor, route.LineWidth, false});
            tube = tubes_.size() - 1;
        }
        double z = 0;
        if (HasAltitude(point.Altitude) && *point.Altitude > LowestAltitude) {
            z = exaggeration_ * *point.Altitude / metresPerUnit_;
        } else {
            // A route without heights floats on the water where the water is shown above the ground.
            z = exaggeration_ * TerrainHeightAt(point.Position);
            if (WaterSurface) z = std::max(z, WaterSurfaceZ());
        }
        const QVector3D centre(static_cast<float>(scene.x()), static_cast<float>(scene.y()), static_cast<float>(z));
        balls_.push_back({centre, route.MarkerColor, route.MarkerSize / 2});
        tubes_[tube].Points.push_back(centre);
    }
}

bool TTerrainScene::IsNearDetail(const QPointF& scene) const {
    // A detail's size on every side: what lies farther off is out of sight, and a day's log must not fill the memory.
    const double w = detailExtent_.width(), h = detailExtent_.height();
    return scene.x() >= -w && scene.x() <= 2 * w && scene.y() >= -h && scene.y() <= 2 * h;
}

void TTerrainScene::AddWaypoint3D(const TWaypoint3D& waypoint) {
    if (waypoint.Symbol.isNull()) return;
    const QPointF scene = LatLonToScene(waypoint.Position);
    const double ground = exaggeration_ * TerrainHeightAt(waypoint.Position);
    double z = HasAltitude(waypoint.Altitude) ? exaggeration_ * *waypoint.Altitude / metresPerUnit_ : ground;
    TCard symbol{.Tag = 0, .Picture = waypoint.Symbol, .Name = waypoint.Name};
    // The symbol never sinks into the ground.
    z = std::max(z, ground + symbol.Height() / 2);
    symbol.Position = QVector3D(static_cast<float>(scene.x()), static_cast<float>(scene.y()), static_cast<float>(z));
    cards_.push_back(symbol);
    if (waypoint.LabelPosition > 0 && !waypoint.Label.isNull()) {
        cards_.push_back({.Tag = std::clamp(waypoint.LabelPosition, 1, 4),
                          .Picture = waypoint.Label,
                          .Name = waypoint.Name,
                          .Position = symbol.Position});
    }
}

void TTerrainScene::OrientBillboards() {
    const TCard* symbol = nullptr;
    for (TCard& card : cards_) {
        if (card.Tag == 0) {
            const QVector3D towards = position_ - card.Position;
            if (std::hypot(towards.x(), towards.y()) > std::abs(towards.z())) {
                card.Direction = towards.normalized();
                card.Up = {0, 0, 1};
            } else {
                // Seen from above it lies flat, turned like the camera's view.
                card.Direction = {0, 0, 1};
                card.Up = up_;
            }
            symbol = &card;
            continue;
        }
        if (!symbol) continue;
        card.Direction = symbol->Direction;
        card.Up = symbol->Up;
        // The side that is left as the camera sees the card.
        const QVector3D left = QVector3D::crossProduct(symbol->Direction, symbol->Up).normalized();
        const float across = (card.Width() + symbol->Width()) / 2, along = (card.Height() + symbol->Height()) / 2;
        switch (card.Tag) {
            case 1: card.Position = symbol->Position - across * left; break;
            case 3: card.Position = symbol->Position + across * left; break;
            case 2: card.Position = symbol->Position + along * symbol->Up; break;
            default: card.Position = symbol->Position - along * symbol->Up; break;
        }
    }
}
