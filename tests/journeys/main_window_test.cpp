#include <QStatusBar>

#include "support/app/journey.h"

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
