/*
 * Enters the receivers of several makers into the GPS receiver's list of models, each with a
 * number, a name and a function that makes its driver. Most entries come straight from one
 * template; those that need more start from its result and change it before it is added. One
 * further download gets a Tools command instead of a model. The model functions run later, so they
 * hold what they need by copy or refer to objects that `app` keeps.
 */
#include "app/features/features.h"
#include "core/translate.h"
#include "gps/devices/card_devices.h"
#include "gps/gps_receiver.h"
#include "gps/ui/select_device_dialog.h"
#include "libraries/tracks/track_library.h"
#include "receivers/asset_tracking/ui/download_dialog.h"
#include "receivers/furuno/furuno.h"
#include "receivers/lowrance/lowrance.h"
#include "receivers/lowrance/ui/merge_dialog.h"
#include "receivers/magellan/explorist_card.h"
#include "receivers/magellan/magellan.h"
#include "receivers/mlr/mlr.h"
#include "receivers/raymarine/raymarine.h"
#include "receivers/silva_brunton/brunton.h"
#include "receivers/standard_horizon/standard_horizon.h"
#include "receivers/suunto/suunto_x9.h"

namespace {

// The card type is registered under this number and looked up by it again when the exchange dialog
// opens, so both places must use the same one.
constexpr int ExploristCards = 2;

// `TDriver` must be constructible from `TLibraries`. The lambda keeps its own copy of `libraries`,
// so it can run after this call has returned.
template <class TDriver>
TReceiverModel ModelOf(int number, const QString& name, TLibraries libraries, int baudRate, const QString& icons) {
    return {number, name, [libraries] { return std::make_unique<TDriver>(libraries); }, {}, true, baudRate, icons};
}

TReceiverModel LowranceModel(TLibraries libraries) {
    TReceiverModel model = ModelOf<TLowrance>(TLowrance::Model, "Lowrance", libraries, 4800, "Lowrance\\");
    // Replaces the template's function, because every driver made needs its `AskReplace` set, not
    // just the first.
    model.CreateDriver = [libraries] {
        auto driver = std::make_unique<TLowrance>(libraries);
        driver->AskReplace = &TLowMergeDlg::AskReplace;
        return driver;
    };
    return model;
}

/// The eXplorist keeps its data on a card, or in its memory mounted as a drive, which the device list offers.
TReceiverModel ExploristModel(AppContext& app, TLibraries libraries) {
    // One list of card devices serves the whole program: it is made here only if none exists yet.
    // The lambdas below hold a reference to it, so it must outlive the models.
    auto& cards = app.Find<TCardDevices>() ? app.Get<TCardDevices>() : app.Own<TCardDevices>();
    cards.Add({.Type = ExploristCards,
               .Name = "Magellan eXplorist",
               .Detect = [&cards] { return DetectExploristCards(cards.Volumes()); },
               .Create = [](const TDetectedCard& card) -> std::unique_ptr<TCvnDevice> {
                   return std::make_unique<TExploristCard>(card.Root);
               }});
    // The template fills in everything but the card exchange, which needs `app` and the card list
    // and so gets its own driver function below.
    TReceiverModel model = ModelOf<TMagellanExplorist>(TMagellanExplorist::Model, "Magellan eXplorist", libraries, 4800,
                                                       "Magellan\\eXplorist\\");
    model.CreateDriver = [&app, &cards, libraries] {
        auto driver = std::make_unique<TMagellanExplorist>(libraries);
        driver->OpenCardExchange = [&app, &cards, libraries](TMagellanExplorist::DataKind kind) {
            // Relies on the entry added above, since the result of `Find` is dereferenced
            // unchecked. The dialog is built anew for each exchange.
            TSelectDeviceDlg dialog(*cards.Find(ExploristCards), libraries, &app.Window);
            // The cast goes by number, so the values of `DataKind` and `ExchangePage` must stay in
            // step.
            dialog.DataKind = static_cast<ExchangePage>(kind);
            dialog.Execute();
        };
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
    receiver.Models.Add(ExploristModel(app, libraries));
    receiver.Models.Add(ModelOf<TFuruno>(TFuruno::Model, "Furuno", libraries, 4800, "Furuno\\"));
    receiver.Models.Add(ModelOf<TMLR>(TMLR::Model, "MLR", libraries, 4800, "MLR\\MLR\\"));
    TReceiverModel brunton = ModelOf<TBrunton>(TBrunton::Model, "Silva / Brunton", libraries, 4800, {});
    // The template takes a single baud rate, so this list is set on the finished model, before it
    // is moved into the receiver's list.
    brunton.SilentBaudRates = {4800, 19200};
    receiver.Models.Add(std::move(brunton));
    receiver.Models.Add(
        ModelOf<TRayChart>(TRayChart::Model, "Raymarine Serial Data Transfer", libraries, 4800, "Raymarine\\"));
    // Written out because this driver is made without the libraries, which the template would pass
    // to it.
    receiver.Models.Add({TSuuntoX9::Model, "Suunto X9", {}, [] { return std::make_unique<TSuuntoX9>(); }, false});
    app.Commands.Add(Menu::Tools, "VarnockDownload", Translate("Pdi.Command", "Varnock Download..."), [&app] {
        TPdiDownloadDlg dialog(app.Get<TTrackLibrary>(), &app.Window);
        dialog.Execute();
    });
    receiver.Models.Add(ModelOf<TStandardHorizon>(TStandardHorizon::Model, "Standard Horizon", libraries, 4800, {}));
}
