/*
 * Brings the libraries of an earlier version into the open ones, through one dialog that is
 * reached by a Tools command or opened once by itself at a start. The dialog does no importing of
 * its own choice: it is handed a set of callbacks, one for each library that the running program
 * has. A profile that does not show the import gets neither the command nor the offer.
 */
#include "app/features/features.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/message_box.h"
#include "elevation/data/cel_library.h"
#include "elevation/ui/elevation_library_window.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_file.h"
#include "libraries/waypoints/waypoint_library.h"
#include "maplibrary/import/ui/previous_version_dialog.h"
#include "maplibrary/map_library.h"

namespace {

/// The import was offered once after the program came.
const TSetting<bool> PreviousVersionOffered{"Preferences", "Previous Version Offered", false};

/// Libraries that could not be read, in one message.
void ReportUnread(const QStringList& unread) {
    if (!unread.isEmpty()) ShowMessageBox(unread.join('\n'), MessageKind::Warning);
}

// A library that the program lacks leaves its member as it was made, with no callback. The
// callbacks keep plain pointers to the libraries, so they may run only while `app` and its
// libraries live.
TPreviousVersionImports Imports(AppContext& app) {
    TPreviousVersionImports imports;
    if (auto* maps = app.Find<TMapLibrary>()) {
        // What could be read is in; the other libraries are still imported.
        imports.Maps = [maps](const QString& file) {
            // Only bad data is handled here; an error of another type leaves the callback and
            // reaches whoever called it.
            try {
                maps->MergeLibraryFile(file);
            } catch (const EBadData& damage) {
                ShowMessageBox(damage.Message(), MessageKind::Warning);
            }
        };
    }
    if (auto* waypoints = app.Find<TWaypointLibrary>()) {
        imports.Waypoints = [waypoints](const QString& file) { OpenWaypointFile(*waypoints, file); };
    }
    if (auto* routes = app.Find<TRouteLibrary>()) {
        imports.Routes = [routes](const QString& folder) {
            // Both lists go into one message, a line for each entry; when both are empty, no
            // message comes.
            ReportUnread(routes->ImportRouteLibrary(folder) + routes->CutShortFiles());
        };
    }
    if (auto* tracks = app.Find<TTrackLibrary>()) {
        imports.Tracks = [tracks](const QString& folder) {
            ReportUnread(tracks->ImportTrackLibrary(folder) + tracks->CutShortFiles());
        };
    }
    if (auto* heights = app.Find<TCelLibrary>()) {
        imports.Elevations = [&app, heights] {
            TElevLibForm* window = app.Find<TElevLibForm>();
            // `app` owns a window made here, so it stays after the callback returns.
            if (!window) window = &app.Own<TElevLibForm>(&app.Window, *heights, GetAppProfile().RegistryRoot);
            window->ImportOldLibrary();
        };
    }
    return imports;
}

void ImportPreviousLibraries(AppContext& app) {
    TImportCvn3Dlg dialog(&app.Window, Imports(app));
    dialog.Execute();
}

}  // namespace

void AddPreviousVersionImport(AppContext& app) {
    if (!GetAppProfile().ShowImportOldLibraries) return;
    // The command neither reads nor sets the flag of the offer, so it works before and after it.
    app.Commands
        .Add(Menu::Tools, "ImportPreviousLibraries",
             Translate("CVN3LIB00050", "Import Libraries From Previous Version..."),
             [&app] { ReportErrors([&] { ImportPreviousLibraries(app); }); })
        .VisibleWhen([] { return HasPreviousVersionData(); });
    app.On(&AppContext::Started, [&app] {
        if (PreviousVersionOffered.Get()) return;
        // Set before the dialog opens, so an import that is cancelled or fails is not offered
        // again. A start that finds no old data uses up the offer too.
        PreviousVersionOffered.Set(true);
        if (HasPreviousVersionData()) ImportPreviousLibraries(app);
    });
}
