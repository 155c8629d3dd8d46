#pragma once

#include <map>

#include "libraries/routes/route_library.h"
#include "libraries/routes/ui/route_explorer.h"
#include "libraries/ui/line_window.h"

Q_MOC_INCLUDE(<QMenu>)

struct TDraggedRoute;

/// The window over the route library, and the keeper of the explorers.
class TCvnRouteForm : public TLineExplorerWindow<TCvnRoute, TRouteLibrary, TRouteExplorer> {
    Q_OBJECT
public:
    /// The commands of `Menu::RoutesWindow` join the tool bar when it is first shown.
    TCvnRouteForm(TRouteLibrary& library, TCommandRegistry& commands, QWidget* parent);
    ~TCvnRouteForm() override;

    /// In list order.
    std::vector<TCvnRoute*> SelectedRoutes() const;
    void SelectRoute(TCvnRoute& route);

    /// Opens the route's one explorer, or brings it up.
    TRouteExplorer& ShowRouteExplorer(TCvnRoute& route) { return PresentExplorer(route); }

    /// Routes dropped on a kept folder from another go there as copies, so that the user's own stay where they are.
    std::function<void(const std::vector<TCvnRoute*>& routes)> CopyIntoKeptFolder;

signals:
    /// The list's menu is about to open; append items as children of `menu`.
    void FillingRouteMenu(QMenu& menu);
    /// Before it is shown: the time to add tools to it.
    void ExplorerOpened(TRouteExplorer& explorer);
    /// The user wants to see the position on the map.
    void OnPointDblClick(const TLatLong& position);

protected:
    void UpdateActions() override;
    void NewFolder() override;
    void DeleteFolder() override;
    void DeleteSelected() override;
    /// Besides the window's own, it repaints when a linked waypoint changes or goes, for it shows their names.
    void OpenExplorer(TCvnRoute& route) override;

private:
    void BuildToolBar();
    void SetUpBrowser();
    void TakeDroppedTracks();
    void TakeDroppedRoutes(const std::vector<TDraggedRoute>& routes, TFolder& target);
    void ShowRouteMenu(const QPoint& at);
    /// A click in the Visible column hides or shows the route.
    void ClickCell(const QModelIndex& cell);

    void RenameRoute(TCvnRoute& route, const QString& name);
    void MoveRoutes(const std::vector<TCvnRoute*>& routes, TFolder& target);

    QAction* newRoute_ = nullptr;
};
