#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "app/features/features.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "gps/ui/navigation_window.h"
#include "gps/ui/simulator_window.h"
#include "libraries/libraries.h"
#include "libraries/line_defaults.h"
#include "libraries/routes/route_library.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/ui/select_route_dialog.h"
#include "libraries/waypoints/ui/waypoint_list.h"
#include "libraries/waypoints/waypoint_library.h"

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

// What is being navigated, kept while it lasts so that a run that does not end in order can be resumed: the library
// path of the route or of the single waypoint, and the index of the point steered for.
const TSetting<QString> NavigatedRoute{"Navigation", "Resume Route", {}};
const TSetting<QString> NavigatedWaypoint{"Navigation", "Resume Waypoint", {}};
const TSetting<int> NavigatedTarget{"Navigation", "Resume Target", 0};
/// The name of the point steered for, to tell of a navigation whose route went.
const TSetting<QString> NavigatedPoint{"Navigation", "Resume Point", {}};

bool SamePoints(const std::vector<TLegEnd>& a, const std::vector<TLegEnd>& b) {
    return std::ranges::equal(
        a, b, [](const TLegEnd& x, const TLegEnd& y) { return x.Name == y.Name && x.Location == y.Location; });
}

/// The library item at `path` ("folder path\name"), or null.
template <class Library>
auto* FindByPath(const Library& library, const QString& path) {
    const int cut = path.lastIndexOf('\\');
    const TFolder* folder = cut > 0 ? library.FindFolder(path.left(cut)) : nullptr;
    return folder ? library.FindItem(*folder, path.mid(cut + 1)) : nullptr;
}

void StoreNavigated(const QString& route, const QString& waypoint, int target, const QString& point = {}) {
    NavigatedRoute.Set(route);
    NavigatedWaypoint.Set(waypoint);
    NavigatedTarget.Set(target);
    NavigatedPoint.Set(point);
    try {
        // On disk at once: only a run cut short leaves it there.
        Settings::Flush();
    } catch (const EFileError&) {
        // The saves tell of the disk.
    }
}

/// Keeps in the settings what the navigator follows, by the library's path; a route from elsewhere is not kept. The
/// route found is followed as it is renamed or moved, or its folders are, so that its path stays the one stored; the
/// navigator keeps the name that the route had when it began.
class TNavigationKeeper : public QObject {
public:
    TNavigationKeeper(QObject* parent, const TNavigator& navigator, const TLibraries& libraries)
        : QObject(parent), navigator_(navigator), libraries_(libraries) {
        const TRouteLibrary& routes = libraries.Routes;
        for (const auto signal : {&TFolderTree::ItemChanged, &TFolderTree::ItemMoved}) {
            connect(&routes, signal, this, [this](TItemId id) {
                if (route_ && id == route_.get()) FollowRoute();
            });
        }
        connect(&routes, &TFolderTree::FoldersChanged, this, [this] { FollowRoute(); });
        connect(&routes, &TFolderTree::ItemRemoving, this, [this](TItemId id) {
            if (!route_ || id != route_.get()) return;
            route_.reset();
            StoreNavigated({}, {}, 0);
        });
    }

    void Keep() {
        if (!navigator_.IsActive()) {
            route_.reset();
            return StoreNavigated({}, {}, 0);
        }
        // The library's route that the navigator follows is kept by that alone: its points change with it, and a
        // waypoint renamed on it, or a namesake elsewhere, makes it no other route.
        if (const auto* followed = dynamic_cast<const TCvnRoute*>(navigator_.Route());
            followed && libraries_.Routes.FolderOf(followed)) {
            if (route_.get() != followed) route_ = libraries_.Routes.Hold({const_cast<TCvnRoute*>(followed)}).at(0);
            routeName_ = navigator_.Name();
            return StoreNavigated(libraries_.Routes.PathOf(followed), {}, navigator_.Target(), TargetName());
        }
        const auto& points = navigator_.Points();
        if (route_ && routeName_ == navigator_.Name() && libraries_.Routes.FolderOf(route_.get()) &&
            SamePoints(NavPointsOf(*route_), points)) {
            return StoreNavigated(libraries_.Routes.PathOf(route_.get()), {}, navigator_.Target(), TargetName());
        }
        route_.reset();
        if (points.size() == 1) {
            for (const TCvnWP* waypoint : libraries_.Waypoints.AllItems()) {
                if (waypoint->Name() == navigator_.Name() && waypoint->Location() == points.front().Location)
                    return StoreNavigated({}, libraries_.Waypoints.PathOf(waypoint), 0);
            }
        }
        for (TCvnRoute* route : libraries_.Routes.AllItems()) {
            if (route->Name == navigator_.Name() && SamePoints(NavPointsOf(*route), points)) {
                route_ = libraries_.Routes.Hold({route}).at(0);
                routeName_ = navigator_.Name();
                return StoreNavigated(libraries_.Routes.PathOf(route), {}, navigator_.Target(), TargetName());
            }
        }
        StoreNavigated({}, {}, 0);
    }

private:
    /// Stores the followed route's path anew. Its points are compared only as the plan changes, as they always were.
    void FollowRoute() {
        if (!route_ || !navigator_.IsActive() || !libraries_.Routes.FolderOf(route_.get())) return;
        StoreNavigated(libraries_.Routes.PathOf(route_.get()), {}, navigator_.Target(), TargetName());
    }

