#include "app/vessel/steering_line.h"

#include "gps/gps_receiver.h"
#include "gps/navigation/navigator.h"
#include "mapview/map_view.h"

namespace {

/// A colour of its own, so that it reads against the route's line and the track.
const QColor SteeringColor(200, 30, 200);
constexpr int SteeringWidth = 2;

}  // namespace

TSteeringLine::TSteeringLine(const TGpsReceiver& receiver, const TNavigator& navigator, TCvnMap& view)
    : receiver_(receiver), navigator_(navigator) {
    line_.SetMarkerSize(0);
    line_.SetLineColor(SteeringColor);
    line_.SetLineWidth(SteeringWidth);
    view.AddTrack(line_);
    connect(&navigator, &TNavigator::OnSteering, this, &TSteeringLine::Follow);
}

void TSteeringLine::Follow() {
    const auto& steering = navigator_.Steering();
    if (!navigator_.IsActive() || !steering || !receiver_.FixAge()) return line_.Clear();
    line_.SetPoints({{receiver_.Fix().Location, true}, {steering->Destination.Location}});
}
