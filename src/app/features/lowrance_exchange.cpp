/*
 * Adds a Tools command that asks for a USR file and opens it in a Lowrance exchange window,
 * handing that window the program's waypoint, route and track libraries.
 */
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
    // Waypoints are required, so without their library the command is not added; the route and
    // track pointers may be null.
    if (!waypoints) return;
    app.Commands.Add(Menu::Tools, "LowranceExchange", Translate("Lowrance.Command", "&Lowrance Data Exchange..."),
                     [&app, waypoints] {
                         // A new name starts an empty file, which the window's Save makes.
                         const auto chosen =
                             ChooseFileToOpenOrCreate(&app.Window,
                                                      {Translate("Lowrance.OpenTitle", "Open or Name a Lowrance File"),
                                                       {Translate("Lowrance.Files", "Lowrance Files") + " (*.USR)"}},
                                                      false);
                         if (!chosen) return;
                         TLowranceExchangeForm window(&app.Window, *waypoints, app.Find<TRouteLibrary>(),
                                                      app.Find<TTrackLibrary>());
                         // The window is a local of the command and is destroyed once Execute
                         // returns, so file and page are set before it.
                         window.LoadUsrFile(chosen->Path);
                         window.ShowPage(TLowranceExchangeForm::WaypointsPage);
                         window.Execute();
                     });
}
