/*
 * Lets one dialog choose from a tree of any route type derived from TCvnBaseRoute. The public
 * constructor knows the type and reduces it to a function from id to base route, which serves both
 * the columns and SelectedRoute.
 */
#pragma once

#include "core/objects/base_route.h"
#include "libraries/ui/library_chooser.h"

/// Name, number of points and length.
std::vector<TItemColumn> RouteColumns(TFolderTree& routes, TCvnBaseRoute& (*routeOf)(TItemId));

class TCvnSelectRouteDlg : public TLibraryChooser {
public:
    // The lambda captures nothing, so it converts to the plain pointer TRouteOf.
    template <std::derived_from<TCvnBaseRoute> Route>
    TCvnSelectRouteDlg(QWidget* parent, TItemTree<Route>& routes)
        : TCvnSelectRouteDlg(parent, routes,
                             [](TItemId id) -> TCvnBaseRoute& { return TItemTree<Route>::ItemOf(id); }) {}

    /// Null when no row is selected, which OK allows.
    TCvnBaseRoute* SelectedRoute() const { return SelectedItem() ? &routeOf_(SelectedItem()) : nullptr; }

private:
    using TRouteOf = TCvnBaseRoute& (*)(TItemId);

    TCvnSelectRouteDlg(QWidget* parent, TFolderTree& routes, TRouteOf routeOf);

    TRouteOf routeOf_;
};
