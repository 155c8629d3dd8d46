#include <QMenu>

#include "mapview/map_modes.h"
#include "places/poi_layer.h"
#include "places/poi_lookup.h"
#include "support/app/journey.h"
#include "support/mapview/map_view_test.h"
#include "support/places/poi_writer.h"

using PlacesJourney = Journey;

TEST_F(PlacesJourney, PlaceDetailsIsOfferedForAPlaceWithinReachOfThePointer) {
    AddTestKinds(App().Get<TMapKinds>());
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(TTestMap::Path);
    TTestPoiDatabase database;
    database.Categories = {QStringList{"Any"}, QStringList{"Any"}, QStringList{"Any"}};
    database.Pois = {{.Name = "Harbour Office", .Location = TTestMap::Island, .Categories = {0, 0, 0}}};
    auto& lookup = App().Get<TPoiLookup>();
    lookup.OpenPoiFile(SaveTestPoiDatabase(database));
    lookup.WaitForLoads();
    lookup.SetPlotMode(0, TPoiPlotMode::All);
    view.repaint();
    ASSERT_EQ(App().Get<TPoiLayer>().ScreenList().Count(), 1);

    const QPoint place = view.LatLonToScreen(TTestMap::Island)->toPoint();
    for (const auto& [offset, offered] : {std::pair(QPoint(40, 30), true), {QPoint(40, 60), false}}) {
        QMenu menu;
        App().Get<TMapModes>().FillMenu(menu, place + offset, nullptr);
        App().Commands.Refresh();
        EXPECT_EQ(App().Commands.Find("PlaceDetails")->isVisible(), offered) << offset.x() << "," << offset.y();
    }
}
