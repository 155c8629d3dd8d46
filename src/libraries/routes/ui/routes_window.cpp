/*
 * Runs the window that lists the library's routes by folder: creating, renaming, moving, deleting,
 * hiding, and taking drops of routes and tracks. It replaces the browser's callbacks with its own,
 * and passes on to the previous ones those drops that it does not handle. Kept folders are treated
 * apart: routes from outside are refused there or handed to `CopyIntoKeptFolder`. Since a question
 * runs an event loop in which the library can change, folders and routes are looked up again after
 * each answer.
 */
#include "libraries/routes/ui/routes_window.h"

#include <QMenu>

#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "libraries/tracks/track_library.h"
#include "libraries/ui/held_selection.h"
#include "libraries/ui/select_route_dialog.h"
#include "libraries/waypoints/dragged_points.h"
#include "libraries/waypoints/waypoint_library.h"

namespace {

constexpr int RoutesHelp = 910;
// Must equal the index, counted from 0, of the column that `Columns` appends. A column added
// before that one moves it, and `ClickCell` would then react to the wrong cells.
constexpr int VisibleColumn = 3;
/// A handheld route's point takes the library waypoint of its name that is nearest and nearer than this, in metres.
constexpr double HandheldPointLinkDistance = 0.75;

std::vector<TItemColumn> Columns(TRouteLibrary& library) {
    auto columns = RouteColumns(library, [](TItemId id) -> TCvnBaseRoute& { return TRouteLibrary::ItemOf(id); });
    // The word stands while the route is shown; a click anywhere in the cell turns that round (`ClickCell`).
    columns.push_back({.Title = Translate("F0300040", "Visible"),
                       .Text = OfItem<TCvnRoute>([](TCvnRoute& route) {
                           return route.Hidden() ? QString() : Translate("G01880", "Visible");
                       }),
                       .Width = 9});
    return columns;
}

std::vector<TCvn3Track*> DraggedTracks(const QMimeData& data) {
    const TLibraryDrag* drag = TLibraryDrag::From(&data);
    // An empty result means that the drag is not one of tracks, which is how the callers tell it
    // from other drags.
    if (!drag || !qobject_cast<TTrackLibrary*>(drag->Tree())) return {};
    return TTrackLibrary::Typed(drag->Items());
}

}  // namespace

TCvnRouteForm::TCvnRouteForm(TRouteLibrary& library, TCommandRegistry& commands, QWidget* parent)
    : TLineExplorerWindow(
          {.ObjectName = "CvnRouteForm",
           .Title = Translate("F0300000", "Route Library"),
           .FolderMenuName = "RouteTreePopupMenu",
           .Tools = Menu::RoutesWindow,
           .ToolOrder = {"ImportRoutes", "ExportRoutes", "PrintRoutes", "-", "UploadButton", "DownloadButton", "-",
                         "DetailsButton", "RouteProfile", "NewRouteButton", "*", ">", "TrashButton", "-",
                         "UpTreeButton", "NewFolderButton", "RoutesQuenlinkExchange", "HelpSpeedButton"},
           .Columns = Columns(library),
           .LineOf = [](TItemId id) -> TCvnBaseLine& { return TRouteLibrary::ItemOf(id); }},
          library, commands, parent) {
    // The tool bar has to be built before `UpdateActions` runs, because that uses `newRoute_`,
    // null until then.
    BuildToolBar();
    SetUpBrowser();
    TakeDroppedTracks();
    // Virtual calls do not reach derived classes from a constructor; the qualified name makes
    // plain that this class's own version runs.
    TCvnRouteForm::UpdateActions();
    // The pointer turns into a flag: locked while a route is being drawn, free again once it is
    // null.
    connect(&library, &TRouteLibrary::DrawnRouteChanged, this, [this] { SetLocked(library_.DrawnRoute()); });
}

TCvnRouteForm::~TCvnRouteForm() {
    // Signals that the browser sends while it is hidden and destroyed must not reach a window
    // whose own part is already gone.
    Browser().disconnect(this);
    hide();
}

void TCvnRouteForm::BuildToolBar() {
    // The new route is created with a name from the library, and its name editor opens at once.
    newRoute_ = AddTool("NewRouteButton", Translate("F0300110", "New Route"), ToolIcon("plus"),
                        [this] { Browser().EditItemName(&library_.NewRouteInSelectedFolder()); });
    AddLineTools(Translate("F0300100", "Details"), Translate("G04740", "Delete"), Transfers,
                 [this] { return SelectedRoutes(); });
    AddFolderTools(Translate("F0300130", "New Route Folder"), RoutesHelp);
}

