#include "app/features/features.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "exchange/ui/exchange_devices.h"
#include "gps/devices/card_devices.h"

/// The two-sided exchange of the libraries with a GPX or KML file, and the card devices that receivers register.
void AddFileExchange(AppContext& app) {
    if (!app.Find<TCardDevices>()) app.Own<TCardDevices>();
    app.Commands.Add(Menu::File, "GpxExchange", Translate("Exchange.Command", "&GPX Exchange..."),
                     [&app] { OpenGpxExchange(&app.Window, app.Get<TLibraries>(), true); });
}
