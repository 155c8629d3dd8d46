#include "app/features/features.h"

#include "maprecord/record_loaders.h"
#include "raster/raster_readers.h"

// One line a feature; each is defined in the file of its name.
#define CVN_FEATURE(add)   \
    void add(AppContext&); \
    add(app)

void AddFeatures([[maybe_unused]] AppContext& app) {
    // These outlive a main window, and each one fills them anew.
    RecordLoaders() = {};
    RasterReaders() = {};

    // Before any library is read
    CVN_FEATURE(AddBackups);

    // Positions and grids
    CVN_FEATURE(AddPositions);
    CVN_FEATURE(AddUserGrids);

    // The map view and the kinds of map
    CVN_FEATURE(AddMapView);
    CVN_FEATURE(AddMapModes);
    CVN_FEATURE(AddViewAids);
    CVN_FEATURE(AddRasterMaps);
    CVN_FEATURE(AddNauticalCharts);
    CVN_FEATURE(AddChartCardView);
    CVN_FEATURE(AddRasterFormats);

    // The map library
    CVN_FEATURE(AddMapLibrary);
    CVN_FEATURE(AddEngineMaps);
    CVN_FEATURE(AddEncCollections);
    CVN_FEATURE(AddChartCards);
    CVN_FEATURE(AddGarminMaps);
    CVN_FEATURE(AddStreetMaps);
    CVN_FEATURE(AddVectorEngine);
    CVN_FEATURE(AddMapInstallation);
    CVN_FEATURE(AddMapImport);

    // Waypoints, routes and tracks
    CVN_FEATURE(AddTracks);
    CVN_FEATURE(AddWaypoints);
    CVN_FEATURE(AddRoutes);
    CVN_FEATURE(AddLibraryFiles);

    // Receivers and navigation
    CVN_FEATURE(AddGps);
    CVN_FEATURE(AddGarminReceivers);
    CVN_FEATURE(AddReceiverTransfers);
    CVN_FEATURE(AddReceiverBrands);
    CVN_FEATURE(AddNavigation);
    CVN_FEATURE(AddRouteNavigation);

    // Exchange with files and devices
    CVN_FEATURE(AddFileExchange);
    CVN_FEATURE(AddLowranceExchange);
    CVN_FEATURE(AddPocketPc);
    CVN_FEATURE(AddGoogleEarth);
    CVN_FEATURE(AddGeocaching);
    CVN_FEATURE(AddOnlineService);
    CVN_FEATURE(AddPlaces);
    CVN_FEATURE(AddBsbExtras);
    CVN_FEATURE(AddOnlineMaps);

    // AIS, weather and heights
    CVN_FEATURE(AddAis);
    CVN_FEATURE(AddWeather);
    CVN_FEATURE(AddElevation);
    CVN_FEATURE(AddTerrain);
    CVN_FEATURE(AddPreviousVersionImport);

    // Output
    CVN_FEATURE(AddMapPrinting);
    CVN_FEATURE(AddMapExport);
    CVN_FEATURE(AddHandheld);

    // The main window's own behaviour
    CVN_FEATURE(AddDisplayModes);
    CVN_FEATURE(AddGeneralCommands);
    CVN_FEATURE(AddMapDashboards);
    CVN_FEATURE(AddNewMap);
    CVN_FEATURE(AddSharedView);
    CVN_FEATURE(AddCameraPointing);
    CVN_FEATURE(AddMovingMap);
    CVN_FEATURE(AddMainFrame);
    CVN_FEATURE(AddLastView);

    // Last, so that the edition finds every window it borrows and its start chart comes after the last map
    CVN_FEATURE(AddEditions);
}
