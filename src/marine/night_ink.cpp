/*
 * Keeps map colours readable on a night screen, and leaves them to the projection elsewhere.
 */
#include "marine/night_ink.h"

#include <QGuiApplication>
#include <QPalette>

#include "core/graphics/display_mode.h"
#include "mapview/paint/map_projection.h"

namespace {

// Brightness, of 255.
constexpr int NearlyBlack = 64;
constexpr int ByNight = 150;
/// Red marks danger and gales, looks darkest, and does not harm night vision.
constexpr int MoreForRed = 90;

}  // namespace

bool IsNightOnScreen(const TMapProjection& projection) {
    return projection.Medium() == TMapMedium::Screen && GetDisplayMode() == DisplayMode::Night;
}

// Only hue and saturation come from the base colour, while brightness is set here: pure red has
// redness 1 and gets 150 + 90 = 240, while blue, green and white get 150. The day colour's opacity
// is kept.
QColor LegibleInk(const TMapProjection& projection, const QColor& dayColor) {
    if (!IsNightOnScreen(projection)) return projection.Ink(dayColor);
    const QColor base =
        dayColor.value() < NearlyBlack ? QGuiApplication::palette().color(QPalette::WindowText) : dayColor;
    const double redness = std::max<double>(dayColor.redF() - dayColor.greenF() - dayColor.blueF(), 0);
    const int brightness = ByNight + static_cast<int>(redness * MoreForRed);
    return QColor::fromHsv(base.hsvHue(), base.hsvSaturation(), brightness, dayColor.alpha()).toRgb();
}
