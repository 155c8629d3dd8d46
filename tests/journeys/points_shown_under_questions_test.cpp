#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include "app/maps/map_opener.h"
#include "app/new_map/blank_map.h"
#include "elevation/profile/ui/profile_window.h"
#include "libraries/routes/route_library.h"
#include "libraries/routes/ui/route_explorer.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/track_library.h"
#include "libraries/tracks/ui/track_explorer.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/ui/point_grid.h"
#include "maplibrary/map_library.h"
#include "mapview/map_view.h"
#include "mapview/objects/object_layer.h"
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

    QString AddBlankChart(const QString& name, double west, double width = 0.1) {
        TBlankMap chart{.MapName = name, .Area = {47.05 + width / 2, west, 47.05 - width / 2, west + width}};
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

TEST_F(PointsShownUnderQuestions, ARoutePointDoubleClickedInItsExplorerIsShownAsChosenWhetherTheRouteIsRebuiltOrGoes) {
    const QString westChart = AddBlankChart("West", 8.0);
    Spoil(AddBlankChart("East", 8.1));
    View().OpenMapRecord(*App().Get<TMapLibrary>().FindMapByFilePath(westChart));
    const TLatLong harbour{47.05, 8.05}, cape{47.05, 8.15};
    auto& library = App().Get<TRouteLibrary>();
    Run("Routes");
    for (const bool goes : {false, true}) {
        SCOPED_TRACE(goes ? "the route goes" : "the route is rebuilt");
        TCvnRoute& route = library.NewRouteInSelectedFolder(goes ? "Gone" : "Passage");
        route.AddPoint(cape);
        route.AddPoint(harbour);
        const QPointer<TCvnRoute> kept(&route);
        const QPointer<TRouteExplorer> explorer(&App().Get<TCvnRouteForm>().ShowRouteExplorer(route));
        TPointGrid& grid = explorer->Grid();
        Settle();

        User.Handle("MessageBox", [&](QDialog& box) {
            // As the organiser's synchronisation does: it deletes the route, or puts new points in the place of the
            // old.
            QTimer::singleShot(0, &library, [&] {
                if (goes) return library.DeleteRoute(kept);
                const TUpdateLock lock(*kept);
                kept->Clear();
                kept->AddPoint(harbour);
                kept->AddPoint(cape);
            });
            EXPECT_TRUE(WaitUntil([&] { return goes ? kept.isNull() : kept->GetPoint(0).Location() == harbour; }));
            Settle();
            box.accept();
        });
        // The first row holds the cape, on the chart that fails.
        const QPoint cell(grid.columnViewportPosition(0) + 5, grid.rowViewportPosition(0) + 3);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell);
        Settle();
        EXPECT_TRUE(User.Finished());
        EXPECT_EQ(View().GetMapFileName(), westChart) << "the chart that failed is not shown";
        EXPECT_TRUE(Shows(harbour)) << "and the view stays where it was";
        EXPECT_EQ(explorer.isNull(), goes) << "the explorer goes with its route, once the double click is over";
        if (!goes) library.DeleteRoute(kept);
        Settle();
    }
}

TEST_F(PointsShownUnderQuestions, ATrackExplorerWhoseTrackGoesWhileItsDoubleClickedPointIsShownGoesAfterwards) {
    const QString westChart = AddBlankChart("West", 8.0);
    Spoil(AddBlankChart("East", 8.1));
    View().OpenMapRecord(*App().Get<TMapLibrary>().FindMapByFilePath(westChart));
    auto& library = App().Get<TTrackLibrary>();
    TCvn3Track& track = library.NewTrackInSelectedFolder("Gone");
    for (const TLatLong& position : {TLatLong{47.05, 8.15}, TLatLong{47.05, 8.05}}) track.Add(TrackPointAt(position));
    const QPointer<TCvn3Track> kept(&track);
    Run("Tracks");
    const QPointer<TTrackExplorer> explorer(&App().Get<TGPSTrackForm>().ShowTrackExplorer(track));
    TPointGrid& grid = explorer->Grid();
    Settle();
    User.Handle("MessageBox", [&](QDialog& box) {
        QTimer::singleShot(0, &library, [&] { library.DeleteTrack(kept); });
        EXPECT_TRUE(WaitUntil([&] { return kept.isNull(); }));
        Settle();
        box.accept();
    });
    const QPoint cell(grid.columnViewportPosition(0) + 5, grid.rowViewportPosition(0) + 3);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell);
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(View().GetMapFileName(), westChart) << "the chart that failed is not shown";
    EXPECT_TRUE(explorer.isNull()) << "the explorer goes with its track, once the double click is over";
}

