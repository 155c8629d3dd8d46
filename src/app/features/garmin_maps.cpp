#include <QPointer>
#include <QUuid>

#include <set>

#include "app/features/features.h"
#include "app/frame/status_panes.h"
#include "app/maps/map_imports.h"
#include "app/ui/remembered_folder.h"
#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "gps/gps_receiver.h"
#include "gps/ports/comm_settings.h"
#include "gps/ui/gps_window.h"
#include "libraries/ui/held_selection.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_panel.h"
#include "maplibrary/ui/library_window.h"
#include "maprecord/record_loaders.h"
#include "mapview/map_kinds.h"
#include "mapview/map_view.h"
#include "platform/paths.h"
#include "vector/ui/img_map.h"
#include "vector/ui/img_overlay.h"
#include "vector/ui/img_upload_window.h"

namespace {

const TSetting<QString> ImgImportFolder{"GarminImg", "Import Folder", {}};

std::vector<TCvnMapInfo> LibraryImgMaps(const TMapLibrary& library) {
    std::vector<TCvnMapInfo> records;
    for (const TCvnMapInfo* map :
         library.ListMaps([](const TCvnMapInfo& m) { return HasExtension(m.FileName, ".img"); }))
        records.push_back(*map);
    return records;
}

void AddImgFiles(AppContext& app, TMapLibrary& library) {
    const QStringList files = ChooseFilesToOpenFrom(ImgImportFolder, &app.Window,
                                                    {Translate("Img.AddTitle", "Add Garmin IMG Maps to the Library"),
                                                     {Translate("Img.Files", "Garmin IMG Maps") + " (*.img)"}});
    if (files.isEmpty()) return;
    QStringList failures;
    {
        const TTreeUpdate update(library);
        // Cancel at the question of a map of the same name ends the batch.
        failures = ImportEachFile(files, [&library](const QString& file) { library.ImportMapFile(file); });
    }
    if (!failures.isEmpty()) ShowErrorBox(failures.join('\n'));
}

/// The receiver's port is lent to the upload for as long as it runs.
void Upload(AppContext& app, const std::vector<TCvnMapInfo>& records) {
    auto& receiver = app.Get<TGpsReceiver>();
    const std::optional<TConnectionInfo> link = receiver.GetConnectionInfo();
    if (!link) {
        ShowErrorBox(
            Translate("GARMIN-10110", "Ensure that the GPS Device Model is set to Garmin, Garmin PVT or Garmin USB."));
        app.Get<TCvnGPSForm>().ShowModelPage();
        return;
    }
    try {
        receiver.LockGps();
    } catch (const ECorvane&) {
        ShowErrorBox(Translate("GARMIN-10100", "The GPS device is not available. Please try again."));
        return;
    }
    TGUploadList list;
    for (const TCvnMapInfo& record : records) {
        list.push_back({record.Name.isEmpty() ? BaseNameOf(record.FileName) : record.Name, record.FileName});
    }
    ReportErrors([&] {
        TFormGarminMapUpload::Execute(&app.Window, list, Translate("GARMIN-10280", "Map Region"), link->LinkKind,
                                      CommPortDeviceName(link->Port));
    });
    receiver.UnlockGps();
}

void ConnectUpload(TGarminImgDashboardFrame& dashboard, AppContext& app) {
    dashboard.OnUpload = [&app](const std::vector<TCvnMapInfo>& records) { Upload(app, records); };
}

/// Maps removed from the library leave the list; a map opened from its file alone stays. What the drawing learns of
/// a map's levels is kept with its record in the library.
void FollowLibrary(TGarminImgDashboardFrame& dashboard, TMapLibrary& library) {
    QObject::connect(&dashboard.Maps(), &TGarminMapList::RecordChanged, &library,
                     [&library](const TCvnMapInfo& record) {
                         for (TCvnMapInfo* map :
                              library.ListMaps([&](const TCvnMapInfo& m) { return m.GetGuid() == record.GetGuid(); })) {
                             map->InfoText = record.InfoText;
                             library.NotifyItemChanged(map);
                         }
                     });
    const auto guids = [&library] {
        std::set<QUuid> known;
        for (const TCvnMapInfo& record : LibraryImgMaps(library)) known.insert(record.GetGuid());
        return known;
    };
    auto known = std::make_shared<std::set<QUuid>>(guids());
    QObject::connect(&library, &TMapLibrary::OnLibraryChanged, &dashboard, [&dashboard, known, guids] {
        const std::set<QUuid> now = guids();
        auto& maps = dashboard.Maps();
        for (int i = maps.MapCount() - 1; i >= 0; --i) {
            const QUuid guid = maps.GetMap(i).Record.GetGuid();
            if (known->contains(guid) && !now.contains(guid)) maps.RemoveMap(guid);
        }
        *known = now;
    });
}

/// While the overlay is on, the caption names the Garmin map under the view centre. Its files open as it draws, so
/// the name is asked again after each drawing.
void NameMapAtCentreInCaption(AppContext& app, TCvnMap& view, std::shared_ptr<QPointer<TGarminOverlay>> overlay) {
    app.On(&AppContext::Started, [&app, &view, overlay] {
        auto& panes = app.Get<TStatusPanes>();
        panes.CaptionNoteAt = [overlay](const TLatLong& centre) {
            return *overlay && (*overlay)->Visible() ? (*overlay)->Dashboard().Maps().MapNameAt(centre) : QString();
        };
        QObject::connect(&view, &TCvnMap::OnPaintAfter, &panes, &TStatusPanes::UpdateCaption);
        panes.UpdateCaption();
    });
}

/// The overlay lives while it is switched on; its maps are those of the library when it was switched on. While a
/// Garmin map is shown it draws nothing and offers no panel: that map draws the same maps of the library itself.
void AddOverlay(AppContext& app, TCvnMap& view, TMapLibrary& library) {
    auto overlay = std::make_shared<QPointer<TGarminOverlay>>();
    const auto followMap = [&view, overlay] {
        if (*overlay) (*overlay)->SetVisible(!view.HostAs<TGarminImgMap>());
    };
    // The overlay goes from the view at once, and is freed once the event that led here is over: that event may be
    // a double-click in its own feature list.
    const auto toggle = [&app, &view, &library, overlay, followMap] {
        if (TGarminOverlay* layer = std::exchange(*overlay, nullptr)) {
            view.Layers().Remove(*layer);
            layer->deleteLater();
            return;
        }
        auto* layer = new TGarminOverlay(LibraryImgMaps(library), &view);
        layer->setObjectName("GarminOverlay");
        ConnectUpload(layer->Dashboard(), app);
        FollowLibrary(layer->Dashboard(), library);
        *overlay = layer;
        followMap();
        view.Layers().Add(*layer);
    };
    QObject::connect(&view, &TCvnMap::OnMapChange, &view, followMap);
    NameMapAtCentreInCaption(app, view, overlay);
    app.Commands.Add(Menu::Overlays, "GarminOverlay", Translate("Img.Overlay", "&Garmin Maps"), toggle)
        .WithIcon(ToolIcon("map"))
        .CheckedWhen([overlay] { return !overlay->isNull(); });
}

}  // namespace

