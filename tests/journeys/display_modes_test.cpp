#include "core/graphics/display_mode.h"

#include "support/app/journey.h"

TEST_F(Journey, DuskAndNightDarkenTheWindow) {
    int lightness = 256;
    for (const char* command : {"Day", "Dusk", "Night"}) {
        Run(command);
        Settle();
        EXPECT_TRUE(App().Commands.Find(command)->isChecked());
        const int now =
            Screenshot(Window(), QString("main-") + command).pixelColor(Window().width() - 3, 3).lightness();
        EXPECT_LT(now, lightness);
        lightness = now;
    }
    EXPECT_EQ(GetDisplayMode(), DisplayMode::Night);
}
