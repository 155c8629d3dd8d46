#include "app/features/features.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "exchange/ui/exchange_devices.h"
#include "gps/devices/card_devices.h"

/// The two-sided exchange of the libraries with a GPX or KML file, and the card devices that receivers register. The
/// navigation-data exchange names the files that it makes with a capital and small letters; "GPX..." keeps every name
/// as the user gives it.
void AddFileExchange(AppContext& app) {
    if (!app.Find<TCardDevices>()) app.Own<TCardDevices>();
    app.Commands.Add(Menu::File, "GpxExchange", Translate("Exchange.Command", "&GPX Exchange..."),
                     [&app] { OpenGpxExchange(&app.Window, app.Get<TLibraries>(), true); });
    app.Commands.Add(Menu::Import, "GpxFile", Translate("Exchange.GpxCommand", "GP&X..."),
                     [&app] { OpenGpxExchange(&app.Window, app.Get<TLibraries>(), false); });
}
