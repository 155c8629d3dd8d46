#include "app/features/features.h"
#include "core/translate.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/message_box.h"
#include "exchange/ui/lowrance_window.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"

void AddLowranceExchange(AppContext& app) {
    auto* waypoints = app.Find<TWaypointLibrary>();
    if (!waypoints) return;
    app.Commands.Add(
        Menu::Tools, "LowranceExchange", Translate("Lowrance.Command", "&Lowrance Data Exchange..."),
        [&app, waypoints] {
            const auto chosen =
                ChooseFileToOpen(&app.Window, {Translate("Lowrance.OpenTitle", "Open or Name a Lowrance File"),
                                               {Translate("Lowrance.Files", "Lowrance Files") + " (*.USR)"}});
            if (!chosen) return;
            TLowranceExchangeForm window(&app.Window, *waypoints, app.Find<TRouteLibrary>(), app.Find<TTrackLibrary>());
            window.LoadUsrFile(chosen->Path);
            window.ShowPage(TLowranceExchangeForm::WaypointsPage);
            window.Execute();
        });
}
