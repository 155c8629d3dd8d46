#include "mapview/map_view.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QToolButton>

#include "app/features/features.h"
#include "app/frame/status_panes.h"
#include "app/maps/map_opener.h"
#include "app/ui/remembered_folder.h"
#include "charts/cardview/selvarin_chart.h"
#include "charts/ui/s57_map.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "geodesy/ui/plot_point_window.h"
#include "maplibrary/import/drg_import.h"
#include "maplibrary/import/ui/world_file_grid_dialog.h"
#include "mapview/display_settings.h"
#include "mapview/map_kinds.h"
#include "mapview/ui/map_info_form.h"
#include "mapview/ui/plot_marker.h"
#include "mapview/ui/zoom_dialog.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/user_folders.h"
#include "raster/engine/map_tech.h"
#include "vector/streets/softmap.h"

namespace {

const TSetting<QString> MapFileFolder{"Map", "Open Folder", {}};
const TSetting<QString> DrawingFolder{"Draw", "Folder", {}};

/// Zoom All shows what the whole of the open map is: one town of a street map, a whole chart, or a whole land, that
/// of the user's region.
QIcon ZoomAllIcon(const TCvnMap& view) {
    if (view.MapKind() != TMapKind::Vector || view.GetMapFileName() == WorldMapPath) return ToolIcon("maximize");
    if (view.HostAs<TSoftMap>()) return ToolIcon("focus");
    if (view.HostAs<TCvnS57Map>()) return ToolIcon("maximize");
    const bool europe = EuropeRegion.Get();
    return ToolIcon(europe ? "map-europe" : "map-usa");
}

/// The tool buttons of Set Zoom read the zoom, "150 %", in place of an icon; the menu keeps the command's name.
void ShowZoomOnButtons(AppContext& app, const TCvnMap& view, TCommand& zoomTo) {
    for (const auto signal : {&TCvnMap::OnZoomChange, &TCvnMap::OnMapChange}) {
        QObject::connect(&view, signal, &zoomTo, [&view, &zoomTo] { zoomTo.setIconText(ZoomPercentText(view)); });
    }
    app.On(&AppContext::Started, [&app, &zoomTo] {
        for (auto* button : app.Window.findChildren<QToolButton*>()) {
            if (button->defaultAction() != &zoomTo) continue;
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            // Wide enough for the largest zoom, so that the buttons beside it stay in place.
            button->setMinimumWidth(button->fontMetrics().horizontalAdvance("800 %") + button->height() / 2);
        }
    });
}

void AddZoomCommands(AppContext& app, TCvnMap& view) {
    const auto hasMap = [&view] { return view.HasMap(); };
    // A chart card's chart under Auto Scale would step back to its own scale at the next centring, undoing the zoom.
    const auto zoomIn = [&view] {
        if (view.HostAs<TCvnSelvarinChart>() && AutoScaleMaps.Get()) {
            AutoScaleMaps.Set(false);
            view.SetAutoScale(false);
        }
        view.Host().ScaleUp();
    };
    // "+" and "=" on the map are Zoom In itself, with what the command does first.
    auto* zoomKeys = new QAction(&view);
    zoomKeys->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)});
    zoomKeys->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    view.addAction(zoomKeys);
    QObject::connect(zoomKeys, &QAction::triggered, &view, [&view, zoomIn] {
        if (view.HasMap() && view.Host().CanScaleUp()) zoomIn();
    });
    app.Commands.Add(Menu::View, "ZoomIn", Translate("F0101230", "Zoom In"), zoomIn)
        .WithIcon(ToolIcon("zoom-in"))
        .WithShortcut(QKeySequence::ZoomIn)
        .EnabledWhen([&view] { return view.HasMap() && view.Host().CanScaleUp(); });
    app.Commands.Add(Menu::View, "ZoomOut", Translate("F0101220", "Zoom Out"), [&view] { view.Host().ScaleDown(); })
        .WithIcon(ToolIcon("zoom-out"))
        .WithShortcut(QKeySequence::ZoomOut)
        .EnabledWhen(hasMap);
    auto& zoomAll =
        app.Commands.Add(Menu::View, "ZoomAll", Translate("Map.ZoomAll", "Zoom All"), [&view] { view.ShowWholeMap(); })
            .WithIcon(ToolIcon("maximize"))
            .EnabledWhen(hasMap)
            .VisibleWhen([] { return !GetAppProfile().HideZoomAll; });
    QObject::connect(&view, &TCvnMap::OnMapChange, &zoomAll, [&view, &zoomAll] { zoomAll.setIcon(ZoomAllIcon(view)); });
    app.Commands
        .Add(Menu::View, "ZoomTo", Translate("Map.ZoomTo", "Set Zoom..."),
             [&app, &view] {
                 TCvnZoomDlg dialog(&app.Window, view.GetZoom());
                 if (dialog.Execute()) view.SetZoom(dialog.Factor());
             })
        .WithIcon(ToolIcon("percent"))
        .EnabledWhen([&view] { return view.MapKind() == TMapKind::Raster; })
        // A vector map has scales, not a zoom factor: the command is not offered at all.
        .VisibleWhen([&view] { return view.MapKind() != TMapKind::Vector; });
    ShowZoomOnButtons(app, view, *app.Commands.Find("ZoomTo"));
}

