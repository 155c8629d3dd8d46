#include "app/features/features.h"
#include "core/ui/icons.h"
#include "mapview/grid/user_layers.h"
#include "mapview/map_view.h"
#include "mapview/print/map_printer.h"

void AddMapPrinting(AppContext& app) {
    auto& view = app.Get<TCvnMap>();
    auto& layers = app.Get<TCvnLayersForm>();
    auto& printer = app.Own<TMapPrinter>(view);
    app.Commands
        .Add(Menu::File, "Print", Translate("Print.Command", "&Print..."),
             [&] { printer.PrintWithDialog(true, layers.GridVisible()); })
        .WithIcon(ToolIcon("printer"))
        .WithShortcut(QKeySequence::Print)
        .EnabledWhen([&view] { return view.HasMap(); });
    app.Commands
        .Add(Menu::File, "PrintView", Translate("Print.ViewCommand", "Print Vie&w"),
             [&] { printer.Print(layers.GridVisible()); })
        .EnabledWhen([&view] { return view.HasMap(); });
}
