/*
 * Wires map export, image saving, copying and area selection to commands and to a mouse mode. One
 * TAreaSelection is the shared state: mouse events in Select mode change it, the selection window
 * is built on it, and its Changed signal carries it to the map view. The commands that depend on a
 * selection ask the view, not the TAreaSelection, so the view has to be updated before the
 * commands are refreshed.
 */
#include <QMenu>

#include <memory>
#include <optional>

#include "app/features/features.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "mapview/export/area_selection.h"
#include "mapview/export/ui/area_selection_window.h"
#include "mapview/export/ui/map_exporter.h"
#include "mapview/map_modes.h"
#include "mapview/map_view.h"

namespace {

/// The map shows the selection of the window, round its points.
void ShowSelection(TCvnMap& view, const TAreaSelection& selection) {
    // A box needs both corners. Without them two points are enough, so one corner and one point
    // still clear the map's selection.
    const bool corners = IsValidLatLong(selection.FirstCorner()) && IsValidLatLong(selection.SecondCorner());
    if (!selection.Shown() || (!corners && selection.GetPointCount() < 2)) {
        view.SetSelection(InvalidLatLong, InvalidLatLong);
        return;
    }
    // The corners may be invalid here, when points alone make the selection; the last argument
    // tells the view whether they count.
    const TLatLongArray points = selection.Positions();
    view.SetSelectionAround(points, selection.FirstCorner(), selection.SecondCorner(), corners);
}

// Press and release share one handler body, told apart by `first`, and one `pressedAt`, which
// outlives this function because both lambdas own it.
void AddSelectMode(AppContext& app, TAreaSelection& selection) {
    auto& modes = app.Get<TMapModes>();
    // With Shift held, the press and the release each add a point; a click that does not move adds one.
    auto pressedAt = std::make_shared<std::optional<TLatLong>>();
    const auto corner = [&selection, pressedAt](bool first) {
        return [&selection, pressedAt, first](const TMapMouseEvent& event) {
            if (!IsValidLatLong(event.Position)) return;
            if (event.Modifiers & Qt::ShiftModifier) {
                // A Shift click at P adds P on the press and stores it; the release at P finds it
                // equal and adds nothing. A drag from P to Q adds both. With no stored press, the
                // empty optional differs from every position, so the release adds its point.
                if (first || *pressedAt != event.Position) selection.AddMousePoint(event.Position);
                *pressedAt = first ? std::optional(event.Position) : std::nullopt;
            } else if (first) {
                selection.SetFirstCorner(event.Position);
            } else {
                selection.SetSecondCorner(event.Position);
            }
        };
    };
    modes.Add(MapMode::Select, {.Tool = TMouseTool::RubberRect,
                                .Cursor = MapCursor::Select,
                                .OnMouseDown = corner(true),
                                .OnMouseUp = corner(false),
                                .FillMenu = [&app](QMenu& menu, const TLatLong&) {
                                    // The commands are looked up by id each time the menu is
                                    // filled, so they may be registered after this mode, and an id
                                    // without a command is left out.
                                    for (const char* id : {"ZoomToSelection", "ExportSelection", "SaveSelection",
                                                           "Copy", "Print", "ClearSelection", "AreaSelection"}) {
                                        if (QAction* action = app.Commands.Find(id)) menu.addAction(action);
                                    }
                                }});
    app.Commands
        .Add(Menu::None, "SelectMode", Translate("Modes.Select", "Select an Area"),
             [&modes] { modes.SetMode(MapMode::Select); })
        .WithIcon(ToolIcon("square-dashed"))
        .WithToolTip(Translate("Modes.SelectTip", "Drag a box on the map to select an area; Shift adds a point"))
        .CheckedWhen([&modes] { return modes.Current() == MapMode::Select; });
}

}  // namespace

void AddMapExport(AppContext& app) {
    auto& view = app.Get<TCvnMap>();
    auto& exporter = app.Own<TMapExporter>(view);
    auto& selection = app.Own<TAreaSelection>();
    // Made once and kept for the whole run; the main window, as its parent, deletes it.
    auto* window = new TAreaSelectionWindow(selection, &app.Window);
    // Qt calls direct connections in the order they were made, so this one stays ahead of Refresh,
    // whose EnabledWhen tests read view.HasSelection(). ReportErrors is there because an exception
    // must not travel through a signal.
    QObject::connect(&selection, &TAreaSelection::Changed, &view,
                     [&view, &selection] { ReportErrors([&] { ShowSelection(view, selection); }); });
    QObject::connect(&selection, &TAreaSelection::Changed, &app.Commands, &TCommandRegistry::Refresh);

    const auto canExport = [&exporter] { return exporter.CanExport(); };
    const auto canSave = [&exporter] { return exporter.CanSaveImage(); };
    const auto hasSelection = [&view, &exporter] { return exporter.CanSaveImage() && view.HasSelection(); };
    app.Commands
        .Add(Menu::File, "ExportMap", Translate("Export.MapCommand", "Export &Map..."),
             [&exporter] { exporter.ExportMap(); })
        .WithIcon(ToolIcon("file-output"))
        .EnabledWhen(canExport);
    app.Commands
        .Add(Menu::File, "ExportSelection", Translate("Export.SelectionCommand", "Expor&t Selection..."),
             [&exporter] { exporter.ExportSelection(); })
        .EnabledWhen(canExport);
    app.Commands
        .Add(Menu::File, "SaveMapImage", Translate("Export.MapImageCommand", "Sa&ve Map Image..."),
             [&exporter] { exporter.SaveMapImage(); })
        .WithIcon(ToolIcon("image"))
        .EnabledWhen(canSave);
    app.Commands
        .Add(Menu::File, "SaveSelection", Translate("Export.SaveSelectionCommand", "Save Se&lection..."),
             [&exporter] { exporter.SaveSelectionImage(); })
        .EnabledWhen(hasSelection);
    app.Commands
        .Add(Menu::File, "Copy", Translate("Export.Copy", "C&opy"),
             [&view] { ReportErrors([&] { view.CopyToClipboard(); }); })
        .WithShortcut(QKeySequence::Copy)
        .EnabledWhen([&view] { return view.HasMap(); });
    app.Commands
        .Add(Menu::File, "AreaSelection", Translate("Selection.Command", "&Area Selection..."),
             [window] {
                 // The window may already be open behind others, where show() alone changes
                 // nothing; raise() brings it to the front.
                 window->show();
                 window->raise();
             })
        .WithIcon(ToolIcon("square-dashed"));
    app.Commands
        .Add(Menu::None, "ZoomToSelection", Translate("Selection.Zoom", "&Zoom to Selection"),
             [&view] { view.ZoomToSelection(); })
        .EnabledWhen([&view] { return view.HasSelection(); });
    // Clears the TAreaSelection rather than the view. Its Changed signal then leads to
    // ShowSelection, which takes the selection off the map, so both stay in step.
    app.Commands
        .Add(Menu::None, "ClearSelection", Translate("Selection.ClearCommand", "C&lear Selection"),
             [&selection] { selection.Clear(); })
        .EnabledWhen([&view] { return view.HasSelection(); });
    AddSelectMode(app, selection);
}
