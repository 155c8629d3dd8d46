/*
 * Describes routes to the general library chooser as columns for name, number of points and
 * length. The cells look the route up by its id whenever they are asked, so they show its present
 * state.
 */
#include "libraries/ui/select_route_dialog.h"

#include "core/translate.h"
#include "core/units/measurement_text.h"

// The name column keeps a reference to `routes`, which must outlive the columns; `routeOf` is a
// plain function pointer and is copied.
std::vector<TItemColumn> RouteColumns(TFolderTree& routes, TCvnBaseRoute& (*routeOf)(TItemId)) {
    return {{.Title = Translate("F0300010", "Name"),
             .Text = [&routes](TItemId id) { return routes.NameOf(id); },
             .Width = 28},
            {.Title = Translate("F0300020", "Points"),
             .Text = [routeOf](TItemId id) { return QString::number(routeOf(id).Count()); },
             .Number = [routeOf](TItemId id) { return routeOf(id).Count(); },
             .Width = 10},
            {.Title = Translate("F0300030", "Distance"),
             .Text = [routeOf](TItemId id) { return FormatDistanceFixed(routeOf(id).TotalLength()); },
             .Number = [routeOf](TItemId id) { return routeOf(id).TotalLength(); }}};
}

TCvnSelectRouteDlg::TCvnSelectRouteDlg(QWidget* parent, TFolderTree& routes, TRouteOf routeOf)
    : TLibraryChooser(parent, "SelectRouteDlg", Translate("SelectRoute.Title", "Select Route"), routes,
                      RouteColumns(routes, routeOf)),
      routeOf_(routeOf) {}
