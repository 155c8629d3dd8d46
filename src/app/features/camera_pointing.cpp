/*
 * Adds a Tools command, visible only when the profile shows experimental features, that opens one
 * TQuorrelTestDlg and feeds it positions from the map.
 */
#include "app/camera/quorrel_test_dialog.h"
#include "app/features/features.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "gps/ports/comm_pool.h"
#include "mapview/map_view.h"

namespace {

/// Made on first use, since it opens a port.
TQuorrelTestDlg& CameraWindow(AppContext& app) {
    if (auto* window = app.Find<TQuorrelTestDlg>()) return *window;
    // The height source is optional: without one the window gets a default-constructed
    // THeightSource.
    const auto* heights = app.Find<THeightSource>();
    auto& window = app.Own<TQuorrelTestDlg>(&app.Window, app.Get<TCvnCommPool>(), heights ? *heights : THeightSource());
    // Connected once, when the window is made. Moving the mouse sets the observer only with Shift
    // held, the window visible and the position valid.
    QObject::connect(&app.Get<TCvnMap>(), &TCvnMap::OnMouseMove, &window, [&window](const TMapMouseEvent& event) {
        if (window.isVisible() && event.Modifiers.testFlag(Qt::ShiftModifier) && IsValidLatLong(event.Position)) {
            window.SetObserverPosition(event.Position);
        }
    });
    return window;
}

}  // namespace

void AddCameraPointing(AppContext& app) {
    app.Commands
        .Add(Menu::Tools, "QuorrelTest", Translate("Quorrel.Title", "Quorrel test"),
             [&app] { CameraWindow(app).Present(); })
        .VisibleWhen([] { return GetAppProfile().ShowExperimental; });
}