    QString TargetName() const { return navigator_.Points().at(navigator_.Target()).Name; }

    const TNavigator& navigator_;
    const TLibraries& libraries_;
    /// Held, so that a route deleted meanwhile is told by its folder and not mistaken for another in its memory.
    std::shared_ptr<TCvnRoute> route_;
    /// The navigator's name for it: a plan of another name is another route.
    QString routeName_;
};

/// Offers once to go on with a navigation that a run cut short left behind; one whose route or point is gone is told
/// of once. A session that ends while the question stands (`ended`) leaves it to be offered at the next start.
void OfferToResume(TCvnNavForm& window, TNavigator& navigator, const TLibraries& libraries, const bool& ended) {
    const QString routePath = NavigatedRoute.Get();
    const QString waypointPath = NavigatedWaypoint.Get();
    const int target = NavigatedTarget.Get();
    const QString point = NavigatedPoint.Get();
    const auto forget = [] { StoreNavigated({}, {}, 0); };
    const auto answered = [&](const QString& question) {
        const bool resume = Confirm(question);
        if (!ended) forget();
        return resume && !ended;
    };
    const QString lastName = (routePath.isEmpty() ? waypointPath : routePath).section('\\', -1);
    if (!routePath.isEmpty() && !FindByPath(libraries.Routes, routePath)) {
        forget();
        return ShowInformationBox(Translate("Nav.ResumeRouteGone",
                                            "Navigation to %1 on %2 was interrupted; its route is no longer in the "
                                            "library.")
                                      .arg(point, lastName));
    }
    if (!waypointPath.isEmpty() && !FindByPath(libraries.Waypoints, waypointPath)) {
        forget();
        return ShowInformationBox(
            Translate("Nav.ResumeWaypointGone",
                      "Navigation to %1 was interrupted; its waypoint is no longer in the library.")
                .arg(lastName));
    }
    if (const TCvnRoute* route = routePath.isEmpty() ? nullptr : FindByPath(libraries.Routes, routePath)) {
        if (target < 0 || target >= route->Count()) return forget();
        const QString point = NavPointsOf(*route)[target].Name;
        if (!answered(Translate("Nav.ResumeRoute", "Navigation to %1 on %2 was interrupted. Resume it?")
                          .arg(point, route->Name)))
            return;
        // Found again: whatever ran while the question stood may have changed the library.
        route = FindByPath(libraries.Routes, routePath);
        if (!route || target >= route->Count()) return;
        window.SetRoute(route->Name, *route);
        // The leg runs from the point before, as it did.
        navigator.SetTarget(target);
    } else if (const TCvnWP* waypoint =
                   waypointPath.isEmpty() ? nullptr : FindByPath(libraries.Waypoints, waypointPath)) {
        if (!answered(
                Translate("Nav.ResumeWaypoint", "Navigation to %1 was interrupted. Resume it?").arg(waypoint->Name())))
            return;
        waypoint = FindByPath(libraries.Waypoints, waypointPath);
        if (!waypoint) return;
        navigator.GoTo({waypoint->Name(), waypoint->Location()});
        window.Present();
    }
}

void AddResumedNavigation(AppContext& app, TCvnNavForm& window) {
    auto& navigator = app.Get<TNavigator>();
    const auto& libraries = app.Get<TLibraries>();
    const QPointer<TNavigationKeeper> keeper = new TNavigationKeeper(&window, navigator, libraries);
    // Whether the resume is being asked, and whether the session ended meanwhile.
    const auto asking = std::make_shared<bool>(false);
    const auto ended = std::make_shared<bool>(false);
    // After every library has loaded at the start.
    app.On(&AppContext::Started, [&window, &navigator, &libraries, keeper, asking, ended] {
        QTimer::singleShot(0, keeper, [&window, &navigator, &libraries, keeper, asking, ended] {
            *asking = true;
            ReportErrors([&] { OfferToResume(window, navigator, libraries, *ended); });
            *asking = false;
            // The program ended while the question stood: the navigation waits for the next start.
            if (!keeper) return;
            QObject::connect(&navigator, &TNavigator::OnPlanChanged, keeper, [keeper] { keeper->Keep(); });
            keeper->Keep();
        });
    });
    app.On(&AppContext::Closing, [keeper, asking, ended] {
        delete keeper.data();
        if (*asking) {
            *ended = true;
        } else {
            StoreNavigated({}, {}, 0);
        }
    });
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
    AddResumedNavigation(app, *navigation);
}
