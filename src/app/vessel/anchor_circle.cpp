/*
 * Mirrors the state of the anchor watch on the map. Each state change either hides the anchor and
 * clears the circle, or rebuilds both from the watch's position and the current settings.
 */
#include "app/vessel/anchor_circle.h"

#include "core/geo/great_circle.h"
#include "core/profile/icon_files.h"
#include "gps/navigation/anchor_watch.h"
#include "mapview/map_view.h"

namespace {

constexpr std::uint32_t AnchorLayer = 512;
constexpr int Sides = 72;

}  // namespace

TAnchorCircle::TAnchorCircle(const TAnchorWatch& watch, TCvnMap& view)
    : watch_(watch), view_(view), anchor_(view.AddMapObject(AnchorLayer)) {
    anchor_.SetAlwaysShown(true);
    circle_.SetMarkerSize(0);
    view.AddTrack(circle_);
    connect(&watch, &TAnchorWatch::OnStateChange, this, &TAnchorCircle::HandleAnchorWatchChange);
}

TAnchorCircle::~TAnchorCircle() {
    // The view created this object and holds it, so it has to be given back through the view,
    // which must therefore outlive this class.
    view_.DeleteMapObject(&anchor_);
}

void TAnchorCircle::HandleAnchorWatchChange() {
    const bool off = watch_.GetWatchState() == WatchState::Off;
    anchor_.SetHidden(off);
    if (off) return circle_.Clear();

    const double radius = AnchorAlarmDistance.Get();
    std::vector<TMapTrackPoint> points;
    for (int corner = 0; corner <= Sides; ++corner) {
        // Corners lie 5 degrees apart, starting at 2.5. The loop runs to 72 inclusive because
        // corner 72, at 362.5 degrees, falls on corner 0 and closes the circle. Only corner 0 is
        // flagged as the start of a line.
        points.push_back({GreatCircleDestination(watch_.Anchor(), radius, (corner + 0.5) * 360 / Sides), corner == 0});
    }
    circle_.SetPoints(std::move(points));
    circle_.SetLineColor(AnchorCircleColor.Get());
    circle_.SetLineWidth(AnchorCircleWidth.Get());
    const QString icon = AnchorIconFile.Get();
    // An empty setting means the default icon. If no file is found, the anchor keeps the icon it
    // has.
    if (const auto path = FindIconFile(icon.isEmpty() ? "Anchor.BMP" : icon)) anchor_.SetIconFile(*path);
    anchor_.SetPosition(watch_.Anchor());
}
