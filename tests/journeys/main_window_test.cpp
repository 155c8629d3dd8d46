#include <QStatusBar>

#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "mapview/map_modes.h"
#include "support/app/journey.h"
#include "support/mapview/map_view_test.h"

TEST_F(Journey, TheFrameComesBackAsItWasLeft) {
    Window().showNormal();
    Window().setGeometry(100, 120, 1100, 700);
    Run("StatusBar");
    Screenshot(Window(), "main_window");

    Restart();

    EXPECT_EQ(Window().size(), QSize(1100, 700));
    EXPECT_FALSE(Window().statusBar()->isVisible());
}

TEST_F(Journey, AFileOfNoKnownKindIsRefusedByName) {
    User.Message("notes.xyz is not a kind of file");
    Window().OpenFiles({WriteHomeFile("notes.xyz", "?")});
}

TEST_F(Journey, AFreeDrawingStaysADrawingAndJoinsNoRouteOrTrack) {
    AddTestKinds(App().Get<TMapKinds>());
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(TTestMap::Path);
    const auto& tracks = App().Get<TTrackLibrary>();
    const auto trackPoints = [&] { return tracks.ActiveTrack() ? tracks.ActiveTrack()->Points().size() : 0; };
    const std::size_t pointsBefore = trackPoints();

    Run("DrawMode");
    DragMouse(view, {{100, 100}, {150, 120}, {200, 200}});

    EXPECT_EQ(view.Paths().All().size(), 1u);
    EXPECT_EQ(App().Get<TRouteLibrary>().DrawnRoute(), nullptr);
    EXPECT_EQ(trackPoints(), pointsBefore);
    EXPECT_EQ(App().Get<TMapModes>().Current(), MapMode::Draw);
}
