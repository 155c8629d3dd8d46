#include "app/features/features.h"
#include "gps/gps_receiver.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "receivers/magellan/magellan.h"

namespace {

template <class TDriver>
TReceiverModel ModelOf(int number, const QString& name, TReceiverLibraries libraries, int baudRate,
                       const QString& icons) {
    return {number, name, [libraries] { return std::make_unique<TDriver>(libraries); }, {}, true, baudRate, icons};
}

}  // namespace

/// The receivers of other makers than Garmin, each on the GPS window's model page.
void AddReceiverBrands(AppContext& app) {
    auto& receiver = app.Get<TGpsReceiver>();
    const TReceiverLibraries libraries{app.Get<TWaypointLibrary>(), app.Get<TRouteLibrary>(), app.Get<TTrackLibrary>()};
    receiver.Models.Add(ModelOf<TMagellan>(TMagellan::Model, "Magellan", libraries, 4800, "Magellan\\MeridianGPS\\"));
}
