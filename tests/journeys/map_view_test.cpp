#include "support/mapview/map_view_test.h"

#include "geodesy/ui/plot_point_window.h"
#include "support/app/journey.h"

using MapViewJourney = Journey;

TEST_F(MapViewJourney, OpensZoomsAndClosesAMapFile) {
    AddTestKinds(App().Get<TMapKinds>());
    auto& view = App().Get<TCvnMap>();
    User.File(WriteHomeFile("island.tst", "x"));
    Run("OpenMapFile");
    Run("ZoomIn");
    EXPECT_EQ(view.GetVectorScale(), TTestMap::FirstScale / 2);

    User.File(WriteHomeFile("broken.tst", "x")).Message("broken.tst is damaged");
    Run("OpenMapFile");
    EXPECT_EQ(view.GetMapFileName(), HomePath("island.tst"));
    Screenshot(Window(), "main_window_with_map");

    emit App().Get<TPlotPtForm>().OnPlot({50, 9}, "Wreck", true);
    EXPECT_NE(view.MapObjects().ObjectAt(view.rect().center(), view.Projection()), nullptr);

    Run("MapInformation");
    EXPECT_TRUE(Child<QWidget>(Window(), "MapInfoForm").isVisible());
    Run("CloseMap");
    EXPECT_FALSE(App().Commands.Find("ZoomIn")->isEnabled());
}

TEST_F(MapViewJourney, TheDrawingOutlastsARestartAndGoesThroughAFile) {
    App().Get<TCvnMap>().Paths().Add({{{47, 8}, {48, 9}}});
    Restart();
    const TPathLayer& paths = App().Get<TCvnMap>().Paths();
    ASSERT_EQ(paths.All().size(), 1);

    User.File(HomePath("plan")).Message("Remove all", QMessageBox::Yes);
    Run("SaveDrawing");
    Run("ClearDrawing");
    EXPECT_TRUE(paths.IsEmpty());
    User.File(WriteHomeFile("other.cdr", "not a drawing")).Message("holds no drawing").File(HomePath("plan.cdr"));
    Run("OpenDrawing");
    Run("OpenDrawing");
    EXPECT_EQ(paths.All().size(), 1);
}
