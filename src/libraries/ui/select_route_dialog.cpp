#include "libraries/ui/select_route_dialog.h"

#include "core/translate.h"
#include "core/ui/library_browser.h"
#include "core/units/measurement_text.h"

TCvnSelectRouteDlg::TCvnSelectRouteDlg(QWidget* parent, TFolderTree& routes, TRouteOf routeOf)
    : TDialog(parent, "SelectRouteDlg", Translate("SelectRoute.Title", "Select Route")), routeOf_(routeOf) {
    if (const TFolder* current = routes.CurrentFolder()) {
        previousFolder_ = current->Path();
        routes.SetCurrentFolder(*routes.TopFolders().front());
    }
    const std::vector<TItemColumn> columns{
        {.Title = Translate("F0300010", "Name"),
         .Text = [&routes](TItemId id) { return routes.NameOf(id); },
         .Width = 28},
        {.Title = Translate("F0300020", "Points"),
         .Text = [routeOf](TItemId id) { return QString::number(routeOf(id).Count()); },
         .Number = [routeOf](TItemId id) { return routeOf(id).Count(); },
         .Width = 10},
        {.Title = Translate("F0300030", "Distance"),
         .Text = [routeOf](TItemId id) { return FormatDistanceFixed(routeOf(id).TotalLength()); },
         .Number = [routeOf](TItemId id) { return routeOf(id).TotalLength(); }}};
    browser_ = Make<TLibraryBrowser>(this, "Browser", routes, columns);
    browser_->RenameItem = {};
    browser_->RenameFolder = {};
    browser_->MoveItems = {};
    browser_->MoveFolder = {};
    browser_->ItemView().setSelectionMode(QAbstractItemView::SingleSelection);
    connect(browser_, &TLibraryBrowser::ItemActivated, this, &TDialog::accept);
    Body()->addWidget(browser_, 1);
    resize(fontMetrics().averageCharWidth() * 90, fontMetrics().height() * 20);
}

TCvnSelectRouteDlg::~TCvnSelectRouteDlg() {
    TFolderTree& routes = browser_->Tree();
    if (TFolder* folder = routes.FindFolder(previousFolder_)) routes.SetCurrentFolder(*folder);
}

TCvnBaseRoute* TCvnSelectRouteDlg::SelectedRoute() const {
    const std::vector<TItemId> selected = browser_->SelectedIds();
    return selected.empty() ? nullptr : &routeOf_(selected.front());
}

QString TCvnSelectRouteDlg::SelectedName() const {
    const std::vector<TItemId> selected = browser_->SelectedIds();
    return selected.empty() ? QString() : browser_->Tree().NameOf(selected.front());
}