/// A world file gives only where the pixels lie on some grid: the user names the grid before the picture opens.
void OpenWorldFileImage(AppContext& app, TCvnMap& view, const QString& path) {
    TGridAnswer grid = TDrgScanner::InitialGrid();
    const auto askGrid = [&app](const TGridAnswer& current) { return AskWorldFileGrid(&app.Window, current, false); };
    if (const auto record = PlaceWorldFileImage(path, grid, askGrid)) return view.OpenMapRecord(*record);
    view.OpenFile(path);
    ShowWarningBox(Format(Translate("Map.NoGridGiven",
                                    "%s opens without positions: no grid was given for its world "
                                    "file."),
                          path));
}

void OpenMapFile(AppContext& app, TCvnMap& view) {
    const auto file = ChooseFileToOpenFrom(MapFileFolder, &app.Window,
                                           {Translate("Map.OpenFileTitle", "Open Map File"), view.Kinds().Filters()});
    if (!file) return;
    const QString& path = file->Path;
    if (HasPlainWorldFile(path)) return OpenWorldFileImage(app, view, path);
    view.OpenFile(path);
    if (view.MapKind() == TMapKind::Raster && !view.TellsPositions()) {
        ShowWarningBox(Format(Translate("Map.NotPlaced",
                                        "%s has neither a world file nor a calibration: it cannot be "
                                        "placed, and the cursor and the GPS have no position on it."),
                              path));
    }
}

void AddMapCommands(AppContext& app, TCvnMap& view) {
    const auto hasMap = [&view] { return view.HasMap(); };
    app.Commands
        .Add(Menu::Maps, "OpenMapFile", Translate("Map.OpenFile", "Open Map &File..."),
             [&app, &view] { OpenMapFile(app, view); })
        .WithIcon(ToolIcon("folder-open"));
    app.Commands.Add(Menu::File, "CloseMap", Translate("Map.Close", "&Close Map"), [&view] { view.CloseMap(); })
        .EnabledWhen(hasMap);
    // Made when first shown; it reads the open map's information then and follows it from there.
    app.OwnWhenAsked<TMapInfoForm>(
        [&app, &view]() -> TMapInfoForm& { return app.Own<TMapInfoForm>(view, &app.Window); });
    app.Commands
        .Add(Menu::File, "MapInformation", Translate("G06510", "Map Information"),
             [&app] { app.Get<TMapInfoForm>().Present(); })
        .WithIcon(ToolIcon("info"))
        .EnabledWhen(hasMap);
}

TFileRequest DrawingRequest(const QString& title) {
    return {title, {Translate("Drawing.Files", "Drawings") + " (*.cdr)"}, StartFolder(DrawingFolder)};
}

void OpenDrawing(TCvnMap& view, const QString& path) {
    if (view.LoadPathsFromFile(path) == 0) {
        throw EBadData(Format(Translate("Drawing.NoneInFile", "%s holds no drawing."), path));
    }
}

void AddDrawingCommands(AppContext& app, TCvnMap& view) {
    const auto hasDrawing = [&view] { return !view.Paths().IsEmpty(); };
    app.Commands.Add(Menu::Drawing, "OpenDrawing", Translate("Drawing.Open", "&Open..."), [&app, &view] {
        const auto file = ChooseFileToOpenFrom(DrawingFolder, &app.Window,
                                               DrawingRequest(Translate("Drawing.OpenTitle", "Open Drawing")));
        if (!file) return;
        OpenDrawing(view, file->Path);
    });
    const auto save = [&app, &view] {
        const auto file = ChooseFileToSave(&app.Window, DrawingRequest(Translate("Drawing.SaveTitle", "Save Drawing")));
        if (!file) return;
        DrawingFolder.Set(FolderOf(file->Path));
        view.SavePathsToFile(file->Path);
    };
    app.Commands.Add(Menu::Drawing, "SaveDrawing", Translate("Drawing.Save", "&Save..."), save).EnabledWhen(hasDrawing);
    const auto clear = [&view] {
        if (Confirm(Translate("Drawing.ConfirmClear", "Remove all drawn lines from the map?"))) view.ClearPaths();
    };
    app.Commands.Add(Menu::Drawing, "ClearDrawing", Translate("Drawing.Clear", "&Clear"), clear)
        .EnabledWhen(hasDrawing);
    app.FileOpeners.Add({".CDR"}, [&view](const QString& path) { OpenDrawing(view, path); });
}

