#include <QMenu>
#include <QScreen>

#include "app/features/features.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "gps/ui/navigation_window.h"
#include "gps/ui/simulator_window.h"
#include "libraries/line_defaults.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/ui/select_route_dialog.h"
#include "libraries/waypoints/ui/waypoint_list.h"

namespace {

std::optional<TChosenRoute> ChooseRoute(QWidget* parent, TRouteLibrary& routes) {
    TCvnSelectRouteDlg dialog(parent, routes);
    if (!dialog.Execute() || !dialog.SelectedRoute()) return {};
    return TChosenRoute{dialog.SelectedName(), dialog.SelectedRoute()};
}

std::optional<TLegEnd> ChooseWaypoint(QWidget* parent, TWaypointLibrary& waypoints) {
    TLibraryChooser dialog(parent, "SelectWaypointDlg", Translate("SelectWaypoint.Title", "Select Waypoint"), waypoints,
                           WaypointColumns());
    if (!dialog.Execute() || !dialog.SelectedItem()) return {};
    return TLegEnd{dialog.SelectedName(), TWaypointLibrary::ItemOf(dialog.SelectedItem()).Location()};
}

/// At the top of `anchor`, to its right, or to its left where the right would leave the screen; inside the screen.
void PlaceBeside(QWidget& window, const QWidget& anchor) {
    const QRect screen = anchor.screen()->availableGeometry();
    const QRect frame = anchor.frameGeometry();
    const QSize size = window.frameGeometry().size();
    int left = frame.right() + 1;
    if (left + size.width() - 1 > screen.right()) left = frame.left() - size.width();
    window.move(std::clamp(left, screen.left(), std::max(screen.left(), screen.right() - size.width() + 1)),
                std::clamp(frame.top(), screen.top(), std::max(screen.top(), screen.bottom() - size.height() + 1)));
}

/// Hands the one selected route to `follower`, from the routes window's tool bar and from its list's menu. With
/// `placed`, a hidden follower opens beside the routes window.
template <class Window>
TCommand& AddFollowCommand(AppContext& app, const QString& id, const QString& caption, Window& follower,
                           int fewestPoints, bool placed = false) {
    auto& window = app.Get<TCvnRouteForm>();
    const auto follow = [&window, &follower, placed] {
        if (placed && !follower.isVisible() && window.isVisible()) PlaceBeside(follower, window);
        const TCvnRoute& route = *window.SelectedRoutes().at(0);
        follower.SetRoute(route.Name, route);
    };
    TCommand& command = app.Commands.Add(Menu::RoutesWindow, id, caption, follow).EnabledWhen([&window, fewestPoints] {
        const std::vector<TCvnRoute*> routes = window.SelectedRoutes();
        return !window.Locked() && routes.size() == 1 && routes.front()->Count() >= fewestPoints;
    });
    QObject::connect(&window, &TCvnRouteForm::FillingRouteMenu, &command,
                     [&command](QMenu& menu) { menu.addAction(&command); });
    follower.ChooseRoute = [&app](QWidget* parent) { return ChooseRoute(parent, app.Get<TRouteLibrary>()); };
    return command;
}

}  // namespace

/// Gives navigation and the simulator the libraries' routes and waypoints, in the editions that have them.
void AddRouteNavigation(AppContext& app) {
    auto* navigation = app.Find<TCvnNavForm>();
    if (!navigation) return;
    navigation->ChooseWaypoint = [&app](QWidget* parent) {
        return ChooseWaypoint(parent, app.Get<TWaypointLibrary>());
    };
    app.Get<TNavigator>().ArrivalOptions = [] {
        return TArrivalOptions{RouteDefaults::Proximity.Get(), RouteDefaults::NotifyAudible.Get(),
                               RouteDefaults::NotifyVisible.Get()};
    };
    AddFollowCommand(app, "NavigateRoute", Translate("Routes.Navigate", "Navigate"), *navigation, 1, true)
        .WithIcon(ToolIcon("navigation"));
    AddFollowCommand(app, "SimulateRoute", Translate("Routes.Simulate", "Follow Route in Simulator"),
                     app.Get<TCvnSimForm>(), 2)
        .WithIcon(ToolIcon("circle-play"));
}