/// A walk on the west chart, and a chart of more detail round it that the library lists but cannot open; the view
/// takes the most detailed chart of a place that is shown.
class ProfilesUnderQuestions : public PointsShownUnderQuestions {
protected:
    void SetUp() override {
        PointsShownUnderQuestions::SetUp();
        westChart_ = AddBlankChart("West", 8.0);
        Spoil(AddBlankChart("Harbour", 8.03, 0.04));
        AutoScaleMaps.Set(true);
        View().OpenMapRecord(*App().Get<TMapLibrary>().FindMapByFilePath(westChart_));
        walk_ = &App().Get<TTrackLibrary>().NewTrackInSelectedFolder("Walk");
        for (const auto& [east, height] : std::vector<std::pair<double, float>>{{8.04, 10}, {8.05, 60}, {8.06, 30}}) {
            TCvnTrackPoint point = TrackPointAt({47.05, east});
            point.Altitude = height;
            walk_->Add(point);
        }
    }
    void TearDown() override {
        AutoScaleMaps.Set(false);
        PointsShownUnderQuestions::TearDown();
    }

    /// As the tracks window's command opens it.
    TCvnProfiler* OpenProfile() {
        Run("Tracks");
        App().Get<TGPSTrackForm>().SelectTrack(*walk_);
        Run("TrackProfile");
        Settle();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == "CvnProfiler" && widget->isVisible())
                return qobject_cast<TCvnProfiler*>(widget);
        }
        return nullptr;
    }

    /// Double-clicks the second point of the profile, and gives the place that it told.
    std::optional<TLatLong> DoubleClickAPoint(TCvnProfiler& profile) {
        auto& chartView = Child<QChartView>(profile, "chrTrail");
        auto* area = qobject_cast<QAreaSeries*>(chartView.chart()->series().value(0));
        EXPECT_TRUE(area);
        if (!area) return {};
        const QPointF second = area->upperSeries()->points().at(1);
        const QPointF inArea = chartView.chart()->mapToPosition({second.x(), second.y() / 2}, area);
        std::optional<TLatLong> told;
        QObject::connect(&profile, &TCvnProfiler::OnLLDblClick, [&](const TLatLong& position) { told = position; });
        QTest::mouseDClick(chartView.viewport(), Qt::LeftButton, {},
                           chartView.mapFromScene(chartView.chart()->mapToScene(inArea)));
        Settle();
        return told;
    }

    QString westChart_;
    QPointer<TCvn3Track> walk_;
};

TEST_F(ProfilesUnderQuestions, APlaceMarkedFromAProfileIsTheOneChosenWhenTheProfileIsRebuiltMeanwhile) {
    TCvnProfiler* profile = OpenProfile();
    ASSERT_TRUE(profile);
    User.Handle("MessageBox", [&](QDialog& box) {
        // The walk changes while the message stands, and its profile is built anew.
        QTimer::singleShot(0, walk_, [&] { walk_->Add(TrackPointAt({47.05, 8.07})); });
        EXPECT_TRUE(WaitUntil([&] { return profile->PointList() && profile->PointList()->Count() > 3; }));
        box.accept();
    });
    const std::optional<TLatLong> chosen = DoubleClickAPoint(*profile);
    EXPECT_TRUE(User.Finished());
    EXPECT_EQ(View().GetMapFileName(), westChart_) << "the chart that failed is not shown";
    ASSERT_TRUE(chosen);
    const auto onScreen = View().LatLonToScreen(*chosen);
    ASSERT_TRUE(onScreen);
    EXPECT_NE(View().MapObjects().ObjectAt(onScreen->toPoint(), View().Projection()), nullptr)
        << "the place chosen is marked on the chart that stays";
    Screenshot(Window(), "profile_place_marked_after_a_failed_chart");
}

}  // namespace