/// "Current (unreadable 1).cdr" beside `path`, under a number not yet taken.
QString UnreadableCopyName(const QString& path) {
    QString copy;
    for (int number = 1; copy.isEmpty() || QFileInfo::exists(copy); ++number) {
        copy = FormatInvariant("%s%s (unreadable %d)%s", FolderOf(path), BaseNameOf(path), number, ExtensionOf(path));
    }
    return copy;
}

/// The drawing lasts from one run to the next. Its file is written only once it has been read and the drawing changed.
/// A file that cannot be read, or only in part, is set aside first and the user is told once; one that cannot be set
/// aside is never written over, and a save of a drawing then fails, so that the user is asked before closing.
void KeepDrawing(AppContext& app, TCvnMap& view) {
    const QString path = GetAppDataFolder() + "Corvane/Current.cdr";
    const auto stored = std::make_shared<std::optional<QByteArray>>();
    app.On(&AppContext::Started, [&view, path, stored] {
        QString problem;
        QString copy = UnreadableCopyName(path);
        bool keptAside = false;
        try {
            int passedOver = 0;
            if (QFileInfo::exists(path)) ReadPaths(ReadWholeFile(path), &passedOver);
            view.LoadPathsFromFile(path);
            *stored = WritePaths(view.Paths().All());
            if (passedOver == 0) return;
            problem = Format(Translate("Drawing.PartUnread", "%s: %d parts of the drawing could not be read."), path,
                             passedOver);
            // What was read stays in place; the copy keeps what was not, for a save will leave it out.
            try {
                CopyFileSafely(path, copy);
                keptAside = true;
            } catch (const EFileError&) {
                stored->reset();
            }
        } catch (const std::exception& error) {
            problem = MessageOf(error);
            // A file that cannot be read cannot be copied either, but it can be moved.
            keptAside = QFile::rename(path, copy);
            if (keptAside) *stored = WritePaths(view.Paths().All());
        }
        throw ECorvane(problem + "\n\n" +
                       (keptAside ? Format(Translate("Drawing.SetAside", "The file was kept as %s."), copy)
                                  : Translate("Drawing.FileKept",
                                              "The file will not be overwritten, so the drawing will not be kept.")));
    });
    app.On(&AppContext::SaveLibraries, [&view, path, stored] {
        const QByteArray drawing = WritePaths(view.Paths().All());
        if (!*stored) {
            if (drawing.isEmpty()) return;
            throw EFileError(Format(Translate("Drawing.NotOverwritten",
                                              "%s could not be read and was left as it is: the drawing was not "
                                              "saved."),
                                    path));
        }
        if (drawing == **stored) return;
        view.SavePathsToFile(path);
        *stored = drawing;
    });
}

void AddPlotMarker(AppContext& app, TCvnMap& view) {
    auto& marker = app.Own<TPlotMarker>(view);
    const auto plot = [&marker](const TLatLong& position, const QString& caption, bool goTo) {
        ReportErrors([&] { marker.Plot(position, caption, goTo); });
    };
    app.WhenMade<TPlotPtForm>([&view, &marker, plot](TPlotPtForm& window) {
        QObject::connect(&window, &TPlotPtForm::OnPlot, &view, plot);
        QObject::connect(&window, &TPlotPtForm::OnHide, &view, [&marker] { marker.Hide(); });
    });
    QObject::connect(&view, &TCvnMap::OnDoPlotPoint, &view,
                     [plot](const TLatLong& position) { plot(position, {}, true); });
}

}  // namespace

void AddMapView(AppContext& app) {
    auto& view = app.Own<TCvnMap>(app.Own<TMapKinds>());
    app.Window.setCentralWidget(&view);
    view.setFocus();

    TAppProfile& profile = GetAppProfile();
    profile.GetMapViewHandler = [shown = QPointer(&view)]() -> QWidget* { return shown; };
    profile.GetViewCentreHandler = [shown = QPointer(&view)] { return shown ? shown->GetCenter() : InvalidLatLong; };

    AddZoomCommands(app, view);
    AddMapCommands(app, view);
    AddDrawingCommands(app, view);
    KeepDrawing(app, view);
    AddPlotMarker(app, view);
    QObject::connect(&view, &TCvnMap::OnMapChange, &app.Commands, &TCommandRegistry::Refresh);
    // What is drawn over the map at fixed places of the screen follows a map that was scrolled under it.
    QObject::connect(&view, &TCvnMap::OnMidpointChanged, &view, qOverload<>(&QWidget::update));
}
