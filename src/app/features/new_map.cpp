/*
 * Adds the Maps menu command that makes a new map: a dialog, given the area in view, fills a map
 * record, which is filed in the library and then opened in the view.
 */
#include "app/features/features.h"
#include "app/new_map/new_map_dialog.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "maplibrary/map_library.h"
#include "mapview/map_view.h"

namespace {

/// What the view shows, with a margin.
TLatLongBox SuggestedArea(const TCvnMap& view) {
    constexpr double MarginShare = 1.0 / 50;
    if (!view.HasMap()) return {};
    const auto [north, west, south, east] = view.Projection().VisibleBoxOnOneSide();
    // Each side grows by a fiftieth of the span: a view from 50 to 40 degrees north gives 50.2 to
    // 39.8. The limits below stop the box at the poles and at 180 degrees.
    const double down = (north - south) * MarginShare;
    const double across = (east - west) * MarginShare;
    return {std::min(north + down, 90.0), std::max(west - across, -180.0), std::max(south - down, -90.0),
            std::min(east + across, 180.0)};
}

void MakeNewMap(AppContext& app) {
    auto& view = app.Get<TCvnMap>();
    const auto* heights = app.Find<THeightSource>();
    TNewMapDlg dialog(&app.Window, SuggestedArea(view), heights ? *heights : THeightSource());
    // Cancel returns before anything is filed or opened.
    if (!dialog.Execute()) return;
    app.Get<TMapLibrary>().AddMapToFolder("\\New", dialog.MapRecord);
    view.OpenMapRecord(dialog.MapRecord);
}

}  // namespace

void AddNewMap(AppContext& app) {
    app.Commands.Add(Menu::Maps, "NewMap", Translate("NewMap.Command", "&New Map..."), [&app] { MakeNewMap(app); })
        .WithIcon(ToolIcon("file-plus"))
        .VisibleWhen([] { return GetAppProfile().ShowNewMap; });
}
