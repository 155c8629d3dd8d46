#include <QFileInfo>
#include <QMenu>
#include <QPointer>

#include <optional>

#include "app/features/features.h"
#include "core/companions.h"
#include "core/profile/app_profile.h"
#include "core/profile/handheld_settings.h"
#include "core/translate.h"
#include "core/ui/edge_snap.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "handheld/palm/palm_installer.h"
#include "handheld/palm/palm_map_export.h"
#include "handheld/palm/palm_mirror.h"
#include "handheld/palm/palm_transfer.h"
#include "handheld/ui/palm_library_window.h"
#include "handheld/ui/palm_map_dialogs.h"
#include "libraries/routes/route.h"
#include "libraries/routes/route_library.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "mapview/map_view.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/user_folders.h"

// The Palm organiser: its library window, the folders "Palm" of the waypoint, route and track windows, the map
// export and the installation of its application.

namespace {

/// The organiser-side application, as the installation leaves it in the shared data folder.
QString PalmApplication() {
    return FindPath(GetCommonAppDataFolder() + "Corvane/Palm/App/CvnPalm.prc").value_or(QString());
}

/// The file of the data folder that a map of that name goes to: the one that a map of the name, in any case, has
/// there already, so that it is replaced, or else a new one.
std::optional<QString> MapFileOf(TPalmLib& palm, const QString& name) {
    if (QFileInfo(palm.DataFolder()).isDir()) {
        for (const QString& path : FindFiles(palm.DataFolder(), "*.CPB")) {
            if (BaseNameOf(path).compare(name, Qt::CaseInsensitive) == 0) return path;
        }
    }
    return JoinInside(palm.DataFolder(), name + ".cpb");
}

void ExportToPalm(TCvnMap& view, TCvnPalmLibForm& form) {
    TPalmLib& palm = form.Library();
    std::vector<TPalmMapRec> maps;
    for (int i = 0; i < palm.GetMapCount(); ++i) {
        if (palm.GetMap(i).Status != TPalmStatus::Deleted) maps.push_back(palm.GetMap(i));
    }
    TPalmExportMapDlg dialog(&form, maps, MapNamesInUse(palm));
    dialog.MapName = view.MapName().isEmpty() ? Translate("Palm.DefaultMapName", "Map") : view.MapName();
    if (!dialog.Execute()) return;
    const auto path = MapFileOf(palm, dialog.MapName);
    if (!path) throw ECorvane(Translate("Palm.BadMapName", "\"%1\" cannot name a map file.").arg(dialog.MapName));
    TPalmMapRec record;
    record.Name = dialog.MapName;
    record.Path = *path;
    record.Status = TPalmStatus::Pending;
    record.Compression = palm.Compression();
    record.PixelFormat = palm.PixelFormat();
    record.SetZoomLevels(palm.ZoomLevels());
    ExportSelectionToPda(view, record);
    form.AddMap(record);
    form.ShowMaps();
    form.Present();
}

/// The organiser keeps one track: the user is told which one the copy replaces, and that one stays in the library.
void CopyTrackToPalm(TCvnPalmLibForm& form, TPalmTrackMirror& mirror, TTrackLibrary& library, const TCvn3Track& track) {
    TPalmLib& palm = form.Library();
    QStringList replaced;
    // One of the "Palm" folder is the organiser's track already.
    for (int i = 0; !mirror.IsInHandheldFolder(track) && i < palm.GetTrackCount(); ++i) {
        const TPalmTrack& held = palm.GetTrack(i);
        if (held.Status != TPalmStatus::Deleted) replaced << "\"" + held.Name + "\"";
    }
    const QString names = replaced.join(", ");
    // While the question waits, another window or the organiser's own changes may take the track.
    const QPointer<const TCvn3Track> kept = &track;
    if (!replaced.isEmpty() &&
        ShowMessageBox(Format(Translate("Palm.ReplaceTrack",
                                        "The Palm keeps one track: \"%s\" replaces %s there.\n"
                                        "The track library keeps %s in the folder \"%s\"."),
                              track.Name, names, names, library.RootFolder().Name()),
                       MessageKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    if (!kept || !library.FolderOf(&track)) return;
    const TPalmUpdate update(palm);
    mirror.KeepReplacedTracks(&track);
    form.AddTrack(track);
}

void OfferCopies(AppContext& app, TCvnPalmLibForm& form) {
    const QString caption = Translate("Palm.CopyTo", "Copy to &Palm");
    auto& waypoints = app.Get<TCvnWPForm>();
    QObject::connect(&waypoints, &TCvnWPForm::FillingItemMenu, &form, [&app, &waypoints, &form, caption](QMenu& menu) {
        const std::vector<TCvnWP*> selected = waypoints.SelectedWaypoints();
        // While the menu is open the organiser's changes may take waypoints of the "Palm" folder: those are held
        // here, and passed over when they have left the library.
        auto& library = app.Get<TWaypointLibrary>();
        const auto held = library.Hold({selected.begin(), selected.end()});
        QAction* copy = MakeAction(&menu, "CopyToPalm", caption, {}, [&library, &waypoints, &form, held] {
            const TPalmUpdate update(form.Library());
            QStringList refused;
            for (const auto& waypoint : held) {
                // One of the "Palm" folder is the organiser's already, under the name that it keeps there.
                const TFolder* folder = library.FolderOf(waypoint.get());
                if (!folder) continue;
                try {
                    if (waypoints.IsKeptFolder && waypoints.IsKeptFolder(*folder)) {
                        AddPcWaypoint(form.Library(), *waypoint);
                    } else {
                        form.AddWaypoint(*waypoint);
                    }
                } catch (const ECorvane& error) {
                    refused << error.Message();
                }
            }
            if (!refused.isEmpty()) throw ECorvane(refused.join("\n\n"));
        });
        copy->setEnabled(!selected.empty());
        menu.addAction(copy);
    });
    auto& routes = app.Get<TCvnRouteForm>();
    routes.CopyIntoKeptFolder =
        [&form, &waypoints, &waypointLibrary = app.Get<TWaypointLibrary>()](const std::vector<TCvnRoute*>& selected) {
            const TPalmUpdate update(form.Library());
            // Of the waypoints, those outside the "Palm" folder are copies.
            const auto isCopy = [&](const TCvnBaseWaypoint& waypoint) {
                const auto* own = dynamic_cast<const TCvnWP*>(&waypoint);
                const TFolder* folder = own ? waypointLibrary.FolderOf(own) : nullptr;
                return !(folder && waypoints.IsKeptFolder && waypoints.IsKeptFolder(*folder));
            };
            // The organiser's routes are lists of its waypoints.
            QStringList refused;
            for (TCvnRoute* route : selected) {
                route->LinkPointsToLibrary(waypointLibrary);
                try {
                    form.AddRoute(*route, isCopy);
                } catch (const ECorvane& error) {
                    refused << error.Message();
                }
            }
            if (!refused.isEmpty()) throw ECorvane(refused.join("\n\n"));
        };
    // As with the waypoints, what the menu acts on is held while it is open, and passed over once it has left the
    // library.
    QObject::connect(&routes, &TCvnRouteForm::FillingRouteMenu, &form, [&app, &routes, caption](QMenu& menu) {
        const std::vector<TCvnRoute*> selected = routes.SelectedRoutes();
        auto& library = app.Get<TRouteLibrary>();
        const auto held = library.Hold({selected.begin(), selected.end()});
        QAction* copy = MakeAction(&menu, "CopyRouteToPalm", caption, {}, [&routes, &library, held] {
            std::vector<TCvnRoute*> still;
            for (const auto& route : held) {
                if (library.FolderOf(route.get())) still.push_back(route.get());
            }
            if (!still.empty()) routes.CopyIntoKeptFolder(still);
        });
        const TFolder* folder = app.Get<TRouteLibrary>().CurrentFolder();
        copy->setEnabled(!selected.empty() && !(folder && routes.IsKeptFolder && routes.IsKeptFolder(*folder)));
        menu.addAction(copy);
    });
    auto& tracks = app.Get<TGPSTrackForm>();
    QObject::connect(&tracks, &TGPSTrackForm::FillingTrackMenu, &form, [&app, &tracks, caption](QMenu& menu) {
        const std::vector<TCvn3Track*> selected = tracks.SelectedTracks();
        auto& library = app.Get<TTrackLibrary>();
        const auto held = library.Hold({selected.begin(), selected.end()});
        // The organiser keeps one track.
        QAction* copy = MakeAction(&menu, "CopyTrackToPalm", caption, {}, [&tracks, &library, held] {
            if (held.empty() || !library.FolderOf(held.front().get()) || !tracks.CopyIntoKeptFolder) return;
            tracks.CopyIntoKeptFolder(*held.front());
        });
        copy->setEnabled(selected.size() == 1);
        menu.addAction(copy);
    });
}

}  // namespace

void AddHandheld(AppContext& app) {
    if (!GetAppProfile().HandheldEnabled || !PalmSupport.Get() || PalmApplication().isEmpty()) return;
    std::unique_ptr<TPalmLib> palm;
    if (TPalmLib::DebugWanted()) {
        ShowInformationBox(Format(QString("Corvane Palm Library Version: %d"), TPalmLib::Version));
    }
    try {
        palm = std::make_unique<TPalmLib>();
    } catch (const ECorvane& error) {
        ShowErrorBox(error.Message());
        return;
    }
    auto& form = app.Own<TCvnPalmLibForm>(std::move(palm), &app.Window);
    SnapToScreenEdges(form);
    auto& mirror = app.Own<TPalmWaypointMirror>(app.Get<TWaypointLibrary>(), form.Library());
    auto& routeMirror = app.Own<TPalmRouteMirror>(app.Get<TRouteLibrary>(), mirror, form.Library());
    auto& trackMirror = app.Own<TPalmTrackMirror>(app.Get<TTrackLibrary>(), form.Library());
    app.Get<TCvnWPForm>().IsKeptFolder = [&mirror](const TFolder& folder) { return mirror.IsHandheldFolder(&folder); };
    app.Get<TCvnRouteForm>().IsKeptFolder = [&routeMirror](const TFolder& folder) {
        return routeMirror.IsHandheldFolder(&folder);
    };
    auto& tracks = app.Get<TGPSTrackForm>();
    tracks.IsKeptFolder = [&trackMirror](const TFolder& folder) { return trackMirror.IsHandheldFolder(&folder); };
    tracks.CopyIntoKeptFolder = [&form, &trackMirror, &library = app.Get<TTrackLibrary>()](TCvn3Track& track) {
        CopyTrackToPalm(form, trackMirror, library, track);
    };
    // After the libraries have been read; the routes' points are the waypoints of their own "Palm" folder, so these
    // come first.
    app.On(&AppContext::Started, [&mirror, &routeMirror, &trackMirror, &form] {
        mirror.SyncPalmWaypoints();
        routeMirror.SyncPalmRoutes();
        trackMirror.SyncPalmTracks();
        mirror.Start();
        routeMirror.Start();
        trackMirror.Start();
        if (const QStringList problems = form.Library().ReadProblems(); !problems.isEmpty()) {
            ShowWarningBox(
                problems.join("\n") + "\n\n" +
                Translate("Palm.FolderKept", "The \"Palm\" folders of the libraries were left as they are."));
        }
    });
    // A list that could not be written is tried again whenever the libraries are saved, the last time before closing.
    app.On(&AppContext::SaveLibraries, [&form] { form.Library().SaveChanges(); });
    OfferCopies(app, form);

    auto& view = app.Get<TCvnMap>();
    AddWindowSwitch(app, Menu::Tools, "PalmLibrary", Translate("Palm.LibraryCommand", "&Palm Library"), form);
    app.Commands
        .Add(Menu::Tools, "PalmMapExport", Translate("Palm.ExportCommand", "Export Selection to P&alm..."),
             [&view, &form] { ExportToPalm(view, form); })
        .EnabledWhen([&view] { return view.HasMap(); });
    app.Commands.Add(Menu::Tools, "PalmOptions", Translate("Palm.OptionsCommand", "Palm &Options..."), [&form] {
        form.ShowOptions();
        form.Present();
    });
    app.Commands
        .Add(Menu::Tools, "PalmInstall", Translate("Palm.InstallCommand", "&Install Palm Application..."),
             [] {
                 RunPalmInstaller(PalmApplication());
                 ShowInformationBox(
                     Translate("Palm.Installed", "The Palm application will be installed at the next HotSync."));
             })
        .EnabledWhen([] { return IsPalmInstallerAvailable(); });
}