void TCvnRouteForm::SetUpBrowser() {
    TLibraryBrowser* browser = &Browser();
    browser->RefusedNameCharacters = R"(*/:?\)";
    browser->RenameItem = [this](TItemId id, const QString& name) { RenameRoute(TRouteLibrary::ItemOf(id), name); };
    browser->MoveItems = [this](const auto& ids, TFolder& target) { MoveRoutes(TRouteLibrary::Typed(ids), target); };
    connect(browser, &TLibraryBrowser::ItemActivated, this, [this] {
        // Activating one item opens an explorer for every selected route.
        for (TCvnRoute* route : SelectedRoutes()) ShowRouteExplorer(*route);
    });
    connect(browser, &TLibraryBrowser::ItemMenuRequested, this, &TCvnRouteForm::ShowRouteMenu);
    connect(&browser->ItemView(), &QAbstractItemView::clicked, this, &TCvnRouteForm::ClickCell);
}

void TCvnRouteForm::ClickCell(const QModelIndex& cell) {
    const TItemId item = Browser().List().ItemAt(cell.row());
    // A disabled list, as well as a row without an item, ignores the click, so a route cannot be
    // shown or hidden that way.
    if (!item || !Browser().isEnabled() || cell.column() != VisibleColumn) return;
    TCvnRoute& route = TRouteLibrary::ItemOf(item);
    route.SetHidden(!route.Hidden());
}

/// Each becomes a route, as does each route of another list, such as a handheld's. Other drops are taken as before.
void TCvnRouteForm::TakeDroppedTracks() {
    // The previous callback is copied into the lambda before the assignment replaces it, so the
    // drops it knew are still accepted. `TakeDrop` below is wrapped in the same way.
    Browser().AcceptsDrop = [this, acceptsOthers = Browser().AcceptsDrop](const QMimeData& data) {
        const TFolder* folder = library_.CurrentFolder();
        const bool routes = !DraggedRoutes(data).empty() && !(folder && IsKept(*folder));
        return routes || !DraggedTracks(data).empty() || acceptsOthers(data);
    };
    Browser().TakeDrop = [this, takeOthers = Browser().TakeDrop](const QMimeData& data, TFolder& target) {
        if (const std::vector<TDraggedRoute> routes = DraggedRoutes(data); !routes.empty()) {
            // `AcceptsDrop` could only look at the current folder, while `target` may be another,
            // so it is tested again. Routes refused here end with the return and are not passed to
            // the previous callback.
            if (!IsKept(target)) TakeDroppedRoutes(routes, target);
            return;
        }
        const std::vector<TCvn3Track*> tracks = DraggedTracks(data);
        // With no tracks the previous callback takes the drop, and the loop below has nothing to
        // go through.
        if (tracks.empty()) takeOthers(data, target);
        for (const TCvn3Track* track : tracks) {
            auto route = std::make_shared<TCvnRoute>();
            // Only positions are carried over; the route gets neither the track's name nor
            // anything else of its points.
            for (const TCvnTrackPoint& point : track->Points()) route->AddPoint(point.Location);
            SelectRoute(library_.AddRoute(target, std::move(route)));
        }
    };
}

/// A point is linked to the nearest library waypoint when that one is very near and has its name; otherwise it stands
/// where the other list has it.
void TCvnRouteForm::TakeDroppedRoutes(const std::vector<TDraggedRoute>& routes, TFolder& target) {
    const TTreeUpdate update(library_);
    for (const TDraggedRoute& dragged : routes) {
        auto route = std::make_shared<TCvnRoute>();
        route->Name = dragged.Name;
        for (const TDraggedWaypoint& point : dragged.Points) {
            const std::optional<TWaypointHit> nearest = library_.Waypoints().FindNearestWaypoint(point.Location);
            // A point "CAMP" that lies 0.5 m from the waypoint "Camp" is linked to it, as case
            // does not matter. At 0.8 m, or if the nearest waypoint is called "Camp 2", it becomes
            // a plain point with its own name and position.
            if (nearest && nearest->Distance < HandheldPointLinkDistance &&
                nearest->Waypoint->Name().compare(point.Name, Qt::CaseInsensitive) == 0) {
                route->AddWaypoint(*nearest->Waypoint);
            } else {
                route->AddPoint(point.Location, point.Name);
            }
        }
        SelectRoute(library_.AddRoute(target, std::move(route)));
    }
}

std::vector<TCvnRoute*> TCvnRouteForm::SelectedRoutes() const {
    return TRouteLibrary::Typed(Browser().SelectedIds());
}

void TCvnRouteForm::SelectRoute(TCvnRoute& route) {
    Browser().Select({&route});
}

void TCvnRouteForm::UpdateActions() {
    const std::vector<TCvnRoute*> routes = SelectedRoutes();
    newRoute_->setEnabled(Browser().isEnabled());
    // The emptiness test must stand before `front()`, which is undefined on an empty vector. With
    // several routes selected, the first alone decides whether an explorer counts as open.
    EnableLineTools(routes.size(), !routes.empty() && ExplorerOf(routes.front()), Transfers);
    TLineLibraryWindow::UpdateActions();
}

void TCvnRouteForm::ShowRouteMenu(const QPoint& at) {
    QMenu menu(this);
    menu.setObjectName("RouteListMenu");
    AddItem(menu, "NewRoute1", Translate("G01900", "New Route"), [this] { newRoute_->trigger(); });
    // The item follows the state of the Delete tool, so the menu offers deletion only when the
    // tool bar does.
    if (DeleteTool().isEnabled())
        AddItem(menu, "Delete2", Translate("G01940", "&Delete"), [this] { DeleteSelected(); });
    AddSelectionItems(menu);
    // Listeners add their items now, since `exec` blocks until the menu closes. The menu lives on
    // the stack, and items that are its children go with it.
    emit FillingRouteMenu(menu);
    menu.exec(at);
}

