#include "app/features/features.h"
#include "gps/gps_receiver.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "receivers/furuno/furuno.h"
#include "receivers/lowrance/lowrance.h"
#include "receivers/lowrance/ui/merge_dialog.h"
#include "receivers/magellan/magellan.h"
#include "receivers/mlr/mlr.h"
#include "receivers/raymarine/raymarine.h"
#include "receivers/silva_brunton/brunton.h"
#include "receivers/standard_horizon/standard_horizon.h"

namespace {

template <class TDriver>
TReceiverModel ModelOf(int number, const QString& name, TLibraries libraries, int baudRate, const QString& icons) {
    return {number, name, [libraries] { return std::make_unique<TDriver>(libraries); }, {}, true, baudRate, icons};
}

TReceiverModel LowranceModel(TLibraries libraries) {
    TReceiverModel model = ModelOf<TLowrance>(TLowrance::Model, "Lowrance", libraries, 4800, "Lowrance\\");
    model.CreateDriver = [libraries] {
        auto driver = std::make_unique<TLowrance>(libraries);
        driver->AskReplace = &TLowMergeDlg::AskReplace;
        return driver;
    };
    return model;
}

}  // namespace

/// The receivers of other makers than Garmin, each on the GPS window's model page.
void AddReceiverBrands(AppContext& app) {
    auto& receiver = app.Get<TGpsReceiver>();
    const TLibraries libraries = app.Get<TLibraries>();
    receiver.Models.Add(LowranceModel(libraries));
    receiver.Models.Add(ModelOf<TMagellan>(TMagellan::Model, "Magellan", libraries, 4800, "Magellan\\MeridianGPS\\"));
    receiver.Models.Add(ModelOf<TMagellanExplorist>(TMagellanExplorist::Model, "Magellan eXplorist", libraries, 4800,
                                                    "Magellan\\eXplorist\\"));
    receiver.Models.Add(ModelOf<TFuruno>(TFuruno::Model, "Furuno", libraries, 4800, "Furuno\\"));
    receiver.Models.Add(ModelOf<TMLR>(TMLR::Model, "MLR", libraries, 4800, "MLR\\MLR\\"));
    receiver.Models.Add(ModelOf<TBrunton>(TBrunton::Model, "Silva / Brunton", libraries, 4800, {}));
    receiver.Models.Add(
        ModelOf<TRayChart>(TRayChart::Model, "Raymarine Serial Data Transfer", libraries, 4800, "Raymarine\\"));
    receiver.Models.Add(ModelOf<TStandardHorizon>(TStandardHorizon::Model, "Standard Horizon", libraries, 4800, {}));
}