void AddGarminMaps(AppContext& app) {
    auto& view = app.Get<TCvnMap>();
    auto& kinds = app.Get<TMapKinds>();
    auto& library = app.Get<TMapLibrary>();
    kinds.Add(
        {".img"},
        [&app, &library] {
            auto map = std::make_unique<TGarminImgMap>([&library] { return LibraryImgMaps(library); });
            ConnectUpload(map->Dashboard(), app);
            FollowLibrary(map->Dashboard(), library);
            return map;
        },
        Translate("Img.Files", "Garmin IMG Maps"));
    RecordLoaders().Files.Add({".img"}, LoadImgRecord);
    app.FileOpeners.Add({".img"}, [&view](const QString& path) { view.OpenFile(path); });
    app.Commands
        .Add(Menu::ImportMaps, "AddImgMaps", Translate("Img.Add", "Add &Garmin IMG Maps..."),
             [&app, &library] { AddImgFiles(app, library); })
        .WithIcon(ToolIcon("file-plus"));
    app.Commands
        .Add(Menu::Maps, "UploadImgMaps", Translate("Img.Upload", "&Upload Garmin IMG Maps..."),
             [&view] {
                 if (auto* map = view.HostAs<TGarminImgMap>()) map->Dashboard().UploadAll();
             })
        .WithIcon(ToolIcon("file-output"))
        .EnabledWhen([&view] { return view.HostAs<TGarminImgMap>() != nullptr; });
    AddOverlay(app, view, library);
    // The selected maps of a library view, from its tool bar and its menu.
    const auto addUpload = [&app, &view](TMapLibraryPanel& panel) {
        const auto upload = [&app](const std::vector<TCvnMapInfo*>& maps) {
            std::vector<TCvnMapInfo> records;
            for (const TCvnMapInfo* map : maps) records.push_back(*map);
            if (!records.empty()) Upload(app, records);
        };
        panel.SetGarminUpload(upload);
        QObject::connect(&panel, &TMapLibraryPanel::FillingMapMenu, &view, [&app, &panel, upload](QMenu& menu) {
            const std::vector<TCvnMapInfo*> maps = panel.SelectedGarminMaps();
            if (panel.Locked() || maps.empty()) return;
            menu.addSeparator();
            // The library may be read again or changed while the menu is open; the maps still in it are uploaded.
            const THeldSelection chosen(app.Get<TMapLibrary>(), maps);
            menu.addAction(MakeAction(&menu, "UploadImgMap", Translate("GARMIN-10080", "Upload To GPS"),
                                      ToolIcon("file-output"),
                                      [upload, chosen] { upload(TMapTree::Typed(chosen.Remaining())); }));
        });
    };
    addUpload(app.Get<TCvnLibForm>().Panel());
    QObject::connect(&app, &AppContext::MapLibraryPanelMade, &view, addUpload);
}
