#include <QPointer>

#include "app/features/features.h"
#include "app/frame/typed_words.h"
#include "app/maps/map_opener.h"
#include "app/ui/remembered_folder.h"
#include "charts/ui/gmf_chart.h"
#include "charts/ui/s57_map.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "libraries/waypoints/waypoint_library.h"
#include "maplibrary/map_library.h"
#include "maprecord/record_loaders.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "platform/paths.h"
#include "vector/vmi/ui/address_search_window.h"
#include "vector/vmi/ui/map_layers_window.h"
#include "vector/vmi/ui/select_overlay_dialog.h"
#include "vector/vmi/ui/vmi_overlay.h"
#include "vector/vmi/vmi_globals.h"
#include "vector/vmi/vmi_search.h"

namespace {

const QString GmfFolder = "GMF Vector Maps";
/// Whether the chosen overlays are shown, which the user switches for all of them at once.
const TSetting<bool> OverlaysEnabled{"Overlay", "Enabled", true};
const TSetting<QString> GmfOpenFolder{"VMI", "Open Folder", {}};

/// The overlays that are open, each of a library map.
using TOverlays = std::vector<QPointer<TVmiOverlay>>;

Settings OverlayChoices() {
    return AppSettings("Overlay\\VMI\\Maps");
}

/// The record of a GMF map, with the texts that the engine gives of it.
std::optional<TCvnMapInfo> LoadGmfRecord(const QString& path) {
    TVMI engine;
    engine.OpenMap(path);
    if (engine.LastError() != 0) {
        throw ECorvane(Translate("Ex01040", "Error importing GMF vector map:") + "\n\n" + engine.LastErrorText());
    }
    TCvnMapInfo record;
    record.IsVectorMap = true;
    record.FileName = path;
    record.Name = FileNameOf(path) + (engine.Title().isEmpty() ? QString() : "  " + engine.Title());
    record.RightsNotice = engine.InfoTexts()[0];
    record.InfoText = QStringList{engine.InfoTexts()[2], engine.InfoTexts()[3]}.join('\n').trimmed();
    record.Bounds = TMapBounds{engine.GetNorth(), engine.GetWest(), engine.GetSouth(), engine.GetEast()};
    return record;
}

/// The world's background that comes with the engine lies under every map already: it is no overlay of its own.
constexpr char WorldBackgroundMapName[] = "WorldBackgroundMap.gmf  VMAP Level 0";

std::vector<const TCvnMapInfo*> LibraryGmfMaps(const TMapLibrary& library) {
    std::vector<const TCvnMapInfo*> maps;
    for (const TCvnMapInfo* map : library.ListMaps(
             [](const TCvnMapInfo& m) { return HasExtension(m.FileName, ".gmf") && m.Name != WorldBackgroundMapName; }))
        maps.push_back(map);
    return maps;
}

void OpenGmfFile(AppContext& app, TCvnMap& view) {
    const auto file = ChooseFileToOpenFrom(
        GmfOpenFolder, &app.Window,
        {Translate("F0300440", "Open Vector Map"),
         {Translate("F0300430", "VMI Vector Files (*.GMF)"), Translate("Gmf.AllFiles", "All Files (*)")}});
    if (!file) return;
    view.OpenFile(file->Path);
}

void ImportGmfFiles(AppContext& app, TMapLibrary& library) {
    const QStringList files = ChooseFilesToOpenFrom(GmfOpenFolder, &app.Window,
                                                    {Translate("Gmf.AddTitle", "Add GMF Vector Maps to the Library"),
                                                     {Translate("F0300430", "VMI Vector Files (*.GMF)")}});
    if (files.isEmpty()) return;
    const TTreeUpdate update(library);
    // A map that fails to open is named in its own box and the others go on; Cancel at a question ends them all.
    for (const QString& file : files) {
        bool cancelled = false;
        ReportErrors([&] {
            try {
                library.ImportMapFile(file, GmfFolder);
            } catch (const ECancelled&) {
                cancelled = true;
            }
        });
        if (cancelled) break;
    }
}

void OpenOverlay(TCvnMap& view, TOverlays& overlays, const QString& path) {
    auto* overlay = new TVmiOverlay(&view);
    overlay->setObjectName("VmiOverlay");
    try {
        overlay->OpenMap(path, true);
    } catch (...) {
        delete overlay;
        throw;
    }
    view.Layers().Add(*overlay);
    overlays.push_back(overlay);
}

/// The overlays leave the view at once, and are freed once the event that led here is over: what closes them may be
/// running in one of them, or in a window that works on one.
void CloseOverlays(TCvnMap& view, TOverlays& overlays) {
    for (const QPointer<TVmiOverlay>& overlay : std::exchange(overlays, {})) {
        if (!overlay) continue;
        view.Layers().Remove(*overlay);
        overlay->setObjectName({});
        overlay->deleteLater();
    }
}

bool IsOverlayOpen(const TOverlays& overlays, const QString& path) {
    return std::ranges::any_of(overlays, [&](const auto& overlay) { return overlay && overlay->MapPath() == path; });
}

void SelectOverlays(AppContext& app, TCvnMap& view, TMapLibrary& library, TOverlays& overlays) {
    TSelectOverlayDlg dialog(&app.Window);
    const auto maps = LibraryGmfMaps(library);
    for (const TCvnMapInfo* map : maps) {
        dialog.AddMap(map->FileName, map->Name, IsOverlayOpen(overlays, map->FileName));
    }
    if (!dialog.Execute()) return;
    CloseOverlays(view, overlays);
    const Settings choices = OverlayChoices();
    for (int i = 0; i < dialog.GetCount(); ++i) {
        const QString path = dialog.GetCaption(i);
        choices.WriteBool(path, dialog.IsChecked(i));
        if (dialog.IsChecked(i)) ReportErrors([&] { OpenOverlay(view, overlays, path); });
    }
}

/// The overlays that the user chose come back, at the next start or when the user shows them all, as far as their maps
/// are still there. A map that fails is named when the user asked for it; the choice stays for when it is back.
void ReopenOverlays(TCvnMap& view, TMapLibrary& library, TOverlays& overlays, bool tell) {
    const Settings choices = OverlayChoices();
    // By their files: a map that fails says so in a message, in whose event loop another window or run may delete
    // maps of the library, which are then passed over.
    QStringList files;
    for (const TCvnMapInfo* map : LibraryGmfMaps(library)) files << map->FileName;
    for (const QString& file : files) {
        // Each GMF map of the library is an overlay, unless the user switched it off or the edition forces them on.
        const bool wanted = GetAppProfile().ForceOverlaysOn || choices.ReadBool(file, true);
        if (!wanted || !library.FindMapByFilePath(file) || !QFileInfo::exists(file)) continue;
        try {
            OpenOverlay(view, overlays, file);
        } catch (const ECorvane& error) {
            if (tell) ShowErrorBox(error.Message());
        }
    }
}

bool IsShown(const QPointer<TVmiOverlay>& overlay) {
    return overlay && overlay->Visible();
}

/// Shows or hides the overlays that the user chose, all at once; the choice itself stays. The state is the next
/// start's too, unless the edition starts with the overlays off.
void AddEnableAll(AppContext& app, TCvnMap& view, TMapLibrary& library, const std::shared_ptr<TOverlays>& overlays,
                  const std::shared_ptr<bool>& enabled) {
    app.Commands
        .Add(Menu::Overlays, "EnableAll", Translate("Overlay.EnableAll", "&Enable All"),
             [&view, &library, overlays, enabled] {
                 *enabled = !*enabled;
                 // Open overlays are hidden and shown again, each with a fresh engine; at a start with them off
                 // there are none yet.
                 std::erase_if(*overlays, [](const QPointer<TVmiOverlay>& overlay) { return overlay.isNull(); });
                 if (overlays->empty() && *enabled) ReopenOverlays(view, library, *overlays, true);
                 for (const QPointer<TVmiOverlay>& overlay : TOverlays(*overlays)) {
                     if (overlay) overlay->SetVisible(*enabled);
                 }
                 view.Invalidate();
             })
        .CheckedWhen([enabled] { return *enabled; });
    app.On(&AppContext::Started, [&view, &library, overlays, enabled] {
        if (*enabled) ReopenOverlays(view, library, *overlays, false);
    });
    app.On(&AppContext::MapsInstalled, [&view, &library, overlays, enabled] {
        if (!*enabled) return;
        CloseOverlays(view, *overlays);
        ReopenOverlays(view, library, *overlays, false);
        view.Invalidate();
    });
    app.On(&AppContext::Closing, [enabled] { OverlaysEnabled.Set(*enabled); });
}

TCvnMapLayers* ShownMapLayers(TCvnMap& view, const TOverlays& overlays) {
    if (auto* chart = view.HostAs<TCvnS57Map>(); chart && chart->Gmf()) return &chart->Gmf()->Layers();
    for (const auto& overlay : overlays) {
        if (IsShown(overlay)) return &overlay->Layers();
    }
    return nullptr;
}

void EditShownMapLayers(AppContext& app, TCvnMap& view, const TOverlays& overlays) {
    if (auto* chart = view.HostAs<TCvnS57Map>(); chart && chart->Gmf()) {
        TGmfChart& gmf = *chart->Gmf();
        if (const TVmiScaleConfig* current = gmf.Config().Current()) gmf.Layers().LoadConfigFile(current->FileName);
        // The chart owns the layers, and another map may take its place while the window is up.
        const QPointer<TCvnS57Map> kept(chart);
        const bool changed = EditMapLayers(&app.Window, gmf.Layers(), *chart);
        if (!kept) return;
        if (changed) gmf.Config().Reload();
        chart->Redraw();
        return;
    }
    for (const auto& overlay : overlays) {
        if (!IsShown(overlay)) continue;
        const QPointer<TVmiOverlay> kept = overlay;
        if (EditMapLayers(&app.Window, kept->Layers(), *kept)) kept->LayersUpdated();
        return;
    }
}

void ShowAddressSearch(AppContext& app, TCvnMap& view, TMapLibrary& library,
                       const std::shared_ptr<QPointer<TVmiSearchForm>>& shown) {
    if (*shown) {
        (*shown)->raise();
        (*shown)->activateWindow();
        return;
    }
    auto search = std::make_shared<TVmiSearch>();
    const auto listIndexes = [search, &library] {
        search->CloseMaps();
        for (const TCvnMapInfo* map : LibraryGmfMaps(library)) {
            if (const auto index = FindCompanion(map->FileName, ".SEB")) search->AddMap(*index);
        }
    };
    listIndexes();
    auto* window = new TVmiSearchForm(&app.Window);
    *shown = window;
    // The maps of the library as it is at each search, also those added while the window is open.
    QObject::connect(&library, &TMapLibrary::OnLibraryChanged, window, [listIndexes] { ReportErrors(listIndexes); });
    window->OnFindCity = [window, search] {
        const THourglass hourglass;
        const TAddressQuery& q = window->Query();
        window->SearchAddress(search->FindCity(q.City, q.State, q.Country));
    };
    window->OnFindStreet = [window, search] {
        const THourglass hourglass;
        const TAddressQuery& q = window->Query();
        window->SearchAddress(search->FindRoad(q.Street, q.District, q.City, q.State, q.Country));
    };
    window->OnGoTo = [&app, &view](const TLatLong& position, double scale) {
        ReportErrors([&] {
            app.Get<TMapOpener>().ShowPosition(position);
            if (!view.HostAs<TCvnVectorMap>()) return;
            // The scale is set about the centre, where the place may not be when it was already in view.
            view.Host().SetScale(scale);
            view.CenterOn(position);
        });
    };
    window->OnMakeWaypoint = [&app](const TLatLong& position) {
        ReportErrors([&] { app.Get<TWaypointLibrary>().AddWaypoint(nullptr, "Address", position); });
    };
    window->show();
}

void AddAdvancedSwitch(AppContext& app) {
    const auto toggle = [] {
        bool& on = VmiGlobals().AdvancedConfiguration;
        on = !on;
        ShowInformationBox(on ? Translate("Words.VmiStart", "Start VMI Advanced Configuration")
                              : Translate("Words.VmiEnd", "End VMI Advanced Configuration"));
    };
    app.On(&AppContext::Started, [&app, toggle] { app.Get<TTypedWords>().Add("VMI", toggle); });
    app.Commands
        .Add(Menu::Settings, "VmiAdvancedConfiguration", Translate("Gmf.Advanced", "VMI Advanced Configuration"),
             toggle)
        .CheckedWhen([] { return VmiGlobals().AdvancedConfiguration; })
        .VisibleWhen([] { return VmiGlobals().AdvancedConfiguration; });
}

}  // namespace

