#include <QFile>

#include "app/new_map/blank_map.h"
#include "libraries/routes/route_library.h"
#include "libraries/routes/ui/route_explorer.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/ui/point_grid.h"
#include "maplibrary/map_library.h"
#include "mapview/map_view.h"
#include "support/app/journey.h"

namespace {

/// A point that the user asks to see may lie on a chart that fails to open: the program says so, and the organiser's
/// synchronisation may rebuild the line meanwhile. What is shown afterwards is the place chosen, read before the
/// message, for the point that held it may be gone.
class PointsShownUnderQuestions : public Journey {
protected:
    TCvnMap& View() { return App().Get<TCvnMap>(); }

    bool Shows(const TLatLong& position) {
        const auto point = View().LatLonToScreen(position);
        return point && View().Projection().Viewport().contains(*point);
    }

    QString AddBlankChart(const QString& name, double west) {
        TBlankMap chart{.MapName = name, .Area = {47.1, west, 47.0, west + 0.1}};
        chart.FitHeight();
        return App().Get<TMapLibrary>().AddMapToFolder("\\New", chart.MakeRecord(SaveBlankMap(chart.Draw())))->FileName;
    }

    /// Spoils the chart's file, which the library still lists: opening it fails with a message.
    static void Spoil(const QString& chart) {
        QFile file(chart);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("BM spoilt");
    }
};

TEST_F(PointsShownUnderQuestions, ARoutePointShownFromItsExplorerIsTheOneChosenWhenTheRouteIsRebuiltMeanwhile) {
    const QString westChart = AddBlankChart("West", 8.0);
    Spoil(AddBlankChart("East", 8.1));
    View().OpenMapRecord(*App().Get<TMapLibrary>().FindMapByFilePath(westChart));
    const TLatLong harbour{47.05, 8.05}, cape{47.05, 8.15};
    TCvnRoute& route = App().Get<TRouteLibrary>().NewRouteInSelectedFolder("Passage");
    route.AddPoint(cape);
    route.AddPoint(harbour);
    Run("Routes");
    TPointGrid& grid = App().Get<TCvnRouteForm>().ShowRouteExplorer(route).Grid();
    Settle();

    User.Handle("MessageBox", [&](QDialog& box) {
        // As the organiser's synchronisation rebuilds a route: new points in the place of the old.
        QTimer::singleShot(0, &route, [&] {
            const TUpdateLock lock(route);
            route.Clear();
            route.AddPoint(harbour);
            route.AddPoint(cape);
        });
        EXPECT_TRUE(WaitUntil([&] { return route.GetPoint(0).Location() == harbour; }));
        box.accept();
    });
    // As a double click on the first row does: the cape, on the chart that fails.
    emit grid.doubleClicked(grid.model()->index(0, 0));
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(View().GetMapFileName(), westChart) << "the chart that failed is not shown";
    EXPECT_TRUE(Shows(harbour)) << "and the view stays where it was";
}

}  // namespace
