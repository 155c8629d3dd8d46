#include "app/features/features.h"
#include "charts/presentation/enc_settings.h"
#include "charts/ui/s57_map.h"
#include "core/graphics/display_mode.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"

void AddNauticalCharts(AppContext& app) {
    auto& kinds = app.Get<TMapKinds>();
    auto& view = app.Get<TCvnMap>();
    kinds.AddPseudoPath(TCvnS57Map::WorldMapPath, MakeHost<TCvnS57Map>);
    if (GetAppProfile().HasWorldMap()) {
        app.Commands
            .Add(Menu::Maps, "WorldMap", Translate("Map.World", "World Map"),
                 [&view] { view.OpenFile(TCvnS57Map::WorldMapPath); })
            .WithIcon(ToolIcon("globe"));
    }
    if (!EncSupportEnabled()) return;
    kinds.Add({".000"}, MakeHost<TCvnS57Map>, Translate("Enc.Files", "ENC Charts"));
    kinds.AddWhen([](const TMapSource& source) { return !source.Collection.isEmpty(); }, MakeHost<TCvnS57Map>);
    app.FileOpeners.Add({".000"}, [&view](const QString& path) { view.OpenFile(path); });
    StoreEncColourTableForDisplayMode();
    QObject::connect(&DisplayModeEvents(), &TDisplayModeEvents::OnDisplayModeChange, &view,
                     StoreEncColourTableForDisplayMode);
}
