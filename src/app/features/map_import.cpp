#include "app/features/features.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "maplibrary/import/ui/import_map_dialog.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_window.h"

namespace {

const TSetting<QString> ChartImportFolder{"Map", "Chart Import Folder", {}};

void ImportCharts(AppContext& app) {
    TImportMapDlg dialog(TImportMode::Charts, ChartImportFolder.Get(), &app.Window);
    if (!dialog.Execute()) return;
    ChartImportFolder.Set(dialog.LastFolder());
    if (dialog.Maps().empty()) return;
    auto& library = app.Get<TMapLibrary>();
    std::vector<TItemId> added;
    {
        const TTreeUpdate update(library);
        for (const TCvnMapInfo& map : dialog.Maps()) {
            if (TCvnMapInfo* record = library.AddMapToFolder("BSB", map)) added.push_back(record);
        }
    }
    auto& window = app.Get<TCvnLibForm>();
    window.Present();
    window.Panel().Browser().Select(added);
}

}  // namespace

void AddMapImport(AppContext& app) {
    if (!GetAppProfile().ShowMapImport) return;
    app.Commands.Add(Menu::ImportMaps, "ImportBsbCharts", Translate("MapImport.Charts", "Import &BSB Charts..."),
                     [&app] { ReportErrors([&] { ImportCharts(app); }); });
}
