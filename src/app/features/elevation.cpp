#include <QEvent>
#include <QTimer>

#include "app/features/features.h"
#include "app/frame/status_panes.h"
#include "core/profile/app_profile.h"
#include "core/profile/program_folders.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/units/measurement_text.h"
#include "elevation/data/cel_library.h"
#include "elevation/data/elevation_sources.h"
#include "elevation/data/height_query.h"
#include "elevation/ui/elevation_library_window.h"
#include "gps/ui/distance_windows.h"
#include "libraries/tracks/track_tools.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/waypoints/waypoint_library.h"
#include "mapview/map_view.h"
#include "platform/errors.h"
#include "platform/settings.h"

namespace {

/// Whether the cursor pane shows the ground height and depth under the pointer.
const TSetting<bool> ElevationDisplay{"Preferences", "Elevation Display", true};

/// The height and depth under the pointer, told in the cursor pane and the pop-up beside the pointer, unless the
/// user turned that off.
void ShowGroundAtCursor(AppContext& app) {
    // Written back at the end of every run, so that the user finds the switch in the settings file.
    app.On(&AppContext::Closing, [] { ElevationDisplay.Set(ElevationDisplay.Get()); });
    app.Get<TStatusPanes>().GroundAt = [&app](const TLatLong& position) {
        TGroundAtPointer ground;
        if (!ElevationDisplay.Get()) return ground;
        try {
            const TElevationResult found = QueryElevationAt(position);
            ground.Height = FoundHeight(found.Height);
            // Depth areas hold heights below the sea.
            if (const auto depth = FoundHeight(found.Depth)) ground.Depth = -*depth;
        } catch (const ECorvane& error) {
            // A reader that cannot be loaded is named once the pointer rests on the pane.
            ground.Problem = error.Message();
        }
        if (auto* popUp = app.Find<TCvnLocForm>()) {
            popUp->AltitudeText =
                ground.Height ? Translate("Elev.Height", "ALT:") + ' ' + FormatDepth(*ground.Height) : QString();
        }
        return ground;
    };
}

/// Shows the data warnings whenever the main window becomes active; they come at most once a day, so that a program
/// left running past midnight warns again.
class TDataWarningsOnActivation : public QObject {
public:
    TDataWarningsOnActivation(QWidget& window, const TCelLibrary& library, QString programKey)
        : library_(library), programKey_(std::move(programKey)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Not within the activation itself: the box would take the activation away from the window.
        if (event->type() == QEvent::WindowActivate)
            QTimer::singleShot(0, this, [this] { ShowDataWarnings(library_, programKey_); });
        return QObject::eventFilter(watched, event);
    }

private:
    const TCelLibrary& library_;
    QString programKey_;
};

/// The program's hold on the shared source list, from the start to the end of the run.
struct TSourceListUse {
    TSourceListUse() { AcquireSourceList(); }
    ~TSourceListUse() { ReleaseSourceList(); }
    TSourceListUse(const TSourceListUse&) = delete;
    TSourceListUse& operator=(const TSourceListUse&) = delete;
};

}  // namespace

void AddElevation(AppContext& app) {
    const QString programKey = GetAppProfile().RegistryRoot;
    SetElevationFolder(GetElevationsFolder());
    auto& library = app.Own<TCelLibrary>(programKey);
    SetCelLibrary(&library);
    app.Own<TSourceListUse>();
    // The window is a view over the two lists, made when it is first asked for.
    const auto window = [&app, &library, programKey]() -> TElevLibForm& {
        TElevLibForm* shown = app.Find<TElevLibForm>();
        return shown ? *shown : app.Own<TElevLibForm>(&app.Window, library, programKey);
    };

    // The callers of the heights take a failing reader as no data.
    const auto heights = [](const TLatLong& position) -> std::optional<double> {
        try {
            return HeightAt(position);
        } catch (const ECorvane&) {
            return std::nullopt;
        }
    };
    app.Own<THeightSource>(heights);
    if (auto* waypoints = app.Find<TWaypointLibrary>()) {
        waypoints->QueryElevation = [](const TLatLong& position) {
            return HeightAt(position).value_or(UnknownAltitude);
        };
    }
    if (auto* tracks = app.Find<TGPSTrackForm>()) tracks->Services.QueryElevation = heights;

    app.Commands
        .Add(Menu::Maps, "ElevationLibrary", Translate("F0300500", "Elevation Library") + "...",
             [window] { window().Present(); })
        .WithIcon(ToolIcon("mountain"));
    app.On(&AppContext::Started, [&app, &library, programKey] {
        ShowGroundAtCursor(app);
        QTimer::singleShot(0, &library, [&library, programKey] { ShowDataWarnings(library, programKey); });
    });
    app.Own<TDataWarningsOnActivation>(app.Window, library, programKey);
    app.On(&AppContext::Closing, [&library] {
        // The settings that cannot be written now are told by the main window's last flush, once.
        try {
            library.Save();
        } catch (const EFileError&) {
        }
    });
}
