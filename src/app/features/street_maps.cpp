/*
 * Registers three kinds of street map with the map view and adds the menu commands that open them
 * and work on them. Each kind has a pseudo path, which its menu command passes to OpenFile; two of
 * them also open from files ending in .zp4 or .zpx, and for these a record loader is registered
 * too. The other commands look at the view's host when they run or are asked for their state, so
 * they follow whichever map is open.
 */
#include "vector/streets/street_map.h"

#include "app/features/features.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/message_box.h"
#include "maplibrary/map_library.h"
#include "maprecord/record_loaders.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "platform/component_library.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "vector/streets/softmap.h"
#include "vector/streets/street_records.h"

namespace {

/// The library folder of the street maps.
constexpr const char* StreetsFolder = "\\Streets";

/// Marker files name their data set, from the library or the file dialog.
void AddDataSetKind(TMapKinds& kinds, const char* extension, TMapHostFactory factory) {
    // The lambda keeps the pointer and not a copy of the text, so the extension must outlive the
    // registered kinds; string literals do.
    kinds.AddWhen([extension](const TMapSource& source) { return HasExtension(source.Path, extension); },
                  std::move(factory));
}

bool ShowsStreetMap(const TCvnMap& view) {
    return view.HostAs<TCvnChicagoMap>() || view.HostAs<TSoftMap>();
}

void AddStreetMapToLibrary(AppContext& app, TCvnMap& view) {
    const TCvnMapInfo record = MakeStreetMapRecord(view.Host());
    // The message depends on AddMapToFolder returning true; on false this function shows nothing.
    if (app.Get<TMapLibrary>().AddMapToFolder(StreetsFolder, record)) {
        ShowInformationBox(Format(Translate("Streets.Added", "%s was added to the map library."), record.Name));
    }
}

/// Whether the street engine of that name is installed; once found, it stays so for the run.
std::function<bool()> EngineFound(const QString& component) {
    // The flag is behind a shared pointer so that copies of the returned function share it and a
    // lambda that is not mutable can still set it. A false answer is not kept: the engine is
    // looked for again at the next call, so one installed during the run is noticed.
    return [component, found = std::make_shared<bool>(false)] {
        return *found || (*found = TComponentLibrary::IsAvailable(component));
    };
}

void AddCommands(AppContext& app, TCvnMap& view) {
    const TAppProfile& profile = GetAppProfile();
    // Each kind is offered where its engine is installed.
    app.Commands
        .Add(Menu::StreetMaps, "USStreets", Translate("Streets.Usa", "&USA Streets"),
             [&view] { view.OpenFile(TCvnUSAMap::PseudoPath); })
        .VisibleWhen(EngineFound("MapPro40"));
    // The profile setting is tested first, so while it is off the engine is not looked for.
    app.Commands
        .Add(Menu::StreetMaps, "SouthAfricaStreets", Translate("Streets.SouthAfrica", "South &Africa Streets"),
             [&view] { view.OpenFile(TCvnSAMap::PseudoPath); })
        .VisibleWhen([&profile, found = EngineFound("SMAP")] { return profile.ShowSouthAfricaStreets && found(); });
    app.Commands
        .Add(Menu::StreetMaps, "SoftMap", Translate("Streets.SoftMap", "&SoftMap Streets"),
             [&view] { view.OpenFile(TSoftMap::PseudoPath); })
        .VisibleWhen([&profile] { return profile.ShowSoftMap; });

    // A host that is a TSoftMap but not a TCvnChicagoMap leaves the two commands below disabled,
    // yet it can still be added to the library.
    const auto controlKind = [&view] { return view.HostAs<TCvnChicagoMap>() != nullptr; };
    app.Commands
        .Add(Menu::StreetMaps, "StreetMapFind", Translate("Streets.FindPlace", "&Find a Place..."),
             [&view] { view.Host().ShowStreetLookup(); })
        .EnabledWhen(controlKind)
        .VisibleWhen([&profile] { return profile.ShowStreetLookup; });
    app.Commands
        .Add(Menu::StreetMaps, "StreetMapOptions", Translate("Streets.MapOptions", "Street Map &Options..."),
             [&view] { view.Host().ShowMapSettings(); })
        .EnabledWhen(controlKind);
    app.Commands
        .Add(Menu::StreetMaps, "AddStreetMapToLibrary", Translate("Streets.AddToLibrary", "Add Street Map to &Library"),
             [&app, &view] { AddStreetMapToLibrary(app, view); })
        .EnabledWhen([&view] { return ShowsStreetMap(view); });
}

}  // namespace

void AddStreetMaps(AppContext& app) {
    auto& kinds = app.Get<TMapKinds>();
    kinds.AddPseudoPath(TCvnUSAMap::PseudoPath, MakeHost<TCvnUSAMap>);
    kinds.AddPseudoPath(TCvnSAMap::PseudoPath, MakeHost<TCvnSAMap>);
    kinds.AddPseudoPath(TSoftMap::PseudoPath, MakeHost<TSoftMap>);
    AddDataSetKind(kinds, ".zp4", MakeHost<TCvnUSAMap>);
    AddDataSetKind(kinds, ".zpx", MakeHost<TCvnSAMap>);
    // The description comes from the same class that hosts this extension above; keep the two
    // pairings in step.
    RecordLoaders().Files.Add({".zp4"},
                              [](const QString& path) { return LoadStreetMapRecord(path, TCvnUSAMap::Description); });
    RecordLoaders().Files.Add({".zpx"},
                              [](const QString& path) { return LoadStreetMapRecord(path, TCvnSAMap::Description); });
    AddCommands(app, app.Get<TCvnMap>());
}
