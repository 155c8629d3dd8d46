/*
 * Turns tables of command ids into the menu bar, its submenus and two tool bars. Each table row is
 * split into a list of ids, and the lists are adjusted for an edition without an ENC menu while
 * they are still local copies. The registry then receives the order of each menu and the place of
 * each submenu, and only after that are the menus of the bar filled. The tool bars follow with
 * lists of their own, and the commands are refreshed at the end.
 */
#include "app/menu_layout.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

#include "core/commands.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/dialog.h"

namespace {

// A submenu is tied to its parent twice: by `Parent`, and by its `Id`, which stands as a word in
// the parent's `Order` and marks its place there. Renaming an `Id` therefore means changing the
// parent's `Order` too.
struct TMenuLayout {
    // The key under which the order is kept, so two rows with the same value would leave only the
    // later row's order.
    Menu Content;
    // Also the object name of a menu of the bar.
    const char* Id;
    TText Caption;
    /// Command ids, with "-" between groups.
    const char* Order;
    /// None for the menus of the bar.
    Menu Parent = Menu::None;
};

// Rows without a parent appear on the bar in the sequence given here. The adjacent string literals
// join without a gap, so a piece that is continued has to end in a space; otherwise the last id of
// one piece and the first of the next would fuse into one unknown id.
const TMenuLayout Menus[] = {
    {Menu::File, "FileMenu", TText{"Menu.File", "&File"},
     "CloseMap MapInformation - ImportMenu GpxExchange QuenlinkExchange ManageOnlineServices - ExportMap "
     "ExportSelection SaveMapImage SaveSelection "
     "AreaSelection "
     "Copy Print PrintView - DrawingMenu - SaveLibraries RestoreLibraries - Exit"},
    {Menu::Maps, "MapsMenu", TText{"Menu.Maps", "&Maps"},
     "OpenMap OpenMapFile OpenVmiMap OpenEngineCharts OpenRasterImages OpenSwedishMaps OpenSwissMaps OpenKrenlowMap "
     "WorldMap "
     "MapLibrary ScanChartCards - InstallMapsAndData InstallFilesFromBonusDisk InstallDataPack DownloadInternetMaps "
     "ImportMapsMenu NewMap "
     "MapToolsMenu "
     "UploadImgMaps UpdateChartProducts UpdateFishingCharts - OverlaysMenu MapLayers GmfMapSettings MapOutlines "
     "SeamlessDisplay - StreetMaps OnlineMaps OnlineOffline OnlineMapSettings - ElevationLibrary"},
    {Menu::View, "ViewMenu", TText{"Menu.View", "&View"},
     "ZoomIn ZoomOut ZoomAll ZoomTo LargerScaleMap SmallerScaleMap AdjacentMap DisplayScale PreserveScale - "
     "PreviousFrame NextFrame - Overview "
     "Orientation GridLines GridInterval - Day Dusk Night - View3D GoogleEarth GoogleEarthSync GoogleEarthOverlay "
     "GoogleEarthLayers GoogleEarthImport - DashboardsMenu ToolBars StatusBar"},
    {Menu::Navigate, "NavigateMenu", TText{"Menu.Navigate", "&Navigate"},
     "Gps BriefGps Simulator Navigation - Waypoints NewWaypoint Routes Tracks TrackRecord - CenterGps CenterTrack "
     "CenterRoute Autoload AutoScale - ManOverboard AnchorWatch Odometer Distance Destination"},
    {Menu::Places, "PlacesMenu", TText{"Menu.Places", "&Places"},
     "PlotPoint PoiLookup PlaceNames ImportPlaceNames ShowPlacesOnMap - StreetLookup AddressSearch PortsAndServices "
     "DisplayPanoramicPhoto BsbFacilities "
     "BsbPictures FindGeocaches"},
    {Menu::Enc, "EncMenu", TText{"Menu.Enc", "&ENC"},
     "EncDisplaySettings EditEncCollection EncAdvancedSettings - SelvarinOptions SelvarinPorts SelvarinFeatures - "
     "AisMenu - GribMenu"},
    {Menu::Tools, "ToolsMenu", TText{"Menu.Tools", "&Tools"},
     "SunriseSunset MagneticVariation SynchronizeTime - LowranceExchange - PalmLibrary PalmMapExport PalmOptions "
     "PalmInstall PocketPcExchange PocketPcExportMap PocketPcInstall PathAwayExchange PathAwayExportMap - "
     "ImportPreviousLibraries -"},
    {Menu::Settings, "SettingsMenu", TText{"Menu.Settings", "&Settings"},
     "Preferences AdvancedPreferences LibraryFolders UserGrids - GpsSettings Dgps AisSettings - WaypointOptions "
     "RouteOptions "
     "TrackOptions DrawingOptions GeocachingSettings - VmiAdvancedConfiguration"},
    {Menu::Help, "HelpMenu", TText{"Menu.Help", "&Help"}, "Guide GettingElevationData EncLegend CheckForUpdates About"},

    {Menu::Import, "ImportMenu", TText{"Menu.Import", "&Import"}, "", Menu::File},
    {Menu::Drawing, "DrawingMenu", TText{"Menu.Drawing", "&Drawing"}, "OpenDrawing SaveDrawing ClearDrawing",
     Menu::File},
    {Menu::ImportMaps, "ImportMapsMenu", TText{"Menu.ImportMaps", "&Import Maps"},
     "AddMapFiles AddImgMaps - ImportBsbCharts ImportOtherBsbCharts ImportDrgCharts - ImportLegacyLibrary "
     "OpenLegacyMap - ImportEngineCharts ImportRasterImages ImportEcwMaps ImportEngineFolderMaps ImportSwedishMaps "
     "ImportSwissMaps KrenlowFolders",
     Menu::Maps},
    {Menu::MapTools, "MapToolsMenu", TText{"Menu.MapTools", "Map &Tools"}, "", Menu::Maps},
    {Menu::StreetMaps, "StreetMaps", TText{"Menu.StreetMaps", "&Street Maps"},
     "USStreets SouthAfricaStreets SoftMap - StreetMapFind StreetMapOptions - AddStreetMapToLibrary", Menu::Maps},
    {Menu::Overlays, "OverlaysMenu", TText{"Menu.Overlays", "Overla&ys"},
     "GarminOverlay VectorOverlays VectorOverlaySettings", Menu::Maps},
    {Menu::Dashboards, "DashboardsMenu", TText{"Menu.Dashboards", "Dash&boards"}, "", Menu::View},
    {Menu::Ais, "AisMenu", TText{"Menu.Ais", "&AIS"}, "", Menu::Enc},
    {Menu::Grib, "GribMenu", TText{"Menu.Grib", "&GRIB"}, "", Menu::Enc},
};

// Written like the `Order` of a menu, with the same need for a space at the end of a continued
// piece.
constexpr const char* CommonCommands =
    "OpenMap MapLibrary Print - ZoomIn ZoomOut ZoomAll ZoomTo LargerScaleMap SmallerScaleMap AdjacentMap "
    "OverviewTool - PreviousFrame NextFrame - Gps "
    "Navigation Waypoints Routes Tracks - CenterGps CenterTrack CenterRoute Autoload AutoScale - NewWaypoint "
    "TrackRecord AnchorWatch ManOverboard - View3D Day Dusk Night";

constexpr const char* MouseModes =
    "ZoomMode GrabMode QueryMode SelectMode - WaypointMode RouteMode TrackMode ImageMode - DistanceMode DrawMode";

// Skipping empty parts makes an empty order an empty list instead of a list with one empty id. A
// "-" stays an entry of its own, so "Day - Dusk" gives three entries.
QStringList Ids(const char* order) {
    return QString(order).split(' ', Qt::SkipEmptyParts);
}

// The object name has to differ between the bars, since Qt identifies tool bars by it when a
// window's state is saved and restored.
void AddToolBar(QMainWindow& window, TCommandRegistry& commands, const QString& objectName, Qt::ToolBarArea area,
                const char* order) {
    auto* bar = Make<QToolBar>(&window, objectName);
    bar->setMovable(false);
    bar->setIconSize({22, 22});
    commands.Fill(*bar, Ids(order));
    window.addToolBar(area, bar);
}

/// Where the weather menu goes in the Tools menu when the edition has no ENC menu: after the first group.
constexpr int ToolsGribPosition = 4;

/// Without the ENC menu its weather menu moves into Tools.
void MoveGribMenuIntoTools(std::vector<TMenuLayout>& menus, std::map<Menu, QStringList>& orders) {
    // Both orders have to be split already, because this edits the lists and not the table's
    // strings.
    orders[Menu::Enc].removeAll("GribMenu");
    QStringList& tools = orders[Menu::Tools];
    // Tools begins with three commands and a "-" at index 3, so the menu lands at index 4 and a
    // new "-" at 5, ahead of LowranceExchange. The bounds are taken from the current size, which
    // the first insertion has raised: in a list of two entries the menu would go to index 2 and
    // the "-" to index 3, both at the end.
    tools.insert(std::min<qsizetype>(ToolsGribPosition, tools.size()), "GribMenu");
    tools.insert(std::min<qsizetype>(ToolsGribPosition + 1, tools.size()), "-");
    // The order alone only names the submenu; its parent has to change as well, before the
    // submenus are registered.
    for (TMenuLayout& layout : menus) {
        if (layout.Content == Menu::Grib) layout.Parent = Menu::Tools;
    }
}

}  // namespace

