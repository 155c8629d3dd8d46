#include "app/app_context.h"
#include "app/main_window.h"
#include "core/translate.h"
#include "core/ui/splash_screen.h"
#include "geodesy/ui/user_grid_dialogs.h"

void AddUserGrids(AppContext& app) {
    ShowSplashStatus(Translate("F0606040", "Loading Datum and Grids"));
    LoadUserGrids();
    app.Commands.Add(Menu::Settings, "UserGrids", Translate("F0304300", "User Grids") + "...", [&app] {
        TCvnUserGridDialog(&app.Window).Execute();
        emit app.SettingsChanged();
    });
}
