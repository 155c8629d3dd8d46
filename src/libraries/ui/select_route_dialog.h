#pragma once

#include "core/library/folder_tree.h"
#include "core/objects/base_route.h"
#include "core/ui/dialog.h"

class TLibraryBrowser;

/// Lets the user pick a route from a library, without changing anything in it.
class TCvnSelectRouteDlg : public TDialog {
public:
    template <std::derived_from<TCvnBaseRoute> Route>
    TCvnSelectRouteDlg(QWidget* parent, TItemTree<Route>& routes)
        : TCvnSelectRouteDlg(parent, routes,
                             [](TItemId id) -> TCvnBaseRoute& { return TItemTree<Route>::ItemOf(id); }) {}
    ~TCvnSelectRouteDlg() override;

    /// Null when no row is selected, which OK allows.
    TCvnBaseRoute* SelectedRoute() const;
    QString SelectedName() const;

private:
    using TRouteOf = TCvnBaseRoute& (*)(TItemId);

    TCvnSelectRouteDlg(QWidget* parent, TFolderTree& routes, TRouteOf routeOf);

    TRouteOf routeOf_;
    /// The library's current folder, which browsing moves and closing puts back.
    QString previousFolder_;
    TLibraryBrowser* browser_;
};