void BuildMenusAndToolBars(QMainWindow& window, TCommandRegistry& commands) {
    // A copy, because the parent of the weather menu may change while the table is constant.
    std::vector<TMenuLayout> menus(std::begin(Menus), std::end(Menus));
    std::map<Menu, QStringList> orders;
    // All orders are split before the edition is looked at, since moving the weather menu touches
    // the lists of two menus at once.
    for (const TMenuLayout& layout : menus) orders[layout.Content] = Ids(layout.Order);
    const bool hasEncMenu = GetAppProfile().HasFeature(Feature::EncMenu);
    if (!hasEncMenu) MoveGribMenuIntoTools(menus, orders);

    // This is a loop of its own because the next one fills a menu by its key alone, and a parent
    // stands in the table before its submenus. Filling in the same pass would reach File before
    // the Import and Drawing submenus were registered.
    for (const TMenuLayout& layout : menus) {
        commands.SetOrder(layout.Content, orders[layout.Content]);
        if (layout.Parent != Menu::None) {
            commands.AddSubMenu(layout.Parent, layout.Id, Translate(layout.Caption), layout.Content);
        }
    }
    for (const TMenuLayout& layout : menus) {
        // Submenus were attached through the registry above and must not appear on the bar as
        // well. The ENC menu is passed over here, not removed from the table, so its order is
        // registered in either case.
        if (layout.Parent != Menu::None || (layout.Content == Menu::Enc && !hasEncMenu)) continue;
        QMenu* menu = window.menuBar()->addMenu(Translate(layout.Caption));
        menu->setObjectName(layout.Id);
        commands.Fill(*menu, layout.Content);
    }
    // The tool bars pass their ids directly, so moving a command within a menu does not move it
    // here.
    AddToolBar(window, commands, "MainToolBar", Qt::TopToolBarArea, CommonCommands);
    AddToolBar(window, commands, "ModeToolBar", Qt::LeftToolBarArea, MouseModes);

    // So that a key works for a command that no menu or visible tool bar shows.
    for (TCommand* command : commands.findChildren<TCommand*>()) window.addAction(command);
    // Comes last, when the menus, the tool bars and the window all hold their commands.
    commands.Refresh();
}
