#include "app/features/features.h"
#include "charts/ui/collection_dialogs.h"
#include "charts/ui/s57_map.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "maplibrary/ui/library_window.h"
#include "mapview/map_view.h"

namespace {

/// Charts that were opened from a file become a new collection, if the user gives it a name.
void KeepCollection(AppContext& app, TCvnMapInfo& record) {
    auto& library = app.Get<TMapLibrary>();
    const auto own = library.ListMaps([&](const TCvnMapInfo& map) { return map.GetGuid() == record.GetGuid(); });
    if (!own.empty()) {
        record.Name = own.front()->Name;
        own.front()->Assign(record);
        library.NotifyItemChanged(own.front());
        return;
    }
    TS57NameDialog dialog(&app.Window, record.Name);
    if (!dialog.Execute() || dialog.CollectionName().trimmed().isEmpty()) return;
    record.Name = dialog.CollectionName().trimmed();
    library.AddMapToFolder(TMapLibrary::EncFolder, record);
}

void EditCollection(AppContext& app, TCvnMapInfo record, bool isShown) {
    if (!TS57EditDialog(&app.Window, record).EditCollection()) return;
    KeepCollection(app, record);
    auto& view = app.Get<TCvnMap>();
    if (isShown) view.OpenMapRecordAt(record, view.GetCenter(), view.GetVectorScale());
}

TCvnMapInfo RecordOfShownMap(const TCvnMap& view) {
    if (view.GetMapRecord()) return *view.GetMapRecord();
    TCvnMapInfo record;
    record.Name = view.MapName();
    record.FileName = view.GetMapFileName();
    return record;
}

/// The library's collection keeps where the user left it, so that it opens there again. Gives whether it changed.
bool SaveViewToRecord(AppContext& app, const TCvnMap& view) {
    const TCvnMapInfo* shown = view.GetMapRecord();
    if (!shown || !shown->IsEncCellMap() || view.GetVectorScale() <= 0) return false;
    auto& library = app.Get<TMapLibrary>();
    const auto own = library.ListMaps([&](const TCvnMapInfo& map) { return map.GetGuid() == shown->GetGuid(); });
    if (own.empty()) return false;
    const TSavedView saved{.Centre = view.GetCenter(), .Scale = view.GetVectorScale()};
    if (own.front()->SavedView == saved) return false;
    own.front()->SavedView = saved;
    library.NotifyItemChanged(own.front());
    return true;
}

}  // namespace

void AddEncCollections(AppContext& app) {
    if (!EncSupportEnabled() || !GetAppProfile().HasFeature(Feature::EncMenu)) return;
    auto& view = app.Get<TCvnMap>();
    app.Commands
        .Add(Menu::Enc, "EditEncCollection", Translate("Enc.EditCollection", "&Edit ENC Chart Collection..."),
             [&] { EditCollection(app, RecordOfShownMap(view), true); })
        .EnabledWhen([&] { return view.HostAs<TCvnS57Map>() && view.HostAs<TCvnS57Map>()->ShowsCharts(); });

    // At every move, so that the view is kept also when the program does not end in order.
    QObject::connect(&view, &TCvnMap::OnCoverageChange, &app, [&] { SaveViewToRecord(app, view); });
    QObject::connect(&view, &TCvnMap::OnMapTypeChanging, &app, [&] { SaveViewToRecord(app, view); });
    // The library may have been saved already by then. A save that fails is reported, once with the library's own,
    // and the other libraries are still saved.
    app.On(&AppContext::SaveLibraries, [&] {
        if (SaveViewToRecord(app, view)) app.Get<TMapLibrary>().RetrySave();
    });

    const auto addMenu = [&app, &view](TMapLibraryPanel& panel) {
        QObject::connect(&panel, &TMapLibraryPanel::FillingMapMenu, &view, [&app, &view, &panel](QMenu& menu) {
            const TCvnMapInfo* map = panel.SelectedMap();
            if (panel.Locked() || !map || !map->IsEncCellMap()) return;
            const bool isShown = view.GetMapRecord() && view.GetMapRecord()->GetGuid() == map->GetGuid();
            menu.addSeparator();
            menu.addAction(MakeAction(&menu, "EditS57", Translate("Enc.EditInLibrary", "Edit S57 Chart Collection..."),
                                      {}, [&app, record = *map, isShown] { EditCollection(app, record, isShown); }));
        });
    };
    addMenu(app.Get<TCvnLibForm>().Panel());
    QObject::connect(&app, &AppContext::MapLibraryPanelMade, &view, addMenu);
}