void TCvnRouteForm::NewFolder() {
    Browser().EditFolderName(library_.AddFolder(*library_.CurrentFolder()));
}

void TCvnRouteForm::DeleteFolder() {
    const TFolder& current = *library_.CurrentFolder();
    // The path is copied before the question, because `current` may no longer exist when the
    // answer comes.
    const QString path = current.Path();
    if (current.Parent() && !Confirm(Translate("G01840", "Delete folder and all subfolders?"))) return;
    // Another window or the handheld's folder may have taken it meanwhile.
    if (TFolder* folder = library_.FindFolder(path)) library_.DeleteFolder(*folder);
}

void TCvnRouteForm::DeleteSelected() {
    // The selection is held while the question is open. `Remaining` is called again after the
    // answer, so the deletion works on what is left then, not on what was selected at first.
    const THeldSelection routes(library_, SelectedRoutes());
    const QString question = routes.Remaining().size() > 1 ? Translate("G01860", "Delete the selected routes?")
                                                           : Translate("G01850", "Delete the selected route?");
    if (!Confirm(question)) return;
    const TTreeUpdate update(library_);
    for (TCvnRoute* route : TRouteLibrary::Typed(routes.Remaining())) library_.DeleteRoute(route);
}

void TCvnRouteForm::RenameRoute(TCvnRoute& route, const QString& name) {
    const TCvnRoute* namesake = library_.FindItem(*library_.FolderOf(&route), name);
    // Finding the route itself is no clash, so confirming an unchanged name is allowed. The
    // exception leaves before anything is changed, and the caller has to handle it.
    if (namesake && namesake != &route) throw ECorvane(Translate("G01890", "A route with this name already exists"));
    library_.RenameRoute(route, name);
}

void TCvnRouteForm::MoveRoutes(const std::vector<TCvnRoute*>& routes, TFolder& target) {
    // The folder of the first route stands for that of all. Without a `CopyIntoKeptFolder`
    // callback nothing happens, and in either case the routes are not moved.
    if (IsKept(target) && !routes.empty() && !IsKept(*library_.FolderOf(routes.front()))) {
        if (CopyIntoKeptFolder) CopyIntoKeptFolder(routes);
        return;
    }
    bool replaceAll = false;
    // A question's loop may let another window delete the routes that wait their turn, or the folder that they go to:
    // the routes are held, and each and the folder are looked up again.
    const THeldSelection kept(library_, routes);
    const QString targetPath = target.Path();
    for (TCvnRoute* route : TRouteLibrary::Typed(kept.Remaining())) {
        const TFolder* asked = library_.FindFolder(targetPath);
        if (!asked) return;
        // A route that is in no folder any more has been deleted meanwhile and is passed over.
        if (!library_.FolderOf(route)) continue;
        if (!replaceAll && asked->HasItemNamed(route->Name)) {
            const auto answer =
                ShowMessageBox(route->Name + Translate("G01920", " already exists. Replace it?"),
                               MessageKind::Confirmation, QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll);
            // Yes covers one route, Yes to All the rest as well, and No skips one route. If three
            // names clash and the answers are No, then Yes to All, the first route stays and the
            // other two move without a further question.
            replaceAll = answer == QMessageBox::YesToAll;
            if (!replaceAll && answer != QMessageBox::Yes) continue;
        }
        // The question may have been open since `asked` was found, so that pointer is not used for
        // the move.
        TFolder* into = library_.FindFolder(targetPath);
        if (!into) return;
        // For the same reason the route's folder is tested a second time.
        if (library_.FolderOf(route)) library_.MoveRoute(*route, *into);
    }
}

void TCvnRouteForm::OpenExplorer(TCvnRoute& route) {
    TRouteExplorer* explorer = &AddExplorer(route, std::make_unique<TRouteExplorer>(route, parentWidget()));
    connect(explorer, &TRouteExplorer::OnPointDblClick, this, &TCvnRouteForm::OnPointDblClick);
    // A route of the organiser's folder changes only there.
    explorer->Grid().RefusesDrops = [this, &route] {
        const TFolder* folder = library_.FolderOf(&route);
        return folder && IsKeptFolder && IsKeptFolder(*folder);
    };
    // The names of the linked waypoints are among what it shows.
    for (const auto signal : {&TFolderTree::ItemChanged, &TFolderTree::ItemRemoving}) {
        // `update` only schedules the repaint, so for `ItemRemoving` the grid is drawn again after
        // the signal's handlers have returned. The explorer is the context object, so the
        // connection ends with it.
        connect(&library_.Waypoints(), signal, explorer, [explorer] { explorer->Grid().viewport()->update(); });
    }
    emit ExplorerOpened(*explorer);
}