void AddVectorEngine(AppContext& app) {
    auto& view = app.Get<TCvnMap>();
    auto& library = app.Get<TMapLibrary>();
    app.Get<TMapKinds>().Add({".gmf"}, MakeHost<TCvnS57Map>, Translate("Gmf.Files", "GMF Vector Maps"));
    RecordLoaders().Files.Add({".gmf"}, LoadGmfRecord);
    app.FileOpeners.Add({".gmf"}, [&view](const QString& path) { view.OpenFile(path); });

    app.Commands
        .Add(Menu::Maps, "OpenVmiMap", Translate("Gmf.Open", "&VMI..."), [&app, &view] { OpenGmfFile(app, view); })
        .WithIcon(ToolIcon("file-input"));
    // Beside the program's own maps in File > Import, under the name of the edition's street maps where it has one.
    app.Commands.Add(Menu::Import, "AddGmfMaps", GetAppProfile().TranslateKey(TText{"F0100125", "&GMF Vector Maps"}),
                     [&app, &library] { ImportGmfFiles(app, library); });

    app.Commands
        .Add(Menu::Maps, "GmfMapSettings", Translate("Gmf.MapSettings", "GMF Map S&ettings..."),
             [&view] {
                 if (auto* chart = view.HostAs<TCvnS57Map>()) ReportErrors([&] { chart->ShowMapSettings(); });
             })
        .EnabledWhen([&view] {
            const auto* chart = view.HostAs<TCvnS57Map>();
            return chart && chart->Gmf() && (chart->Gmf()->Options() || VmiGlobals().AdvancedConfiguration);
        });
    auto overlays = std::make_shared<TOverlays>();
    auto enabled = std::make_shared<bool>(OverlaysEnabled.Get() && !GetAppProfile().OverlaysOffAtStart);
    app.Commands.Add(Menu::Overlays, "VectorOverlays", Translate("Gmf.Overlays", "&Vector Overlays..."),
                     [&app, &view, &library, overlays, enabled] {
                         SelectOverlays(app, view, library, *overlays);
                         // The overlays chosen are shown.
                         if (std::ranges::any_of(*overlays, [](const auto& o) { return !o.isNull(); })) *enabled = true;
                     });
    app.Commands
        .Add(Menu::Overlays, "VectorOverlaySettings", Translate("Gmf.OverlaySettings", "Vector Overlay &Settings..."),
             [overlays] {
                 // Each in its own window, while which the list may change.
                 for (const QPointer<TVmiOverlay>& overlay : TOverlays(*overlays)) {
                     if (IsShown(overlay) && std::ranges::find(*overlays, overlay) != overlays->end())
                         ReportErrors([&] { overlay->Configure(); });
                 }
             })
        .EnabledWhen([overlays] { return std::ranges::any_of(*overlays, IsShown); });
    app.Commands
        .Add(Menu::Maps, "MapLayers", Translate("Gmf.MapLayers", "Map &Layers..."),
             [&app, &view, overlays] { EditShownMapLayers(app, view, *overlays); })
        .EnabledWhen([&view, overlays] { return ShownMapLayers(view, *overlays) != nullptr; });
    auto search = std::make_shared<QPointer<TVmiSearchForm>>();
    app.Commands
        .Add(Menu::Places, "AddressSearch", Translate("Gmf.AddressSearch", "Find &Cities and Streets..."),
             [&app, &view, &library, search] { ReportErrors([&] { ShowAddressSearch(app, view, library, search); }); })
        .WithIcon(ToolIcon("search"));
    AddAdvancedSwitch(app);
    AddEnableAll(app, view, library, overlays, enabled);
    // The overlays go off when a raster map is left for a map of another kind, or entered from one; the user's
    // choice stays for the next start.
    const auto offOnRaster = [&view, overlays, enabled] {
        if (!view.HostAs<TMapScrollBox>()) return;
        CloseOverlays(view, *overlays);
        *enabled = false;
    };
    QObject::connect(&view, &TCvnMap::OnMapTypeChanging, &app, offOnRaster);
    QObject::connect(&view, &TCvnMap::OnMapTypeChanged, &app, offOnRaster);
}
