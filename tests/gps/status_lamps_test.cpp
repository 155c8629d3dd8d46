#include "gps/ui/instruments/status_lamp.h"

#include "core/graphics/display_mode.h"
#include "support/test_support.h"

namespace {

int HueDistance(const QColor& one, const QColor& other) {
    const int apart = std::abs(one.hsvHue() - other.hsvHue()) % 360;
    return std::min(apart, 360 - apart);
}

// A skipper tells a fix from a differential one, a caution and a danger by the lamp's colour alone, also by night.
TEST(StatusLamps, TheLitLampsKeepApartInEveryMode) {
    const Lamp lit[] = {Lamp::Good, Lamp::Best, Lamp::Caution, Lamp::Danger};
    for (DisplayMode mode : {DisplayMode::Day, DisplayMode::Dusk, DisplayMode::Night}) {
        SetDisplayMode(mode);
        for (Lamp one : lit) {
            for (Lamp other : lit) {
                if (one < other) {
                    EXPECT_GE(HueDistance(LampColor(one), LampColor(other)), 30)
                        << "mode " << static_cast<int>(mode) << ": " << LampColor(one).name().toStdString()
                        << " against " << LampColor(other).name().toStdString();
                }
            }
        }
    }
    SetDisplayMode(DisplayMode::Day);
}

}  // namespace
